// Decals: an oriented box laid over the ground colliders; every receiver triangle the box can touch
// is clipped to it and the pieces become lane triangles with caller-made texture coordinates and
// colours, committed by the caller as one decal draw (absolute positions, a depth bias).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include <glm/glm.hpp>

#include "engine/ecs/entity.hpp"
#include "quarnel_world/collision.hpp"
#include "quarnel_world/lane/buffer.hpp"

namespace quarnel_world::lane::decal {

struct DecalFrame {
    glm::vec3 origin{0.0f};
    float cos = 1, sin = 0;  // yaw: X = (cos, 0, sin), Z = (sin, 0, −cos)
    float z_min = 0, z_max = 0;
    float x_min = 0, x_max = 0;
    float y_min = 0, y_max = 0;  // relative to origin.y

    float local_x(glm::vec3 p) const { return cos * (p.x - origin.x) + sin * (p.z - origin.z); }
    float local_z(glm::vec3 p) const { return sin * (p.x - origin.x) - cos * (p.z - origin.z); }
    // The world box of the frame's rectangle and vertical range: (min, max).
    std::pair<glm::vec3, glm::vec3> gather_aabb() const;
};

// At most nine vertices: a triangle clipped by six planes.
struct ClippedPolygon {
    std::array<glm::vec3, 9> v{};
    uint32_t count = 0;
};
ClippedPolygon clip_to_frame(const std::array<glm::vec3, 3>& triangle, const DecalFrame& frame);

// The receiver colliders (those carrying GroundDecalSurface) in the collision world.
class WorldDecal {
public:
    WorldDecal(const collision::CollisionWorld& world, std::set<engine::Entity> receivers)
        : world_(&world), receivers_(std::move(receivers)) {}
    size_t receiver_count() const { return receivers_.size(); }
    bool receives(engine::Entity e) const { return receivers_.count(e) != 0; }
    // The receiver triangles whose boxes overlap the world box (touching counts), world positions.
    std::vector<std::array<glm::vec3, 3>> triangles_in(glm::vec3 min, glm::vec3 max) const;

private:
    const collision::CollisionWorld* world_;
    std::set<engine::Entity> receivers_;
};

using UvFn = std::function<glm::vec2(glm::vec3)>;
using ColourFn = std::function<glm::vec4(glm::vec3)>;
// Appends the decal's fan triangles; true when at least one vertex was appended.
bool project_decal(std::vector<EffectVertex>& out, const WorldDecal& receivers, const DecalFrame& frame, const UvFn& uv,
                   const ColourFn& colour);

}  // namespace quarnel_world::lane::decal
