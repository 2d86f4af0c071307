// Changes to one frame carried through its subtree: visibility, parent, strata, level, scale and
// alpha, and moving a region between owners. Every walk copies the child list it walks, and the
// frames whose visibility changed are handed back rather than acted on here.
#include "quarnel_ui/widget/propagation.hpp"

#include <algorithm>
#include <cmath>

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
    Frame* record = frames.get(handle);
    if (!record) engine::fatal(dead_node_in_propagation);
    const bool now_visible = parent_visible && record->shown;
    if (now_visible == record->visible) return;
    record->visible = now_visible;
    if (now_visible) resequence_to_tail(handle);
    changes.push_back(handle);
    std::vector<FrameHandle> children = frames.get(handle)->children;
    for (FrameHandle child : children) propagate_visible(child, now_visible, changes);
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
    if (reshow && parent_visible) propagate_visible(handle, true, changes);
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
    Frame* record = frames.get(handle);
    if (!record || record->strata == value) return;
    record->strata = value;
    if (record->visible) resequence_to_tail(handle);
    std::vector<FrameHandle> children = frames.get(handle)->children;
    for (FrameHandle child : children) set_frame_strata(child, value);
}

void WidgetArena::set_frame_level(FrameHandle handle, uint16_t value, bool move_children) {
    Frame* record = frames.get(handle);
    if (!record || record->level == value) return;
    const int old = record->level;
    record->level = value;
    if (record->visible) resequence_to_tail(handle);
    if (!move_children) return;
    const Frame* moved = frames.get(handle);
    const uint8_t own_strata = moved->strata;
    std::vector<FrameHandle> children = moved->children;
    for (FrameHandle child : children) {
        const Frame* c = frames.get(child);
        if (!c || c->strata != own_strata) continue;
        const int target = std::clamp(int(value) + int(c->level) - old, 0, 65535);
        set_frame_level(child, uint16_t(target), true);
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
    Frame* record = frames.get(handle);
    if (!record) engine::fatal(dead_node_in_propagation);
    const float product = record->scale * parent_effective_scale;
    if (std::fabs(double(product) - double(record->effective_scale)) < propagation_detail::scale_tolerance) return;
    record->effective_scale = product;
    std::vector<FrameHandle> children = record->children;
    for (FrameHandle child : children) propagate_scale(child, product);
}

void WidgetArena::set_alpha(FrameHandle handle, float value) {
    Frame* record = frames.get(handle);
    if (!record) return;
    record->alpha = value;
    record->effective_alpha = value;
    std::vector<FrameHandle> children = record->children;
    for (FrameHandle child : children) set_alpha(child, value);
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
