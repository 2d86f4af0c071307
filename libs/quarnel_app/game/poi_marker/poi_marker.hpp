// The gossip point of interest: the latest directions an NPC gave, kept as one landmark shaped like
// an AreaPOI row so the minimap and the world map show it beside the table's landmarks. It goes
// after eight minutes of real time, when the player comes within 10 yards of it, and on a far
// teleport or a logout.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/app/app.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_formats/world_state.hpp"
#include "quarnel_protocol/events/events.hpp"

namespace quarnel_world::terrain {
struct CurrentMap;
}
namespace quarnel_app::player {
struct Player;
}
namespace quarnel_app::net {
struct WorldportMessage;
struct LoggedOutMessage;
}  // namespace quarnel_app::net
namespace quarnel_protocol::messages::gossip {
struct GossipPoi;
}

namespace quarnel_app::poi_marker {

using quarnel_formats::area_poi::AreaPoi;

// Real-time seconds a marker lives.
inline constexpr double kLifetimeSecs = 480.0;
// Squared horizontal distance (yards²) under which the player has arrived.
inline constexpr float kArrivalRadiusSq = 100.0f;

struct PoiMarker {
    struct Marker {
        AreaPoi landmark;
        double expires_at = 0;  // real-time clock, seconds
    };
    std::optional<Marker> marker;

    // The landmark when the marker is set and lies on that map.
    [[nodiscard]] const AreaPoi* on_map(uint32_t map) const;
    [[nodiscard]] bool is_set() const { return marker.has_value(); }
};

// The landmark a gossip point of interest gives on the map shown when it arrives (position z 0).
AreaPoi landmark_from(const quarnel_protocol::messages::gossip::GossipPoi& poi, uint32_t map);

// Handler of GossipPoi: replaces the marker, expiring 480 s of real time from now.
void on_gossip_poi(engine::In<quarnel_protocol::events::SessionEvent> event, engine::ResMut<PoiMarker> marker,
                   engine::Option<engine::Res<quarnel_world::terrain::CurrentMap>> map,
                   engine::Res<engine::RealTime> time);

// Clears the marker at its expiry or when the player is within 10 yards of it (height aside).
void expire_marker(engine::ResMut<PoiMarker> marker, engine::Option<engine::Res<player::Player>> player,
                   engine::Res<engine::RealTime> time);

// Clears the marker after a far teleport or a logout.
void clear_on_world_entry(engine::ResMut<PoiMarker> marker, engine::MessageReader<net::WorldportMessage> worldports,
                          engine::MessageReader<net::LoggedOutMessage> logouts);

// Registers on_gossip_poi, inserts the empty PoiMarker and adds expire_marker and
// clear_on_world_entry to Update (they run outside the world too).
struct PoiMarkerPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::poi_marker::PoiMarkerPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::poi_marker
