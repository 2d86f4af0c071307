// Where the spell plug-in and the swing-refusal chain sit against the interface's unit feeds, with
// the plug-ins added in an order that only their edges can overcome.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/ecs/messages.hpp"
#include "quarnel_app/game/combat_text/law.hpp"
#include "quarnel_app/game/combat_text/spawn.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_app/game/spell/cast_send.hpp"
#include "quarnel_app/game/spell/cast_target.hpp"
#include "quarnel_app/game/spell/group_relation.hpp"
#include "quarnel_app/game/spell/inflight.hpp"
#include "quarnel_app/game/spell/plugin.hpp"
#include "quarnel_app/game/spell/targeting.hpp"
#include "quarnel_app/game/swing_refusal/plugin.hpp"
#include "quarnel_app/game/ui_action/go_opener_casts.hpp"
#include "quarnel_app/game/ui_action/player_actions.hpp"
#include "quarnel_app/game/ui_aura/durations.hpp"
#include "quarnel_app/game/ui_cast/edges.hpp"
#include "quarnel_app/game/ui_loot/state.hpp"
#include "quarnel_app/game/ui_pet/bar.hpp"
#include "quarnel_app/game/ui_spellbook/learned_in_tab.hpp"
#include "quarnel_app/game/world_touch/lid.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/session/pending_item_ops.hpp"
#include "quarnel_app/session/spell/cooldowns.hpp"
#include "quarnel_app/session/spell/mods.hpp"
#include "quarnel_app/session/ui_action/error_queues.hpp"
#include "quarnel_app/interface/ui_aura/plugin.hpp"
#include "quarnel_app/interface/ui_cast/plugin.hpp"
#include "quarnel_app/interface/ui_pet/plugin.hpp"
#include "quarnel_app/session/ui_sets.hpp"

namespace quarnel_app::spell {
namespace {

// An empty body shared by all five probes. Each is registered under its own name, and that name is
// what the test looks up in the schedule.
void order_probe() {}

// Nothing is run here: the test asks the schedule for its resolved order and compares positions by
// name. A comparison says something about an edge where registration order alone would give the
// opposite result, which is why the plug-ins and probes are added in this order.
TEST(SpellPlugin, ItsSystemsSitAroundTheUnitFeeds) {
    engine::App app;
    // The sets have to be ordered and nested by the test, since the probes and the plug-ins'
    // systems take their places from them.
    app.configure_sets(engine::Update, engine::sets({UiFeed, UiInput}).chain());
    app.configure_sets(engine::Update, engine::sets({UnitFeed}).in_set(UiFeed));
    // Registered first, so that registration order alone would put them ahead of the feature's systems.
    app.add_systems(engine::Update, engine::system<&order_probe>("probe unit feed").in_set(UnitFeed));
    // Marks the end of the unit feeds from inside UiFeed. Anything found before it, though
    // registered later, was put there by an edge.
    app.add_systems(engine::Update, engine::system<&order_probe>("probe after the unit feeds").in_set(UiFeed).after(UnitFeed));
    // Marks the start of the input set and closes the range in which the interface feeds may run.
    app.add_systems(engine::Update, engine::system<&order_probe>("probe interface input").in_set(UiInput));
    // Registered before the spell plug-in: only the bar's edge puts the cast-bar feed after the cancel.
    app.add_plugin(ui_cast::UiCastPlugin{});
    // Sits between the cast bar and the aura and pet plug-ins, so its edges are tested against
    // systems registered both before and after it.
    app.add_plugin(SpellPlugin{});
    app.add_plugin(swing_refusal::SwingRefusalPlugin{});
    // Added after the spell plug-in: only the feed's edges put the aura and pet systems first.
    app.add_plugin(ui_aura::UiAuraPlugin{});
    app.add_plugin(ui_pet::UiPetPlugin{});
    // Registered last, so that registration order alone would put them after the feature's systems.
    app.add_systems(engine::Update, engine::system<&order_probe>("probe before the interface feeds").before(UiFeed));
    app.add_systems(engine::Update,
                    engine::system<&order_probe>("probe before the unit feeds").in_set(UiFeed).before(UnitFeed));

    EXPECT_NE(app.world().res<cast_send::HeldForPick>(), nullptr);
    // Resolves the sets and edges into one flat list of system names. It has to come after the
    // last registration, or later systems would be absent from it.
    const std::vector<std::string> order = app.world().schedules().entry(engine::Update).order(app.world());
    // Gives a system's position in the list. A name that isn't found fails the test but doesn't
    // stop it; the position is then the list's length, which counts as later than any real system.
    auto at = [&order](std::string_view name) {
        const auto it = std::ranges::find(order, name);
        EXPECT_NE(it, order.end()) << name;
        return it - order.begin();
    };
    // The class family and the group roster have to be settled before unit feeds read them. This
    // probe was registered first, so an edge is what places them ahead of it.
    const auto unit_feed = at("probe unit feed");
    EXPECT_LT(at("quarnel_app::spell::mods::track_class_family"), unit_feed);
    EXPECT_LT(at("quarnel_app::spell::group_relation::publish_group_roster"), unit_feed);
    // The refusals are applied before they are shown, and both are done before the unit feeds
    // begin.
    EXPECT_LT(at("quarnel_app::swing_refusal::apply_swing_refusals"), at("quarnel_app::swing_refusal::show_swing_refusal"));
    EXPECT_LT(at("quarnel_app::swing_refusal::show_swing_refusal"), unit_feed);
    // Aura and pet systems are registered after the spell plug-in, yet they must come before this
    // feed, which itself has to finish within the unit feeds.
    const auto feed = at("quarnel_app::spell::targeting::feed_targeting_to_vm");
    EXPECT_LT(feed, at("probe after the unit feeds")) << "in the unit feeds";
    EXPECT_LT(at("quarnel_app::ui_aura::feed_auras"), feed);
    EXPECT_LT(at("quarnel_app::ui_pet::drain::pet_stop_on_old_target_clear"), feed);

    // Held between two probes: the one before it was registered last and the one after it early.
    // Registration order would put both on the wrong side, so the place inside the unit feeds
    // comes from set membership.
    const auto cancel = at("quarnel_app::spell::inflight::local_self_cancel");
    EXPECT_LT(at("probe before the unit feeds"), cancel) << "in the unit feeds";
    EXPECT_LT(cancel, at("probe after the unit feeds")) << "in the unit feeds";
    // The cast bar's feed must see the cancel in the same update, so it runs after it although its
    // plug-in was added first.
    EXPECT_LT(cancel, at("quarnel_app::ui_cast::feed_cast_bar"));
    // The picks are held to the wider interface feeds and not to the unit feeds: they come after
    // the start of UiFeed and before input is handled.
    for (const std::string_view pick : {"quarnel_app::spell::targeting::publish_picks_self",
                                        "quarnel_app::spell::targeting::publish_corpse_pick",
                                        "quarnel_app::spell::targeting::publish_unit_pick"}) {
        EXPECT_LT(at("probe before the interface feeds"), at(pick)) << pick << " in the interface feeds";
        EXPECT_LT(at(pick), at("probe interface input")) << pick << " in the interface feeds";
    }
}

// The plug-in brings its own fifteen resources, keeps one inserted before it, and leaves what its
// handlers write (bars, queues, gates, the animation counter and every message) to their owners.
TEST(SpellPlugin, InsertsOnlyItsOwnResources) {
    engine::App app;
    // Inserted ahead of the plug-in, which must not replace it. A program can therefore set this
    // choice before adding the plug-in.
    app.insert_resource(cast_target::AutoSelfCast{true});
    app.add_plugin(SpellPlugin{});
    const engine::World& w = app.world();

    EXPECT_TRUE(w.res<cast_target::AutoSelfCast>()->value) << "inserted earlier, kept";
    // Together with AutoSelfCast, checked above, these fourteen make up the plug-in's fifteen
    // resources. A resource added to the plug-in belongs in this list.
    const std::vector<std::pair<std::string_view, bool>> own = {
        {"PendingCast", w.has_resource<inflight::PendingCast>()},
        {"QueuedMeleeSpell", w.has_resource<inflight::QueuedMeleeSpell>()},
        {"ActiveChannel", w.has_resource<inflight::ActiveChannel>()},
        {"LocalMoveStart", w.has_resource<inflight::LocalMoveStart>()},
        {"AutoRepeatActive", w.has_resource<inflight::AutoRepeatActive>()},
        {"Cooldowns", w.has_resource<cooldowns::Cooldowns>()},
        {"SpellModifiers", w.has_resource<mods::SpellModifiers>()},
        {"SpellTargeting", w.has_resource<targeting::SpellTargeting>()},
        {"HeldForPick", w.has_resource<cast_send::HeldForPick>()},
        {"EnchantConfirmItem", w.has_resource<targeting::EnchantConfirmItem>()},
        {"PicksSelf", w.has_resource<targeting::PicksSelf>()},
        {"CorpsePick", w.has_resource<targeting::CorpsePick>()},
        {"UnitPick", w.has_resource<targeting::UnitPick>()},
        {"GroupRoster", w.has_resource<group_relation::GroupRoster>()},
    };
    // The name is printed on failure, since a bare boolean wouldn't tell which resource is absent.
    for (const auto& [name, present] : own) EXPECT_TRUE(present) << name;

    // A message type counts as present when its Messages resource exists, so this also shows that
    // the plug-in registers none of these types. The world in the message tests creates many of
    // them by hand for the same reason.
    const std::vector<std::pair<std::string_view, bool>> owned_elsewhere = {
        {"PendingItemOps", w.has_resource<pending_item_ops::PendingItemOps>()},
        {"PlayerActions", w.has_resource<ui_action::PlayerActions>()},
        {"GoOpenerCasts", w.has_resource<ui_action::GoOpenerCasts>()},
        {"CastBarFeed", w.has_resource<ui_cast::CastBarFeed>()},
        {"PetBar", w.has_resource<ui_pet::PetBar>()},
        {"AuraDurations", w.has_resource<ui_aura::AuraDurations>()},
        {"LearnedInTab", w.has_resource<ui_spellbook::LearnedInTab>()},
        {"CastErrors", w.has_resource<ui_action::CastErrors>()},
        {"DamageTextGates", w.has_resource<combat_text::law::DamageTextGates>()},
        {"LootLatch", w.has_resource<ui_loot::LootLatch>()},
        {"PlaySeq", w.has_resource<creature_anim::PlaySeq>()},
        {"UiErrorKeys", w.has_resource<ui_action::UiErrorKeys>()},
        {"CombatTextSpawn", w.has_resource<engine::Messages<combat_text::CombatTextSpawn>>()},
        {"GoLidOpen", w.has_resource<engine::Messages<world_touch::GoLidOpen>>()},
        {"CastEvent", w.has_resource<engine::Messages<creature_anim::CastEvent>>()},
        {"SpellGoTargets", w.has_resource<engine::Messages<creature_anim::SpellGoTargets>>()},
        {"SheathRequest", w.has_resource<engine::Messages<creature_anim::SheathRequest>>()},
        {"DisconnectedMessage", w.has_resource<engine::Messages<quarnel_app::net::DisconnectedMessage>>()},
    };
    // The plug-in is the sole one added, so anything found here would have been brought in by it
    // and would compete with its owner's setup.
    for (const auto& [name, present] : owned_elsewhere) EXPECT_FALSE(present) << name;
}

}  // namespace
}  // namespace quarnel_app::spell
