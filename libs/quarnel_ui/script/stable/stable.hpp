// The stable master functions of the interface: the current pet and the two stable slots, selecting
// and dragging pets between them, stabling, unstabling, swapping, buying slots and closing.
#pragma once

#include <cstdint>

#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::stable {

// Sets the 13 globals in their fixed order; the first failure stops it.
Step install(lua_State* L);

// The selected slot: 0 for the current pet, 1 or 2 for a stabled pet still in its slot, else -1.
int32_t selected_slot(const model::Model& model);

}  // namespace quarnel_ui::script::stable
