/*
 * Gives fixed answers for the interface tick: scales and screen size are default values,
 * fontstring measuring reports false, a line counts as one row, and both tick entry points mark
 * the pass as not ticked without touching the host or its clock.
 */
#include "quarnel_app/ui_script/tick/tick.hpp"

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/diagnostics.hpp"
#include "quarnel_ui/script/measure/lines.hpp"

namespace quarnel_app::ui_script::tick {

Scales scales_for(const WindowFacts&, float) { return {}; }
ScreenSize screen_size_for(const WindowFacts&, Scales) { return {}; }
void seat_text_measurer(Host&, const UiFontAtlas&, float) {}
void keep_measurer_seated(Host&, MeasurerSeat&, Scales, const UiFontAtlas*) {}
bool measure_fontstrings(Host&, const UiFontAtlas&, float, UiFrameCost&, bool) { return false; }
uint16_t line_row_count(quarnel_app::ui_text::engine::TextEngine&, float,
                        const quarnel_ui::script::measure::LineMeasureRequest&) {
    return 1;
}
// The result is empty whatever the number of requests, so it cannot be indexed by request.
std::vector<quarnel_ui::script::measure::LineRows> measure_message_lines(
    const UiFontAtlas&, float, std::span<const quarnel_ui::script::measure::LineMeasureRequest>) {
    return {};
}
void tick_host(Host&, const TickFrame&, MeasurerSeat&, const UiFontAtlas*, UiFrameCost&, UiClock&, UiPassState& pass,
               const ScreenResizeHook*, LoadLogWriter*) {
    // Cleared on each call, so a true value left by an earlier pass does not carry over to code
    // that reads the flag afterwards.
    pass.ticked = false;
}
bool ui_cost_switch() { return false; }
void tick_script(engine::Option<engine::NonSendMut<Host>>, PrimaryWindows, engine::Res<engine::RealTime>,
                 engine::Res<UiScaleCvar>, engine::Option<engine::Res<UiFontAtlas>>,
                 engine::Option<engine::Res<UiCostWanted>>, engine::ResMut<UiFrameCost>, engine::ResMut<UiClock>,
                 engine::ResMut<UiPassState> pass, engine::Option<engine::Res<ScreenResizeHook>>,
                 engine::Option<engine::ResMut<LoadLogWriter>>, engine::Local<MeasurerSeat>) {
    pass->ticked = false;
}

}  // namespace quarnel_app::ui_script::tick
