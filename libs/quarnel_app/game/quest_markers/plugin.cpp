/*
 * Registers the marker systems in two schedules and creates the resources the status query cannot
 * run without.
 */
#include "quarnel_app/game/quest_markers/plugin.hpp"

#include "engine/app/main_schedule.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/session_world.hpp"
#include "quarnel_app/game/quest_markers/markers.hpp"
#include "quarnel_app/game/quest_markers/query.hpp"
#include "quarnel_app/game/target/relations.hpp"
#include "quarnel_app/game/ui_quest/giver.hpp"
#include "quarnel_app/game/ui_taxi/flight_master.hpp"
#include "quarnel_world/billboard.hpp"

namespace quarnel_app::quest_markers {

void QuestMarkersPlugin::build(engine::App& app) {
    // What the query reads; the session and the quest dialogs fill them.
    app.init_resource<net::GuidIndex>();
    // query_statuses takes these three resources without Option, so they must exist before its
    // first run; Factions and NetCommands are optional there.
    app.init_resource<net::Reputations>();
    app.init_resource<ui_quest::QuestGiver>();
    // The order carries data: sync_markers spawns the roots build_markers seats, and the last two
    // systems need those seats. Another order would delay a new marker by a frame.
    app.add_systems(engine::Update, engine::group(engine::system<&query::query_statuses>("quarnel_app::quest_markers::query::query_statuses"),
                                                  engine::system<&sync_markers>("quarnel_app::quest_markers::sync_markers"),
                                                  engine::system<&build_markers>("quarnel_app::quest_markers::build_markers"),
                                                  engine::system<&pose_markers>("quarnel_app::quest_markers::pose_markers"),
                                                  engine::system<&bake_seat_scale>("quarnel_app::quest_markers::bake_seat_scale"))
                                        .chain());
    // Before propagation the seats would still hold last frame's placement; after BillboardPlace
    // the cards would be turned using the old one.
    app.add_systems(engine::PostUpdate, engine::system<&re_seat_cards>("quarnel_app::quest_markers::re_seat_cards")
                                            .after(engine::labels::TransformPropagate)
                                            .before(quarnel_world::billboard::BillboardPlace));
}

}  // namespace quarnel_app::quest_markers
