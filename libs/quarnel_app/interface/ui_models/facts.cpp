#include "quarnel_app/interface/ui_models/facts.hpp"

#include "quarnel_assets/m2/model.hpp"

namespace quarnel_app::ui_models {

std::vector<quarnel_ui::widget::kinds::SequenceFacts> sequence_facts(std::span<const quarnel_assets::m2::M2SequenceInfo> sequences) {
    std::vector<quarnel_ui::widget::kinds::SequenceFacts> out;
    out.reserve(sequences.size());
    // The loader already measured each sequence (end − start, 0 when the end lies before the start)
    // and turned the record's flags into the looping flag (bit 0 clear: looping).
    for (const auto& s : sequences) out.push_back({s.duration, s.animation_id, s.flag != 0});
    return out;
}

quarnel_ui::widget::kinds::ModelFileFacts facts_of(const quarnel_assets::m2::M2Model& model) {
    quarnel_ui::widget::kinds::ModelFileFacts facts;
    facts.sequences = sequence_facts(model.sequences);
    facts.camera_count = model.pane_cameras.size();
    if (model.bounds) {
        facts.bounds_min = model.bounds->bbox_min;
        facts.bounds_max = model.bounds->bbox_max;
    }
    return facts;
}

}  // namespace quarnel_app::ui_models
