// Transform and visibility propagation over 100,000 entities in 1,000 trees (a root with 99
// descendants, chains of depth up to 10), once with nothing moved and once with every root moved.
#include <benchmark/benchmark.h>

#include "engine/ecs/world.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"

namespace {

using namespace engine;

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
            parent = i % 10 == 0 ? root : e;
        }
    }
    return roots;
}

void BM_PropagateTransformsStill(benchmark::State& state) {
    World w;
    build(w);
    propagate_transforms(w);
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

}  // namespace

BENCHMARK_MAIN();
