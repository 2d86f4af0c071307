// The colliders' part in streaming: finish_colliders reports what is still building to the load
// progress and its counters to the stream activity, on the stream's clock; flush_hull_welds hands
// due accumulators to their tile and drops those whose tile is gone.
#include <gtest/gtest.h>

#include <thread>

#include "engine/core/task_pool.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_world/colliders.hpp"
#include "quarnel_world/terrain/plugin.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "quarnel_world/wmo_portal/pick.hpp"

namespace {

namespace coll = quarnel_world::collision;
namespace col = quarnel_world::terrain_stream::collider;
namespace weld = quarnel_world::terrain_stream::weld;
namespace qt = quarnel_world::terrain;

coll::MeshData hull_triangle() { return {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}}; }

// World with the resources that finish_colliders and flush_hull_welds work on, plus a hand-driven
// clock, so that time budgets don't depend on the machine's speed.
struct Colliders : ::testing::Test {
    engine::World w;
    std::chrono::nanoseconds t{0}, step{0};
    void SetUp() override {
        w.insert_resource(engine::TaskPools{});
        w.init_resource<coll::CollisionWorld>();
        w.init_resource<coll::ColliderEpoch>();
        w.init_resource<qt::WorldLoadProgress>();
        w.init_resource<qt::StreamActivity>();
        w.init_resource<qt::TerrainStreamer>();
        w.init_resource<qt::Placements>();
        w.init_resource<qt::ViewFocus>();
        w.init_resource<weld::HullWelds>();
        // Each reading first advances t by step and then returns it. While step is zero the clock
        // stands still; with 3 ms, successive readings give 3, 6, 9 ms.
        w.insert_resource(qt::StreamClock{[this] { return t += step; }});
    }
    // Spawns an entity whose collider is being built on the async compute pool; the result stays
    // in the task until something collects it.
    engine::Entity building() {
        col::PendingCollider pc;
        pc.task = col::build_collider_task(w.res_mut<engine::TaskPools>()->async_compute, hull_triangle());
        return w.spawn(std::move(pc));
    }
    // Polls for about two seconds at least, then returns without failing the test. An entity with
    // no task counts as unfinished; with no pending colliders it returns at once.
    void wait_built() {
        for (int i = 0; i < 2000; ++i) {
            bool all = true;
            for (auto [pc] : w.query<const col::PendingCollider&>()) all = all && pc.task && pc.task->finished();
            if (all) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};

TEST_F(Colliders, FinishReportsPendingAndCountsOnTheStreamClock) {
    for (int i = 0; i < 3; ++i) building();
    w.res_mut<weld::HullWelds>()->add_tile(1, 1, hull_triangle());
    // The tasks must be finished first, so that the clock budget alone limits how many colliders a
    // call attaches.
    wait_built();
    step = std::chrono::milliseconds(3);  // every look at the clock passes the 2 ms budget
    auto stats = col::finish_colliders(w);
    // Even with the budget spent at once, a call still attaches one collider.
    EXPECT_EQ(stats.attached, 1u);
    // The count includes the collider attached by this same call: 3 building plus 1 unflushed
    // weld, then 2 plus 1 on the next call.
    EXPECT_EQ(w.res<qt::WorldLoadProgress>()->colliders_pending, 3u + 1u);
    stats = col::finish_colliders(w);
    EXPECT_EQ(w.res<qt::WorldLoadProgress>()->colliders_pending, 2u + 1u);
    const auto& a = *w.res<qt::StreamActivity>();
    // The activity adds up over both calls, while the returned stats cover one call.
    EXPECT_EQ(a.colliders_attached, 2u);
    EXPECT_GT(a.collider_ms, 0.0f);
    EXPECT_EQ(w.res<coll::ColliderEpoch>()->value, 2u);
}

TEST_F(Colliders, WeldsGoToTheirResidentTileAndVanishWithAGoneOne) {
    auto& s = *w.res_mut<qt::TerrainStreamer>();
    s.tiles[{1, 1}].root = w.spawn_empty();
    auto& welds = *w.res_mut<weld::HullWelds>();
    welds.add_tile(1, 1, hull_triangle());
    welds.add_tile(1, 1, hull_triangle());
    welds.add_tile(5, 5, hull_triangle());  // its tile is not resident
    qt::flush_hull_welds(w);          // not settled: a quiet period of one frame
    // Zero also covers the accumulator of tile (5, 5), which was dropped rather than kept for
    // later.
    EXPECT_EQ(welds.unflushed(), 0u);
    ASSERT_EQ(s.tiles.at({1, 1}).welds.size(), 1u);
    const auto e = s.tiles.at({1, 1}).welds[0];
    const auto* object = w.get<quarnel_world::wmo_portal::pick::WorldObject>(e);
    ASSERT_TRUE(object);
    EXPECT_EQ(object->detail, "2 hulls welded");
    // The weld still has to be built, so its entity carries the same pending component as any
    // other collider.
    EXPECT_TRUE(w.get<col::PendingCollider>(e));
    // Three hulls went into two accumulators, but only the one that reached a tile is counted.
    EXPECT_EQ(welds.counter, 1u);
}

}  // namespace
