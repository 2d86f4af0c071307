// The target plug-in: the player's selection and everything the mouse points at, the subsystem's
// messages and settings observer, and the one ordered chain of targeting systems of the frame (set
// TargetUpdate, after the world's input stage). The chain is a table of the members in their
// running order.
//
// Files:
//   by_name      targeting by typed name, assist and the follow requests
//   click        the clicks, the interact requests, the approach arrivals and the end of a selection
//   cursor_mode  the world cursor and the attack fork
//   hover        the unit and game-object hover and the pick occlusion
//   hover_probe  the diagnostic aim of the game-object hover
//   plugin       this plug-in, its chain table, the press latch and the settings observer
//   relations    the reaction ladder and the relations built on it
//   scan         tab targeting, the commit, the attack pick and the remembered enemy
//   script       the interface scripts' targeting calls
//   state        the selection, hover, occlusion and press-snapshot resources, the set, the messages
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
