// Terrain heights under arena positions, read from the loaded world.
#include "quarnel_app/arena/skarrow/ground.hpp"

#include "quarnel_world/terrain/world_point.hpp"

namespace quarnel_app::skarrow::ground {

std::optional<float> Terrain::height(glm::vec3 position) const {
    if (!world_) return std::nullopt;
    return quarnel_world::terrain::WorldPoint(*world_).terrain_height_under(position);
}

glm::vec3 Terrain::on(glm::vec3 position, float fallback) const {
    position.y = height(position).value_or(fallback);
    return position;
}

}  // namespace quarnel_app::skarrow::ground
