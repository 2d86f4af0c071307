// The addon functions of the interface's Lua: the addon list, its enable flags and on-demand
// loading (GetNumAddOns, GetAddOnInfo, IsAddOnLoaded, IsAddOnLoadOnDemand, GetAddOnDependencies,
// GetAddOnMetadata, EnableAddOn, DisableAddOn, EnableAllAddOns, DisableAllAddOns,
// ResetDisabledAddOns, LoadAddOn).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "quarnel_ui/script/addon/list.hpp"
#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::addon {

// Sets the twelve global functions.
Step install(lua_State* L);

// The addon argument at `index`: a value Lua reads as a number is an index position (truncated
// toward zero, raising the range message outside 1..count); a string is a name (looked up among all
// rows, nothing when none matches); anything else raises `usage`. Gives the row, or the name as
// passed when no row matches.
struct ResolvedAddon {
    std::optional<size_t> row;
    std::string name;  // the caller's name when `row` is empty
};
[[nodiscard]] ResolvedAddon addon_key(lua_State* L, int index, std::string_view usage);

// Pushes a copy of the text; an optional one as nil when absent.
void lua_str(lua_State* L, std::string_view text);
void opt_str(lua_State* L, const std::optional<std::string>& text);

}  // namespace quarnel_ui::script::addon
