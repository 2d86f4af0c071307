// How the cursor functions read their typed arguments: a number (or a string Lua reads as one)
// that fits the wanted integer type, else the binding's conversion error for that argument.
#pragma once

#include <cstdint>

struct lua_State;

namespace quarnel_ui::script::cursor::args {

// An unsigned 32-bit integer: truncated toward zero; missing, non-numeric, NaN or out-of-range
// arguments raise "bad argument #<index> (...)".
uint32_t u32(lua_State* L, int index);
// A signed 64-bit integer, truncated toward zero, under the same rules.
int64_t i64(lua_State* L, int index);
// Pushes 1 when `done`, nil otherwise.
int push_one_or_nil(lua_State* L, bool done);

}  // namespace quarnel_ui::script::cursor::args
