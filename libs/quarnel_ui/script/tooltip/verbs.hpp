// The GameTooltip methods: the base methods and the method table every GAMETOOLTIP frame reads,
// which the item, spell, talent and unit tooltip installers fill after the base methods.
#pragma once

#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::tooltip::verbs {

// Fills the registry table "__quarnel_tooltip_methods": the base methods, then the item, spell,
// talent and unit tooltip methods, in that order. The first error ends it.
Step install(lua_State* L);

}  // namespace quarnel_ui::script::tooltip::verbs
