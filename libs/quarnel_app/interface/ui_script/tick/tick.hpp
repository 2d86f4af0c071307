// The game side's per-frame drive of the interface script host: it sizes the interface's virtual
// screen from the window, keeps the host's text measurer seated on the shared text engine at the
// current pixel scale, advances the host by the frame's real time, answers the host's measuring
// requests (font strings and message-frame lines) with the text engine, resolves the layout, logs
// the scripts' errors and warnings and hands the numbers the paint needs over in `UiPassState`.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "engine/core/time.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "quarnel_app/game/portrait/booths.hpp"
#include "quarnel_app/render2d/ui_script/cost.hpp"
#include "quarnel_app/game/ui_script/resources.hpp"
#include "quarnel_app/render2d/ui_text/engine/gpu.hpp"

namespace quarnel_ui::script {
class UiScript;
namespace diagnostics {
struct LogWrite;
}
namespace measure {
struct LineMeasureRequest;
struct LineRows;
}  // namespace measure
}  // namespace quarnel_ui::script

namespace quarnel_app::ui_script::tick {

using Host = quarnel_ui::script::UiScript;
using quarnel_app::ui_text::engine::gpu::UiFontAtlas;

// The interface's virtual screen is this many units high at interface scale 1.
inline constexpr float kScreenUnitsHigh = 768;
// Message lines are measured at most this tall, and at this height when their font names none.
inline constexpr float kLineFontCap = 32;
inline constexpr float kLineFontDefault = 12;

// What the tick reads of the primary window.
struct WindowFacts {
    uint32_t physical_width = 0;
    uint32_t physical_height = 0;
    std::optional<float> scale_override;
    float scale_factor = 1;
};

// The window's scale factor `s` and the pixel scale `L` (logical window pixels per interface unit).
struct Scales {
    float window_scale = 1;
    float pixel_scale = 1;
    bool operator==(const Scales&) const = default;
};
Scales scales_for(const WindowFacts& window, float ui_scale);

// The virtual screen in interface units: the logical window over the pixel scale, 768 high for a
// window without height.
struct ScreenSize {
    float width = 0;
    float height = 0;
    bool operator==(const ScreenSize&) const = default;
};
ScreenSize screen_size_for(const WindowFacts& window, Scales scales);

// The scales the measurer was last seated with; 0.0 before the first frame with a window.
struct MeasurerSeat {
    float last_pixel_scale = 0;
    float last_window_scale = 0;
};

// Installs in the host an atlas measurer sharing the atlas's text engine at pixel scale `L`.
void seat_text_measurer(Host& host, const UiFontAtlas& atlas, float pixel_scale);

// Keeps the measurer seated: on a change of either scale the measures are thrown away (except on
// the first frame) and the measurer re-seated; a host that lost its measurer gets it back.
void keep_measurer_seated(Host& host, MeasurerSeat& seat, Scales scales, const UiFontAtlas* atlas);

// One text-measuring pass over the host's stale font strings; whether any was measured. With
// `cost_wanted` the count and the first three texts (40 characters at most) go into `cost`.
bool measure_fontstrings(Host& host, const UiFontAtlas& atlas, float pixel_scale, UiFrameCost& cost,
                         bool cost_wanted);

// The resolve after the first measuring pass, and when that pass measured something, a second pass
// with its resolve when it measured too: at most two rounds, what goes stale later waits for the
// paint's rounds or the next frame.
template <class MeasureAgain, class Resolve>
void resolve_rounds(bool first_measured, MeasureAgain&& measure_again, Resolve&& resolve) {
    resolve();
    if (first_measured && measure_again()) resolve();
}

// The wrapped row count of one message line at pixel scale `L`, truncated to 16 bits (the host
// stores at least one row). The caller holds the engine's lock.
uint16_t line_row_count(quarnel_app::ui_text::engine::TextEngine& engine, float pixel_scale,
                        const quarnel_ui::script::measure::LineMeasureRequest& request);
// The rows for the host's message-line requests; the engine's lock is taken per line.
std::vector<quarnel_ui::script::measure::LineRows> measure_message_lines(
    const UiFontAtlas& atlas, float pixel_scale, std::span<const quarnel_ui::script::measure::LineMeasureRequest> lines);

// The reaction to a new virtual screen size. Without this resource the system re-seats the core's
// screen-filling frames (`manifest::on_screen_resized`); a world that inserts one replaces that.
struct ScreenResizeHook {
    std::function<void(Host&)> on_resize;
};
// The FrameXML load-log writer; absent until the interface lifecycle installs one.
struct LoadLogWriter {
    std::function<void(std::vector<quarnel_ui::script::diagnostics::LogWrite>)> write;
};

// What one tick reads besides the host: the frame's real time and the switches.
struct TickFrame {
    WindowFacts window;
    float ui_scale = 1;
    float delta_secs = 0;
    std::optional<engine::Instant> last_update;
    bool costs_on = false;
    bool cost_wanted = false;
};

// Steps 3–16 of one tick over a host and a single primary window.
void tick_host(Host& host, const TickFrame& frame, MeasurerSeat& seat, const UiFontAtlas* atlas, UiFrameCost& cost,
               UiClock& clock, UiPassState& pass, const ScreenResizeHook* resize, LoadLogWriter* load_log);

using PrimaryWindows =
    engine::Query<const engine::platform::Window&, engine::With<engine::platform::PrimaryWindow>>;

// The system, first in `UiInput`. Without a host or a single primary window it empties the model
// pane requests (no paint will renew them) and does nothing else; otherwise it tells the model
// tiles the window's scale factor, so tiles are sized in the window's physical pixels, then ticks.
void tick_script(engine::Option<engine::NonSendMut<Host>> host, PrimaryWindows windows,
                 engine::Res<engine::RealTime> real, engine::Res<UiScaleCvar> scale,
                 engine::Option<engine::Res<UiFontAtlas>> atlas, portrait::BoothBridge booth,
                 engine::Option<engine::Res<UiCostWanted>> wanted, engine::ResMut<UiFrameCost> cost,
                 engine::ResMut<UiClock> clock, engine::ResMut<UiPassState> pass,
                 engine::Option<engine::Res<ScreenResizeHook>> resize,
                 engine::Option<engine::ResMut<LoadLogWriter>> load_log, engine::Local<MeasurerSeat> seat);

}  // namespace quarnel_app::ui_script::tick
