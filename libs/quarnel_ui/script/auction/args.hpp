// How the browse query reads its filter arguments: loosely, so that whatever a search box holds
// gives a filter or none and never an error.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

struct lua_State;

namespace quarnel_ui::script::auction {

// A number's filter value: none for a negative number or NaN; its whole part from 0 to 4294967295;
// above that none for a whole number below 2^63 and 4294967295 for anything else (a fraction, 2^63
// and more, infinity).
std::optional<uint32_t> query_number_u32(double x);
// A text's filter value: once trimmed of white space, an optional "+" and decimal digits whose value
// fits in 32 bits; none for anything else.
std::optional<uint32_t> query_text_u32(std::string_view text);
// The filter value at a position: a number or a string as above; none for a missing position and
// any other value.
std::optional<uint32_t> query_arg_u32(lua_State* L, int index);

}  // namespace quarnel_ui::script::auction
