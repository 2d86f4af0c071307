// The game side's unit feeds: what the interface's unit and group functions read,
// built each frame from the replicated objects and the group state and stored into the installed
// interpreter only where it changed (each feed keeps a memo per interpreter, so a new interface is
// told everything again), with the interface events fired after storing. The plug-in declares the
// set UnitFeed inside UiFeed, run only while the in-game interface is up; the item, action and
// tooltip feeds join it there. Beside the feeds the drains of the interface's toggle requests.
//
// Files:
//   plugin                    this plug-in and its systems
//   tokens (game floor)       the unit tokens resolved to units, and the stricter lookup of another player
//   snapshot                  the interface's view of one replicated unit and the faction facts
//   feed                      the unit feed with the player's values (player_values) and the unit events
//   held/                     the held units' views and the chained-unit feed
//   small_feeds               leaving world on a world port, control, far sight, melee feedback,
//                             UNIT_COMBAT, COMBAT_TEXT_UPDATE, the rest-state table and the three toggle
//                             drains
//   languages                 the language tables, their seeding at interface entry and the two
//                             language feeds
//   reach                     the squared distance and friendly-player flag of every held unit
//   combat_text (game floor)  the combat texts about the player, as the combat-text frame receives them
// Systems, in order, after the aura feed (ui_aura, which hands over the unit token table): UnitFeed
// fire_leaving_world_on_worldport → feed_units → feed_chain_units → feed_player_control →
// feed_farsight_focus → melee_unit_combat → fire_unit_combat → fire_combat_text; UnitFeed
// feed_unit_reach (after the aura feed),
// feed_default_language, feed_known_languages; UiFeed load_exhaustion_rows; after UiInput the toggle drains drain_pvp_toggles,
// drain_worn_display_toggles, drain_action_bar_toggles. The targeting calls are served in queue
// order by the script call dispatch (script_calls/apply.hpp).
#pragma once

#include <string>

#include "engine/app/app.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/game/target/script.hpp"

namespace engine {
class World;
}
namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_unit {

struct UiUnitPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_unit::UiUnitPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_unit
