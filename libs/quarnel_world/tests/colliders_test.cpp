// Collider geometry in engine axes, the build-and-attach hand-off and the hull welds, with tiny
// chunk and hull fixtures and real Bullet colliders.
#include "quarnel_world/colliders.hpp"

#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/app/default_plugins.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_world/schedule.hpp"
#include "quarnel_world/world_plugins.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_formats/models/collision.hpp"
#include "quarnel_formats/terrain/tile_mesh.hpp"
#include "quarnel_world/wmo_portal/pick.hpp"

namespace coll = quarnel_world::collision;
namespace col = quarnel_world::terrain_stream::collider;
namespace weld = quarnel_world::terrain_stream::weld;
using quarnel_formats::models::collision::CollisionMesh;
using quarnel_formats::terrain::ChunkMesh;

namespace {

// A flat chunk grid of `n` vertices (the real grid has 145) at served-game height z, vertex i at
// (i, 2i, z + i / 100), with the given indices.
ChunkMesh chunk(std::size_t n, float z, std::vector<uint32_t> indices, bool impassable = false) {
    ChunkMesh c;
    for (std::size_t i = 0; i < n; ++i) c.positions.push_back({float(i), float(2 * i), z + float(i) / 100.0f});
    c.indices = std::move(indices);
    c.impassable = impassable;
    return c;
}

coll::MeshData hull(std::size_t triangles) {
    coll::MeshData d{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}};
    d.triangles.assign(triangles, {0, 1, 2});
    return d;
}

}  // namespace

TEST(ColliderData, TerrainMapsAxesAndOffsetsChunks) {
    const std::vector<ChunkMesh> none{chunk(4, 0, {}), chunk(4, 0, {})};
    EXPECT_FALSE(col::terrain_collider_data(none));
    const std::vector<ChunkMesh> two{chunk(3, 5, {0, 1, 2, 0}), chunk(3, 7, {2, 1, 0})};
    auto d = col::terrain_collider_data(two);
    ASSERT_TRUE(d);
    ASSERT_EQ(d->vertices.size(), 6u);
    EXPECT_EQ(d->vertices[1], glm::vec3(-2, 5.01f, -1));  // served (1, 2, 5.01) → (-2, 5.01, -1)
    ASSERT_EQ(d->triangles.size(), 2u) << "the trailing incomplete triple is dropped";
    EXPECT_EQ(d->triangles[1], (std::array<uint32_t, 3>{5, 4, 3}));
}

TEST(ColliderData, ImpassableWallQuads) {
    const std::vector<ChunkMesh> open{chunk(145, 0, {0, 1, 2})};
    EXPECT_FALSE(col::impassable_wall_data(open));
    const std::vector<ChunkMesh> one{chunk(145, -3, {}, true), chunk(145, 0, {}, false)};
    auto d = col::impassable_wall_data(one);
    ASSERT_TRUE(d);
    ASSERT_EQ(d->vertices.size(), 16u);
    ASSERT_EQ(d->triangles.size(), 8u);
    // First side (8, 0): corners 8 and 0 at the lowest height (-3), then raised 32000.
    EXPECT_EQ(d->vertices[0], glm::vec3(-16, -3, -8));
    EXPECT_EQ(d->vertices[1], glm::vec3(0, -3, 0));
    EXPECT_EQ(d->vertices[2], glm::vec3(0, -3 + 32000.0f, 0));
    EXPECT_EQ(d->vertices[3], glm::vec3(-16, -3 + 32000.0f, -8));
    EXPECT_EQ(d->triangles[1], (std::array<uint32_t, 3>{0, 2, 3}));
    // A short chunk only keeps the sides whose corners it has.
    const std::vector<ChunkMesh> short_chunk{chunk(10, 0, {}, true)};
    auto s = col::impassable_wall_data(short_chunk);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->triangles.size(), 2u);
}

TEST(ColliderData, PlacementMeshAndTheIndexMend) {
    EXPECT_FALSE(col::placement_collider_data(nullptr, {}));
    CollisionMesh two{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1}};
    EXPECT_FALSE(col::placement_collider_data(&two, {}));
    CollisionMesh m{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 1, 2, 0}};
    col::PlacementTransform t;
    t.scale = glm::vec3(2.0f);
    t.rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    t.translation = {10, 0, 0};
    auto d = col::placement_collider_data(&m, t);
    ASSERT_TRUE(d);
    ASSERT_EQ(d->triangles.size(), 1u);
    // (1, 0, 0) → local (0, 0, -1) → scaled (0, 0, -2) → turned about +Y to (-2, 0, 0) → moved.
    EXPECT_NEAR(d->vertices[0].x, 8.0f, 1e-5f);
    EXPECT_NEAR(d->vertices[0].z, 0.0f, 1e-5f);

    // A corrupt hull: its index past the vertex list survives the data step but never reaches
    // Bullet; the good triangle still collides.
    CollisionMesh bad{{{0, -5, -5}, {0, 5, -5}, {0, 5, 5}}, {0, 1, 2, 0, 2, 7}};
    auto bd = col::placement_collider_data(&bad, {});
    ASSERT_TRUE(bd);
    auto c = coll::build_mesh_collider(*bd);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->triangle_count(), 1u);
    EXPECT_EQ(c->dropped_triangles(), 1u);
}

TEST(FinishColliders, BuildsOnThePoolAndAttachesWithinTheBudget) {
    engine::World w;
    w.init_resource<coll::CollisionWorld>();
    w.init_resource<coll::ColliderEpoch>();
    engine::TaskPool pool;

    // A real build on the pool, attached with its layers and body, placed by the Transform.
    auto floor = col::terrain_collider_data(std::vector<ChunkMesh>{chunk(3, 0, {0, 1, 2})});
    ASSERT_TRUE(floor);
    col::PendingCollider pc;
    pc.task = col::build_collider_task(pool, coll::MeshData{{{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}}, {{{0, 1, 2}}}});
    pc.layers = coll::walk_layers();
    auto e = w.spawn(std::move(pc), engine::Transform::from_xyz(0, 2, 0));
    while (!w.get<col::PendingCollider>(e)->task->finished()) std::this_thread::yield();
    auto s = col::finish_colliders(w);
    EXPECT_EQ(s.pending, 1u);
    EXPECT_EQ(s.attached, 1u);
    EXPECT_FALSE(w.has<col::PendingCollider>(e));
    EXPECT_TRUE(w.has<coll::Collider>(e));
    EXPECT_TRUE(w.has<col::StaticBody>(e));
    EXPECT_EQ(*w.get<coll::CollisionLayers>(e), coll::walk_layers());
    EXPECT_EQ(w.res<coll::ColliderEpoch>()->value, 1u);
    auto hit = coll::one_sided::cast_ray(*w.res<coll::CollisionWorld>(), {-1, 10, 1}, {0, -1, 0}, 20.0f, {});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 8.0f, 1e-4f);

    // 3000 collected at once: at least one per frame, at most 2048 gathered, all stay pending
    // until attached; a despawned one is skipped; a frame that attaches nothing keeps the epoch.
    auto shared = coll::build_mesh_collider(*floor);
    ASSERT_TRUE(shared);
    std::vector<engine::Entity> es;
    for (int i = 0; i < 3000; ++i) {
        col::PendingCollider p;
        p.collider = *shared;
        p.body = false;
        es.push_back(w.spawn(std::move(p)));
    }
    w.despawn(es[0]);
    s = col::finish_colliders(w, std::chrono::microseconds(0));
    EXPECT_EQ(s.pending, 2999u);
    EXPECT_EQ(s.attached, 1u);
    EXPECT_FALSE(w.has<col::StaticBody>(es[1]));
    s = col::finish_colliders(w, std::chrono::hours(1));
    EXPECT_EQ(s.pending, 2998u);
    EXPECT_EQ(s.attached, 2048u);
    s = col::finish_colliders(w, std::chrono::hours(1));
    EXPECT_EQ(s.attached, 950u);
    const auto epoch = w.res<coll::ColliderEpoch>()->value;
    s = col::finish_colliders(w);
    EXPECT_EQ(s.pending, 0u);
    EXPECT_EQ(w.res<coll::ColliderEpoch>()->value, epoch);
    EXPECT_EQ(w.res<coll::CollisionWorld>()->size(), 3000u);

    // A build that yields nothing (every triangle corrupt) leaves the entity without a collider.
    col::PendingCollider empty;
    empty.task = col::build_collider_task(pool, coll::MeshData{{{0, 0, 0}}, {{{0, 1, 2}}}});
    auto n = w.spawn(std::move(empty));
    while (!w.get<col::PendingCollider>(n)->task->finished()) std::this_thread::yield();
    col::finish_colliders(w);
    EXPECT_FALSE(w.has<col::PendingCollider>(n));
    EXPECT_FALSE(w.has<coll::Collider>(n));
}

// A collider hung under an entity (a game object's prop, spawned at the identity) stands at its
// world pose and, being kinematic rather than static, goes where its parent goes.
TEST(FinishColliders, AColliderUnderAParentStandsAtItsWorldPoseAndFollowsIt) {
    engine::World w;
    engine::install_hierarchy_hooks(w);
    w.init_resource<coll::CollisionWorld>();
    auto shape = coll::build_mesh_collider(coll::MeshData{{{-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, {1, 0, -1}}, {{{0, 1, 2}}, {{0, 2, 3}}}});
    ASSERT_TRUE(shape);
    engine::Transform at = engine::Transform::from_xyz(3000, 40, -2500);
    at.rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    const auto object = w.spawn(at, engine::GlobalTransform::from(at));
    col::PendingCollider pc;
    pc.collider = *shape;
    pc.body = false;
    pc.built = true;
    const auto prop = w.spawn(std::move(pc), engine::Transform::from_xyz(2, 0, 0), engine::GlobalTransform{}, engine::ChildOf{object});
    EXPECT_EQ(col::finish_colliders(w).attached, 1u);
    EXPECT_FALSE(w.has<col::StaticBody>(prop));
    EXPECT_TRUE(w.has<col::KinematicBody>(prop));

    const auto& cw = *w.res<coll::CollisionWorld>();
    const auto down = [&](glm::vec3 p) { return coll::one_sided::cast_ray(cw, p + glm::vec3(0, 10, 0), {0, -1, 0}, 20.0f, {}); };
    // The child's (2, 0, 0) turned a quarter about +Y is (0, 0, -2) from the object.
    const glm::vec3 there = at.translation + glm::vec3(0, 0, -2);
    ASSERT_TRUE(down(there)) << "the collider stands where its object put it";
    EXPECT_NEAR(down(there)->distance, 10.0f, 1e-3f);
    EXPECT_FALSE(down(glm::vec3(2, 0, 0))) << "nothing around the map's origin";

    w.get_mut<engine::Transform>(object)->translation += glm::vec3(100, 0, 0);
    engine::propagate_transforms(w);
    EXPECT_EQ(col::follow_kinematic_bodies(w), 1u);
    EXPECT_TRUE(down(there + glm::vec3(100, 0, 0)));
    EXPECT_FALSE(down(there));
}

TEST(HullWelds, AppendOffsetsAndFlushCapsAndQuietPeriods) {
    weld::WeldAcc acc;
    acc.append(hull(1), 4);
    acc.append(hull(1), 5);
    EXPECT_EQ(acc.triangles[1], (std::array<uint32_t, 3>{3, 4, 5}));
    EXPECT_EQ(acc.hulls, 2u);
    EXPECT_EQ(acc.stamp, 5u);

    std::vector<std::pair<int, uint32_t>> flushed;  // (tile x, hulls)
    const weld::HullWelds::Sinks sinks{[&](int32_t x, int32_t, weld::WeldAcc& a) { flushed.push_back({x, a.hulls}); },
                                       [&](uint32_t id, weld::WeldAcc& a) { flushed.push_back({int(id), a.hulls}); }};
    std::set<int32_t> resident{1, 2, 3, 4};
    const weld::HullWelds::Owners owners{[&](int32_t x, int32_t) { return resident.contains(x); },
                                         [&](uint32_t id) { return id == 77; }};
    weld::HullWelds hw;
    for (int i = 0; i < 127; ++i) hw.add_tile(1, 0, hull(1));
    hw.add_tile(2, 0, hull(16383));
    hw.add_tile(3, 0, hull(16384));
    hw.add_prop(77, hull(1));
    hw.add_prop(78, hull(1));  // its placement is gone
    hw.flush(true, owners, sinks);
    EXPECT_EQ(flushed, (std::vector<std::pair<int, uint32_t>>{{3, 1}}));
    EXPECT_EQ(hw.props.size(), 1u);
    hw.add_tile(1, 0, hull(1));  // the 128th
    hw.flush(true, owners, sinks);
    EXPECT_EQ(flushed.back(), (std::pair<int, uint32_t>{1, 128}));

    // Quiet for 15 flushes, counting the flush of the append's own frame.
    flushed.clear();
    for (int i = 0; i < 12; ++i) hw.flush(true, owners, sinks);
    EXPECT_TRUE(flushed.empty());
    hw.flush(true, owners, sinks);
    EXPECT_EQ(flushed, (std::vector<std::pair<int, uint32_t>>{{2, 1}, {77, 1}}));

    // Unsettled: flushed in the frame of the append. A released tile's hulls vanish.
    flushed.clear();
    for (int i = 0; i < 300; ++i) hw.add_tile(4, 0, hull(1));
    hw.add_tile(9, 0, hull(1));
    hw.flush(false, owners, sinks);
    EXPECT_EQ(flushed, (std::vector<std::pair<int, uint32_t>>{{4, 300}}));
    EXPECT_EQ(hw.unflushed(), 0u);
    const auto counter = hw.counter;
    hw.add_prop(77, hull(1));
    hw.clear();
    EXPECT_EQ(hw.unflushed(), 0u);
    EXPECT_EQ(hw.counter, counter);
}

TEST(HullWelds, SpawnedWeldCarriesItsBuildAndDescription) {
    engine::World w;
    engine::TaskPool pool;
    weld::WeldAcc acc;
    for (int i = 0; i < 3; ++i) acc.append(hull(2), 0);
    auto e = weld::spawn_weld(w, pool, acc);
    EXPECT_TRUE(acc.vertices.empty());
    EXPECT_TRUE(acc.triangles.empty());
    ASSERT_TRUE(w.has<col::PendingCollider>(e));
    EXPECT_TRUE(w.has<coll::PickOccluder>(e));
    const auto* object = w.get<quarnel_world::wmo_portal::pick::WorldObject>(e);
    ASSERT_TRUE(object);
    EXPECT_EQ(*object, (quarnel_world::wmo_portal::pick::WorldObject{"hull-weld", "3 hulls welded", 0, 0}));
    auto built = w.get_mut<col::PendingCollider>(e)->task->wait();
    ASSERT_TRUE(built && *built);
    EXPECT_EQ((*built)->triangle_count(), 6u);
}

TEST(FinishColliders, RunsInTheStreamStageOnlyWhileTheWorldIsLive) {
    engine::App app;
    app.add_plugins(engine::default_plugins());
    app.add_plugins(quarnel_world::world_plugins::WorldPlugins());
    col::add_finish_colliders(app);
    auto floor = coll::build_mesh_collider({{{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}}, {{{0, 1, 2}}}});
    ASSERT_TRUE(floor);
    col::PendingCollider pc;
    pc.collider = *floor;
    auto e = app.world().spawn(std::move(pc));
    app.update();
    EXPECT_TRUE(app.world().has<col::PendingCollider>(e)) << "no world shown yet";
    app.world().res_mut<quarnel_world::schedule::WorldLive>()->live = true;
    app.update();
    EXPECT_TRUE(app.world().has<coll::Collider>(e));
    EXPECT_EQ(app.world().res<coll::CollisionWorld>()->size(), 1u);
}
