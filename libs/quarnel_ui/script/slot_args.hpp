// The strict whole-number readers of the button APIs (stance, pet bar, talents): a number, or a
// string Lua reads as one, that is a whole number within the wanted range; anything else raises the
// binding's bad-argument error naming the argument's position.
#pragma once

#include <cstdint>

struct lua_State;

namespace quarnel_ui::script::slot_args {

// An unsigned 32-bit integer. A missing or non-numeric argument raises "bad argument #<index>
// (number expected, got <type>)", a fraction "... (number has no integer representation)", a
// negative or too large one "... (number out of range)".
uint32_t u32(lua_State* L, int index);

}  // namespace quarnel_ui::script::slot_args
