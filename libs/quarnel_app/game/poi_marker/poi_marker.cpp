/*
 * Keeps at most one landmark, set by a gossip message and cleared by time, arrival, worldport or
 * logout. The network handler fills the PoiMarker resource, two Update systems empty it, and
 * on_map gives read access for one map. Both systems can run without a player.
 */
#include "quarnel_app/game/poi_marker/poi_marker.hpp"

#include "engine/core/log.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/game/player/player.hpp"
#include "quarnel_protocol/messages/gossip.hpp"
#include "quarnel_world/terrain/state.hpp"

namespace quarnel_app::poi_marker {

namespace gossip = quarnel_protocol::messages::gossip;

const AreaPoi* PoiMarker::on_map(uint32_t map) const {
    // The returned pointer looks into the marker, so it is valid only until the marker is replaced
    // or cleared.
    if (!marker || marker->landmark.continent_id != map) return nullptr;
    return &marker->landmark;
}

AreaPoi landmark_from(const gossip::GossipPoi& poi, uint32_t map) {
    AreaPoi p;
    p.name = poi.name;
    p.importance = poi.data;
    p.icon = poi.icon;
    p.x = poi.x;
    p.y = poi.y;
    p.continent_id = map;
    p.flags = poi.flags;
    return p;
}

void on_gossip_poi(engine::In<quarnel_protocol::events::SessionEvent> event, engine::ResMut<PoiMarker> marker,
                   engine::Option<engine::Res<quarnel_world::terrain::CurrentMap>> map,
                   engine::Res<engine::RealTime> time) {
    const auto* poi = event->get<gossip::GossipPoi>();
    if (!poi) return;
    engine::log::debug("net: directions to \"{}\" at ({:.1f}, {:.1f}) — icon {}, flags {:#x}", poi->name, poi->x, poi->y,
                       poi->icon, poi->flags);
    // Overwrites any earlier marker and starts its time afresh: one set at 100 s expires at 580 s.
    // Without a current map the id is 0.
    marker->marker = PoiMarker::Marker{landmark_from(*poi, map ? (*map)->id : 0), time->elapsed_secs_f64() + kLifetimeSecs};
}

void expire_marker(engine::ResMut<PoiMarker> marker, engine::Option<engine::Res<player::Player>> player,
                   engine::Res<engine::RealTime> time) {
    if (!marker.get().marker) return;
    const AreaPoi& poi = marker.get().marker->landmark;
    // Tested before the player, so a marker also expires while none exists.
    if (time->elapsed_secs_f64() >= marker.get().marker->expires_at) {
        engine::log::debug("poi: \"{}\" expired — clearing the marker", poi.name);
        marker->marker.reset();
        return;
    }
    if (!player) return;
    const glm::vec3 at = (*player)->position;
    // Turns the engine position into map axes, x from -z and y from -x. A player at x -20, z -10
    // stands at (10, 20); a landmark at (16, 28) is then 6 and 8 away, and 100 is not below the
    // limit, so it stays.
    const float dx = poi.x - (-at.z), dy = poi.y - (-at.x);
    if (dx * dx + dy * dy < kArrivalRadiusSq) {
        engine::log::debug("poi: arrived at \"{}\" — clearing the marker", poi.name);
        marker->marker.reset();
    }
}

void clear_on_world_entry(engine::ResMut<PoiMarker> marker, engine::MessageReader<net::WorldportMessage> worldports,
                          engine::MessageReader<net::LoggedOutMessage> logouts) {
    // Both readers are drained every frame, so an old message never clears a later marker.
    const bool worldport = !worldports.read().empty();
    // Read into its own variable, because a direct || would skip this reader after a worldport and
    // leave the logout for the next frame.
    const bool logout = !logouts.read().empty();
    if (worldport || logout) marker->marker.reset();
}

void PoiMarkerPlugin::build(engine::App& app) {
    using K = quarnel_protocol::events::SessionEventKind;
    net::handlers::NetHandlerApp(app).net_handler(K::GossipPoi, "quarnel_app::poi_marker::on_gossip_poi", &on_gossip_poi);
    app.init_resource<PoiMarker>();
    app.add_message<net::WorldportMessage>();
    app.add_message<net::LoggedOutMessage>();
    app.add_systems(engine::Update, engine::group(engine::system<&expire_marker>("quarnel_app::poi_marker::expire_marker"),
                                                  engine::system<&clear_on_world_entry>("quarnel_app::poi_marker::clear_on_world_entry")));
}

}  // namespace quarnel_app::poi_marker
