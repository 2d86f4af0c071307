/*
 * Drives the script host for one frame and hands the results to the paint. tick_script gathers the
 * window, scale, clock and optional resources into a TickFrame, and tick_host does the work
 * without touching the engine's world. The order inside matters: scales and measurer first, then
 * screen size, scripts, text measuring with layout, message lines, and last the errors and log
 * writes. The text engine behind the atlas is shared with other users, so it is locked for one
 * text at a time. UiPassState carries the scales and timings onward, and its `ticked` flag tells
 * whether this frame's host ran.
 */
#include "quarnel_app/interface/ui_script/tick/tick.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/utf8.hpp"
#include "quarnel_app/interface/ui_script/extract/diagnostics.hpp"
#include "quarnel_app/interface/ui_script/manifest/manifest.hpp"
#include "quarnel_app/render2d/ui_text/layout/font.hpp"
#include "quarnel_app/render2d/ui_text/layout/measure.hpp"
#include "quarnel_app/render2d/ui_text/measurer.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/diagnostics.hpp"
#include "quarnel_ui/script/measure.hpp"
#include "quarnel_ui/script/measure/host.hpp"
#include "quarnel_ui/script/measure/lines.hpp"

namespace quarnel_app::ui_script::tick {

namespace {

using quarnel_ui::script::measure::LineMeasureRequest;
using quarnel_ui::script::measure::LineRows;
using quarnel_ui::script::measure::MeasureRow;
using quarnel_ui::script::measure::PendingMeasure;
using Clock = std::chrono::steady_clock;

// How many of a pass's texts the cost record keeps, and how many characters of each.
constexpr size_t kTickSamples = 3;
constexpr size_t kTickSampleChars = 40;

Micros tick_micros_since(Clock::time_point start) {
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
    return us > 0 ? Micros(us) : Micros(0);
}

// The first `n` characters of the text; an ill-formed byte sequence counts as one character.
std::string tick_first_chars(std::string_view text, size_t n) {
    // Steps over whole sequences, so the cut never falls inside a well-formed character; the final
    // min guards against a step past the end.
    size_t at = 0;
    for (size_t i = 0; i < n && at < text.size(); ++i) {
        const auto next = ::engine::utf8::next(text, at);
        at += next.ok ? next.length : next.invalid_length;
    }
    return std::string(text.substr(0, std::min(at, text.size())));
}

quarnel_ui::script::types::Outline tick_outline_of(uint8_t byte) {
    using quarnel_ui::script::types::Outline;
    switch (byte) {
    case 1: return Outline::Normal;
    case 2: return Outline::Thick;
    // Any byte other than 1 and 2, 0 and 3 included, means no outline.
    default: return Outline::None;
    }
}

}  // namespace

Scales scales_for(const WindowFacts& window, float ui_scale) {
    Scales scales;
    // An override wins over the scale factor the window reports.
    scales.window_scale = window.scale_override ? *window.scale_override : window.scale_factor;
    const float logical_height = float(window.physical_height) / scales.window_scale;
    // The pixel scale turns interface units into logical pixels. A window 1080 physical pixels
    // high at window scale 2 is 540 logical pixels, giving 540 / kScreenUnitsHigh * ui_scale. A
    // window of no height, such as a minimized one, gets 1 so that later divisions by the scale
    // stay finite.
    scales.pixel_scale = logical_height > 0 ? logical_height / kScreenUnitsHigh * ui_scale : 1.0f;
    return scales;
}

// Expects the scales made from the same window. The window's height then cancels out, leaving
// kScreenUnitsHigh / ui_scale: at 0.5 the screen is twice kScreenUnitsHigh units high, whatever
// the window's size. The width follows the window's proportions.
ScreenSize screen_size_for(const WindowFacts& window, Scales scales) {
    const float logical_height = float(window.physical_height) / scales.window_scale;
    const float logical_width = float(window.physical_width) / scales.window_scale;
    return {logical_width / scales.pixel_scale,
            logical_height > 0 ? logical_height / scales.pixel_scale : kScreenUnitsHigh};
}

void seat_text_measurer(Host& host, const UiFontAtlas& atlas, float pixel_scale) {
    host.set_text_measurer(std::make_shared<ui_text::measurer::AtlasMeasurer>(atlas.engine, pixel_scale));
}

void keep_measurer_seated(Host& host, MeasurerSeat& seat, Scales scales, const UiFontAtlas* atlas) {
    if (scales.pixel_scale != seat.last_pixel_scale || scales.window_scale != seat.last_window_scale) {
        // The first frame has no measures made at another scale to throw away.
        if (seat.last_pixel_scale != 0.0f) host.invalidate_text_measures();
        // The scales are recorded even without an atlas. An atlas that turns up later is seated by
        // the branch below, because the host still has no measurer.
        seat.last_pixel_scale = scales.pixel_scale;
        seat.last_window_scale = scales.window_scale;
        if (atlas) seat_text_measurer(host, *atlas, scales.pixel_scale);
    } else if (atlas && !host.has_text_measurer()) {
        // A new interpreter (reload, world entry) starts without one.
        seat_text_measurer(host, *atlas, scales.pixel_scale);
    }
}

// Returns whether anything was measured, which is what tells the caller that the layout may have
// changed. The cost counts add up over the passes of a frame; tick_host resets them.
bool measure_fontstrings(Host& host, const UiFontAtlas& atlas, float pixel_scale, UiFrameCost& cost,
                         bool cost_wanted) {
    const std::vector<PendingMeasure> requests = host.fontstrings_needing_measure();
    if (cost_wanted) {
        cost.measured += requests.size();
        for (size_t i = 0; i < std::min(kTickSamples, requests.size()); ++i)
            cost.samples.push_back(tick_first_chars(requests[i].request.text, kTickSampleChars));
    }
    if (requests.empty()) return false;
    std::vector<MeasureRow> rows;
    rows.reserve(requests.size());
    for (const PendingMeasure& pending : requests) {
        // The engine is shared with the name labels, the bubbles and the paint: held per text only.
        const auto engine = atlas.lock();
        const auto size = ui_text::measurer::measure_request(*engine, pixel_scale, pending.request);
        // The request's key travels back with its sizes, tying the answer to the text it was
        // measured for.
        rows.push_back(MeasureRow{pending.region, size.width, size.height, size.string_width, pending.key});
    }
    host.set_measured_text(rows);
    return true;
}

uint16_t line_row_count(ui_text::engine::TextEngine& engine, float pixel_scale, const LineMeasureRequest& request) {
    namespace layout = ui_text::layout;
    // A missing height takes the default, and a given one is capped. fmin also turns a NaN height
    // into the cap.
    const float height = request.font_height ? std::fmin(*request.font_height, kLineFontCap) : kLineFontDefault;
    layout::FontSpec font;
    font.size = pixel_scale * request.scale * height;
    font.path = request.font_file;
    font.outline = tick_outline_of(request.outline);
    const layout::FaceKey key = layout::prepare(engine, font, request.text);
    // Font size and wrap width are both taken to pixels, so they stay comparable. The line's own
    // scale enlarges the font but not the width, so a larger scale wraps into more rows. There is
    // no cap on the rows counted.
    const size_t rows = layout::measure::wrapped_rows_capped(engine, key, request.text, pixel_scale * request.width,
                                                             std::numeric_limits<size_t>::max());
    // Truncated, not saturated: the count is a 16-bit field and the host stores at least one row.
    return uint16_t(rows & 0xFFFFu);
}

std::vector<LineRows> measure_message_lines(const UiFontAtlas& atlas, float pixel_scale,
                                            std::span<const LineMeasureRequest> lines) {
    std::vector<LineRows> rows;
    rows.reserve(lines.size());
    for (const LineMeasureRequest& line : lines) {
        // The lock is taken anew for each line, so a long batch does not hold up the other users
        // of the engine.
        const auto engine = atlas.lock();
        rows.push_back(LineRows{line.frame, line.line_index, line_row_count(*engine, pixel_scale, line), line.line_key});
    }
    return rows;
}

void tick_host(Host& host, const TickFrame& frame, MeasurerSeat& seat, const UiFontAtlas* atlas, UiFrameCost& cost,
               UiClock& clock, UiPassState& pass, const ScreenResizeHook* resize, LoadLogWriter* load_log) {
    const Scales scales = scales_for(frame.window, frame.ui_scale);
    const float pixel_scale = scales.pixel_scale;
    // Comes before the scripts run, so a text they measure during the tick uses this frame's
    // scale.
    keep_measurer_seated(host, seat, scales, atlas);

    uint64_t solves_before = 0, derivations_before = 0;
    Clock::time_point stamp{};
    if (frame.costs_on) {
        // Snapshots of running counters; a later reader subtracts them to get this frame's share.
        solves_before = host.layout_solves();
        derivations_before = host.layout_derivations();
        stamp = Clock::now();
    }
    // Reset even when costs are off, or the counts of an earlier measured frame would linger.
    cost.measured = 0;
    cost.samples.clear();

    const ScreenSize screen = screen_size_for(frame.window, scales);
    // The size is set every frame, and the hook runs only when the host reports a change. This
    // precedes the tick, so scripts already see the new size and the re-seated frames.
    if (host.set_screen_size(screen.width, screen.height) && resize && resize->on_resize) resize->on_resize(host);
    host.tick(frame.delta_secs);
    // Pairs the host's time after the tick with a wall-clock moment, so that others can convert
    // between the two. Without a last update the present moment stands in.
    clock.now = host.now();
    clock.at = frame.last_update ? *frame.last_update : Clock::now();
    Micros tick_us = 0, resolve_us = 0, lines_us = 0;
    if (frame.costs_on) {
        tick_us = tick_micros_since(stamp);
        stamp = Clock::now();
    }

    // True implies an atlas, which the measuring lambda below dereferences; without one the first
    // result is false.
    const bool measured = atlas && measure_fontstrings(host, *atlas, pixel_scale, cost, frame.cost_wanted);
    resolve_rounds(
        measured, [&] { return measure_fontstrings(host, *atlas, pixel_scale, cost, frame.cost_wanted); },
        [&] { host.resolve(); });
    if (frame.costs_on) {
        resolve_us = tick_micros_since(stamp);
        stamp = Clock::now();
    }

    if (atlas) {
        const std::vector<LineMeasureRequest> lines = host.message_lines_needing_measure();
        if (!lines.empty()) host.set_message_line_rows(measure_message_lines(*atlas, pixel_scale, lines));
    }
    if (frame.costs_on) lines_us = tick_micros_since(stamp);

    // Dispatched before the errors are taken, so that the script handler gets them first and the
    // log then receives what the host still holds.
    host.dispatch_script_errors_to_handler();
    for (const std::string& error : host.take_errors()) ::engine::log::warn("ui_script: {}", error);
    for (const std::string& warning : host.take_warnings()) ::engine::log::warn("ui_script: {}", warning);
    // Taken even when there is no writer, so the writes do not pile up in the host.
    auto writes = host.take_load_log_writes();
    if (load_log && load_log->write) load_log->write(std::move(writes));

    // The timings and counters stay 0 when costs are off, which does not mean the frame was free.
    pass.tick_us = tick_us;
    pass.resolve_us = resolve_us;
    pass.lines_us = lines_us;
    pass.solves_before = solves_before;
    pass.derivations_before = derivations_before;
    pass.pixel_scale = pixel_scale;
    pass.window_scale = scales.window_scale;
    pass.ticked = true;
}

namespace tick_detail {
const ScreenResizeHook kManifestReseat{&manifest::on_screen_resized};
}  // namespace tick_detail

void tick_script(engine::Option<engine::NonSendMut<Host>> host, PrimaryWindows windows,
                 engine::Res<engine::RealTime> real, engine::Res<UiScaleCvar> scale,
                 engine::Option<engine::Res<UiFontAtlas>> atlas, portrait::BoothBridge booth,
                 engine::Option<engine::Res<UiCostWanted>> wanted, engine::ResMut<UiFrameCost> cost,
                 engine::ResMut<UiClock> clock, engine::ResMut<UiPassState> pass,
                 engine::Option<engine::Res<ScreenResizeHook>> resize,
                 engine::Option<engine::ResMut<LoadLogWriter>> load_log, engine::Local<MeasurerSeat> seat) {
    // Cleared before the early return, so a frame without a host or window does not pass for a
    // ticked one.
    pass->ticked = false;
    const auto window = windows.single();
    if (!host || !window) {
        // With no tick this frame, old booth requests would stay in place; they are dropped. The
        // emptiness test avoids an edit when there is nothing to clear.
        if (booth.panes && !(*booth.panes).get().requests.empty()) (*booth.panes).edit().requests.clear();
        return;
    }
    const engine::platform::Window& w = std::get<0>(*window);
    TickFrame frame;
    frame.window = {w.physical.x, w.physical.y, w.scale_override, w.scale_factor};
    frame.ui_scale = scale->scale;
    const float window_scale = scales_for(frame.window, frame.ui_scale).window_scale;
    if (booth.tiles && (*booth.tiles).get().window_scale != window_scale) (*booth.tiles).edit().window_scale = window_scale;
    frame.delta_secs = real->delta_secs();
    frame.last_update = real->last_update();
    frame.cost_wanted = wanted && (*wanted)->on;
    // Timing runs for either reason, but text samples are collected only when cost_wanted is set.
    frame.costs_on = extract::ui_cost_enabled() || frame.cost_wanted;
    tick_host((*host).edit(), frame, *seat, atlas ? &(*atlas).get() : nullptr, cost.edit(), clock.edit(), pass.edit(),
              resize ? &(*resize).get() : &tick_detail::kManifestReseat,
              load_log ? &(*load_log).edit() : nullptr);
}

}  // namespace quarnel_app::ui_script::tick
