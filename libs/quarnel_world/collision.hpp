// Collision without dynamics: a collision world that colliders live in and that rays and shapes
// are cast against, with no simulation step. The collision package's settings the world foundation
// fixes live here too. Bullet stays behind the CollisionWorld's own translation unit.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/app/plugin.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"

namespace quarnel_world::collision {

// Layers: one bit each of a collider's membership mask.
enum class CollisionLayer : uint32_t { Default = 1, Walk = 2, Camera = 4, Liquid = 8 };
inline constexpr uint32_t kMoverMask = 3;   // default and walk
inline constexpr uint32_t kCameraMask = 5;  // default and camera
inline constexpr uint32_t kLiquidMask = 8;  // liquid

// Membership and filter bits of a collider; the default is what a collider without a set gets.
struct CollisionLayers {
    uint32_t membership = 1;
    uint32_t filters = 0xFFFFFFFFu;
    bool operator==(const CollisionLayers&) const = default;
};
CollisionLayers walk_layers();
CollisionLayers camera_layers();
CollisionLayers liquid_layers();

// Vertex and triangle lists of a static triangle mesh, engine axes.
struct MeshData {
    std::vector<glm::vec3> vertices;
    std::vector<std::array<uint32_t, 3>> triangles;
};

// A built static triangle-mesh collider: owns its lists and the search tree over them. Cheap to
// copy (shared, immutable); safe to build on any thread.
class MeshCollider {
public:
    struct Impl;
    MeshCollider() = default;
    explicit MeshCollider(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}
    std::size_t triangle_count() const;
    std::size_t dropped_triangles() const;
    const std::shared_ptr<const Impl>& impl() const { return impl_; }

private:
    std::shared_ptr<const Impl> impl_;
};

// Builds the collider. Triangles with an index past the vertex list are dropped here (a corrupt
// model mesh must never make the search tree read outside its lists); none when nothing is left.
std::optional<MeshCollider> build_mesh_collider(MeshData data);

// A moving shape of the casts, always cast with identity rotation. A capsule stands along +Y.
struct Shape {
    enum class Kind : uint8_t { Sphere, Capsule, Box } kind = Kind::Sphere;
    float radius = 0.5f;             // sphere, capsule
    float half_height = 0.5f;        // capsule: half the straight part
    glm::vec3 half_extents{0.5f};    // box
    static Shape sphere(float r) { return {Kind::Sphere, r, 0.0f, glm::vec3(r)}; }
    static Shape capsule(float r, float half_height) { return {Kind::Capsule, r, half_height, glm::vec3(r)}; }
    static Shape box(glm::vec3 he) { return {Kind::Box, 0.0f, 0.0f, he}; }
    // The farthest point along dir at the pose (rotation, translation).
    glm::vec3 support(glm::quat rot, glm::vec3 pos, glm::vec3 dir) const;
    // Half size of the world box at identity rotation.
    glm::vec3 half_box() const;
};

// The collision world: broad phase and the static colliders of entities; nothing is simulated.
class CollisionWorld {
public:
    CollisionWorld();
    ~CollisionWorld();
    CollisionWorld(CollisionWorld&&) noexcept;
    CollisionWorld& operator=(CollisionWorld&&) noexcept;

    // A static axis-aligned box collider; returns its key.
    uint32_t add_box(glm::vec3 center, glm::vec3 half_extents);
    uint32_t add_box(engine::Entity e, glm::vec3 center, glm::vec3 half_extents, CollisionLayers layers = {});
    // A triangle-mesh collider of an entity placed at (position, rotation).
    uint32_t add_mesh(engine::Entity e, MeshCollider mesh, CollisionLayers layers = {}, glm::vec3 position = {},
                      glm::quat rotation = glm::quat(1, 0, 0, 0));
    bool remove(uint32_t key);
    // Removes every collider of the entity; returns how many went.
    std::size_t remove_entity(engine::Entity e);
    std::size_t size() const;
    // The first hit fraction (0..1) of the segment from → to, if any (two-sided, every layer).
    std::optional<float> ray_cast(glm::vec3 from, glm::vec3 to) const;

    // Switched-off entities: their colliders stay in the world but no query sees them, whatever
    // colliders they gain or lose meanwhile (see ColliderDisabled).
    void set_disabled(engine::Entity e, bool off);
    bool disabled(engine::Entity e) const;
    // True once after any entity was switched off or on since the last call.
    bool take_switched();

    struct Impl;
    const Impl& impl() const { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

// Which colliders a query sees: membership sharing a bit with the mask, not excluded.
struct QueryFilter {
    uint32_t mask = 0xFFFFFFFFu;
    const std::set<engine::Entity>* excluded = nullptr;
};

struct RayHit {
    engine::Entity entity;
    float distance = 0.0f;
};
struct MoveHit {
    engine::Entity entity;
    float distance = 0.0f;  // travel that keeps the skin width from the surface, never negative
    glm::vec3 normal{0.0f};  // outward unit normal of the hit surface, world space
    glm::vec3 point{0.0f};   // the contact point on the hit surface, world space
};
struct FaceProbe {
    engine::Entity entity;
    glm::vec3 normal{0.0f};
    std::array<glm::vec3, 3> vertices{};
};

struct NormalHit {
    engine::Entity entity;
    float distance = 0.0f;
    glm::vec3 normal{0.0f};  // world axes: a mesh face's normal as it is wound, a box face's outward one
};
// A ray that mesh faces stop from both sides and that also gives the hit's normal; a collider whose
// entity `accept` refuses is passed through.
std::optional<NormalHit> cast_ray_normal(const CollisionWorld& w, glm::vec3 origin, glm::vec3 dir, float max_distance,
                                         QueryFilter filter, const std::function<bool(engine::Entity)>& accept);

// Queries where a mesh triangle stops a ray or a motion only from its front (counter-clockwise)
// side; non-mesh colliders are solid from every side.
namespace one_sided {
std::optional<RayHit> cast_ray(const CollisionWorld& w, glm::vec3 origin, glm::vec3 dir, float max_distance,
                               QueryFilter filter);
std::optional<MoveHit> cast_move(const CollisionWorld& w, const Shape& shape, glm::vec3 origin, glm::vec3 motion,
                                 float skin, QueryFilter filter);
std::vector<FaceProbe> faces_near(const CollisionWorld& w, glm::vec3 center, glm::vec3 half_extents,
                                  QueryFilter filter, std::size_t max_count);
std::pair<glm::vec3, glm::vec3> aabb_to_local(glm::vec3 min, glm::vec3 max, glm::vec3 position, glm::quat inv_rotation);
// True when every vertex lies more than 1/36 yd behind the shape's leading point along dir.
bool behind_the_band(const std::array<glm::vec3, 3>& tri, glm::quat shape_rot, glm::vec3 shape_pos,
                     const Shape& shape, glm::vec3 dir);

struct SlideConfig {
    std::vector<glm::vec3> initial_planes;
    uint32_t iterations = 4;
    uint32_t max_planes = 20;
    float skin = 0.01f;
    float similarity = 0.99619472f;  // cos 5°
};
// Called with a plane normal about to be appended and the velocity, which it may change.
using PlaneCallback = std::function<void(glm::vec3 normal, glm::vec3& velocity)>;
struct SlideResult {
    glm::vec3 position;
    glm::vec3 velocity;
};
SlideResult move_and_slide(const CollisionWorld& w, const Shape& shape, glm::vec3 position, glm::vec3& velocity,
                           float dt, const SlideConfig& config, QueryFilter filter, const PlaneCallback& callback);
// The nearest velocity that points into none of the planes.
glm::vec3 project_velocity(glm::vec3 v, const std::vector<glm::vec3>& planes);

// The plane callbacks of the mover's steps.
void airborne_plane(glm::vec3 n, glm::vec3& v);
struct GroundedPlane {
    std::optional<float> step_height;  // world y a steep face may be climbed to
    float position_y = 0.0f;           // the current position's y
    bool climbed = false;
    void operator()(glm::vec3 n, glm::vec3& v);
};
}  // namespace one_sided

// The collision package's settings that the foundation sets.
struct SubstepCount {
    uint32_t count = 6;
};
struct Gravity {
    glm::vec3 v{0.0f, -9.81f, 0.0f};
};
struct TransformSync {
    bool propagate_before_step = true;
    bool transform_to_position = true;
    bool position_to_transform = true;
    bool transform_to_collider_scale = false;
    bool operator==(const TransformSync&) const = default;
};

// A collider of an entity inside the CollisionWorld.
struct Collider {
    uint32_t key = 0;
};

// Bumped whenever a collider goes away, so cached casts know to ask again.
struct ColliderEpoch {
    uint64_t value = 0;
};
// Entities that the mover's traces ignore.
struct MoverTraceExclusions {
    std::set<engine::Entity> entities;
};

// Every collision query of the game, each with its layer filter. A view over the world's collision
// resources; holds nothing of its own.
class WorldCollision {
public:
    WorldCollision(const CollisionWorld& world, const MoverTraceExclusions* exclusions)
        : world_(world), exclusions_(exclusions) {}
    QueryFilter mover_filter() const { return {kMoverMask, exclusions_ ? &exclusions_->entities : nullptr}; }
    std::optional<MoveHit> cast_mover(const Shape& s, glm::vec3 origin, glm::vec3 motion, float skin) const;
    std::optional<MoveHit> cast_body(const Shape& s, glm::vec3 origin, glm::vec3 motion, float skin) const;
    std::optional<RayHit> ray_body(glm::vec3 origin, glm::vec3 dir, float max_distance) const;
    std::vector<FaceProbe> faces_near_body(glm::vec3 center, glm::vec3 half_extents, std::size_t max_count) const;
    one_sided::SlideResult slide_mover(const Shape& s, glm::vec3 position, glm::vec3& velocity, float dt,
                                       const one_sided::SlideConfig& c, const one_sided::PlaneCallback& cb) const;
    one_sided::SlideResult slide_body(const Shape& s, glm::vec3 position, glm::vec3& velocity, float dt,
                                      const one_sided::SlideConfig& c, const one_sided::PlaneCallback& cb) const;
    // Sphere of 0.3 yd, two-sided, camera mask; with stop_at_liquid also a solid ray on the liquid mask.
    std::optional<float> cast_camera(glm::vec3 origin, glm::vec3 motion, bool stop_at_liquid) const;

private:
    const CollisionWorld& world_;
    const MoverTraceExclusions* exclusions_;
};

// Markers: colliders that block picking rays, and ones that ground decals may land on.
struct PickOccluder {};
struct GroundDecalSurface {};

// ---- switched-off colliders ----
// On an entity with colliders: they take no part in any trace, sweep or probe while it is there
// (an open door). Its component hooks keep the CollisionWorld's set of switched-off entities in
// step, so a query never sees a collider whose marker has just been inserted.
struct ColliderDisabled {};
// Installs those hooks on the world (the plug-in does it; tests that build a bare world call it).
void track_disabled_colliders(engine::World& world);

// Adds the collision world and the package's settings (their package defaults), no simulation.
struct CollisionPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_world::collision::CollisionPlugin"; }
    void build(engine::App& app) override;
};

// First schedule: removes the collision objects of removed Colliders and raises ColliderEpoch once
// in a frame that removed any or switched any off or on.
void add_track_collider_removals(engine::App& app);

}  // namespace quarnel_world::collision

// WorldCollision as a system parameter: needs the CollisionWorld; the exclusions are optional.
template <>
struct engine::Param<quarnel_world::collision::WorldCollision> : engine::ParamDefaults {
    static std::optional<std::string> validate(State&, World& w) {
        if (w.has_resource<quarnel_world::collision::CollisionWorld>()) return std::nullopt;
        return param_detail::missing_resource<quarnel_world::collision::CollisionWorld>();
    }
    static quarnel_world::collision::WorldCollision fetch(State&, World& w, const param_detail::Ctx&) {
        return {*w.res<quarnel_world::collision::CollisionWorld>(),
                w.res<quarnel_world::collision::MoverTraceExclusions>()};
    }
};
