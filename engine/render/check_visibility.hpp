// The visibility check of PostUpdate: meshes get their bounding box from their mesh (unless
// NoAutoAabb), and every ViewVisibility is set when its entity is inherited-visible, shares a render
// layer with an active camera and its box meets that camera's frustum (NoFrustumCulling: always).
#pragma once

#include <array>

#include <glm/glm.hpp>

#include "engine/ecs/fwd.hpp"
#include "engine/scene/visibility.hpp"

namespace engine {

// The planes (normal·p + d ≥ 0 inside) of a reverse-Z clip_from_world: left, right, bottom, top,
// near, far (the far plane of an infinite projection keeps everything).
std::array<glm::vec4, 6> frustum_planes(const glm::mat4& clip_from_world);
// Whether a local box under world_from_local meets the frustum.
bool aabb_in_frustum(const std::array<glm::vec4, 6>& planes, const Aabb& box, const glm::mat4& world_from_local);

void check_visibility(World& world);

// CameraUpdate: each camera's projection follows the size of its viewport (or target).
void update_camera_projections(World& world);

}  // namespace engine
