// The diagnostics log and the load log of the state's model, for the code that holds only the Lua
// state (the records themselves are in diagnostics/log.hpp, which the model includes).
#pragma once

#include <cstdint>
#include <string_view>

#include "quarnel_ui/script/diagnostics/log.hpp"

struct lua_State;

namespace quarnel_ui::script::diagnostics {

// `record` with the warning kind in the log of the state's model.
void record_warning(lua_State* L, std::string_view text);
// `record` with the load-failure kind in the log of the state's model.
void record_load_failure(lua_State* L, std::string_view text);

// Whether FrameXML debug logging is on for a debug level (the one scripts set with FrameXML_Debug).
[[nodiscard]] constexpr bool framexml_debug(int32_t level) noexcept { return level > 0; }

}  // namespace quarnel_ui::script::diagnostics
