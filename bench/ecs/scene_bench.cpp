// Transform and visibility propagation over 100,000 entities in 1,000 trees (a root with 99
// descendants, chains of depth up to 10), once with nothing moved and once with every root moved;
// and the wide shapes of the hierarchy: 100,000 children under one parent linked and despawned, and
// propagation after 10,000 unparentings.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"

namespace {

using namespace engine;

// Returns the roots alone; the descendants are reached through their links. The hooks go in before
// the first spawn, so no ChildOf is inserted without them.
std::vector<Entity> build(World& w) {
    install_hierarchy_hooks(w);
    std::vector<Entity> roots;
    for (int t = 0; t < 1000; ++t) {
        Entity root = w.spawn(Transform::from_xyz(float(t), 0, 0), GlobalTransform{}, Visibility::Inherited,
                              InheritedVisibility{});
        roots.push_back(root);
        Entity parent = root;
        for (int i = 1; i < 100; ++i) {
            Entity e = w.spawn(Transform::from_xyz(0, 1, 0), GlobalTransform{}, Visibility::Inherited,
                               InheritedVisibility{}, ChildOf{parent});
            // Entities 1 to 10 hang one below the other; after 10 the parent is the root again, so
            // 11 starts a new chain. A root thus carries nine chains of 10 and a last one of 9 (91
            // to 99).
            parent = i % 10 == 0 ? root : e;
        }
    }
    return roots;
}

void BM_PropagateTransformsStill(benchmark::State& state) {
    World w;
    build(w);
    propagate_transforms(w);
    // Taken after the spawns and one full pass. No Transform is written afterwards, so one tick
    // serves all iterations.
    Tick since = w.increment_change_tick();
    for (auto _ : state) propagate_transforms(w, since);
    state.SetItemsProcessed(state.iterations() * 100'000);
}
BENCHMARK(BM_PropagateTransformsStill);

void BM_PropagateTransformsMoved(benchmark::State& state) {
    World w;
    auto roots = build(w);
    float x = 0;
    for (auto _ : state) {
        x += 1;
        // The tick must come before the writes: taken after them, the moved roots would no longer
        // count as changed since it. The 1,000 writes are part of the measured time.
        Tick since = w.increment_change_tick();
        for (Entity r : roots) w.get_mut<Transform>(r)->translation.z = x;
        propagate_transforms(w, since);
    }
    state.SetItemsProcessed(state.iterations() * 100'000);
}
BENCHMARK(BM_PropagateTransformsMoved);

void BM_PropagateVisibility(benchmark::State& state) {
    World w;
    build(w);
    for (auto _ : state) propagate_visibility(w);
    state.SetItemsProcessed(state.iterations() * 100'000);
}
BENCHMARK(BM_PropagateVisibility);

constexpr int kWide = 100'000;

void BM_LinkWideParent(benchmark::State& state) {
    // Each iteration needs a new world, because the links and their removal use it up. Building it
    // happens with the clock stopped.
    for (auto _ : state) {
        state.PauseTiming();
        auto w = std::make_unique<World>();
        install_hierarchy_hooks(*w);
        Entity parent = w->spawn();
        std::vector<Entity> kids;
        for (int i = 0; i < kWide; ++i) kids.push_back(w->spawn());
        state.ResumeTiming();
        for (Entity c : kids) w->insert(c, ChildOf{parent});
        // Unlinking in link order is the worst case for an array that closes every gap at once.
        for (Entity c : kids) w->remove<ChildOf>(c);
        benchmark::DoNotOptimize(w->has<Children>(parent));
        state.PauseTiming();
        // Destroyed here by hand while the clock is stopped; left to the end of the loop body, the
        // destructor would run after timing resumes.
        w.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kWide * 2);
}
BENCHMARK(BM_LinkWideParent)->Unit(benchmark::kMillisecond);

void BM_DespawnRecursiveWide(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto w = std::make_unique<World>();
        install_hierarchy_hooks(*w);
        Entity parent = w->spawn();
        // The links are made untimed here, so the measured part is the recursive despawn alone.
        for (int i = 0; i < kWide; ++i) w->spawn(Transform{}, ChildOf{parent});
        state.ResumeTiming();
        despawn_recursive(*w, parent);
        benchmark::DoNotOptimize(w->entity_count());
        state.PauseTiming();
        w.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kWide);
}
BENCHMARK(BM_DespawnRecursiveWide)->Unit(benchmark::kMillisecond);

void BM_PropagateAfterUnparenting(benchmark::State& state) {
    World w;
    auto roots = build(w);
    propagate_transforms(w);
    std::vector<Entity> unparented;
    // The entities are gathered first and unlinked in a second loop, since removing ChildOf inside
    // the walk would change the storage being walked. Only the first 10,000 of the 99,000 links
    // are taken.
    for (auto [e, link] : w.query<Entity, const ChildOf&>()) {
        (void)link;
        if (unparented.size() < 10'000) unparented.push_back(e);
    }
    for (Entity e : unparented) w.remove<ChildOf>(e);
    for (auto _ : state) {
        Tick since = w.increment_change_tick();
        // The unlinking happened once, before the loop. Each iteration hands over the same list
        // with a new tick, so the pass repeats the work for these 10,000 entities.
        propagate_transforms(w, since, unparented);
    }
    state.SetItemsProcessed(state.iterations() * 100'000);
}
BENCHMARK(BM_PropagateAfterUnparenting)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
