// What the portal flood, the interior trackers and the exterior cull read of their neighbours that
// those neighbours have not published yet: the unit marker of the entity layer, the liquid surface
// marker, the set of resident building models and the terrain height under a point. Each is the
// smallest shape the readers need; the owners replace these with their own types.
#pragma once

#include <cstdint>
#include <optional>

#include <glm/vec3.hpp>

#include "quarnel_world/wmo_portal/interior.hpp"

namespace quarnel_world::wmo_portal {

// On a unit's root entity: its model bounds in model space when known.
struct WorldUnit {
    bool has_bounds = false;
    glm::vec3 bounds_centre{0.0f};
    glm::vec3 bounds_half{0.0f};
};

// On liquid surface meshes (which also carry ExteriorScene).
struct LiquidSurface {};

// The resident building models; the epoch advances whenever that set changes.
struct WmoResidency {
    uint32_t epoch = 0;
};

// The terrain surface height under a world point, when its tile is resident. The terrain streamer
// installs it; without it every query runs as if the tile were not resident.
struct TerrainHeightSource {
    interior::TerrainHeight height;
    std::optional<float> under(glm::vec3 world) const { return height ? height(world) : std::nullopt; }
};

}  // namespace quarnel_world::wmo_portal
