// The world actions the interface's Lua functions ask for (targeting, casting and stopping casts,
// cursor-target picks, action buttons, bag and equipped items, shapeshift forms, the pet bar and pet
// orders). Lua does not act itself: each function queues one script call on the script host's single
// queue, and `apply_script_calls` is the one place that turns them into game actions, once per
// frame, in queue order, through the module that owns each action. What an action queues in turn (a
// macro's lines, an action press that runs Lua) is served at once, ahead of the calls queued before
// it, up to a nesting depth of eight; deeper calls wait for the next frame, ahead of later ones.
//
// An action button press (`use_action`) casts the slot's spell through the cast ladder (the melee
// attack spell toggles the swing, a second press of a spell waiting for its target ends the pick, a
// press of a toggle whose aura is on cancels the aura), equips or uses the slot's item, or runs the
// slot's macro.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "engine/ecs/fwd.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_ui/script/calls.hpp"

namespace quarnel_app {
class UiScript;
}

namespace quarnel_app::script_calls {

using quarnel_ui::script::calls::ScriptCall;

// How deep the calls that calls queue are served in the same frame: a call served at this depth or
// deeper has what it queues handed back for the next frame.
inline constexpr uint8_t kDeferDepth = 8;

// Bounds against calls that multiply (a macro that presses its own slot twice): at most this many
// calls are served in a frame, the rest waiting for the next one in their order; and at most this
// many wait, the newest beyond it being dropped with a warning.
inline constexpr size_t kCallsPerFrame = 512;
inline constexpr size_t kCarriedCalls = 512;

// The one-shot systems the calls run inside the exclusive system, registered on first use: each
// borrows one parameter group while its call is served.
struct ScriptCallSystems {
    std::optional<engine::SystemId> attack, select, cursor, self_cancel, held_pick;
};

// The actions whose owning panels live outside the game-side modules this dispatch reaches: the pet
// spellbook, the pet bar and the macros. Each panel fills its entry when it is
// built; a call whose entry is empty is dropped with a debug line.
struct ScriptCallPanels {
    // CastSpell(id, "pet"): the pet-book spell with its flag.
    std::function<void(engine::World&, uint32_t spell, bool flag)> cast_pet_spell;
    // A press of the pet bar: slot 1 to 10 presses that slot's entry (`entry` 0); slot 0 presses the
    // packed pet-bar entry `entry` itself (the pet orders).
    std::function<void(engine::World&, uint32_t slot, uint32_t entry)> pet_press;
    // Fires the macro's lines into the interface; false when the macro does not exist or has none.
    std::function<bool(engine::World&, UiScript&, uint32_t macro)> run_macro;
};

// The work of one frame: each call with the depth it was queued at.
using WorkQueue = std::deque<std::pair<ScriptCall, uint8_t>>;

// The drained calls in their queue order, each at depth 0.
[[nodiscard]] WorkQueue in_call_order(std::vector<ScriptCall> calls);

// Where the calls queued while a call at `depth` was served go: in front of the work queue at
// depth + 1, in their own order, while depth is at most 7; else behind the deferred ones.
void place_queued_calls(WorkQueue& work, std::vector<ScriptCall>& deferred, std::vector<ScriptCall> queued,
                        uint8_t depth);

// What one press of the 1-based action slot does (slot 0 counts as the first).
void use_action(engine::World& world, UiScript& host, uint32_t slot, bool on_self);

// Exclusive: every queued script call, in queue order, with the calls they cause. Nothing without a
// script host.
void apply_script_calls(engine::World& world);

}  // namespace quarnel_app::script_calls
