// The stance bar feed: every frame the player's known forms, stances and toggled auras, in bar
// order, with name, icon, cooldown, active and usable state, compared with what this interpreter was
// last told and pushed only when they differ, with the event the kind of difference calls for.
#pragma once

#include <optional>
#include <vector>

#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/session_world.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/spell/cooldowns.hpp"
#include "quarnel_app/session/spell/mods.hpp"
#include "quarnel_app/game/target/relations.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/interface/ui_action/feed.hpp"
#include "quarnel_app/game/ui_action/player_actions.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/game/ui_script/resources.hpp"
#include "quarnel_app/game/ui_script/vm_memo.hpp"
#include "quarnel_ui/script/shapeshift/state.hpp"

namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_shapeshift {

// The bar last pushed into one interpreter; absent until the first push.
struct StanceMemory {
    std::optional<std::vector<quarnel_ui::script::shapeshift::ShapeshiftFormView>> forms;
};

// What the buttons' usable and cooldown states are decided on.
struct StanceFacts {
    engine::Res<ui_action::PlayerActions> actions;
    engine::Option<engine::Res<ui_action::Spells>> spells;
    engine::Option<engine::Res<spell::cooldowns::Cooldowns>> cooldowns;
    engine::Option<engine::Res<spell::mods::SpellModifiers>> modifiers;
    ui_action::FailObjects objects;
    engine::Option<engine::Res<target::Selection>> selection;
    engine::Option<engine::Res<target::relations::Factions>> factions;
    engine::Option<engine::Res<net::Reputations>> reputations;
    engine::Option<engine::Res<items::Items>> items;
    engine::Option<engine::ResMut<net::NetCommands>> commands;
    engine::Option<engine::Res<ui_script::UiClock>> clock;
    using bundle = engine::Bundle<decltype(actions), decltype(spells), decltype(cooldowns), decltype(modifiers),
                                  ui_action::FailObjects, decltype(selection), decltype(factions),
                                  decltype(reputations), decltype(items), decltype(commands), decltype(clock)>;
};

// Nothing without a script host or a spell table. Otherwise rebuilds the bar, and when it differs
// from the memo stores and pushes it, firing "UPDATE_SHAPESHIFT_FORMS" for another list of spells
// or "SPELL_UPDATE_USABLE" for another usable flag (nothing for other differences).
void feed_shapeshift_bar(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> vm, StanceFacts facts,
                         engine::Local<ui_script::VmMemo<StanceMemory>> memo);

}  // namespace quarnel_app::ui_shapeshift
