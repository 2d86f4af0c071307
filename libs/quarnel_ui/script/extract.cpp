/*
 * Turns the model's draw order into one flat list of quads and answers small queries over the same
 * frame arena. The walk passes each entry, with its order key, to a frame or region step, and all
 * steps share one pass built from the model, the clip sources and the output list. The queries do
 * not use the draw order: they look handles up in the arena and give none when a look-up fails.
 */
#include "quarnel_ui/script/extract.hpp"

#include <algorithm>
#include <cmath>
#include <variant>

#include "quarnel_ui/script/backdrop.hpp"
#include "quarnel_ui/script/clip.hpp"
#include "quarnel_ui/script/extract/steps.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/widget.hpp"

namespace quarnel_ui::script::extract {

std::vector<types::ExtractedQuad> extract(model::Model& model) {
    const order::DrawOrder order = order::traversal(model.arena);
    std::vector<types::ExtractedQuad> out;
    // The order can be absent; the list is then empty, and the dereferences below are not reached.
    if (!order) return out;
    out.reserve(order->size());
    const clip::ClipSources sources = clip::scroll_clip_sources(model);
    const extract_steps::Pass pass{model, sources, out};
    for (const order::ZEntry& entry : *order) {
        if (const auto* frame = std::get_if<widget::FrameHandle>(&entry.target)) {
            extract_steps::frame_step(pass, *frame, entry.key);
        } else {
            extract_steps::region_step(pass, std::get<widget::RegionHandle>(entry.target), entry.key);
        }
    }
    return out;
}

layout::Rect bar_fill_rect(const layout::Rect& frame, float f, bool vertical) {
    layout::Rect r = frame;
    if (vertical) {
        // Rectangles have y growing upwards, so the bottom edge stays and the top moves: bottom
        // 10, top 50 and f 0.25 give top 20. An f of 0 leaves no height, 1 the whole frame.
        r.top = frame.bottom + (frame.top - frame.bottom) * f;
    } else {
        r.right = frame.left + (frame.right - frame.left) * f;
    }
    return r;
}

types::TexCoords bar_fill_uv(const std::optional<types::TexCoords>& coords, float f, bool vertical) {
    types::TexCoords::Rect e = coords ? coords->edges() : types::TexCoords::Rect{0, 1, 0, 1};
    if (vertical) {
        // Here the top edge has the smaller coordinate, so the cut is measured back from the
        // bottom: top 0, bottom 1 and f 0.25 give top 0.75, keeping the lowest quarter of the
        // image.
        e.top = e.bottom - (e.bottom - e.top) * f;
    } else {
        e.right = e.left + (e.right - e.left) * f;
    }
    return types::TexCoords{e};
}

std::optional<std::string> frame_name(const model::Model& model, uint32_t index, uint32_t generation) {
    const widget::Frame* frame = model.arena.frame(widget::FrameHandle{index, generation});
    if (frame == nullptr) return std::nullopt;
    // An unnamed frame also gives none, so the result alone does not tell it from a failed
    // look-up.
    return frame->name;
}

std::optional<widget::FrameHandle> frame_parent(const model::Model& model, uint32_t index, uint32_t generation) {
    const widget::Frame* frame = model.arena.frame(widget::FrameHandle{index, generation});
    if (frame == nullptr) return std::nullopt;
    return frame->parent;
}

std::vector<order::ZTarget> live_targets(const model::Model& model) {
    std::vector<order::ZTarget> out;
    for (auto [handle, frame] : model.arena.iter_frames()) {
        out.emplace_back(handle);
        for (widget::RegionHandle region : frame.regions) out.emplace_back(region);
    }
    return out;
}

std::optional<widget::FrameHandle> target_frame(const model::Model& model, const order::ZTarget& target) {
    if (const auto* frame = std::get_if<widget::FrameHandle>(&target)) {
        if (model.arena.is_live(*frame)) return *frame;
        return std::nullopt;
    }
    const widget::Region* region = model.arena.region(std::get<widget::RegionHandle>(target));
    if (region == nullptr) return std::nullopt;
    return region->owner;
}

std::optional<std::string> target_owner_name(const model::Model& model, const order::ZTarget& target) {
    std::optional<widget::FrameHandle> at;
    if (const auto* frame = std::get_if<widget::FrameHandle>(&target)) {
        at = *frame;
    } else {
        const widget::Region* region = model.arena.region(std::get<widget::RegionHandle>(target));
        if (region == nullptr) return std::nullopt;
        at = region->owner;
    }
    // The walk tests the starting frame first, then its parents. The bound ends it even if the
    // parent links form a loop: with 3 slots it makes at most 4 look-ups.
    for (size_t steps = 0; at && steps <= model.arena.frames.slots.size(); ++steps) {
        const widget::Frame* frame = model.arena.frame(*at);
        if (frame == nullptr) return std::nullopt;
        if (frame->name) return frame->name;
        at = frame->parent;
    }
    return std::nullopt;
}

}  // namespace quarnel_ui::script::extract
