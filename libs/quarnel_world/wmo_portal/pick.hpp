// What a ray from the camera through the cursor hits: units, game objects, doodads, buildings and
// baked static geometry. The pick data spawners attach, the ray tests (boxes, triangle meshes,
// skinned meshes in their current pose), the ordering of hits and the sources other passes add.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include <glm/glm.hpp>

#include "engine/app/plugin.hpp"
#include "engine/assets/handle.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/fwd.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_m2/models/types.hpp"

namespace engine {
class Mesh;
template <class A>
class Assets;
}  // namespace engine

namespace quarnel_world::wmo_portal::pick {

using quarnel_m2::models::types::RenderSubmesh;
using Ray = engine::Ray3d;

struct RayHit {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};  // zero when it cannot be normalised
    float distance = 0;
    bool operator==(const RayHit&) const = default;
};

struct WorldObject {
    std::string path;
    std::string detail;
    uint32_t uid = 0;
    uint8_t is_wmo = 0;
    bool operator==(const WorldObject&) const = default;
};

// Tested exactly against its triangles, placed by the entity's global transform.
struct PickMesh {
    std::shared_ptr<const RenderSubmesh> mesh;
};
// Picked by its bounding box alone.
struct PickBox {};

struct PickMember {
    std::shared_ptr<const WorldObject> info;
    std::shared_ptr<const RenderSubmesh> mesh;
    engine::Transform transform;  // the member's own world placement
};
// A merged static blob: members are tested with their own placement, not the blob entity's.
struct PickBlob {
    std::shared_ptr<const std::vector<PickMember>> members;
};

struct GoPickPart {};
struct CreaturePickPart {};

struct ObjectHit {
    std::optional<WorldObject> info;
    std::optional<engine::Entity> entity;
    RayHit hit;
};

struct WorldClick {};
struct WorldRightClick {};
struct WorldRightPress {};

using SharedObject = std::shared_ptr<const WorldObject>;

// Geometry outside the candidate entities (the static-geometry pass) that adds its own hits: all of
// them, or at least the nearest when `all` is false.
struct PickSource {
    virtual ~PickSource() = default;
    virtual void cast_objects(const Ray& ray, bool all, std::vector<std::pair<SharedObject, RayHit>>& out) const = 0;
};

// Two-sided: a triangle seen from behind is hit; a ray in its plane is not.
std::optional<float> ray_triangle(glm::vec3 origin, glm::vec3 direction, glm::vec3 p0, glm::vec3 p1, glm::vec3 p2);
// The nearest triangle of a submesh under world_from_local; with `inflate` the surface is pushed
// out along the vertex normals (which must then number one per vertex).
std::optional<RayHit> ray_submesh(const RenderSubmesh& mesh, const glm::mat4& transform, glm::vec3 origin,
                                  glm::vec3 direction, bool inflate);
std::optional<RayHit> ray_member(const RenderSubmesh& mesh, const engine::Transform& transform, const Ray& ray);
// Slab test of the ray against the world-axis box around the transformed local box.
std::optional<float> ray_mesh_bounds(glm::vec3 origin, glm::vec3 direction, const engine::Aabb& bounds,
                                     const glm::mat4& transform);
// A skinned part in its current pose, skinned on the CPU from the rig's world palette.
std::optional<float> ray_posed_mesh(const engine::Assets<engine::Mesh>& meshes, const engine::Handle<engine::Mesh>& mesh,
                                    glm::vec3 origin, glm::vec3 direction, std::span<const glm::mat4> palette,
                                    bool inflate);
// Forgets that the missing-joints warning was given (for tests).
void reset_posed_warning();

struct EntityHit {
    engine::Entity entity;
    SharedObject object;  // the blob member's object, none for a whole entity
    RayHit hit;
};

// Candidates are tested in the given order; one is tested only when it has a global transform and
// a set view-visibility flag.
std::vector<EntityHit> cast_pick_ray_impl(const Ray& ray, std::span<const engine::Entity> candidates,
                                          const engine::World& w, bool all, bool inflate);
std::vector<std::pair<engine::Entity, RayHit>> cast_pick_ray(const Ray& ray, std::span<const engine::Entity> candidates,
                                                             const engine::World& w, bool all);
std::vector<std::pair<engine::Entity, RayHit>> cast_pick_ray_inflated(const Ray& ray,
                                                                      std::span<const engine::Entity> candidates,
                                                                      const engine::World& w);

// The camera a cursor ray is cast from: its projection and the viewport (pixels) the cursor is in.
struct PickCamera {
    glm::mat4 clip_from_view{1.0f};
    glm::uvec4 viewport{0};
};
std::optional<Ray> cursor_ray(glm::vec2 cursor, const PickCamera& camera, const engine::GlobalTransform& camera_transform);

std::optional<std::pair<engine::Entity, RayHit>> pick_at_cursor(glm::vec2 cursor, const PickCamera& camera,
                                                                const engine::GlobalTransform& camera_transform,
                                                                std::span<const engine::Entity> candidates,
                                                                const engine::World& w);
std::vector<ObjectHit> cast_object_ray(const Ray& ray, std::span<const engine::Entity> candidates, const engine::World& w,
                                       std::span<const PickSource* const> sources, bool all);
std::optional<ObjectHit> pick_object_at_cursor(glm::vec2 cursor, const PickCamera& camera,
                                               const engine::GlobalTransform& camera_transform,
                                               std::span<const engine::Entity> candidates, const engine::World& w,
                                               std::span<const PickSource* const> sources);

// The static-geometry pass's source, once that pass installs it.
struct StaticPickSource {
    std::shared_ptr<const PickSource> source;
};

// Picking over a world: the candidates' pick data and objects, with the static geometry as the
// only extra source when it exists.
struct WorldPick {
    const engine::World& world;
    std::vector<ObjectHit> cast(const Ray& ray, std::span<const engine::Entity> candidates, bool all) const;
    std::optional<ObjectHit> at_cursor(glm::vec2 cursor, const PickCamera& camera,
                                       const engine::GlobalTransform& camera_transform,
                                       std::span<const engine::Entity> candidates) const;
};

struct InteractPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_world::wmo_portal::pick::InteractPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_world::wmo_portal::pick
