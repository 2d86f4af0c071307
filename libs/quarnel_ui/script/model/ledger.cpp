// Script ids and the layout ledger: every change that can move a frame or region bumps the layout
// epoch and either names the changed id, so the next resolve re-derives only what depends on it,
// or gives up naming, so the next resolve is full.
#include <iterator>

#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/model/trace.hpp"

namespace quarnel_ui::script::model {

namespace ledger_detail {

template <class Handle>
ScriptId assign_script_id(Model& model, std::unordered_map<Handle, ScriptId>& ids, IdMap<Handle>& by_id,
                          Handle handle) {
    const auto [it, fresh] = ids.try_emplace(handle, model.next_script_id);
    if (!fresh) return it->second;
    const ScriptId id = model.next_script_id++;
    by_id.insert(id, handle);
    // A new id can change which anchors resolve.
    model.give_up_naming();
    model.bump_layout_epoch();
    return id;
}

template <class Handle>
std::optional<ScriptId> find_script_id(const std::unordered_map<Handle, ScriptId>& ids, Handle handle) {
    if (const auto it = ids.find(handle); it != ids.end()) return it->second;
    return std::nullopt;
}

}  // namespace ledger_detail

ScriptId Model::frame_id(FrameHandle frame) {
    return ledger_detail::assign_script_id(*this, frame_ids, frames_by_id, frame);
}

std::optional<ScriptId> Model::frame_id_of(FrameHandle frame) const {
    return ledger_detail::find_script_id(frame_ids, frame);
}

ScriptId Model::region_id(RegionHandle region) {
    return ledger_detail::assign_script_id(*this, region_ids, regions_by_id, region);
}

std::optional<ScriptId> Model::region_id_of(RegionHandle region) const {
    return ledger_detail::find_script_id(region_ids, region);
}

void Model::forget_region(RegionHandle region) {
    const auto it = region_ids.find(region);
    if (it == region_ids.end()) return;
    const ScriptId id = it->second;
    region_ids.erase(it);
    regions_by_id.clear(id);
    std::erase_if(region_names, [id](const auto& entry) { return entry.second == id; });
}

void Model::name_in_ledger(ScriptId id) {
    if (!touched_ids) return;
    // An id new to the graph of the last resolve can only be placed by a full one.
    if (!layout_scope.node_of(id)) {
        give_up_naming();
        return;
    }
    touched_ids->push_back(id);
}

void Model::touch_layout() {
    give_up_naming();
    bump_layout_epoch();
}

void Model::touch_layout_id(std::optional<ScriptId> id) {
    if (id)
        name_in_ledger(*id);
    else
        give_up_naming();
    bump_layout_epoch();
}

void Model::touch_layout_retarget_id(std::optional<ScriptId> id, std::span<const ScriptId> old_targets,
                                     std::span<const ScriptId> new_targets) {
    if (!id) {
        give_up_naming();
        bump_layout_epoch();
        return;
    }
    // Without a ledger the next resolve is full anyway.
    if (!touched_ids) {
        bump_layout_epoch();
        return;
    }
    if (layout_scope.retarget(*id, old_targets, new_targets))
        name_in_ledger(*id);
    else
        give_up_naming();
    bump_layout_epoch();
}

void Model::note_layout_id_write(std::optional<ScriptId> id) {
    if (!touched_ids) return;
    if (id)
        name_in_ledger(*id);
    else
        give_up_naming();
}

void Model::touch_layout_frame(FrameHandle frame) { touch_layout_id(frame_id_of(frame)); }

void Model::touch_layout_region(RegionHandle region) { touch_layout_id(region_id_of(region)); }

void Model::touch_layout_fill(RegionHandle region) {
    const auto data = region_data.find(region);
    if (data != region_data.end() && data->second.fill_sets_size()) touch_layout_region(region);
}

void Model::touch_layout_retarget_frame(FrameHandle frame, std::span<const ScriptId> old_targets,
                                        std::span<const ScriptId> new_targets) {
    touch_layout_retarget_id(frame_id_of(frame), old_targets, new_targets);
}

void Model::touch_layout_retarget_region(RegionHandle region, std::span<const ScriptId> old_targets,
                                         std::span<const ScriptId> new_targets) {
    touch_layout_retarget_id(region_id_of(region), old_targets, new_targets);
}

void Model::touch_layout_reparent(FrameHandle frame) {
    // Breadth-first over the subtree; a dead handle stays in the list but brings no children.
    std::vector<FrameHandle> subtree{frame};
    for (size_t next = 0; next < subtree.size(); ++next) {
        if (const widget::Frame* record = arena.frame(subtree[next]))
            subtree.insert(subtree.end(), record->children.begin(), record->children.end());
    }
    for (const FrameHandle member : subtree) {
        if (const widget::Frame* record = arena.frame(member)) layout_inputs[member].scale = record->effective_scale;
    }
    for (const FrameHandle member : subtree) touch_layout_frame(member);
}

void Model::note_layout_frame_write(FrameHandle frame) { note_layout_id_write(frame_id_of(frame)); }

void Model::note_layout_region_write(RegionHandle region) { note_layout_id_write(region_id_of(region)); }

void Model::give_up_naming() {
    if (!touched_ids) return;
    trace::trace_gave_up_naming();
    touched_ids.reset();
}

void Model::bump_layout_epoch() {
    ++layout_epoch;
    trace::trace_epoch_bump(layout_epoch);
}

void Model::touch_measure(RegionHandle region) {
    if (stale_measures) stale_measures->push_back(region);
}

void Model::touch_measure_all() { stale_measures.reset(); }

void Model::invalidate_text_measures() {
    touch_measure_all();
    give_up_naming();
    bump_layout_epoch();
}

}  // namespace quarnel_ui::script::model
