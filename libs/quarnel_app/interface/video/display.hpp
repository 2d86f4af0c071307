// Keeping the open window in step with the display configuration: window kind and size, vertical
// sync, the graphics restarts the interface asks for, the screen resolutions it offers, and the
// start-up checks of the window the program got.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/ecs/fwd.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/platform/window.hpp"
#include "quarnel_app/game/ui_script/vm_memo.hpp"
#include "quarnel_app/interface/video/config.hpp"
#include "quarnel_ui/script/cvars/state.hpp"

namespace engine {
struct AppExit;
}
namespace engine::platform {
struct PlatformContext;
struct PrimaryWindow;
struct Monitor;
}  // namespace engine::platform
namespace quarnel_ui::script {
class UiScript;
}
namespace quarnel_app::cvars {
struct Cvars;
}

namespace quarnel_app::video {

using quarnel_ui::script::cvars::ScreenResolution;
using PrimaryWindowQuery = engine::Query<engine::Mut<engine::platform::Window>, engine::With<engine::platform::PrimaryWindow>>;
using PrimaryWindowView = engine::Query<const engine::platform::Window&, engine::With<engine::platform::PrimaryWindow>>;
using ScriptHost = engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>>;

// The fallback list when no monitor offers a usable size.
inline constexpr ScreenResolution kFallbackResolutions[] = {{800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}};

// "Windowed", "BorderlessFullscreen(Primary)" or "BorderlessFullscreen(Current)".
std::string_view window_mode_name(engine::platform::WindowMode mode);
// "Fifo" or "AutoNoVsync".
std::string_view present_mode_name(engine::platform::PresentMode mode);
// Borderless on the current monitor for Fullscreen or maximized, windowed otherwise.
engine::platform::WindowMode wanted_window_mode(const VideoConfig& config);
// Whether the window already is of the wanted kind (borderless on any monitor counts).
bool has_window_kind(engine::platform::WindowMode have, engine::platform::WindowMode wanted);
// The configured logical size times the scale factor, toward zero, clamped to 32 bits.
glm::uvec2 windowed_physical_size(const VideoConfig& config, float scale);
// The window's logical size toward zero and clamped; none when either side is zero.
std::optional<ScreenResolution> current_resolution(const engine::platform::Window& window);
// The sizes the monitors offer the interface: each monitor's own size, then its modes, in logical
// pixels; at least 800 × 600 and 1.248 wide per high; the fallback list when none is left; sorted
// by pixel count, width, height, without duplicates.
std::vector<ScreenResolution> offered_resolutions(std::span<const engine::platform::Monitor> monitors);

// What the resolution feed last gave one interpreter.
struct PublishedResolutions {
    std::vector<ScreenResolution> list;
    std::optional<ScreenResolution> current;
    bool given = false;
};
// Hands the list and the current size to the interpreter unless the memo holds them already;
// true when it did.
bool publish_resolutions(quarnel_ui::script::UiScript& host, std::vector<ScreenResolution> list,
                         std::optional<ScreenResolution> current, ui_script::VmMemo<PublishedResolutions>& memo);

// The offered list as last asked of the system, and the window it was asked for.
struct MonitorsSeen {
    std::vector<ScreenResolution> list;
    engine::platform::WindowMode mode = engine::platform::WindowMode::Windowed;
    glm::uvec2 physical{0, 0};
    uint64_t session = 0;
    bool asked = false;
};
struct DisplayModesFeed {
    MonitorsSeen monitors;
    ui_script::VmMemo<PublishedResolutions> published;
};

// The restart count a system saw on its previous run.
struct SeenRestarts {
    uint32_t count = 0;
};

// Per-frame update: the interface's restart requests counted, the staged graphics settings
// committed and every pending change announced before the apply systems run.
void drain_restart_gx(ScriptHost host, engine::ResMut<GxRestarts> restarts, engine::ResMut<cvars::Cvars> cvars,
                      engine::Commands commands);
void apply_window_mode(engine::Res<VideoConfig> config, engine::Res<GxRestarts> restarts, PrimaryWindowQuery windows,
                       engine::Local<SeenRestarts> seen);
void apply_present_mode(engine::Res<VideoConfig> config, engine::Res<GxRestarts> restarts, PrimaryWindowQuery windows,
                        engine::Local<SeenRestarts> seen);
void publish_display_modes(ScriptHost host, PrimaryWindowView windows,
                           engine::Option<engine::NonSend<engine::platform::PlatformContext>> platform,
                           engine::Local<DisplayModesFeed> memo);

// Start-up: the window mode and sizes in one log line.
void log_display_session(PrimaryWindowView windows);
// The size the window got against QUARNEL_WIN: "physical" when QUARNEL_DPI pins the scale, else
// "logical"; none when it got what it asked for (or nothing was asked).
struct PinMiss {
    std::pair<uint32_t, uint32_t> asked, got;
    std::string_view unit;
};
std::optional<PinMiss> window_pin_miss(const engine::platform::Window& window);
// Start-up, after the log line: a capture whose window was clamped is refused (exit status 1);
// any other run warns.
void check_window_pinned(PrimaryWindowView windows, engine::MessageWriter<engine::AppExit> exit);

}  // namespace quarnel_app::video
