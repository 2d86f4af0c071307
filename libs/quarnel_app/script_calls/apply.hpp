// The interface's action button presses. `UseAction(slot)` does not act in Lua: it queues a script
// call, and `apply_script_calls` turns each into the game action of the slot's button once per frame,
// in queue order: a spell is cast through the cast ladder (the melee attack spell toggles the swing,
// a second press of a spell waiting for its target ends the pick, a press of a toggle whose aura is on
// cancels the aura); an item is equipped or used; a macro is not run here. The other script calls are
// taken by their own drains (selection, item uses, attacks).
#pragma once

#include <cstdint>
#include <optional>

#include "engine/ecs/fwd.hpp"
#include "engine/ecs/world.hpp"

namespace quarnel_app {
class UiScript;
}

namespace quarnel_app::script_calls {

// The one-shot systems the presses run inside the exclusive system, registered on first use.
struct ScriptCallSystems {
    std::optional<engine::SystemId> attack;
};

// What one press of the 1-based action slot does (slot 0 counts as the first).
void use_action(engine::World& world, UiScript& host, uint32_t slot, bool on_self);

// Exclusive: every queued action button press, in queue order. Nothing without a script host.
void apply_script_calls(engine::World& world);

}  // namespace quarnel_app::script_calls
