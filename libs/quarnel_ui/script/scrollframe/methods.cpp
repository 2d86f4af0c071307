// The ScrollFrame kind's Lua methods. Each converts its arguments, resolves `self`, takes the
// model for its one step and lets go of it before any handler runs.
#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <lua.hpp>

#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/event.hpp"
#include "quarnel_ui/script/measure/host.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/object/settle.hpp"
#include "quarnel_ui/script/scrollframe.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/widget.hpp"

namespace quarnel_ui::script::scrollframe {

namespace scroll_methods_detail {

// An offset argument: a number, or a string Lua reads as one, narrowed to a 32-bit float; anything
// else is the binding's conversion error.
float offset_argument(lua_State* L, int index) {
    const int type = lua_type(L, index);
    if (type == LUA_TNUMBER || (type == LUA_TSTRING && lua_isnumber(L, index))) {
        return static_cast<float>(lua_tonumber(L, index));
    }
    lua_pushfstring(L, "bad argument #%d (number expected, got %s)", index,
                    type == LUA_TNONE ? "no value" : lua_typename(L, type));
    object::raise(L, std::string_view(lua_tostring(L, -1)));
}

// The layout must be derived again from scratch.
void invalidate_scroll_layout(model::Model& model) {
    model.give_up_naming();
    model.bump_layout_epoch();
}

// The frame the child argument names: a frame object, or a frame name looked up the way anchor
// targets are. Anything else, or something that names no live frame, gives none.
std::optional<FrameHandle> child_argument(lua_State* L, FrameHandle self) {
    const int type = lua_type(L, 2);
    if (type == LUA_TTABLE) {
        const auto id = object::decode_id(L, 2);
        if (!id) return std::nullopt;
        const auto model = model::borrow(L);
        const auto frame = model->frames_by_id.get(*id);
        if (!frame || !model->arena.is_live(*frame)) return std::nullopt;
        return frame;
    }
    if (type != LUA_TSTRING) return std::nullopt;
    size_t length = 0;
    const char* bytes = lua_tolstring(L, 2, &length);
    const std::string_view name(bytes, length);
    if (!binding_abi::is_utf8(name)) return std::nullopt;
    std::string base;
    {
        const auto model = model::borrow(L);
        if (!model->arena.is_live(self)) return std::nullopt;
        base = object::frame_parent_token_base(*model, self);
    }
    const object::NamedTarget target = object::prefetch_named_target(L, name, base);
    const auto model = model::borrow(L);
    const auto id = object::resolve_named_target(*model, target);
    if (!id) return std::nullopt;
    const auto frame = model->frames_by_id.get(*id);
    if (!frame || !model->arena.is_live(*frame)) return std::nullopt;
    return frame;
}

int set_scroll_child(lua_State* L) {
    const FrameHandle self = object::check_frame(L, 1);
    // The kind is checked before the argument is looked at, so that a wrong receiver is reported.
    { auto model = model::borrow_mut(L); (void)scroll_state_or_raise(L, *model, self); }
    const std::optional<FrameHandle> child = child_argument(L, self);
    with_scroll(L, 1, [&](model::Model& model, FrameHandle, ScrollFrameState& state) {
        if (state.scroll_child == child) return;
        state.scroll_child = child;
        invalidate_scroll_layout(model);
    });
    return 0;
}

int get_scroll_child(lua_State* L) {
    const std::optional<ids::ScriptId> id =
        with_scroll(L, 1, [](model::Model& model, FrameHandle, ScrollFrameState& state) -> std::optional<ids::ScriptId> {
            if (!state.scroll_child || !model.arena.is_live(*state.scroll_child)) return std::nullopt;
            return model.frame_id(*state.scroll_child);
        });
    if (!id) {
        lua_pushnil(L);
        return 1;
    }
    object::value_or_raise(L, object::frame_wrapper(L, *id));
    return 1;
}

// Stores the offset when its bits differ from the stored one's (0 and -0 differ, a NaN of the same
// bits does not), then fires the handler with the model let go.
int set_offset(lua_State* L, bool vertical) {
    object::check_frame(L, 1);
    const float offset = offset_argument(L, 2);
    const std::optional<ids::ScriptId> changed =
        with_scroll(L, 1, [&](model::Model& model, FrameHandle frame, ScrollFrameState& state) -> std::optional<ids::ScriptId> {
            float& stored = vertical ? state.vertical_offset : state.horizontal_offset;
            if (std::bit_cast<uint32_t>(stored) == std::bit_cast<uint32_t>(offset)) return std::nullopt;
            stored = offset;
            invalidate_scroll_layout(model);
            return model.frame_id(frame);
        });
    if (changed) fire_scroll(L, *changed, vertical ? "OnVerticalScroll" : "OnHorizontalScroll", offset);
    return 0;
}

int set_vertical_scroll(lua_State* L) { return set_offset(L, true); }
int set_horizontal_scroll(lua_State* L) { return set_offset(L, false); }

int get_offset(lua_State* L, bool vertical) {
    const float offset = with_scroll(L, 1, [&](model::Model&, FrameHandle, ScrollFrameState& state) {
        return vertical ? state.vertical_offset : state.horizontal_offset;
    });
    lua_pushnumber(L, static_cast<lua_Number>(offset));
    return 1;
}

int get_vertical_scroll(lua_State* L) { return get_offset(L, true); }
int get_horizontal_scroll(lua_State* L) { return get_offset(L, false); }

// The ranges answer 0 for a frame of another kind rather than raising.
int get_range(lua_State* L, bool vertical) {
    const FrameHandle self = object::check_frame(L, 1);
    const float range = scroll_range(*model::borrow(L), self, vertical);
    lua_pushnumber(L, static_cast<lua_Number>(range));
    return 1;
}

int get_vertical_scroll_range(lua_State* L) { return get_range(L, true); }
int get_horizontal_scroll_range(lua_State* L) { return get_range(L, false); }

// Measures the child's text now, resolves the layout, and announces both ranges, every time.
int update_scroll_child_rect(lua_State* L) {
    const FrameHandle self = object::check_frame(L, 1);
    std::vector<RegionHandle> texts;
    {
        const auto model = model::borrow(L);
        const widget::Frame* record = model->arena.frame(self);
        const auto* state = record ? std::get_if<ScrollFrameState>(&record->state) : nullptr;
        if (record && record->kind == widget::FrameKind::ScrollFrame && state && state->scroll_child) {
            texts = subtree_font_strings(*model, *state->scroll_child);
        }
    }
    for (const RegionHandle region : texts) measure::ensure_measured(L, region);
    float horizontal = 0;
    float vertical = 0;
    ids::ScriptId id = 0;
    {
        auto model = model::borrow_mut(L);
        object::layout_methods::resolve_layout(*model);
        horizontal = scroll_range(*model, self, false);
        vertical = scroll_range(*model, self, true);
        id = model->frame_id(self);
    }
    event::fire_size_changes(L);
    const std::array<types::ScriptValue, 2> ranges{types::ScriptValue(static_cast<double>(horizontal)),
                                                   types::ScriptValue(static_cast<double>(vertical))};
    Step fired = event::fire_widget_handler(L, id, "OnScrollRangeChanged", ranges);
    if (!fired) model::borrow_mut(L)->record_script_error(std::move(fired.error().message));
    return 0;
}

constexpr object::Method scroll_methods[] = {
    {"SetScrollChild", set_scroll_child},
    {"GetScrollChild", get_scroll_child},
    {"SetVerticalScroll", set_vertical_scroll},
    {"GetVerticalScroll", get_vertical_scroll},
    {"GetVerticalScrollRange", get_vertical_scroll_range},
    {"SetHorizontalScroll", set_horizontal_scroll},
    {"GetHorizontalScroll", get_horizontal_scroll},
    {"GetHorizontalScrollRange", get_horizontal_scroll_range},
    {"UpdateScrollChildRect", update_scroll_child_rect},
};

}  // namespace scroll_methods_detail

Step install(lua_State* L) {
    return protect(L, [](lua_State* state) {
        lua_newtable(state);
        object::set_methods(state, lua_gettop(state), scroll_methods_detail::scroll_methods);
        lua_setfield(state, LUA_REGISTRYINDEX, methods_key);
    });
}

}  // namespace quarnel_ui::script::scrollframe
