// Placing what the cursor carries onto action slots and picking actions up from them.
#pragma once

#include <cstdint>

#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::cursor::bar {

// Sets PickupAction and PlaceAction.
Step install(lua_State* L);

bool place_action(model::Model& model, uint32_t slot);
bool pickup_action(model::Model& model, uint32_t slot);

}  // namespace quarnel_ui::script::cursor::bar
