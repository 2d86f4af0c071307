// The craft window's functions of the interface: the skill line, the crafts with their difficulty,
// icon, description, reagents and tools, enchant and reagent links, the selection, and the verbs that
// queue a craft or close the window. The crafts are sorted once, when the game side stores them.
#pragma once

#include <cstdint>
#include <vector>

#include "quarnel_ui/script/craft/state.hpp"
#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::craft {

// Sorts the crafts, stably: by difficulty ("optimal" first), by name (Unicode lower case, then the
// stored bytes), for craft type 1 by rank key, then by spell id.
void recipe_order(std::vector<CraftRecipe>& recipes, uint32_t craft_type);

// The 1-based position in `now` of the craft selected at `selection` in `before`, found by its
// spell id; 0 when nothing was selected, nothing was stored before or the craft is gone.
[[nodiscard]] uint32_t carry_selection(uint32_t selection, const CraftState* before, const CraftState& now);

// Sets the eighteen functions as globals, GetCraftName to CollapseCraftSkillLine in the window's
// order; the first failure ends it.
Step install(lua_State* L);

}  // namespace quarnel_ui::script::craft
