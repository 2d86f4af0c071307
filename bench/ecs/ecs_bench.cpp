// Query iteration and command application over 100,000 entities, and the per-system cost of a
// schedule run.
#include <benchmark/benchmark.h>

#include "engine/ecs/commands.hpp"
#include "engine/ecs/function_system.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/schedule.hpp"

namespace {

using namespace engine;

constexpr int kEntities = 100'000;

struct Position {
    float x = 0, y = 0, z = 0;
};
struct Velocity {
    float x = 1, y = 0, z = 0;
};
struct Frozen {};

void fill(World& w) {
    for (int i = 0; i < kEntities; ++i) {
        Entity e = w.spawn(Position{}, Velocity{float(i % 7), 0, 0});
        if (i % 10 == 0) w.insert(e, Frozen{});
    }
}

void BM_QueryIterate(benchmark::State& state) {
    World w;
    fill(w);
    auto sys = make_system("move", [](Query<Mut<Position>, const Velocity&, Without<Frozen>> q) {
        for (auto [p, v] : q) {
            auto& pos = p.edit();
            pos.x += v.x;
        }
    });
    for (auto _ : state) sys->run(w, nullptr);
    state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_QueryIterate);

void BM_QueryChangedFilter(benchmark::State& state) {
    World w;
    fill(w);
    auto sys = make_system("watch", [](Query<const Position&, Changed<Position>> q) { benchmark::DoNotOptimize(q.count()); });
    sys->run(w, nullptr);
    for (auto _ : state) sys->run(w, nullptr);
    state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_QueryChangedFilter);

void BM_CommandsSpawnDespawn(benchmark::State& state) {
    for (auto _ : state) {
        World w;
        CommandQueue q;
        Commands c(w, q);
        std::vector<Entity> es;
        es.reserve(kEntities);
        for (int i = 0; i < kEntities; ++i) es.push_back(c.spawn(Position{}, Velocity{}).id());
        q.apply(w);
        for (Entity e : es) c.entity(e).despawn();
        q.apply(w);
        benchmark::DoNotOptimize(w.entity_count());
    }
    state.SetItemsProcessed(state.iterations() * kEntities * 2);
}
BENCHMARK(BM_CommandsSpawnDespawn)->Unit(benchmark::kMillisecond);

void BM_CommandsInsertRemove(benchmark::State& state) {
    World w;
    fill(w);
    std::vector<Entity> es;
    for (auto [e] : w.query<Entity, With<Position>>()) es.push_back(e);
    CommandQueue q;
    Commands c(w, q);
    for (auto _ : state) {
        for (Entity e : es) c.entity(e).insert(Frozen{});
        q.apply(w);
        for (Entity e : es) c.entity(e).remove<Frozen>();
        q.apply(w);
    }
    state.SetItemsProcessed(state.iterations() * kEntities * 2);
}
BENCHMARK(BM_CommandsInsertRemove)->Unit(benchmark::kMillisecond);

// The cost of running a schedule of many small systems (conditions, sync points, ticks).
void BM_ScheduleOverhead(benchmark::State& state) {
    World w;
    w.insert_resource(Position{});
    Schedule s(Update);
    for (int i = 0; i < 500; ++i)
        s.add_systems(system("s" + std::to_string(i), [](ResMut<Position> p) { p->x += 1; })
                          .run_if([](Res<Position> p) { return p->y == 0; }));
    s.run(w);
    for (auto _ : state) s.run(w);
    state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_ScheduleOverhead);

}  // namespace

BENCHMARK_MAIN();
