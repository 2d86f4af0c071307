// GetCursorPosition and GetMouseFocus, the scripts' view of the pointer state, and the plugging
// of the pointer into the host's tick and of the widget operations into the pointer.
#include <lua.hpp>

#include <array>
#include <optional>

#include "quarnel_ui/script/ids.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/pointer/plugs.hpp"
#include "quarnel_ui/script/pointer/pointer.hpp"
#include "quarnel_ui/script/pointer/widgets.hpp"
#include "quarnel_ui/script/tick.hpp"

namespace quarnel_ui::script::pointer {

namespace functions_detail {

int get_cursor_position(lua_State* L) {
    std::array<float, 2> at{};
    {
        // The point is copied out so that the borrow ends before Lua is called.
        const model::ModelRef model = model::borrow(L);
        at = model->pointer;
    }
    lua_pushnumber(L, at[0]);
    lua_pushnumber(L, at[1]);
    return 2;
}

int get_mouse_focus(lua_State* L) {
    std::optional<ids::ScriptId> id;
    {
        const model::ModelRef model = model::borrow(L);
        // The stored hover may name a frame that has died since, so it is tested first; a dead
        // frame, or one without a script id, gives nil. The borrow closes before frame_wrapper and
        // raise run.
        if (model->hover && model->arena.is_live(*model->hover)) id = model->frame_id_of(*model->hover);
    }
    if (!id) {
        lua_pushnil(L);
        return 1;
    }
    if (Step pushed = object::frame_wrapper(L, *id); !pushed) object::raise(L, pushed.error());
    return 1;
}

// Adapts the tick's coordinate pair to mouse_move and drops the id it answers.
void tick_mouse_move(lua_State* L, std::array<float, 2> at) { (void)mouse_move(L, at[0], at[1]); }

}  // namespace functions_detail

// The table is built on the first call and shared by later ones.
const WidgetOps& widget_ops() {
    static const WidgetOps ops = widget_operations();
    return ops;
}

Step install(lua_State* L) {
    // Filled ahead of the registration, so the slot stays set even when protect answers a failure.
    tick::tick_steps().mouse_move = &functions_detail::tick_mouse_move;
    return protect(L, [](lua_State* state) {
        lua_register(state, "GetCursorPosition", &functions_detail::get_cursor_position);
        lua_register(state, "GetMouseFocus", &functions_detail::get_mouse_focus);
    });
}

}  // namespace quarnel_ui::script::pointer
