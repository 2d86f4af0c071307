// The box of one drawn part as the entity layer keeps it. The meshes themselves are the world's
// shared model forms (`quarnel_world::placements::ModelForms`), built once per model for every
// unit, doodad and prop that shows it.
#pragma once

#include <optional>

#include <glm/glm.hpp>

#include "engine/scene/visibility.hpp"

namespace quarnel_app::entities::forms {

// Centre and half extents.
struct PartBounds {
    glm::vec3 center{0.0f}, half_extents{0.0f};
    bool operator==(const PartBounds&) const = default;
};

inline std::optional<PartBounds> bounds_of(const std::optional<engine::Aabb>& box) {
    if (!box) return std::nullopt;
    return PartBounds{box->center, box->half};
}

}  // namespace quarnel_app::entities::forms
