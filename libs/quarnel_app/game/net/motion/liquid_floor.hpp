// The liquid surfaces the creatures' clamp and the remote units' steps stand water walkers on. The
// world point reads the world's liquid records with their claim rules: a building's pool belongs to
// its rooms, the lowest of stacked surfaces counts, and a surface is found however deep under it the
// unit is. Only a world kept without those records, over a stand-in ground, asks the ground's own
// surfaces.
#pragma once

#include <optional>

#include <glm/glm.hpp>

#include "engine/ecs/entity.hpp"

namespace engine {
class World;
}
namespace quarnel_world::terrain {
class WorldPoint;
}

namespace quarnel_app::net::motion::ground {

class GroundWorld;

// Whether the world keeps liquid records (its water index) to be asked.
[[nodiscard]] bool world_liquids(const engine::World& w);

// The liquid surface a water walker may stand on at a point (engine axes): the world point's, for
// the unit's room, when the world keeps liquid records, else the ground's surface under the point.
// A room that is liquid as a whole has no surface to stand on.
[[nodiscard]] std::optional<float> water_walk_floor(const quarnel_world::terrain::WorldPoint& point, bool records,
                                                    const GroundWorld& ground, engine::Entity e, glm::vec3 at);

}  // namespace quarnel_app::net::motion::ground
