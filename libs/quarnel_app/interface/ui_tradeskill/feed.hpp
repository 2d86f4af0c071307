// The trade-skill window's systems: the spell-focus names at start-up, the openers the cast ladder
// queued, the per-frame snapshot with its events, and the interface's craft requests with the
// recipe repeated cast after cast. They do nothing while the interface script host does not exist.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "engine/ecs/fwd.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/items/item_sub_classes.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/spell/cast_send.hpp"
#include "quarnel_app/session/spell/cooldowns.hpp"
#include "quarnel_app/game/ui_action/player_actions.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/interface/ui_craft/craft.hpp"
#include "quarnel_app/game/ui_script/vm_memo.hpp"
#include "quarnel_app/game/ui_spellbook/skill_lines.hpp"
#include "quarnel_app/interface/ui_tradeskill/recipe.hpp"
#include "quarnel_app/interface/ui_tradeskill/tradeskill.hpp"
#include "quarnel_ui/script/tradeskill/state.hpp"

namespace quarnel_assets {
struct WorldAssets;
}
namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_tradeskill {

using ScriptHost = engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>>;
using quarnel_ui::script::tradeskill::TradeSkillState;
using spell::cast_send::TradeSkillOpens;

// The local player and the objects recipes count over, with the item tables they read.
struct RecipeInputs {
    engine::Query<const ::quarnel_app::net::ObjectStore&, engine::With<::quarnel_app::net::SelfPlayer>> player;
    engine::Query<const ::quarnel_app::net::ObjectStore&> stores;
    engine::Query<engine::Entity, engine::With<::quarnel_app::net::SelfPlayer>> self;
    engine::Option<engine::Res<::quarnel_app::net::GuidIndex>> index;
    engine::Res<items::Items> items;
    engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>> commands;
    engine::Option<engine::Res<SpellFocus>> focus;
    engine::Option<engine::Res<entities::ItemDisplays>> displays;
    using bundle = engine::Bundle<decltype(player), decltype(stores), decltype(self), decltype(index), decltype(items),
                                  decltype(commands), decltype(focus), decltype(displays)>;

    // The one local player's fields; none without a player, with several or without the index.
    [[nodiscard]] const ObjectFields* single_player() const;
    [[nodiscard]] ::quarnel_app::net::Objects objects() const;
    [[nodiscard]] ::quarnel_app::net::NetCommands* sender();
    // What a recipe of the player reads, over the objects of `objects()`.
    [[nodiscard]] RecipeSources sources(const ObjectFields& fields, const ::quarnel_app::net::Objects& objects,
                                        const items::ItemSubClasses* subclasses);
};

// The catalogs recipe lists are built from.
struct RecipeCatalogs {
    engine::Res<ui_action::PlayerActions> actions;
    engine::Option<engine::Res<ui_action::Spells>> spells;
    engine::Option<engine::Res<ui_spellbook::SkillLines>> lines;
    using bundle = engine::Bundle<decltype(actions), decltype(spells), decltype(lines)>;
};

// Start-up, after the world assets: reads SpellFocusObject.dbc into `SpellFocus`; a table that
// cannot be read leaves it absent (recipes then list no focus).
void load_spell_focus(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets);

// Each queued opener opens its skill line's window, or the craft window for an opener with a craft
// type; openers without a skill line are dropped.
void open_trade_skill(engine::ResMut<TradeSkillOpens> opens, engine::ResMut<TradeSkillOpen> open,
                      engine::ResMut<ui_craft::CraftOpen> craft, engine::Option<engine::Res<ui_spellbook::SkillLines>> lines,
                      engine::Option<engine::Res<ui_action::Spells>> spells, engine::ResMut<TradeSkillRepeat> repeat);

void feed_trade_skill(ScriptHost vm, engine::Res<TradeSkillOpen> open, RecipeCatalogs catalogs, RecipeInputs inputs,
                      engine::Option<engine::Res<items::ItemSubClasses>> subclasses,
                      engine::Res<TradeSkillRepeat> repeat,
                      engine::Option<engine::Res<spell::cooldowns::Cooldowns>> cooldowns,
                      engine::Local<ui_script::VmMemo<std::optional<TradeSkillState>>> memo);

// Sends one cast of a recipe (fresh targeting, nothing pre-bound) and answers where it ended.
using RecipeCast = std::function<spell::cast_send::CastSend(uint32_t spell)>;

// The cast ladder of the world as a RecipeCast.
[[nodiscard]] RecipeCast ladder_cast(engine::World& world);

// The drain's work on this frame's craft requests and cast events of the local player (none: the
// events are dropped). Only the recipe's Go and Fail events move the repeat: a cast the ladder
// refuses locally leaves it armed with what remains.
void drain_requests(quarnel_ui::script::UiScript& ui, TradeSkillOpen& open, TradeSkillRepeat& repeat,
                    std::span<const creature_anim::CastEvent> events, std::optional<engine::Entity> player,
                    const RecipeCast& cast);

// The system: runs exclusively, for the cast ladder takes the world.
void drain_trade_skill(engine::World& world, engine::Local<engine::MessageCursor> cursor);

}  // namespace quarnel_app::ui_tradeskill
