#include "quarnel_world/bgwin.hpp"

#include <string_view>

#include "engine/core/env.hpp"
#include "engine/core/log.hpp"

namespace quarnel_world::bgwin {

namespace {

struct Prefix {
    std::string_view name;
    bool no_pixels;
    // A longer prefix under this one whose names need no pixels although this one's do.
    std::string_view no_pixel_exception = {};
};

constexpr Prefix kPrefixes[] = {
    {"WOW_AUDIT_", false},
    {"WOW_CAPTURE", false},
    {"WOW_CHARCREATE_SHOT", false},
    {"WOW_CHARSELECT_SHOT", false},
    {"WOW_CREATE_TEST", false},
    {"WOW_DEPTH", false},
    {"WOW_FEED_GATE_CHECK", true},
    {"WOW_FEED_GATE_TRACE", true},
    {"WOW_FPS_", true},
    {"WOW_GLUE_ROUNDTRIP", false},
    {"WOW_LIVE_", false, "WOW_LIVE_FPS"},
    {"WOW_LOGIN_SHOT", false},
    {"WOW_LOGIN_SMOKE", false},
    {"WOW_LOGOUT_SMOKE", false},
    {"WOW_MM_BLIP_PROBE", false},
    {"WOW_MM_PROBE", false},
    {"WOW_NODE_PROBE", false},
    {"WOW_PARTICLE_CENSUS", true},
    {"WOW_PHASE", false},
    {"WOW_PICK", false},
    {"WOW_PORTRAIT_TEST", false},
    {"WOW_PROBE", true},
    {"WOW_RIG", true},
    {"WOW_SCHED_CENSUS", true},
    {"WOW_UNATTENDED", true},
    {"WOW_WORLDVIEW_", false, "WOW_WORLDVIEW_CHECK"},
};

const Prefix* background_prefix(std::string_view name) {
    for (const auto& p : kPrefixes)
        if (name.starts_with(p.name)) return &p;
    return nullptr;
}

bool needs_no_pixels(std::string_view name) {
    for (const auto& p : kPrefixes) {
        if (p.no_pixels && name.starts_with(p.name)) return true;
        if (!p.no_pixel_exception.empty() && name.starts_with(p.no_pixel_exception)) return true;
    }
    return false;
}

}  // namespace

std::vector<std::string> env_names() { return engine::env::names(); }

bool background_run() {
    if (auto bg = engine::env::var("WOW_BG")) return *bg != "0";
    for (const auto& n : env_names())
        if (background_prefix(n)) return true;
    return false;
}

bool no_pixel_run() {
    if (!background_run()) return false;
    bool pixel_free = false;
    for (const auto& n : env_names()) {
        if (!background_prefix(n)) continue;
        if (!needs_no_pixels(n)) return false;
        pixel_free = true;
    }
    return pixel_free;
}

void BgWinPlugin::build(engine::App&) {
    if (background_run())
        engine::log::info(
            "bgwin: instrumented run — window opens unfocused behind your work, then behaves normally (Cmd-Tab/click "
            "to raise it; WOW_BG=0 for a normal focused window)");
}

}  // namespace quarnel_world::bgwin
