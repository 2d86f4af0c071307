// Top-level frames and raising.
#include "quarnel_ui/script/object/toplevel.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>

#include <lua.hpp>

#include "quarnel_ui/layout.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/object/settle.hpp"
#include "quarnel_ui/widget.hpp"

namespace quarnel_ui::script::object::toplevel {

namespace toplevel_detail {

// The nearest top-level frame at or above `frame`. The walk ends at a dead frame, at a root, or
// after as many steps as there are live frames (a damaged parent chain cannot hold it forever).
std::optional<widget::FrameHandle> toplevel_of(const widget::WidgetArena& arena, widget::FrameHandle frame) {
    const size_t limit = arena.frames.live_count();
    widget::FrameHandle current = frame;
    for (size_t steps = 0;; ++steps) {
        const widget::Frame* record = arena.frame(current);
        if (!record) return std::nullopt;
        if (record->toplevel) return current;
        if (!record->parent || steps >= limit) return std::nullopt;
        current = *record->parent;
    }
}

// Whether the rectangles share an area; rectangles that only touch do not.
bool overlaps(const layout::Rect& a, const layout::Rect& b) {
    return std::min(a.right, b.right) > std::max(a.left, b.left) && std::min(a.top, b.top) > std::max(a.bottom, b.bottom);
}

int frame_set_toplevel(lua_State* L) {
    const widget::FrameHandle frame = check_frame(L, 1);
    // Only a boolean says no; nil and a missing argument ask for top-level like any other value.
    const bool value = lua_type(L, 2) == LUA_TBOOLEAN ? lua_toboolean(L, 2) != 0 : true;
    const model::ModelMut model = model::borrow_mut(L);
    model->arena.set_toplevel(frame, value);
    return 0;
}

int frame_is_toplevel(lua_State* L) {
    const widget::FrameHandle frame = check_frame(L, 1);
    const bool value = model::borrow(L)->arena.is_toplevel(frame);
    if (value) {
        lua_pushnumber(L, 1);
    } else {
        lua_pushnil(L);
    }
    return 1;
}

int frame_raise(lua_State* L) {
    const widget::FrameHandle frame = check_frame(L, 1);
    const model::ModelMut model = model::borrow_mut(L);
    raise(*model, frame);
    return 0;
}

// Lowering is accepted and does nothing; the frame is not even resolved.
int frame_lower(lua_State* L) {
    if (lua_type(L, 1) != LUA_TTABLE) object::raise(L, table_expected(L, 1));
    return 0;
}

}  // namespace toplevel_detail

bool raise(model::Model& model, widget::FrameHandle frame) {
    using toplevel_detail::overlaps;
    widget::WidgetArena& arena = model.arena;
    const std::optional<widget::FrameHandle> found = toplevel_detail::toplevel_of(arena, frame);
    if (!found) return false;
    const widget::FrameHandle top = *found;

    layout_methods::resolve_layout(model);
    const widget::Frame* record = arena.frame(top);
    if (!record || model.frame_rects.empty()) return true;
    const auto rect = model.frame_rects.find(top);
    if (rect == model.frame_rects.end()) return true;

    const uint8_t strata = record->strata;
    const uint16_t level = record->level;
    bool covered = false;
    for (const auto& [other, data] : arena.iter_frames()) {
        if (other == top || !data.visible || data.strata != strata || data.level < level) continue;
        if (arena.is_ancestor(top, other)) continue;
        const auto other_rect = model.frame_rects.find(other);
        if (other_rect == model.frame_rects.end() || !overlaps(rect->second, other_rect->second)) continue;
        covered = true;
        break;
    }
    if (!covered) return true;

    const uint32_t levels = arena.compact_levels(strata);
    arena.set_frame_level(top, uint16_t(std::min<uint32_t>(levels, 65535)), true);
    return true;
}

Step install(lua_State* L, int methods) {
    const Method entries[] = {
        {"SetToplevel", &toplevel_detail::frame_set_toplevel},
        {"IsToplevel", &toplevel_detail::frame_is_toplevel},
        {"Raise", &toplevel_detail::frame_raise},
        {"Lower", &toplevel_detail::frame_lower},
    };
    set_methods(L, methods, entries);
    return {};
}

}  // namespace quarnel_ui::script::object::toplevel
