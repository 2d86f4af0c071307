/*
 * Converts text-measuring requests from interface units to engine pixels, and the engine's answers
 * back again. Each AtlasMeasurer method locks the shared engine and passes it, with the interface
 * scale, to the free function of the same job. That function rejects an unusable scale before
 * dividing by it, builds a font spec, multiplies lengths on the way in and divides them on the way
 * out.
 */
#include "quarnel_app/render2d/ui_text/measurer.hpp"

#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "quarnel_app/render2d/ui_text/engine/gpu.hpp"
#include "quarnel_app/render2d/ui_text/layout/font.hpp"
#include "quarnel_app/render2d/ui_text/layout/measure.hpp"

namespace quarnel_app::ui_text::measurer {

namespace {

namespace measure = layout::measure;

// The interface height a request's text is drawn at, before any scale.
float drawn_height(const std::optional<float>& text_height, const std::optional<float>& font_height) {
    // Only a font's own height is capped: a font height of 40 becomes 32, while a text height of
    // 40 stays 40. A font height that is not a number also becomes 32, since fmin then returns its
    // other argument.
    if (text_height) return *text_height;
    if (font_height) return std::fmin(*font_height, kMaxFontHeight);
    return layout::kDefaultFontSize;
}

layout::FontSpec font_of(float height, float scale, const std::optional<std::string>& file,
                         quarnel_ui::script::types::Outline outline) {
    layout::FontSpec font;
    font.size = height * scale;
    font.path = file;
    font.outline = outline;
    return font;
}

// Answers are engine pixels divided by the scale; at a scale where nothing can be drawn (zero,
// negative, not a number) they would be infinite or not a number, which no layout can use.
bool divides(float scale) { return scale > 0 && std::isfinite(scale); }

}  // namespace

TextSize measure_request(engine::TextEngine& engine, float ui_scale, const MeasureRequest& request) {
    const float s = ui_scale * request.scale;
    if (!divides(s)) return {};
    const layout::FontSpec font =
        font_of(drawn_height(request.text_height, request.font_height), s, request.font_file, request.outline);
    const measure::TextSize size =
        measure::measure_text(engine, request.text, request.wraps, request.wrap_width * s, font);
    // A wrapped width says nothing about the unbroken one, so only wrapping text is measured a
    // second time.
    const float string_width =
        request.wraps ? measure::measure_text(engine, request.text, false, 0, font).width : size.width;
    // With an interface scale of 2 and a request scale of 1.5, s is 3: a wrap width of 100 goes in
    // as 300, and a measured 240 comes back as 80.
    return {size.width / s, size.height / s, string_width / s};
}

EditBoxAdvances editbox_advances(engine::TextEngine& engine, float ui_scale, const EditBoxAdvanceRequest& request) {
    EditBoxAdvances answer;
    if (!divides(ui_scale)) {
        // One zero per byte and one for the end, so every caret offset has an entry: "abc" gets
        // four.
        answer.advances.assign(request.text.size() + 1, 0.0f);
        answer.row_starts = {0};
        return answer;
    }
    const layout::FontSpec font = font_of(drawn_height(std::nullopt, request.font_height), ui_scale * request.scale,
                                          request.font_file, request.outline);
    answer.advances = measure::line_advances(engine, request.text, font);
    // The request's scale is left in on purpose: at interface scale 2 and request scale 1.5, an
    // advance of 18 pixels is returned as 9, not 6.
    for (float& x : answer.advances) x /= ui_scale;
    if (request.wrap_width) {
        measure::LineRows rows = measure::line_rows(engine, request.text, *request.wrap_width * ui_scale, font);
        answer.row_starts = std::move(rows.starts);
        answer.line_height = rows.line_height / ui_scale;
    } else {
        answer.row_starts = {0};
    }
    return answer;
}

TextSize AtlasMeasurer::measure(const MeasureRequest& request) {
    const engine::gpu::EngineGuard guard(*engine);
    return measurer::measure_request(*guard, ui_scale, request);
}

EditBoxAdvances AtlasMeasurer::editbox_advances(const EditBoxAdvanceRequest& request) {
    const engine::gpu::EngineGuard guard(*engine);
    // The qualifier is needed: unqualified, the name would find this member instead of the free
    // function.
    return measurer::editbox_advances(*guard, ui_scale, request);
}

}  // namespace quarnel_app::ui_text::measurer
