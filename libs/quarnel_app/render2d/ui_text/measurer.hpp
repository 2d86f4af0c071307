// The program's answer to the interface's text-measuring seam: font string sizes and edit box caret
// metrics measured with the same text engine, wrapping and width rule that draw the text, so what
// the interface lays out and what is drawn agree. Requests come in the interface's units and are
// turned into the engine's interface pixels by the interface scale the measurer is seated with
// times the request's own scale.
#pragma once

#include <memory>
#include <utility>

#include "quarnel_ui/script/measure.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_app::ui_text::engine {
class TextEngine;
namespace gpu {
struct LockedEngine;
}
}  // namespace quarnel_app::ui_text::engine

namespace quarnel_app::ui_text::measurer {

using quarnel_ui::script::measure::EditBoxAdvances;
using quarnel_ui::script::measure::TextSize;
using quarnel_ui::script::types::EditBoxAdvanceRequest;
using quarnel_ui::script::types::MeasureRequest;

// Fonts taller than this are measured at this height unless the text sets its own height.
inline constexpr float kMaxFontHeight = 32;

// Width and height of the text as the request lays it out, and its width on one line, in the
// request's units. The caller holds the engine's lock.
TextSize measure_request(engine::TextEngine& engine, float ui_scale, const MeasureRequest& request);

// The caret's x at every byte offset (and the end) of the text, the row starts of a multi-line box
// and its row height, in the measurer's units: glyphs are sized with the request's scale, but the
// box width and the answers use the interface scale alone. A single-line box has the rows [0] and
// row height 0. The caller holds the engine's lock.
EditBoxAdvances editbox_advances(engine::TextEngine& engine, float ui_scale, const EditBoxAdvanceRequest& request);

// The measurer the script host owns; each call takes the engine's lock for its duration.
struct AtlasMeasurer final : quarnel_ui::script::measure::TextMeasure {
    AtlasMeasurer(std::shared_ptr<engine::gpu::LockedEngine> shared, float scale)
        : engine(std::move(shared)), ui_scale(scale) {}

    TextSize measure(const MeasureRequest& request) override;
    EditBoxAdvances editbox_advances(const EditBoxAdvanceRequest& request) override;

    std::shared_ptr<engine::gpu::LockedEngine> engine;  // the one UiFontAtlas holds
    float ui_scale = 1;
};

}  // namespace quarnel_app::ui_text::measurer
