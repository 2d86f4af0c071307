// Transports on their timetables: the catalogs loaded at start-up, the arming of each transport game
// object (a boat or zeppelin on the timetable of its taxi path, a lift on its keyframes), and every
// frame the pose of each armed transport from the one clock, hidden while its timetable is on
// another map.
#pragma once

#include "engine/ecs/commands.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/transport/components.hpp"

namespace quarnel_assets {
struct WorldAssets;
}
namespace quarnel_world::terrain {
struct CurrentMap;
}
namespace quarnel_app::go_templates {
struct GameObjectTemplates;
}

namespace quarnel_app::transport {

// Start-up: TaxiPathNode.dbc and TransportAnimation.dbc into `Timetables`; a table that fails to
// load leaves its kind of transport anchored for good, with one warning.
void setup_taxi_nodes(engine::ResMut<Timetables> tables, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets);

// Arms every anchored transport that has no route yet, and every lift whose seed came (again).
void arm_transports(engine::Commands commands, engine::ResMut<Timetables> tables,
                    engine::Option<engine::Res<go_templates::GameObjectTemplates>> templates,
                    engine::Query<engine::Entity, const net::Guid&, engine::Opt<const ElevatorSeed>,
                                  engine::With<TransportAnchor>, engine::Or<engine::Without<Transport>, engine::With<ElevatorSeed>>>
                        anchored);

using PosedTransports =
    engine::Query<const net::Guid&, engine::Mut<Transport>, const TransportAnchor&, engine::Mut<engine::Transform>,
                  engine::Mut<engine::Visibility>, engine::Opt<engine::Mut<engine::GlobalTransform>>,
                  engine::Opt<const engine::ChildOf>>;

// Poses every armed transport at its phase on the current map, and hides the ones elsewhere.
void tick_transports(engine::Option<engine::Res<quarnel_world::terrain::CurrentMap>> map,
                     engine::Option<engine::Res<TransportNow>> pinned, PosedTransports transports);

}  // namespace quarnel_app::transport
