// The method tables of the dress-up and tabard model frames. Both kinds look their methods up in
// their own table first, then in the player-model and model tables; the dressing room
// (script/dressup) and the tabard designer (script/tabard) build and store their kind's table.
#pragma once

#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::dressup {
inline constexpr const char* dressupmodel_methods_key = "__quarnel_dressupmodel_methods";
// Creates the dress-up model table and stores it in the registry.
Step install(lua_State* L);
}  // namespace quarnel_ui::script::dressup

namespace quarnel_ui::script::tabard {
inline constexpr const char* tabardmodel_methods_key = "__quarnel_tabardmodel_methods";
// Creates the tabard model table with the designer's methods, stores it in the registry, then sets
// GetTabardCreationCost and CloseTabardCreation.
Step install(lua_State* L);
}  // namespace quarnel_ui::script::tabard
