// What the world renderer knows of a replicated object: the unit component the entity layer keeps
// on every replicated entity, and the marker of the one unit the player controls. Interior
// tracking, the exterior cull, the water bands, the ground shade, the foam and the fades read them.
#pragma once

#include <optional>

#include "engine/scene/visibility.hpp"

namespace quarnel_world::world_unit {

// Yards, for a unit without a collision height of its own.
inline constexpr float kDefaultUnitHeight = 2.0277777f;

struct WorldUnit {
    // The model's local box; none for a transport, a zero box while the model has none.
    std::optional<engine::Aabb> bounds;
    float scale = 1.0f;
    float height = kDefaultUnitHeight;
    bool is_unit = false;  // a player or a creature, not another kind of object
    bool operator==(const WorldUnit&) const = default;
};

// On the unit the player controls, and on no other.
struct ViewerUnit {};

}  // namespace quarnel_world::world_unit
