// Changes to one frame carried through its subtree: visibility, parent, strata, level, scale and
// alpha, and moving a region between owners. Every walk keeps its own stack of the frames still to
// visit (so depth costs heap, not call stack), and the frames whose visibility changed are handed
// back rather than acted on here.
#include "quarnel_ui/widget/propagation.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/core/fatal.hpp"
#include "quarnel_ui/widget.hpp"

namespace quarnel_ui::widget {

namespace propagation_detail {

// Scale changes smaller than this stop at the frame, so float products do not ripple through
// large subtrees.
constexpr double scale_tolerance = 2.384185791015625e-7;  // 2^-22

}  // namespace propagation_detail

ChangeList WidgetArena::set_shown(FrameHandle handle, bool shown) {
    ChangeList changes;
    Frame* record = frames.get(handle);
    if (!record || record->shown == shown) return changes;
    record->shown = shown;
    const Frame* parent = record->parent ? frames.get(*record->parent) : nullptr;
    propagate_visible(handle, parent ? parent->visible : true, changes);
    return changes;
}

void WidgetArena::propagate_visible(FrameHandle handle, bool parent_visible, ChangeList& changes) {
    // Pre-order over an explicit stack (children pushed in reverse), so a deep tree cannot exhaust
    // the call stack; the order of visits is that of the recursive rule.
    std::vector<std::pair<FrameHandle, bool>> stack{{handle, parent_visible}};
    while (!stack.empty()) {
        auto [frame, above_visible] = stack.back();
        stack.pop_back();
        Frame* record = frames.get(frame);
        if (!record) engine::fatal(dead_node_in_propagation);
        const bool now_visible = above_visible && record->shown;
        if (now_visible == record->visible) continue;
        record->visible = now_visible;
        if (now_visible) resequence_to_tail(frame);
        changes.push_back(frame);
        const std::vector<FrameHandle>& children = record->children;
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.emplace_back(*it, now_visible);
    }
}

bool WidgetArena::is_ancestor(FrameHandle candidate, FrameHandle handle) const {
    const Frame* record = frames.get(handle);
    // Bounded by the slot count, so a damaged parent chain cannot hold the walk forever.
    for (size_t steps = 0; record && record->parent && steps <= frames.slots.size(); ++steps) {
        if (*record->parent == candidate) return true;
        record = frames.get(*record->parent);
    }
    return false;
}

std::optional<ChangeList> WidgetArena::reparent_begin(FrameHandle handle, std::optional<FrameHandle> parent) {
    const Frame* record = frames.get(handle);
    if (!record) return std::nullopt;
    if (parent && frames.contains(*parent)) {
        if (*parent == handle || is_ancestor(handle, *parent) || record->parent == parent) return std::nullopt;
    } else if (!record->parent) {
        return std::nullopt;
    }
    ChangeList changes;
    if (record->visible) propagate_visible(handle, false, changes);
    return changes;
}

ChangeList WidgetArena::reparent_finish(FrameHandle handle, std::optional<FrameHandle> parent, bool reshow) {
    ChangeList changes;
    Frame* record = frames.get(handle);
    if (!record) return changes;
    if (record->parent) {
        if (Frame* old = frames.get(*record->parent)) std::erase(old->children, handle);
    }
    const bool attach = parent && frames.contains(*parent);
    record->parent = attach ? parent : std::nullopt;

    uint16_t level = 0;
    uint8_t new_strata = strata::medium;
    float parent_scale = 1.0f;
    bool parent_visible = true;
    if (attach) {
        Frame* p = frames.get(*parent);
        if (!p) engine::fatal(dead_new_parent);
        p->children.push_back(handle);
        level = p->level == 65535 ? uint16_t(65535) : uint16_t(p->level + 1);
        new_strata = p->strata;
        parent_scale = p->effective_scale;
        parent_visible = p->visible;
    }
    set_frame_strata(handle, new_strata);
    set_frame_level(handle, level, false);
    propagate_scale(handle, parent_scale);
    // Recomputed from the new parent whatever the first half left: a handler that ran between the
    // halves may have shown the frame again under its old parent.
    if (reshow) propagate_visible(handle, parent_visible, changes);
    return changes;
}

ChangeList WidgetArena::set_parent(FrameHandle handle, std::optional<FrameHandle> parent) {
    std::optional<ChangeList> hidden = reparent_begin(handle, parent);
    if (!hidden) return {};
    // Reshown whatever begin found: a frame that was hidden only by its old parent's state becomes
    // visible under a visible new parent, so visibility stays its shown flag and its parent's.
    ChangeList shown = reparent_finish(handle, parent, true);
    hidden->insert(hidden->end(), shown.begin(), shown.end());
    return std::move(*hidden);
}

void WidgetArena::set_frame_strata(FrameHandle handle, uint8_t value) {
    // The frame itself first: a frame already in the stratum, or one without children, needs no walk.
    Frame* root = frames.get(handle);
    if (!root || root->strata == value) return;
    root->strata = value;
    if (root->visible) resequence_to_tail(handle);
    if (root->children.empty()) return;
    std::vector<FrameHandle> stack(root->children.rbegin(), root->children.rend());
    while (!stack.empty()) {
        FrameHandle frame = stack.back();
        stack.pop_back();
        Frame* record = frames.get(frame);
        if (!record || record->strata == value) continue;
        record->strata = value;
        if (record->visible) resequence_to_tail(frame);
        stack.insert(stack.end(), record->children.rbegin(), record->children.rend());
    }
}

void WidgetArena::set_frame_level(FrameHandle handle, uint16_t value, bool move_children) {
    // Most calls move one frame: its children are walked only when they move along.
    {
        Frame* root = frames.get(handle);
        if (!root || root->level == value) return;
        if (!move_children) {
            root->level = value;
            if (root->visible) resequence_to_tail(handle);
            return;
        }
    }
    std::vector<std::pair<FrameHandle, uint16_t>> stack{{handle, value}};
    while (!stack.empty()) {
        auto [frame, level] = stack.back();
        stack.pop_back();
        Frame* record = frames.get(frame);
        if (!record || record->level == level) continue;
        const int old = record->level;
        record->level = level;
        if (record->visible) resequence_to_tail(frame);
        if (!move_children) return;
        const std::vector<FrameHandle>& children = record->children;
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            const Frame* child = frames.get(*it);
            if (!child || child->strata != record->strata) continue;
            stack.emplace_back(*it, uint16_t(std::clamp(int(level) + int(child->level) - old, 0, 65535)));
        }
    }
}

uint32_t WidgetArena::compact_levels(uint8_t value) {
    std::vector<uint16_t> levels;
    for (auto [h, record] : frames.iter()) {
        if (record.strata == value) levels.push_back(record.level);
    }
    std::sort(levels.begin(), levels.end());
    levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
    for (auto [h, record] : frames.iter_mut()) {
        if (record.strata != value) continue;
        auto index = uint16_t(std::lower_bound(levels.begin(), levels.end(), record.level) - levels.begin());
        if (record.level != index) record.level = index;
    }
    return uint32_t(levels.size());
}

void WidgetArena::set_scale(FrameHandle handle, float value) {
    Frame* record = frames.get(handle);
    if (!record) return;
    record->scale = value;
    const Frame* parent = record->parent ? frames.get(*record->parent) : nullptr;
    propagate_scale(handle, parent ? parent->effective_scale : 1.0f);
}

void WidgetArena::propagate_scale(FrameHandle handle, float parent_effective_scale) {
    std::vector<std::pair<FrameHandle, float>> stack{{handle, parent_effective_scale}};
    while (!stack.empty()) {
        auto [frame, above] = stack.back();
        stack.pop_back();
        Frame* record = frames.get(frame);
        if (!record) engine::fatal(dead_node_in_propagation);
        const float product = record->scale * above;
        if (std::fabs(double(product) - double(record->effective_scale)) < propagation_detail::scale_tolerance)
            continue;
        record->effective_scale = product;
        for (auto it = record->children.rbegin(); it != record->children.rend(); ++it) stack.emplace_back(*it, product);
    }
}

void WidgetArena::set_alpha(FrameHandle handle, float value) {
    if (!frames.contains(handle)) return;
    std::vector<FrameHandle> stack{handle};
    while (!stack.empty()) {
        Frame* record = frames.get(stack.back());
        stack.pop_back();
        if (!record) continue;
        record->alpha = value;
        record->effective_alpha = value;
        stack.insert(stack.end(), record->children.begin(), record->children.end());
    }
}

bool WidgetArena::set_region_owner(RegionHandle handle, std::optional<FrameHandle> owner) {
    Region* region = regions.get(handle);
    if (!region) return false;
    if (!owner || !frames.contains(*owner)) {
        if (region->detached) return false;
        region->detached = true;
        return true;
    }
    if (region->owner == *owner && !region->detached) return false;
    if (Frame* old = frames.get(region->owner)) std::erase(old->regions, handle);
    Frame* target = frames.get(*owner);
    if (!target) engine::fatal(dead_new_owner);
    region->order = target->region_counter++;
    region->owner = *owner;
    region->detached = false;
    target->regions.push_back(handle);
    return true;
}

bool WidgetArena::is_toplevel(FrameHandle h) const {
    const Frame* r = frames.get(h);
    return r && r->toplevel;
}
void WidgetArena::set_toplevel(FrameHandle h, bool value) {
    if (Frame* r = frames.get(h)) r->toplevel = value;
}
bool WidgetArena::is_mouse_enabled(FrameHandle h) const {
    const Frame* r = frames.get(h);
    return r && r->mouse_enabled;
}
void WidgetArena::set_mouse_enabled(FrameHandle h, bool value) {
    if (Frame* r = frames.get(h)) r->mouse_enabled = value;
}
bool WidgetArena::is_mouse_wheel_enabled(FrameHandle h) const {
    const Frame* r = frames.get(h);
    return r && r->mouse_wheel_enabled;
}
void WidgetArena::set_mouse_wheel_enabled(FrameHandle h, bool value) {
    if (Frame* r = frames.get(h)) r->mouse_wheel_enabled = value;
}
bool WidgetArena::is_keyboard_enabled(FrameHandle h) const {
    const Frame* r = frames.get(h);
    return r && r->keyboard_enabled;
}
void WidgetArena::set_keyboard_enabled(FrameHandle h, bool value) {
    if (Frame* r = frames.get(h)) r->keyboard_enabled = value;
}
bool WidgetArena::is_clamped_to_screen(FrameHandle h) const {
    const Frame* r = frames.get(h);
    return r && r->clamped_to_screen;
}
void WidgetArena::set_clamped_to_screen(FrameHandle h, bool value) {
    if (Frame* r = frames.get(h)) r->clamped_to_screen = value;
}
std::array<float, 4> WidgetArena::hit_rect_insets(FrameHandle h) const {
    const Frame* r = frames.get(h);
    return r ? r->hit_rect_insets : std::array<float, 4>{0, 0, 0, 0};
}
void WidgetArena::set_hit_rect_insets(FrameHandle h, float left, float right, float top, float bottom) {
    if (Frame* r = frames.get(h)) r->hit_rect_insets = {left, right, top, bottom};
}

}  // namespace quarnel_ui::widget
