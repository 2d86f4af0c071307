/*
 * Wires the unit feeds, the language feeds, the toggle drains and the table loaders into the app's
 * schedules. Start-up loads the language tables; each update then runs the main feeds as one
 * ordered chain behind the aura events, and only while the in-game interface is up. The drains and
 * the rest-state loader stand outside that condition. The resources registered here hold state
 * shared between systems or kept from one update to the next.
 */
#include "quarnel_app/interface/ui_unit/plugin.hpp"

#include "engine/app/main_schedule.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/entities/chr_classes.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/session/net/motion/facing.hpp"
#include "quarnel_app/session/net/session_world.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/sound/message.hpp"
#include "quarnel_app/interface/target/plugin.hpp"
#include "quarnel_app/game/target/relations.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/game/ui_action/player_actions.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/game/ui_guild/state.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"
#include "quarnel_app/interface/ui_script/lifecycle/entry_load.hpp"
#include "quarnel_app/game/ui_script/resources.hpp"
#include "quarnel_app/interface/ui_aura/plugin.hpp"
#include "quarnel_app/game/ui_spellbook/skill_lines.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_app/game/ui_unit/combat_text.hpp"
#include "quarnel_app/interface/ui_unit/feed.hpp"
#include "quarnel_app/interface/ui_unit/held/chain_feed.hpp"
#include "quarnel_app/interface/ui_unit/languages.hpp"
#include "quarnel_app/interface/ui_unit/reach.hpp"
#include "quarnel_app/interface/ui_unit/small_feeds.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_unit {

// The condition sits on the UnitFeed set, not on the single systems, so a feed added later is held
// back only if it joins that set. The chain runs its systems in the order they are listed, which
// makes their position in the group matter: the leaving-world step comes before feed_units, and
// the reach feed before the chained units and the combat events. The language feeds join the set
// but not the chain, so no order against the other feeds is fixed.
void UiUnitPlugin::build(engine::App& app) {
    using engine::system;
    // Every feed of UnitFeed waits for the in-game interface: none feeds a half-built or absent one.
    app.configure_sets(engine::Update,
                       engine::sets({UnitFeed}).in_set(UiFeed).run_if(ui_script::lifecycle::ingame_ui_up()));

    // Being a resource, the unit feed's memory of what it last sent outlives a single update; its
    // edges depend on that.
    app.init_resource<UnitFeedState>();
    app.init_resource<sound::message::MessageSounds>();
    app.add_message<UnitCombatFeedback>();
    app.add_message<CombatTextEvent>();
    app.add_message<net::WorldportMessage>();
    app.add_message<net::FieldChanged>();
    app.init_resource<ui_script::LeavingWorldArmed>();

    // The unit feeds resolve their tokens, and the chain ends follow, the token table that the aura
    // feed hands over first; the reach table is fresh before any later event's handler asks it.
    app.add_systems(
        engine::Update,
        engine::group(
            system<&fire_leaving_world_on_worldport>("quarnel_app::ui_unit::fire_leaving_world_on_worldport"),
            system<&feed_units>("quarnel_app::ui_unit::feed_units"),
            system<&feed_unit_reach>("quarnel_app::ui_unit::feed_unit_reach"),
            system<&held::feed_chain_units>("quarnel_app::ui_unit::feed_chain_units"),
            system<&feed_player_control>("quarnel_app::ui_unit::feed_player_control"),
            system<&feed_farsight_focus>("quarnel_app::ui_unit::feed_farsight_focus"),
            system<&melee_unit_combat>("quarnel_app::ui_unit::melee_unit_combat"),
            system<&fire_unit_combat>("quarnel_app::ui_unit::fire_unit_combat"),
            system<&fire_combat_text>("quarnel_app::ui_unit::fire_combat_text"))
            .chain()
            .in_set(UnitFeed)
            .after(ui_aura::AuraEvents));

    // The language feeds share the unit feeds' condition.
    app.add_systems(engine::Update,
                    engine::group(system<&feed_default_language>("quarnel_app::ui_unit::feed_default_language"),
                                  system<&feed_known_languages>("quarnel_app::ui_unit::feed_known_languages"))
                        .in_set(UnitFeed));

    // These run after the interface's input, so a toggle made there can be picked up in the same
    // update. They are not in UnitFeed and so do not wait for its condition, and without a chain
    // they have no fixed order among themselves.
    app.add_systems(engine::Update,
                    engine::group(system<&drain_pvp_toggles>("quarnel_app::ui_unit::drain_pvp_toggles"),
                                  system<&drain_worn_display_toggles>("quarnel_app::ui_unit::drain_worn_display_toggles"),
                                  system<&drain_action_bar_toggles>("quarnel_app::ui_unit::drain_action_bar_toggles"))
                        .after(UiInput));

    // The rest-state table needs a script host only, not the in-game gate.
    app.add_systems(engine::Update, system<&load_exhaustion_rows>("quarnel_app::ui_unit::load_exhaustion_rows")
                                        .in_set(UiFeed));
    // Both loaders return quietly when the asset chain is absent, and start-up does not run them
    // again. Ahead of the asset set they could find nothing and leave the language tables absent
    // for the whole run. Neither reads the other's result, so they need no order between them.
    app.add_systems(engine::Startup,
                    engine::group(system<&load_default_languages>("quarnel_app::ui_unit::load_default_languages"),
                                  system<&load_languages>("quarnel_app::ui_unit::load_languages"))
                        .after(quarnel_assets::AssetSet));
}

}  // namespace quarnel_app::ui_unit
