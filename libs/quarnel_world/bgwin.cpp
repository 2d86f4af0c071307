/*
 * Decides from the environment whether this is a background run and whether it can do without
 * pixels. The variable names are matched against one prefix table: background_run asks for a
 * single match, no_pixel_run asks that all matching names be pixel-free. The results are worked
 * out anew on each call, and the plugin merely logs the outcome.
 */
#include "quarnel_world/bgwin.hpp"

#include <string_view>

#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "quarnel_world/switches.hpp"

namespace quarnel_world::bgwin {

namespace {

struct Prefix {
    std::string_view name;
    bool no_pixels;
    // A longer prefix under this one whose names need no pixels although this one's do.
    std::string_view no_pixel_exception = {};
};

// Names are matched by their beginning, so an entry also covers longer names. QUARNEL_LIVE_FPS
// falls under QUARNEL_LIVE_, which needs pixels, but its exception makes it pixel-free.
constexpr Prefix kPrefixes[] = {
    {"QUARNEL_AUDIT_", false},
    {"QUARNEL_CAPTURE", false},
    {"QUARNEL_CHARCREATE_SHOT", false},
    {"QUARNEL_CHARSELECT_SHOT", false},
    {"QUARNEL_CREATE_TEST", false},
    {"QUARNEL_DEPTH", false},
    {"QUARNEL_FEED_GATE_CHECK", true},
    {"QUARNEL_FEED_GATE_TRACE", true},
    {"QUARNEL_FPS_", true},
    {"QUARNEL_GLUE_ROUNDTRIP", false},
    {"QUARNEL_LIVE_", false, "QUARNEL_LIVE_FPS"},
    {"QUARNEL_LOGIN_SHOT", false},
    {"QUARNEL_LOGIN_SMOKE", false},
    {"QUARNEL_LOGOUT_SMOKE", false},
    {"QUARNEL_MM_BLIP_PROBE", false},
    {"QUARNEL_MM_PROBE", false},
    {"QUARNEL_NODE_PROBE", false},
    {"QUARNEL_PARTICLE_CENSUS", true},
    {"QUARNEL_PHASE", false},
    {"QUARNEL_PICK", false},
    {"QUARNEL_PORTRAIT_TEST", false},
    {"QUARNEL_PROBE", true},
    {"QUARNEL_RIG", true},
    {"QUARNEL_SCHED_CENSUS", true},
    {"QUARNEL_UNATTENDED", true},
    {"QUARNEL_WORLDVIEW_", false, "QUARNEL_WORLDVIEW_CHECK"},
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
    // The switch wins over the table in both directions. Below it only a variable's presence
    // counts, not its value.
    if (auto bg = quarnel_world::switches::bg.var()) return *bg != "0";
    for (const auto& n : env_names())
        if (background_prefix(n)) return true;
    return false;
}

// One matching variable that needs pixels settles the answer as false. With QUARNEL_BG=1 and no
// listed variable the run is in the background, yet `pixel_free` stays false, so this answers
// false too.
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
        engine::log::info(engine::log::Target{"quarnel_world::bgwin"},
                          "bgwin: instrumented run — window opens unfocused behind your work, then behaves normally "
                          "(Cmd-Tab/click to raise it; QUARNEL_BG=0 for a normal focused window)");
}

}  // namespace quarnel_world::bgwin
