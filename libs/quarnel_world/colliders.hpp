// Terrain and placement colliders: the geometry of terrain tiles, impassable chunk edges and model
// collision meshes in engine axes, built into triangle-mesh colliders on the async compute pool and
// attached on the main thread within a budget; and the hull welds that turn many doodad hulls into
// one collider. Only the collision module's own types appear here.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <utility>

#include "engine/core/task_pool.hpp"
#include "engine/ecs/entity.hpp"
#include "quarnel_world/collision.hpp"

namespace engine {
class World;
class App;
}
namespace quarnel_formats::terrain {
struct ChunkMesh;
}
namespace quarnel_formats::models::collision {
struct CollisionMesh;
}

namespace quarnel_world::terrain_stream::collider {

using collision::MeshData;

// Served-game (x, y, z), Z up, to engine (-y, z, -x).
inline glm::vec3 to_engine(float x, float y, float z) { return {-y, z, -x}; }

struct PlacementTransform {
    glm::quat rotation{1, 0, 0, 0};
    glm::vec3 translation{0.0f};
    glm::vec3 scale{1.0f};
};

// Every chunk's triangles over one vertex list; none without a triangle.
std::optional<MeshData> terrain_collider_data(std::span<const quarnel_formats::terrain::ChunkMesh> chunks);
// Four 32000-yd quads per impassable chunk, from its lowest vertex; none without a wall.
std::optional<MeshData> impassable_wall_data(std::span<const quarnel_formats::terrain::ChunkMesh> chunks);
// A model collision mesh placed by the transform; none without a mesh or with fewer than 3 indices.
std::optional<MeshData> placement_collider_data(const quarnel_formats::models::collision::CollisionMesh* mesh,
                                                const PlacementTransform& transform);

using BuildTask = engine::Task<std::optional<collision::MeshCollider>>;
// Builds on the pool; a cancelled task (its handle dropped) skips the build.
BuildTask build_collider_task(engine::TaskPool& pool, MeshData data);

// QUARNEL_BARE_DOODAD_COLLIDERS, QUARNEL_NO_DOODAD_BODIES: present (any value) means on; read once.
bool doodad_hulls_bare();
bool doodad_bodies_disabled();

// A collider on its way to its entity: building (task), collected (collider), then removed when
// the collider is attached.
struct PendingCollider {
    std::optional<BuildTask> task;
    std::optional<collision::MeshCollider> collider;
    std::optional<collision::CollisionLayers> layers;
    bool body = true;
    bool built = false;  // the build finished (a build may yield nothing)
};

// A static rigid body beside the collider; nothing is simulated.
struct StaticBody {};
// A body that moves with its entity (a transport, or a collider hung under a game object): the
// collider is placed again wherever the entity's world transform has gone. It keeps its shape and the pose it was last placed at.
struct KinematicBody {
    collision::MeshCollider shape;
    glm::vec3 position{0.0f};
    glm::quat rotation{1, 0, 0, 0};
};

struct FinishStats {
    std::size_t pending = 0;
    uint32_t attached = 0;
    float ms = 0.0f;
};
inline constexpr std::size_t kReadyCap = 2048;
// Polls every build once, then attaches finished colliders in visiting order until the budget
// runs out (at least one per frame), at most kReadyCap gathered per frame. Attaching adds the
// collider to the CollisionWorld (placed by the entity's Transform; an entity with a parent at its
// world pose, translation and rotation, its shape already holding any scale) and inserts Collider,
// then StaticBody when asked, then the layers; an entity with a parent gets a KinematicBody
// instead of the StaticBody, so that it follows its parent. Raises ColliderEpoch once when any was
// attached.
FinishStats finish_colliders(engine::World& world,
                             std::chrono::microseconds budget = std::chrono::microseconds(2000));

// Places the collider of every kinematic body whose entity moved at its new world pose; raises
// ColliderEpoch once when any moved. Returns how many moved.
uint32_t follow_kinematic_bodies(engine::World& world);

// Adds finish_colliders to the Stream stage of Update, only while a world is live. Terrain
// streaming orders its own chain after it.
void add_finish_colliders(engine::App& app);
// finish_colliders as a frame's system, with the default budget.
void finish_colliders_system(engine::World& world);

}  // namespace quarnel_world::terrain_stream::collider

namespace quarnel_world::terrain_stream::weld {

// The hulls of one owner, welded into one vertex and triangle list.
struct WeldAcc {
    std::vector<glm::vec3> vertices;
    std::vector<std::array<uint32_t, 3>> triangles;
    uint32_t hulls = 0;
    uint32_t stamp = 0;
    void append(const collision::MeshData& hull, uint32_t stamp);
};

inline constexpr uint32_t kMaxQuietHulls = 127;
inline constexpr std::size_t kMaxQuietTriangles = 16383;

// Whether a flush with this counter and quiet period turns the accumulator into a collider.
bool weld_due(const WeldAcc& acc, uint32_t counter, uint32_t quiet_period);

struct HullWelds {
    std::map<std::pair<int32_t, int32_t>, WeldAcc> tiles;
    std::map<uint32_t, WeldAcc> props;
    uint32_t counter = 0;

    void add_tile(int32_t x, int32_t y, const collision::MeshData& hull);
    void add_prop(uint32_t placement_id, const collision::MeshData& hull);
    void clear();  // the counter is kept
    std::size_t unflushed() const { return tiles.size() + props.size(); }

    // One flush: advances the counter; drops the accumulators whose owner is gone; hands the full
    // or quiet ones (15 frames while the view focus is settled, else 1) to the sinks and removes them.
    struct Owners {
        std::function<bool(int32_t, int32_t)> tile_resident;
        std::function<bool(uint32_t)> placement_present;
    };
    struct Sinks {
        std::function<void(int32_t, int32_t, WeldAcc&)> tile;
        std::function<void(uint32_t, WeldAcc&)> prop;
    };
    void flush(bool settled, const Owners& owners, const Sinks& sinks);
};

// Moves the lists out of the accumulator into a build and spawns the weld's entity with
// PendingCollider (no layers, body unless doodad hulls are bare), PickOccluder and its own
// WorldObject ("hull-weld", "{} hulls welded", uid 0, the doodad kind), so census, picking and
// the visibility traces describe a weld like any other world object.
engine::Entity spawn_weld(engine::World& world, engine::TaskPool& pool, WeldAcc& acc);

// QUARNEL_NO_HULL_WELD: present (any value) switches welding off; read once.
bool hull_weld_disabled();

}  // namespace quarnel_world::terrain_stream::weld
