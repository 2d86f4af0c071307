#include "quarnel_app/game/spell/plugin.hpp"

#include "engine/app/app.hpp"
#include "quarnel_app/session/char_select/state.hpp"
#include "quarnel_app/game/spell/cast_send.hpp"
#include "quarnel_app/game/spell/cast_target.hpp"
#include "quarnel_app/session/spell/cooldowns.hpp"
#include "quarnel_app/game/spell/group_relation.hpp"
#include "quarnel_app/game/spell/inflight.hpp"
#include "quarnel_app/session/spell/mods.hpp"
#include "quarnel_app/game/spell/net.hpp"
#include "quarnel_app/game/spell/targeting.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/schedule.hpp"

namespace quarnel_app::spell {

void SpellPlugin::build(engine::App& app) {
    namespace WorldStage = quarnel_world::schedule::WorldStage;
    // 1. The feature's resources, each only when absent.
    app.init_resource<inflight::PendingCast>();
    app.init_resource<inflight::QueuedMeleeSpell>();
    app.init_resource<inflight::ActiveChannel>();
    app.init_resource<inflight::LocalMoveStart>();
    app.init_resource<inflight::AutoRepeatActive>();
    app.init_resource<cooldowns::Cooldowns>();
    app.init_resource<mods::SpellModifiers>();
    app.init_resource<cast_target::AutoSelfCast>();
    app.init_resource<targeting::SpellTargeting>();
    app.init_resource<cast_send::HeldForPick>();
    app.init_resource<targeting::EnchantConfirmItem>();
    app.init_resource<targeting::PicksSelf>();
    app.init_resource<targeting::CorpsePick>();
    app.init_resource<targeting::UnitPick>();
    app.init_resource<group_relation::GroupRoster>();
    // Nothing else: the bars, queues and messages the handlers write belong to the plug-ins that own
    // them (action bar, cast bar, pet bar, auras, spell book, loot, combat text, creature animation),
    // so a program that leaves one of those out fails loudly instead of feeding a buffer nobody reads.

    // 2. The setting the self-cast follows.
    app.add_observer("quarnel_app::spell::cast_target::on_cvar", &cast_target::on_cvar);

    // 3. The per-frame systems.
    app.add_systems(engine::Update,
                    engine::group(engine::system<&inflight::local_self_cancel>(
                                      "quarnel_app::spell::inflight::local_self_cancel")
                                      .in_set(UnitFeed)
                                      .in_set(LocalCancel),
                                  engine::system<&mods::track_class_family>("quarnel_app::spell::mods::track_class_family")
                                      .after(WorldStage::Net)
                                      .before(UnitFeed),
                                  // With the interface's feeds, so the hover of the targeting chain, which
                                  // follows the world's input, reads the waiting spell's picks.
                                  engine::system<&targeting::publish_picks_self>(
                                      "quarnel_app::spell::targeting::publish_picks_self")
                                      .in_set(UiFeed),
                                  engine::system<&targeting::publish_corpse_pick>(
                                      "quarnel_app::spell::targeting::publish_corpse_pick")
                                      .in_set(UiFeed),
                                  engine::system<&targeting::publish_unit_pick>(
                                      "quarnel_app::spell::targeting::publish_unit_pick")
                                      .in_set(UiFeed),
                                  engine::system<&group_relation::publish_group_roster>(
                                      "quarnel_app::spell::group_relation::publish_group_roster")
                                      .in_set(UiFeed)
                                      .before(UnitFeed),
                                  // After the frame's aura events; the pet bar orders its target-clear
                                  // stop before this feed from its own plug-in.
                                  engine::system<&targeting::feed_targeting_to_vm>(
                                      "quarnel_app::spell::targeting::feed_targeting_to_vm")
                                      .in_set(UnitFeed)
                                      .after(AuraEvents),
                                  engine::system<&targeting::commit_item_cast_on_pick>(
                                      "quarnel_app::spell::targeting::commit_item_cast_on_pick")
                                      .after(UiInput)));

    // 4. Entering the world starts the modifiers from zero.
    app.add_systems(engine::OnEnter(char_select::ClientState::InWorld),
                    engine::system<&mods::clear_on_world_enter>("quarnel_app::spell::mods::clear_on_world_enter"));

    // 5. The server's spell messages.
    net::register_handlers(app);
}

}  // namespace quarnel_app::spell
