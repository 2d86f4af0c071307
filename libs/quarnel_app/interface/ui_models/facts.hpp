// What the interface's model frames learn about a model file: per animation sequence its length,
// id and whether it loops; for the file its camera count and bounding box. The tile driver measures
// them once a model has loaded and hands them to the interface.
#pragma once

#include <span>
#include <vector>

#include "quarnel_assets/m2/effects.hpp"
#include "quarnel_ui/widget/kinds.hpp"

namespace quarnel_assets::m2 {
struct M2Model;
}

namespace quarnel_app::ui_models {

// One facts record per sequence, in the same order.
[[nodiscard]] std::vector<quarnel_ui::widget::kinds::SequenceFacts> sequence_facts(
    std::span<const quarnel_assets::m2::M2SequenceInfo> sequences);

// The facts of a loaded model: its sequences, the number of its pane cameras and its bounding box
// in the served game's axes (zeros without one).
[[nodiscard]] quarnel_ui::widget::kinds::ModelFileFacts facts_of(const quarnel_assets::m2::M2Model& model);

}  // namespace quarnel_app::ui_models
