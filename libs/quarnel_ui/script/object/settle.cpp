// The least layout pass that frame size and edge reads run first.
#include "quarnel_ui/script/object/settle.hpp"

#include <bit>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "quarnel_ui/layout.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object/layout_methods.hpp"
#include "quarnel_ui/script/region.hpp"
#include "quarnel_ui/widget.hpp"

namespace quarnel_ui::script::object::layout_methods {

namespace {

using widget::FrameHandle;
using widget::RegionHandle;

// Every live frame with a script id and a layout input goes to the solver at its id, with the
// effective scale and clamping the frame tree holds now; the screen stands at index 0.
void settle_solve_frames(model::Model& model) {
    model.solver.begin();
    model.solver.ensure(0);
    model.solver.set_external(0, model.screen);
    for (auto& [frame, input] : model.layout_inputs) {
        const widget::Frame* record = model.arena.frame(frame);
        if (!record) continue;
        input.scale = record->effective_scale;
        input.clamped = record->clamped_to_screen;
        const auto id = model.frame_id_of(frame);
        if (!id) continue;
        model.solver.ensure(*id);
        model.solver.set_frame(*id, input);
    }
    model.solver.solve();
    model.frame_rects.clear();
    for (const auto& [frame, input] : model.layout_inputs) {
        const auto id = model.frame_id_of(frame);
        if (!id || !model.solver.is_input(*id)) continue;
        if (auto rect = model.solver.rect(*id)) model.frame_rects.emplace(frame, *rect);
    }
}

// The rectangle an anchor target stands at now: the screen, a placed frame or a placed region.
std::optional<layout::Rect> settle_target_rect(const model::Model& model, uint32_t target) {
    if (target == 0) return model.screen;
    if (auto frame = model.frames_by_id.get(target)) {
        if (auto found = model.frame_rects.find(*frame); found != model.frame_rects.end()) return found->second;
        return std::nullopt;
    }
    if (auto region = model.regions_by_id.get(target)) {
        if (auto found = model.region_rects.find(*region); found != model.region_rects.end()) return found->second;
    }
    return std::nullopt;
}

// Every attached live region with anchors is placed against the frames' rectangles with the size
// it reports and its owner's scale. A region anchored to another region waits for that one, so
// the walk repeats while it still places something; a cycle simply stays unplaced.
void settle_place_regions(model::Model& model) {
    model.region_rects.clear();
    std::vector<std::pair<RegionHandle, layout::LayoutInput>> waiting;
    for (const auto& [handle, region] : model.arena.regions.iter()) {
        if (region.detached || !model.arena.is_live(region.owner)) continue;
        auto data = model.region_data.find(handle);
        if (data == model.region_data.end() || data->second.anchors.empty()) continue;
        layout::LayoutInput input;
        input.anchors = data->second.anchors;
        const auto [width, height] = region::virtual_span(model, handle);
        input.width = width;
        input.height = height;
        input.scale = owner_scale(model, handle);
        waiting.emplace_back(handle, std::move(input));
    }
    const layout::TargetLookup lookup = [&model](uint32_t target) { return settle_target_rect(model, target); };
    bool placed_any = true;
    while (placed_any && !waiting.empty()) {
        placed_any = false;
        std::erase_if(waiting, [&](const auto& entry) {
            auto rect = layout::resolve_rect(entry.second, lookup);
            if (!rect) return false;
            model.region_rects.emplace(entry.first, *rect);
            placed_any = true;
            return true;
        });
    }
}

bool settle_same_bits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

}  // namespace

void resolve_layout(model::Model& model) {
    if (model.resolved_epoch && *model.resolved_epoch == model.layout_epoch) return;

    // The sizes the watched frames had, for their OnSizeChanged.
    std::vector<std::pair<FrameHandle, std::optional<std::pair<float, float>>>> before;
    for (const FrameHandle frame : model.size_changed_frames) {
        if (!model.arena.is_live(frame)) continue;
        std::optional<std::pair<float, float>> size;
        if (model.frame_rects.contains(frame)) size = std::pair{size_read(model, frame, true), size_read(model, frame, false)};
        before.emplace_back(frame, size);
    }

    settle_solve_frames(model);
    settle_place_regions(model);

    for (const auto& [frame, old_size] : before) {
        if (!model.frame_rects.contains(frame)) continue;
        const float width = size_read(model, frame, true);
        const float height = size_read(model, frame, false);
        if (old_size && settle_same_bits(old_size->first, width) && settle_same_bits(old_size->second, height)) continue;
        if (auto id = model.frame_id_of(frame)) model.pending_size_changes.emplace_back(*id, width, height);
    }

    model.layout_counters.resolves += 1;
    model.resolved_epoch = model.layout_epoch;
    model.touched_ids.emplace();
}

void settle(lua_State* L) {
    auto model = model::borrow_mut(L);
    resolve_layout(*model);
}

}  // namespace quarnel_ui::script::object::layout_methods
