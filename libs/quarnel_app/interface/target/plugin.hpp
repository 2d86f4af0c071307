// The target plug-in: the player's selection and everything the mouse points at, the subsystem's
// messages and settings observer, and the one ordered chain of targeting systems of the frame (set
// TargetUpdate, after the world's input stage). The chain is a table of the members in their
// running order.
//
// Files:
//   plugin                       this plug-in, its chain table, the press latch and the settings observer
//   click                        the clicks, the interact requests, the approach arrivals, a selection's end
//   object_use                   a right click on a game object: handled here, or a use request
//   state (game floor)           the selection, hover, occlusion and press-snapshot resources, the set,
//                                the messages
//   by_name (game floor)         targeting by typed name, assist and the follow requests
//   scan (game floor)            tab targeting, the commit, the attack pick and the remembered enemy
//   script (game floor)          the interface scripts' targeting calls
//   hover (game floor), hover_object (game floor)
//                                the unit and game-object hover, the pick occlusion, the mouse-over gate
//   hover_probe (game floor)     the diagnostic aim of the game-object hover
//   cursor_mode (game floor)     the world cursor and the attack fork
//   cursor_ladder (game floor)   the cursor's ladder: what is in front, and the cursor its fields pick
//   cursor_sources (game floor)  what the cursor's ladder reads, shared with the interaction requests
//   relations (game floor)       the reaction ladder and the relations built on it
//   lock (game floor)            the lock ladder: a key from the bags, an opening spell, or nothing
//   rule_inputs (game floor)     what the reaction and lock ladders read, bundled for their askers
//   ring (game floor)            the selection ring, coloured by the unit's stance toward the player
//   flash (game floor)           the combat flash of the ring while the player auto-attacks
//   highlight (game floor)       the hovered and selected models marked for the model shader
//   reticle (game floor)         the ground reticle of a spell that waits for a point
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "engine/app/app.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/platform/input_state.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/game/target/state.hpp"

namespace quarnel_app::target {

// One member of the chain: its name and how to make its system.
struct ChainMember {
    std::string_view name;
    engine::SystemConfigs (*make)();
};
std::span<const ChainMember> target_chain();

void on_cvar(engine::Trigger<cvars::CvarChanged> ev, engine::ResMut<ClickConfig> click,
             engine::ResMut<AssistAttack> assist);
// Copies what is under the cursor into PressPick when one of the two main buttons goes down alone.
void latch_press_pick(engine::Res<engine::platform::InputState> input,
                      engine::Res<Hovered> hovered, engine::Res<HoveredObject> object,
                      engine::Res<PickOcclusion> occlusion, engine::Res<WorldCursor> cursor,
                      engine::Res<AttackFork> fork, engine::ResMut<PressPick> press);

struct TargetPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::target::TargetPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::target
