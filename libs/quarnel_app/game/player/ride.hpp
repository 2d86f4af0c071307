// Riding transports: the player boards the transport whose deck it stands on, is carried along with
// its motion and turning every frame, keeps riding in the air, and leaves it on world geometry or in
// the water.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/fwd.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/player/player.hpp"

namespace quarnel_app::player {

struct TransportView {
    uint64_t guid = 0;
    engine::Transform transform;
};

// How rides see the world: an entity as a transport (or nothing), and an entity's parent.
struct RideWorld {
    std::function<std::optional<TransportView>(engine::Entity)> transport;
    std::function<std::optional<engine::Entity>(engine::Entity)> parent;
};

// The world as rides see it: transports are the armed ones, running on a timetable or keyframes; an
// anchored transport not yet armed is still ground.
RideWorld ride_world(engine::World& world);

// The transport that owns an entity: the entity itself or one of its three nearest ancestors.
std::optional<std::pair<engine::Entity, TransportView>> find_transport(const RideWorld& world, engine::Entity e);

// Carries a riding player along with the transport's motion and turning since the last frame.
void carry(Player& player, float& camera_yaw, const RideWorld& world);

// Boards or leaves a transport after the frame's move.
void update_attachment(Player& player, const RideWorld& world, std::optional<engine::Entity> support, bool grounded,
                       bool in_water);

}  // namespace quarnel_app::player
