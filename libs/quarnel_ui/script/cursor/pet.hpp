// Pet actions onto and off the pet bar: the bar's write rule (swaps, fixed buttons moving to a free
// place) and PickupPetAction.
#pragma once

#include <cstdint>
#include <optional>

#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::cursor::pet {

// Sets PickupPetAction.
Step install(lua_State* L);

// What a write of the pet bar did.
struct SlotWrite {
    bool swapped = false;
    uint32_t other = 0;  // the other position of a swap; the bar's length without one
    bool displaced = false;
    uint32_t old = 0;  // the packed value the position held
    bool operator==(const SlotWrite&) const = default;
};

// Writes `packed` at `position` (from 0) of the stored bar and queues the change; none when refused.
std::optional<SlotWrite> write_slot(model::Model& model, uint32_t position, uint32_t packed, bool passive);
bool pickup_pet_action(model::Model& model, uint32_t slot);
// A held reaction or command carries the name of a Lua global as its icon: the icon becomes that
// global's text (absent when it holds none). Borrows the model itself.
void resolve_token_icon(lua_State* L);

}  // namespace quarnel_ui::script::cursor::pet
