#include "quarnel_app/game/net/motion/liquid_floor.hpp"

#include <limits>

#include "engine/ecs/world.hpp"
#include "quarnel_app/session/net/motion/ground_world.hpp"
#include "quarnel_world/liquid/spatial.hpp"
#include "quarnel_world/terrain/world_point.hpp"

namespace quarnel_app::net::motion::ground {

bool world_liquids(const engine::World& w) { return w.res<quarnel_world::liquid::WaterIndex>() != nullptr; }

namespace {

// A room that is liquid as a whole is marked with the largest float: there is nothing to stand on.
std::optional<float> walkable_liquid(const quarnel_world::terrain::WorldPoint& point, engine::Entity e, glm::vec3 at) {
    const auto [kind, surface] =
        point.liquid_at(quarnel_world::terrain::RoomSubject::of(e), glm::vec3(-at.z, -at.x, at.y));
    if (kind == quarnel_world::terrain::kNoLiquid || surface == std::numeric_limits<float>::max()) return std::nullopt;
    return surface;
}

}  // namespace

std::optional<float> water_walk_floor(const quarnel_world::terrain::WorldPoint& point, bool records,
                                      const GroundWorld& ground, engine::Entity e, glm::vec3 at) {
    return records ? walkable_liquid(point, e, at) : ground.liquid_at(at.x, at.z, at.y);
}

}  // namespace quarnel_app::net::motion::ground
