/*
 * Carries the display settings to the primary window and the window's state back to the interface.
 * drain_restart_gx turns the interpreter's restart requests into a shared counter and triggers the
 * pending setting changes; the two apply systems then compare that counter with the value each
 * last saw and edit the window where needed. In the other direction, publish_display_modes offers
 * the monitors' sizes and the current one, using memos to avoid repeated work. The start-up
 * functions log the window and compare its size with the requested one. Systems that need the
 * primary window return early when there is none.
 */
#include "quarnel_app/interface/video/display.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

#include "engine/app/app_exit.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/query.hpp"
#include "engine/platform/monitor.hpp"
#include "engine/platform/window_plugin.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/session/switches.hpp"
#include "quarnel_app/session/video.hpp"
#include "quarnel_assets/switches.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::video {

namespace {

using engine::platform::PresentMode;
using engine::platform::Window;
using engine::platform::WindowMode;

// Toward zero, saturating at both ends; NaN becomes 0.
uint32_t to_u32_toward_zero(double v) {
    // The negated comparison also catches NaN, for which v > 0 is false. NaN and values outside
    // the range must not reach the cast below, whose result would be undefined.
    if (!(v > 0)) return 0;
    if (v >= 4294967295.0) return std::numeric_limits<uint32_t>::max();
    return uint32_t(v);
}

// Half away from zero, saturating; NaN becomes 0.
uint32_t to_u32_rounded(double v) {
    if (!(v > 0)) return 0;
    // Rounding comes first, so the truncation that follows has no fraction left to drop: 1092.8
    // becomes 1093. The upper limit is still applied there.
    return to_u32_toward_zero(std::round(v));
}

// Step 1 and 2 of both apply systems: whether a restart happened since their last run, and whether
// there is anything to do at all.
struct ApplyGate {
    // The counter differs from the one this system saw last; it forces a window mode to be set
    // again even when it already matches.
    bool restart = false;
    // True after a restart or a changed configuration; otherwise the system has nothing to do this
    // frame.
    bool due = false;
};
// Each apply system passes its own local memory, so one of them noticing a restart does not hide
// it from the other. The test is for inequality, not for a larger value, so it still works when
// the counter wraps from 4294967295 to 0. Storing the count here makes the gate report a given
// restart once.
ApplyGate apply_gate(const engine::Res<VideoConfig>& config, const engine::Res<GxRestarts>& restarts, SeenRestarts& seen) {
    ApplyGate g;
    g.restart = restarts->count != seen.count;
    seen.count = restarts->count;
    g.due = g.restart || config.is_changed();
    return g;
}

}  // namespace

std::string_view window_mode_name(WindowMode mode) {
    switch (mode) {
        case WindowMode::Windowed: return "Windowed";
        case WindowMode::BorderlessPrimary: return "BorderlessFullscreen(Primary)";
        case WindowMode::BorderlessCurrent: return "BorderlessFullscreen(Current)";
    }
    return "Windowed";
}

std::string_view present_mode_name(PresentMode mode) { return mode == PresentMode::Fifo ? "Fifo" : "AutoNoVsync"; }

WindowMode wanted_window_mode(const VideoConfig& config) {
    return config.mode == DisplayMode::Windowed && !config.maximized ? WindowMode::Windowed : WindowMode::BorderlessCurrent;
}

// Either borderless mode satisfies a borderless wish, so a window opened on the primary monitor is
// not switched to the current-monitor mode until a restart forces the assignment.
bool has_window_kind(WindowMode have, WindowMode wanted) {
    const auto borderless = [](WindowMode m) { return m == WindowMode::BorderlessPrimary || m == WindowMode::BorderlessCurrent; };
    return wanted == WindowMode::Windowed ? have == WindowMode::Windowed : borderless(have);
}

// At scale 1.5, a configured 1600 by 900 becomes 2400 by 1350 physical pixels.
glm::uvec2 windowed_physical_size(const VideoConfig& config, float scale) {
    return {to_u32_toward_zero(double(float(config.width) * scale)), to_u32_toward_zero(double(float(config.height) * scale))};
}

std::optional<ScreenResolution> current_resolution(const Window& window) {
    const float scale = window.scale();
    const ScreenResolution r{to_u32_toward_zero(double(float(window.physical.x) / scale)),
                             to_u32_toward_zero(double(float(window.physical.y) / scale))};
    if (r.width == 0 || r.height == 0) return std::nullopt;
    return r;
}

std::vector<ScreenResolution> offered_resolutions(std::span<const engine::platform::Monitor> monitors) {
    std::vector<ScreenResolution> out;
    for (const auto& m : monitors) {
        // A scale factor that is zero, negative or NaN counts as 1, which keeps the divisions
        // below meaningful.
        const double scale = m.scale_factor > 0 ? double(m.scale_factor) : 1.0;
        const auto consider = [&](glm::uvec2 size) {
            const ScreenResolution r{to_u32_rounded(double(size.x) / scale), to_u32_rounded(double(size.y) / scale)};
            // The height test runs before the division, so the divisor is never zero. 1280 by 1024
            // passes with a ratio of 1.25; a portrait 1080 by 1920 fails with 0.5625.
            if (r.width >= 800 && r.height >= 600 && double(r.width) / double(r.height) >= 1.248) out.push_back(r);
        };
        consider(m.physical);
        for (glm::uvec2 mode : m.modes) consider(mode);
    }
    // Also the result for an empty span, which is what publish_display_modes passes when it has no
    // platform context.
    if (out.empty()) out.assign(std::begin(kFallbackResolutions), std::end(kFallbackResolutions));
    const auto key = [](const ScreenResolution& r) {
        // The sides are widened before multiplying because a product of two 32-bit values may need
        // 64 bits. Width and height break ties: 1200 by 1200 and 1600 by 900 both have 1440000
        // pixels, and the former sorts first. Only identical sizes share a key, so duplicates end
        // up adjacent, as std::unique requires.
        return std::tuple(uint64_t(r.width) * uint64_t(r.height), r.width, r.height);
    };
    std::stable_sort(out.begin(), out.end(), [&](const auto& a, const auto& b) { return key(a) < key(b); });
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

bool publish_resolutions(quarnel_ui::script::UiScript& host, std::vector<ScreenResolution> list,
                         std::optional<ScreenResolution> current, ui_script::VmMemo<PublishedResolutions>& memo) {
    PublishedResolutions& last = memo.get(host);
    // The given flag tells a fresh memo from one that holds an empty list and no current size;
    // without it, such a first publication would be skipped.
    if (last.given && last.list == list && last.current == current) return false;
    host.set_screen_resolutions(list, current);
    // The list is moved only after the host has been given it; the other order would hand over a
    // moved-from vector.
    last = PublishedResolutions{std::move(list), current, true};
    return true;
}

void drain_restart_gx(ScriptHost host, engine::ResMut<GxRestarts> restarts, engine::ResMut<cvars::Cvars> cvars,
                      engine::Commands commands) {
    if (!host) return;
    // This poll runs every frame, so it goes past change detection to avoid marking the
    // interpreter as changed each time.
    const uint32_t asks = (*host).bypass_change_detection().take_restart_gx_asks();
    if (asks == 0) return;
    // Several requests in one frame are all counted, yet each apply system reacts once, since it
    // only checks whether the count differs.
    restarts.edit().count += asks;  // unsigned: wraps
    // The commit precedes take_pending, so changes it leaves pending are announced in this same
    // frame. Both happen only in a frame with at least one request.
    const size_t committed = cvars.edit().commit_latched();
    // Through the command queue, so the observers run before this frame's apply systems.
    for (auto& change : cvars.edit().take_pending()) commands.trigger(std::move(change));
    engine::log::info("video: RestartGx \u2014 {} staged setting(s) committed; re-asserting the display mode and present mode",
                      committed);
}

void apply_window_mode(engine::Res<VideoConfig> config, engine::Res<GxRestarts> restarts, PrimaryWindowQuery windows,
                       engine::Local<SeenRestarts> seen) {
    const ApplyGate gate = apply_gate(config, restarts, *seen);
    if (!gate.due) return;
    auto found = windows.single();
    if (!found) return;
    engine::Mut<Window>& window = std::get<0>(*found);
    const WindowMode wanted = wanted_window_mode(*config);
    // Without a restart, a window of the right kind is left alone. A new configured size therefore
    // reaches a window that is already windowed only together with a restart.
    if (!gate.restart && has_window_kind(window->mode, wanted)) return;
    // The size is the windowed kind's alone; full screen takes the monitor's.
    if (wanted == WindowMode::Windowed) window.edit().physical = windowed_physical_size(*config, window->scale());
    window.edit().mode = wanted;
    // Used for the log text alone; wanted_window_mode has already turned this combination into a
    // borderless window.
    const bool windowed_maximized = config->mode == DisplayMode::Windowed && config->maximized;
    engine::log::info("video: display mode {}{} ({})", display_mode_name(config->mode), windowed_maximized ? ", maximized" : "",
                      window_mode_name(wanted));
}

void apply_present_mode(engine::Res<VideoConfig> config, engine::Res<GxRestarts> restarts, PrimaryWindowQuery windows,
                        engine::Local<SeenRestarts> seen) {
    const ApplyGate gate = apply_gate(config, restarts, *seen);
    if (!gate.due) return;
    auto found = windows.single();
    if (!found) return;
    engine::Mut<Window>& window = std::get<0>(*found);
    const PresentMode wanted = config->vsync ? PresentMode::Fifo : PresentMode::AutoNoVsync;
    // A matching value ends the work even after a restart, so the window is edited and the line
    // logged only when the present mode really switches.
    if (window->present == wanted) return;
    window.edit().present = wanted;
    engine::log::info("video: vsync {} ({})", config->vsync ? "on" : "off", present_mode_name(wanted));
}

void publish_display_modes(ScriptHost host, PrimaryWindowView windows,
                           engine::Option<engine::NonSend<engine::platform::PlatformContext>> platform,
                           engine::Local<DisplayModesFeed> memo) {
    if (!host) return;
    auto found = windows.single();
    if (!found) return;
    const Window& window = std::get<0>(*found);
    const auto current = current_resolution(window);
    // Asking the system for its displays is slow on some drivers, far too slow for every frame: the
    // list is asked for again when the window changes its kind or size (a move to another monitor
    // ends in either) or the interpreter is new.
    MonitorsSeen& seen = memo->monitors;
    // The session is compared along with the window's mode and size, so a different interpreter
    // session causes a new query even if the window has not moved.
    const uint64_t session = (*host).get().session();
    if (!seen.asked || seen.mode != window.mode || seen.physical != window.physical || seen.session != session) {
        seen.list = platform ? offered_resolutions(engine::platform::monitors((*platform)->platform)) : offered_resolutions({});
        // The old list is moved into a complete temporary before the assignment replaces seen, so
        // the cache can be rebuilt from its own member without losing the list.
        seen = MonitorsSeen{std::move(seen.list), window.mode, window.physical, session, true};
    }
    // Runs every frame with a copy of the cached list, leaving the cache intact;
    // publish_resolutions drops the call when neither the list nor the current size has changed.
    publish_resolutions((*host).bypass_change_detection(), seen.list, current, memo->published);
}

void log_display_session(PrimaryWindowView windows) {
    auto found = windows.single();
    if (!found) return;
    const Window& w = std::get<0>(*found);
    const float scale = w.scale();
    // The logical size is logged as divided, without the truncation current_resolution applies, so
    // a fractional size can show up here.
    engine::log::info("video: {}, {}x{} logical / {}x{} physical (scale {})", window_mode_name(w.mode),
                      cvars::decimal_text(float(w.physical.x) / scale), cvars::decimal_text(float(w.physical.y) / scale),
                      w.physical.x, w.physical.y, cvars::decimal_text(scale));
}

std::optional<PinMiss> window_pin_miss(const Window& window) {
    const auto asked = requested_window_size();
    if (!asked) return std::nullopt;
    // Assumes a pinned scale first, where the request is in physical pixels. Otherwise the block
    // below converts to logical ones: with 1600 by 900 asked at scale 2, a window of 3200 by 1800
    // is no miss.
    PinMiss miss{*asked, {window.physical.x, window.physical.y}, "physical"};
    if (!requested_dpi()) {
        const float scale = window.scale();
        miss.got = {to_u32_toward_zero(double(float(window.physical.x) / scale)),
                    to_u32_toward_zero(double(float(window.physical.y) / scale))};
        miss.unit = "logical";
    }
    if (miss.got == miss.asked) return std::nullopt;
    return miss;
}

void check_window_pinned(PrimaryWindowView windows, engine::MessageWriter<engine::AppExit> exit) {
    auto found = windows.single();
    if (!found) return;
    const auto miss = window_pin_miss(std::get<0>(*found));
    if (!miss) return;
    const auto [aw, ah] = miss->asked;
    const auto [gw, gh] = miss->got;
    // Either capture switch makes the mismatch fatal; an ordinary run keeps going with a warning.
    if (quarnel_assets::switches::capture.present() || quarnel_app::switches::capture_ui.present()) {
        engine::log::error(
            "window: REFUSING this capture \u2014 asked for {}x{} {}, got {}x{}. The window manager clamped the request to the "
            "display this window opened on, so the image would not be the size the scenario is denominated in and any diff "
            "against it would be meaningless. Use a size that fits the current display (or move the window to a bigger one) "
            "and re-run.",
            aw, ah, miss->unit, gw, gh);
        exit.write(engine::AppExit::error(1));
        // Writing the exit message does not leave this function, so the return keeps the warning
        // below from being logged as well.
        return;
    }
    engine::log::warn("window: asked for {}x{} {}, got {}x{} \u2014 the window manager clamped it to the display. Harmless here; "
                      "it would invalidate a capture.",
                      aw, ah, miss->unit, gw, gh);
}

}  // namespace quarnel_app::video
