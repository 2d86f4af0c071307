// What the portal flood, the interior trackers and the exterior cull read of their neighbours that
// those neighbours have not published on this branch yet: the unit marker of the entity layer, the
// liquid surface marker, the set of resident building models and the terrain height under a point.
// Each keeps the shape its owner gives it, so the owner's type can take its place.
#pragma once

#include <cstdint>
#include <optional>
#include <set>

#include <glm/vec3.hpp>

#include "engine/scene/visibility.hpp"
#include "quarnel_world/wmo_portal/interior.hpp"

namespace quarnel_world::wmo_portal {

// On a unit's root entity: its model bounds in model space when known.
struct WorldUnit {
    std::optional<engine::Aabb> bounds;
};

// On liquid surface meshes (which also carry ExteriorScene).
struct LiquidSurface {};

}  // namespace quarnel_world::wmo_portal
