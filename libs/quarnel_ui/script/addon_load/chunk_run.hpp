// Running one addon or saved-variables file as a Lua chunk, through the host's one chunk loader
// (byte-order mark and "#" line passed over, precompiled chunks refused), with the failure's
// display text: "syntax error: " when it does not compile, "runtime error: " when it fails running.
#pragma once

#include <expected>
#include <string>
#include <string_view>

struct lua_State;

namespace quarnel_ui::script::addon {

inline constexpr std::string_view syntax_error_prefix = "syntax error: ";

std::expected<void, std::string> run_addon_chunk(lua_State* L, std::string_view bytes, std::string_view chunk_name);

}  // namespace quarnel_ui::script::addon
