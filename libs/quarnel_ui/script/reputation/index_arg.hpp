// The row-number argument of the reputation and skill panels' functions: a number, or a string Lua
// reads as one, truncated toward zero to a non-negative whole number.
#pragma once

#include <cstdint>

struct lua_State;

namespace quarnel_ui::script::reputation {

// The argument at `index` as a row number no greater than `max`. A missing argument or a value
// that is no number raises the binding's conversion error "bad argument #<index> (number
// expected, got <type>)"; NaN, a negative number and one above `max` raise "bad argument #<index>
// (non-negative integer expected, got number)". The model must be free.
uint64_t row_index_arg(lua_State* L, int index, uint64_t max = UINT64_MAX);

}  // namespace quarnel_ui::script::reputation
