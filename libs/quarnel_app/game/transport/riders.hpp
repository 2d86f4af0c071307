// What stands on the transports: units placed from their deck offsets after the decks have moved,
// deck walkers kept on the deck surface, the ride frames that let a rider's effects travel with its
// transport, and the player's own ride across map changes (a warning when the ridden transport's
// timetable disagrees with the map shown, and the re-anchoring of its clock at a worldport).
#pragma once

#include <cstdint>
#include <optional>

#include "engine/ecs/commands.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/session/net/motion/remote.hpp"
#include "quarnel_app/session/net/motion/spline.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/transport/components.hpp"
#include "quarnel_world/collision.hpp"
#include "quarnel_world/ride_frame.hpp"

namespace quarnel_world::terrain {
struct CurrentMap;
}
namespace quarnel_app::player {
struct Player;
}

namespace quarnel_app::transport {

using net::motion::remote::RemoteMotion;

// The ray that keeps a deck walker on the deck: from this far above it, at most this long.
inline constexpr float kDeckProbeLift = 2.5f;
inline constexpr float kDeckProbeLength = 6.5f;
// Frames the ridden transport's timetable must disagree with the shown map before it is reported.
inline constexpr uint32_t kOffMapFrames = 3;

// Places every rider from its deck offset on its (armed, not itself riding) transport.
void compose_riders(engine::Option<engine::Res<net::GuidIndex>> index,
                    engine::Query<const TransportRider&, engine::Mut<engine::Transform>, engine::Opt<engine::Mut<RemoteMotion>>,
                                  engine::Without<Transport>>
                        riders,
                    engine::Query<const engine::Transform&, engine::With<Transport>, engine::Without<TransportRider>> decks);

// Sets every unit walking a deck path onto the surface under it, when the world collision finds one.
void ground_deck_riders(engine::Option<quarnel_world::collision::WorldCollision> collision,
                        engine::Query<const net::motion::spline::Spline&, engine::Mut<engine::Transform>,
                                      engine::Opt<engine::Mut<RemoteMotion>>, engine::With<TransportRider>,
                                      engine::Without<Transport>>
                            walkers);

// Gives the player's body (while riding) and every rider a RideFrame naming its transport's entity,
// and takes it from those that no longer ride.
void stamp_ride_frames(engine::Commands commands, engine::Option<engine::Res<player::Player>> player,
                       engine::Option<engine::Res<net::GuidIndex>> index,
                       engine::Query<engine::Entity, engine::With<net::Embodied>> bodies,
                       engine::Query<engine::Entity, const TransportRider&> riders,
                       engine::Query<engine::Entity, const quarnel_world::ride_frame::RideFrame&> framed);

// How long the ridden transport has disagreed with the shown map, and the one it was reported for.
struct RideWatch {
    std::optional<uint64_t> warned;
    uint32_t frames = 0;
};

// Warns once when the ridden path transport's timetable has been on another map for three frames.
void watch_ridden_transport_map(engine::Local<RideWatch> watch,
                                engine::Option<engine::Res<quarnel_world::terrain::CurrentMap>> map,
                                engine::Option<engine::Res<TransportNow>> pinned,
                                engine::Option<engine::Res<player::Player>> player,
                                engine::Query<const net::Guid&, const Transport&, const TransportAnchor&> transports);

using ReanchoredTransports =
    engine::Query<const net::Guid&, const Transport&, engine::Mut<TransportAnchor>, engine::Mut<engine::Transform>,
                  engine::Mut<engine::Visibility>, engine::Opt<engine::Mut<engine::GlobalTransform>>,
                  engine::Opt<const engine::ChildOf>>;

// At a worldport that names a transport: moves the ridden transport's clock to its first time on the
// destination map (when it is not there already) and poses its deck there at once.
void reseek_ridden_transport_at_worldport(engine::MessageReader<net::WorldportMessage> worldports,
                                          engine::Option<engine::Res<player::Player>> player,
                                          engine::Option<engine::Res<TransportNow>> pinned,
                                          ReanchoredTransports transports);

}  // namespace quarnel_app::transport
