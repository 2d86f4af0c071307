// How the character sheet, vendor and loot functions read their arguments and push their answers: optional unit
// texts and slot integers the binding's way, integers as Lua numbers with integral values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct lua_State;

namespace quarnel_ui::script::char_stats::args {

// None for nil or a missing argument; a string's text or a number's text form; any other value
// raises "bad argument #<index> (string expected, got <type>)".
std::optional<std::string> optional_text(lua_State* L, int index);
// A number, or a string Lua reads as one, truncated toward zero, within the signed 64-bit range;
// anything else raises "bad argument #<index> (number expected, got <type>)" or "(number out of
// range)".
int64_t slot_id(lua_State* L, int index);
// A declared integer: a whole number (or a string Lua reads as one) within the unsigned 64-bit,
// 32-bit or 8-bit range. A fraction is no integer and raises "bad argument #<index> (number has no
// integer representation)"; otherwise the errors of slot_id.
uint64_t non_negative(lua_State* L, int index);
uint32_t u32(lua_State* L, int index);
uint8_t u8(lua_State* L, int index);

void push_integer(lua_State* L, int64_t value);
// Pushes 1 when `yes`, nil otherwise.
void push_flag(lua_State* L, bool yes);
void push_optional_text(lua_State* L, const std::optional<std::string>& text);

}  // namespace quarnel_ui::script::char_stats::args
