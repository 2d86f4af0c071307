// The prelude chunk that stdlib::install runs: the served game's bare global aliases, the debug
// family, getglobal/setglobal, GetLocale and the positional string.format.
#pragma once

#include <string_view>

namespace quarnel_ui::script::stdlib {

inline constexpr std::string_view prelude_chunk_name = "=[quarnel stdlib]";

std::string_view prelude_source();

}  // namespace quarnel_ui::script::stdlib
