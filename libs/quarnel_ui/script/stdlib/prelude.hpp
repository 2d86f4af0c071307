// The prelude chunk that stdlib::install runs: the served game's bare global aliases, the debug
// family, getglobal/setglobal, GetLocale and the positional string.format (a host function the
// chunk is called with).
#pragma once

#include <string_view>

struct lua_State;

namespace quarnel_ui::script::stdlib {

inline constexpr std::string_view prelude_chunk_name = "=[quarnel stdlib]";

std::string_view prelude_source();

// Pushes the positional `string.format`, a closure over the stock `string.format` as it stands now;
// raises when that is not a host function.
void push_positional_format(lua_State* L);

}  // namespace quarnel_ui::script::stdlib
