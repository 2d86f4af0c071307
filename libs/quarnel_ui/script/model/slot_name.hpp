// Borrows of the model that stop with a name of the borrower's own when the model is missing or
// already borrowed. The Lua functions borrow through `borrow` and `borrow_mut` of model.hpp, which
// name the slot "model app_data"; the host's own operations name it "model app_data set"; a few
// modules' functions name it otherwise. A conflicting borrow stops with "already borrowed: " (a
// shared borrow is held) or "already mutably borrowed: " (an exclusive one is) before the name.
#pragma once

#include <string_view>

#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script::model {

inline constexpr std::string_view kLuaSlotName = "model app_data";
inline constexpr std::string_view kHostSlotName = "model app_data set";

[[nodiscard]] ModelMut borrow_mut(lua_State* L, std::string_view slot_name);
[[nodiscard]] ModelRef borrow(lua_State* L, std::string_view slot_name);

// The borrows of the host's own operations (`UiScript`).
[[nodiscard]] inline ModelMut host_borrow_mut(lua_State* L) { return borrow_mut(L, kHostSlotName); }
[[nodiscard]] inline ModelRef host_borrow(lua_State* L) { return borrow(L, kHostSlotName); }

}  // namespace quarnel_ui::script::model
