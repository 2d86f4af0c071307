// Where the world cursor's ladder takes its inputs from: the resources and queries it reads, bundled
// as one system parameter. The cursor over the world and the interaction requests both gather the
// ladder's inputs through it, so an interaction is judged exactly as the cursor over it would be.
#pragma once

#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/platform/input_state.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/go_templates/go_templates.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/player/approach.hpp"
#include "quarnel_app/game/player/player.hpp"
#include "quarnel_app/game/target/cursor_ladder.hpp"
#include "quarnel_app/game/target/rule_inputs.hpp"
#include "quarnel_app/game/ui_action/learned_abilities.hpp"
#include "quarnel_app/game/ui_action/player_actions.hpp"
#include "quarnel_app/game/ui_dialog_verbs/state.hpp"
#include "quarnel_app/game/ui_loot/state.hpp"
#include "quarnel_app/game/ui_quest/giver.hpp"
#include "quarnel_app/game/world_touch/props.hpp"

namespace quarnel_app::target::cursor_mode {

struct CursorSources {
    ReactionInputs reaction;
    engine::Option<engine::Res<player::Player>> player;
    engine::Option<engine::Res<player::approach::Approach>> approach;
    engine::Query<const engine::Transform&, engine::Opt<const net::ObjectStore>, engine::Opt<const world_touch::GoAnim>>
        targets;
    engine::Query<const engine::Transform&, const net::ObjectStore&, engine::With<net::SelfPlayer>> self;
    GoLockInputs locks;
    engine::Option<engine::Res<go_templates::GameObjectTemplates>> templates;
    engine::Option<engine::Res<ui_action::PlayerActions>> actions;
    engine::Option<engine::Res<ui_action::LearnedAbilities>> learned;
    engine::Option<engine::Res<ui_quest::QuestGiver>> quest;
    engine::Option<engine::Res<ui_loot::LootConfig>> loot_config;
    engine::Option<engine::Res<engine::platform::InputState>> input;
    engine::Option<engine::Res<ui_loot::LootLatch>> latch;
    engine::Option<engine::Res<ui_dialog_verbs::MeetingStone>> stone;
    using bundle = engine::Bundle<decltype(reaction), decltype(player), decltype(approach), decltype(targets),
                                  decltype(self), decltype(locks), decltype(templates), decltype(actions),
                                  decltype(learned), decltype(quest), decltype(loot_config), decltype(input),
                                  decltype(latch), decltype(stone)>;

    // The ladder's inputs; they read through this parameter, which must outlive them.
    [[nodiscard]] CursorInputs inputs() const;
};

}  // namespace quarnel_app::target::cursor_mode
