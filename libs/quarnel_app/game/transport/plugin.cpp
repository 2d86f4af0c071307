/*
 * Registers the transport resource, the worldport message and the systems, and fixes their order.
 * Within a frame, routes and clocks are settled first, then decks and their colliders are moved,
 * and last the riders are placed on them.
 */
#include "quarnel_app/game/transport/plugin.hpp"

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "quarnel_app/session/go_templates/go_templates.hpp"
#include "quarnel_app/game/player/player.hpp"
#include "quarnel_app/game/player/plugin.hpp"
#include "quarnel_app/game/transport/motion.hpp"
#include "quarnel_app/game/transport/riders.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/colliders.hpp"
#include "quarnel_world/schedule.hpp"
#include "quarnel_world/terrain/state.hpp"

namespace quarnel_app::transport {

void TransportPlugin::build(engine::App& app) {
    namespace stage = quarnel_world::schedule::WorldStage;
    app.world().init_resource<Timetables>();
    app.add_message<net::WorldportMessage>();
    // setup_taxi_nodes reads WorldAssets once and loads nothing if it is absent, so it has to
    // follow the asset set.
    app.add_systems(engine::Startup, engine::system<&setup_taxi_nodes>("quarnel_app::transport::setup_taxi_nodes")
                                         .after(quarnel_assets::AssetSet));
    // The order carries data: the worldport step moves the anchor before tick_transports samples
    // it, compose_riders reads the deck transforms that tick_transports wrote, and
    // ground_deck_riders casts from the composed positions against colliders already moved with
    // their decks.
    app.add_systems(
        engine::Update,
        engine::group(
            engine::system<&arm_transports>("quarnel_app::transport::arm_transports"),
            engine::system<&reseek_ridden_transport_at_worldport>("quarnel_app::transport::reseek_ridden_transport_at_worldport"),
            engine::system<&tick_transports>("quarnel_app::transport::tick_transports"),
            engine::system<&watch_ridden_transport_map>("quarnel_app::transport::watch_ridden_transport_map"),
            engine::system<&quarnel_world::terrain_stream::collider::follow_kinematic_bodies>(
                "quarnel_app::transport::follow_kinematic_bodies"),
            engine::system<&compose_riders>("quarnel_app::transport::compose_riders"),
            engine::system<&ground_deck_riders>("quarnel_app::transport::ground_deck_riders"))
            .chain()
            .after(stage::Net)
            .before(stage::Input));
    // Kept out of the chain so that it reads the player's transport as it stands after
    // PlayerControlSet.
    app.add_systems(engine::Update, engine::system<&stamp_ride_frames>("quarnel_app::transport::stamp_ride_frames")
                                        .after(player::PlayerControlSet));
}

}  // namespace quarnel_app::transport
