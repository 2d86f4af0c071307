// How the cursor functions read their typed arguments: a whole number (or a string Lua reads as
// one) that fits the wanted integer type, else the binding's conversion error for that argument.
#pragma once

#include <cstdint>
#include <string>

struct lua_State;

namespace quarnel_ui::script::cursor::args {

// An unsigned 32-bit integer: missing, non-numeric, fractional, NaN or out-of-range arguments
// raise "bad argument #<index> (...)" (a fraction "number has no integer representation").
uint32_t u32(lua_State* L, int index);
// A signed 64-bit integer under the same rules.
int64_t i64(lua_State* L, int index);
// A non-negative index under the same rules, read over the unsigned 64-bit range and saturated
// to 32 bits, so that a huge index stays past every list instead of wrapping onto a row.
uint32_t index_u32(lua_State* L, int index);
// A string's text (invalid UTF-8 replaced), or a number's text as Lua writes it; anything else, nil
// and a missing argument included, raises "bad argument #<index> (string expected, got <type>)".
std::string text(lua_State* L, int index);
// Pushes 1 when `done`, nil otherwise.
int push_one_or_nil(lua_State* L, bool done);

}  // namespace quarnel_ui::script::cursor::args
