// Query iteration, structural edits and memory over 100,000 entities, each beside a plain baseline
// doing the same work on bare std::vectors of the components (the limit: divide the two times), and
// the per-system cost of a schedule run. The operations of the ratio table at the end run twice, on
// the engine's ECS and on the frozen copy of it in bench/ecs/frozen, so a change to the storage is
// measured against what it replaced in the same run (use --benchmark_repetitions for medians), and
// on the peer ECS of peer_bench.cpp when the build found it (QUARNEL_BENCH_ENTT).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <utility>

#include <algorithm>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "bench/ecs/bench_components.hpp"
#include "bench/ecs/frozen/commands.hpp"
#include "bench/ecs/frozen/function_system.hpp"
#include "bench/ecs/frozen/query.hpp"
#include "engine/core/env.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/function_system.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/schedule.hpp"

namespace {

using namespace engine;
using ecs_bench::Frozen;
using ecs_bench::Health;
using ecs_bench::kEntities;
using ecs_bench::Position;
using ecs_bench::Velocity;

// Every tenth entity also gets `Frozen`, so 10,000 of the 100,000 carry it and a `Without<Frozen>`
// query matches the other 90,000.
void fill(World& w) {
    for (int i = 0; i < kEntities; ++i) {
        Entity e = w.spawn(Position{}, Velocity{float(i % 7), 0, 0});
        if (i % 10 == 0) w.insert(e, Frozen{});
    }
}

// --- two-component iteration updating one, and a read-only join ---

struct PlainPair {
    // Two parallel arrays joined by index alone, with no entity lookup and no change marks. The
    // velocities cycle through 0 to 6 just as in `fill_pairs`, so both sides add the same numbers.
    std::vector<Position> pos;
    std::vector<Velocity> vel;
    PlainPair() {
        for (int i = 0; i < kEntities; ++i) {
            pos.push_back({});
            vel.push_back({float(i % 7), 0, 0});
        }
    }
};

void BM_PlainPairUpdate(benchmark::State& state) {
    PlainPair p;
    for (auto _ : state) {
        for (size_t i = 0; i < p.pos.size(); ++i) p.pos[i].x += p.vel[i].x;
        // Makes the compiler treat the written positions as observed, so the update loop can't be
        // dropped as dead work.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_PlainPairUpdate);

// Both components arrive in the same spawn call, so the two stores are filled in the same entity
// order. `fill_shuffled` is the contrasting case.
void fill_pairs(World& w) {
    for (int i = 0; i < kEntities; ++i) w.spawn(Position{}, Velocity{float(i % 7), 0, 0});
}

void BM_QueryPairUpdate(benchmark::State& state) {
    World w;
    fill_pairs(w);
    // The system is built once, outside the timed loop. Each position is written through `edit()`,
    // so the change marking is part of the measured cost, which the plain loop doesn't have.
    auto sys = make_system("move", [](Query<Mut<Position>, const Velocity&> q) {
        for (auto [p, v] : q) p.edit().x += v.x;
    });
    for (auto _ : state) sys->run(w, nullptr);
    state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_QueryPairUpdate);

void BM_QueryPairUpdateForEach(benchmark::State& state) {
    World w;
    fill_pairs(w);
    auto sys = make_system("move", [](Query<Mut<Position>, const Velocity&> q) {
        // The same update as in BM_QueryPairUpdate, but the query drives the loop and calls the
        // lambda per row, so the two results compare the two ways of iterating.
        q.for_each([](Mut<Position> p, const Velocity& v) { p.edit().x += v.x; });
    });
    for (auto _ : state) sys->run(w, nullptr);
    state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_QueryPairUpdateForEach);

void BM_PlainPairRead(benchmark::State& state) {
    PlainPair p;
    for (auto _ : state) {
        float sum = 0;
        for (size_t i = 0; i < p.pos.size(); ++i) sum += p.pos[i].y + p.vel[i].x;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_PlainPairRead);

void BM_QueryPairRead(benchmark::State& state) {
    World w;
    fill_pairs(w);
    // The query is taken straight from the world and reused by every iteration, so neither its
    // construction nor a system run is part of the time.
    auto q = w.query<const Position&, const Velocity&>();
    for (auto _ : state) {
        float sum = 0;
        for (auto [p, v] : q) sum += p.y + v.x;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_QueryPairRead);

void BM_QueryPairReadForEach(benchmark::State& state) {
    World w;
    fill_pairs(w);
    auto q = w.query<const Position&, const Velocity&>();
    for (auto _ : state) {
        float sum = 0;
        q.for_each([&](const Position& p, const Velocity& v) { sum += p.y + v.x; });
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_QueryPairReadForEach);

// The same pair with Velocity added in reverse order, so the two stores are out of step: once as it
// is (every Velocity is looked up) and once after World::pack (both read in order).
void fill_shuffled(World& w) {
    // The handles are kept in spawn order so that the second loop can walk them backwards: the
    // first `Velocity` added belongs to entity 99,999 and the last to entity 0.
    std::vector<Entity> es;
    for (int i = 0; i < kEntities; ++i) es.push_back(w.spawn(Position{}));
    for (int i = kEntities - 1; i >= 0; --i) w.insert(es[i], Velocity{float(i % 7), 0, 0});
}

void BM_QueryShuffledPairUpdate(benchmark::State& state) {
    World w;
    fill_shuffled(w);
    auto sys = make_system("move", [](Query<Mut<Position>, const Velocity&> q) {
        for (auto [p, v] : q) p.edit().x += v.x;
    });
    for (auto _ : state) sys->run(w, nullptr);
    state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_QueryShuffledPairUpdate);

void BM_QueryPackedPairUpdate(benchmark::State& state) {
    World w;
    fill_shuffled(w);
    // Packing happens once, before the timing. The system changes only values and never adds or
    // removes a component, so the order it sets up isn't disturbed by the timed runs.
    w.pack<Position, Velocity>();
    auto sys = make_system("move", [](Query<Mut<Position>, const Velocity&> q) {
        for (auto [p, v] : q) p.edit().x += v.x;
    });
    for (auto _ : state) sys->run(w, nullptr);
    state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_QueryPackedPairUpdate);

void BM_QueryPackedPairUpdateForEach(benchmark::State& state) {
    World w;
    fill_shuffled(w);
    w.pack<Position, Velocity>();
    auto sys = make_system("move", [](Query<Mut<Position>, const Velocity&> q) {
        q.for_each([](Mut<Position> p, const Velocity& v) { p.edit().x += v.x; });
    });
    for (auto _ : state) sys->run(w, nullptr);
    state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_QueryPackedPairUpdateForEach);

void BM_QueryPackedPairRead(benchmark::State& state) {
    World w;
    fill_shuffled(w);
    w.pack<Position, Velocity>();
    auto q = w.query<const Position&, const Velocity&>();
    for (auto _ : state) {
        float sum = 0;
        for (auto [p, v] : q) sum += p.y + v.x;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_QueryPackedPairRead);

// Reading through Mut marks nothing: a loop that only looks leaves the Changed filter empty.
void BM_QueryMutReadOnly(benchmark::State& state) {
    World w;
    fill_pairs(w);
    auto sys = make_system("look", [](Query<Mut<Position>, const Velocity&> q) {
        float sum = 0;
        // Reads through `->` and not `edit()`; switching to `edit()` would turn this into a
        // measurement of marking as well.
        for (auto [p, v] : q) sum += p->y + v.x;
        benchmark::DoNotOptimize(sum);
    });
    for (auto _ : state) sys->run(w, nullptr);
    state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_QueryMutReadOnly);

void BM_QueryIterate(benchmark::State& state) {
    World w;
    fill(w);
    // The filter lets 90,000 rows through, while the item count below uses all 100,000 entities.
    // The rate is therefore per entity in the world, not per row updated.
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
    // This untimed run lets the system take in the writes made by spawning. Nothing writes
    // `Position` afterwards, so the timed runs measure how fast the filter turns unchanged rows
    // away.
    sys->run(w, nullptr);
    for (auto _ : state) sys->run(w, nullptr);
    state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_QueryChangedFilter);

void BM_CommandsInsertRemove(benchmark::State& state) {
    World w;
    fill(w);
    std::vector<Entity> es;
    // The entities are collected first, so the structural edits below never happen while a query
    // is being walked.
    for (auto [e] : w.query<Entity, With<Position>>()) es.push_back(e);
    CommandQueue q;
    Commands c(w, q);
    for (auto _ : state) {
        // The first pass also inserts over the tenth of the entities that `fill` had already given
        // `Frozen`. The removal then clears it everywhere, so from the second iteration on every
        // insert adds a new component.
        for (Entity e : es) c.entity(e).insert(Frozen{});
        // The commands are only recorded until the queue is applied. Applying between the two
        // loops makes the removals a batch of their own, which finds the component on every
        // entity.
        q.apply(w);
        for (Entity e : es) c.entity(e).remove<Frozen>();
        q.apply(w);
    }
    state.SetItemsProcessed(state.iterations() * kEntities * 2);
}
BENCHMARK(BM_CommandsInsertRemove)->Unit(benchmark::kMillisecond);

// --- structural edits through the world (the world reused across iterations) ---

// The plain form of spawning kEntities with two components and despawning them: packed vectors
// filled, then emptied last-first (a pop; the ECS pays for a swap-remove per store).
void plain_fill_and_drain(std::vector<Position>& pos, std::vector<Velocity>& vel, std::vector<uint32_t>& ids) {
    // The three vectors grow and shrink together, so `ids` alone can control the draining loop.
    // They end empty but keep their capacity, which matters to a caller that passes the same
    // vectors again.
    for (int i = 0; i < kEntities; ++i) {
        pos.push_back({});
        vel.push_back({});
        ids.push_back(uint32_t(i));
    }
    // Keeps the filled state observable between the two halves, so the compiler can't cancel the
    // pushes against the pops.
    benchmark::ClobberMemory();
    while (!ids.empty()) {
        pos.pop_back();
        vel.pop_back();
        ids.pop_back();
    }
    benchmark::ClobberMemory();
}

void BM_PlainSpawnDespawn(benchmark::State& state) {
    // The vectors live outside the loop, so only the first fill has to grow them. This matches the
    // world that is reused across iterations; BM_PlainFreshSpawnDespawn is the variant that
    // allocates anew.
    std::vector<Position> pos;
    std::vector<Velocity> vel;
    std::vector<uint32_t> ids;
    for (auto _ : state) plain_fill_and_drain(pos, vel, ids);
    state.SetItemsProcessed(state.iterations() * kEntities * 2);
}
BENCHMARK(BM_PlainSpawnDespawn)->Unit(benchmark::kMillisecond);

void BM_PlainInsertRemove(benchmark::State& state) {
    // `Frozen` has no members, but a vector element still takes at least one byte, so this
    // baseline does write and drop real elements.
    std::vector<Frozen> frozen;
    std::vector<uint32_t> owner;
    for (auto _ : state) {
        for (int i = 0; i < kEntities; ++i) {
            frozen.push_back({});
            owner.push_back(uint32_t(i));
        }
        benchmark::ClobberMemory();
        while (!owner.empty()) {
            frozen.pop_back();
            owner.pop_back();
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kEntities * 2);
}
BENCHMARK(BM_PlainInsertRemove)->Unit(benchmark::kMillisecond);

// Despawn cost against the number of component, resource and message types the world knows: the
// argument is how many of each exist besides the entity's own two.
template <int N>
struct Extra {
    // Each `N` makes a distinct type, which is what the world counts; the value itself is never
    // read here.
    int v = N;
};
// The fold expressions register one type of each kind per number. For 0 to 199 the components are
// `Extra<0>` to `Extra<199>`, the resources start at `Extra<1000>` and the messages at
// `Extra<2000>`, so the ranges don't overlap.
template <int... N>
void register_extra(World& w, std::integer_sequence<int, N...>) {
    (w.storage<Extra<N>>(), ...);
    (w.insert_resource(Extra<N + 1000>{}), ...);
    (w.add_message<Extra<N + 2000>>(), ...);
    // A few entities use the extra component types, so their stores are not empty.
    Entity holder = w.spawn();
    (w.insert(holder, Extra<N>{}), ...);
}

void BM_WorldDespawnAmongTypes(benchmark::State& state) {
    World w;
    // The argument acts only as a switch, since the number of types must be known at compile time:
    // any positive value registers 200 of each kind. A new `Arg` value would need its own sequence
    // here.
    if (state.range(0) > 0) register_extra(w, std::make_integer_sequence<int, 200>{});
    std::vector<Entity> es;
    es.reserve(kEntities);
    for (auto _ : state) {
        // Spawning is left out of the time, so the result is the despawn cost alone. The item
        // count is accordingly one per entity, not two as in the benchmarks that time both halves.
        state.PauseTiming();
        for (int i = 0; i < kEntities; ++i) es.push_back(w.spawn(Position{}, Velocity{}));
        state.ResumeTiming();
        for (Entity e : es) w.despawn(e);
        es.clear();
    }
    state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_WorldDespawnAmongTypes)->Arg(0)->Arg(200)->Unit(benchmark::kMillisecond);

// --- memory: heap bytes per entity for three small components ---

auto& g_counting = ecs_bench::counting;
// These are references to the shared atomics, not copies: `operator new` and `operator delete` at
// the end update the same counter the memory benchmarks reset and read.
auto& g_heap = ecs_bench::heap;

void BM_MemoryThreeComponents(benchmark::State& state) {
    long long bytes = 0;
    for (auto _ : state) {
        // The order matters: the counter is cleared before counting starts, read while the world
        // is still alive, and counting stops before the world is deleted, so the teardown doesn't
        // take the bytes off again.
        g_heap = 0;
        g_counting = true;
        {
            // The world is allocated on the heap inside the counted window, so its own object is
            // included in the total along with its stores.
            auto* w = new World;
            for (int i = 0; i < kEntities; ++i) w->spawn(Position{}, Velocity{}, Health{});
            // This is the number of bytes still held, not the sum of all allocations, because
            // blocks freed while the stores grew have already been subtracted.
            bytes = g_heap.load();
            g_counting = false;
            delete w;
        }
    }
    // What the ECS cannot do without: the values, and one dense 4-byte entity index per store.
    double floor = double(sizeof(Position) + sizeof(Velocity) + sizeof(Health) + 3 * sizeof(uint32_t));
    // With 4-byte floats the floor is 12 + 12 + 4 bytes of values plus 3 * 4 of indices, or 40. A
    // world holding 6,000,000 bytes would report 60 per entity and a ratio of 1.5.
    state.counters["bytes_per_entity"] = double(bytes) / kEntities;
    state.counters["floor_per_entity"] = floor;
    state.counters["ratio"] = double(bytes) / kEntities / floor;
}
// One iteration is enough, because the result is the byte count of a single build and not a time
// to be averaged.
BENCHMARK(BM_MemoryThreeComponents)->Iterations(1)->Unit(benchmark::kMillisecond);

// The cost of running a schedule of many small systems (conditions, sync points, ticks).
void BM_ScheduleOverhead(benchmark::State& state) {
    World w;
    // This one resource serves both the conditions and the bodies. The conditions test `y`, which
    // stays 0, while the systems write only `x`, so all 500 run in every pass.
    w.insert_resource(Position{});
    Schedule s(Update);
    for (int i = 0; i < 500; ++i)
        s.add_systems(system("s" + std::to_string(i), [](ResMut<Position> p) { p->x += 1; })
                          .run_if([](Res<Position> p) { return p->y == 0; }));
    // Runs the schedule once before timing, so work done only on a first run stays out of the
    // result.
    s.run(w);
    for (auto _ : state) s.run(w);
    state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_ScheduleOverhead);

// --- resource lookups with the missing-resource trace switched off: a resource absent by design (the
// terrain before a map loads, the loading cover outside a load) is asked for every frame, and a miss
// should cost about what a hit does ---

struct Present {};
// Like `Present`, an empty tag used only as a template argument, which picks at compile time
// whether the world gets the resource.
struct Absent {};

// Each system run does 1000 lookups, so the cost of starting the system is spread thin and the
// rate is close to that of a single lookup. In the `Absent` case the world never receives
// `Health`, so every lookup is a miss.
template <class Case>
void BM_ResourceLookup(benchmark::State& state) {
    const env::ScopedEnv quiet{};  // the trace's switch unset whatever the shell holds
    constexpr int kLookups = 1000;
    World w;
    if constexpr (std::is_same_v<Case, Present>) w.insert_resource(Health{});
    // Inside a running system, as the lookups the trace watches are.
    auto sys = make_system("lookups", [](World& world) {
        // The result goes to `DoNotOptimize` whether or not a resource was found; it is never
        // dereferenced, which the `Absent` case depends on.
        for (int i = 0; i < kLookups; ++i) benchmark::DoNotOptimize(world.res<Health>());
    });
    for (auto _ : state) sys->run(w, nullptr);
    state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK_TEMPLATE(BM_ResourceLookup, Present);
BENCHMARK_TEMPLATE(BM_ResourceLookup, Absent);

// Here the resource is a system parameter, fetched once per run, so the time covers the whole run
// of the system. `Option` is what lets the body run when the resource is absent.
template <class Case>
void BM_OptionalResource(benchmark::State& state) {
    const env::ScopedEnv quiet{};
    World w;
    if constexpr (std::is_same_v<Case, Present>) w.insert_resource(Health{});
    auto sys = make_system("optional", [](Option<Res<Health>> h) { benchmark::DoNotOptimize(h); });
    for (auto _ : state) sys->run(w, nullptr);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_TEMPLATE(BM_OptionalResource, Present);
BENCHMARK_TEMPLATE(BM_OptionalResource, Absent);

// --- the ratio table: each operation on the engine (Now) and on the frozen copy (Before) ---

struct Now {
    using World = engine::World;
    using Entity = engine::Entity;
    using CommandQueue = engine::CommandQueue;
    using Commands = engine::Commands;
    // The benchmarks below take one of these structs as `F` and name everything through it. As `F`
    // is a template parameter, they must write `typename F::template Mut<...>` for the compiler to
    // read the name as a template.
    template <class C> using Mut = engine::Mut<C>;
    template <class... C> using With = engine::With<C...>;
    template <class... C> using Without = engine::Without<C...>;
    template <class C> using Changed = engine::Changed<C>;
    template <class... T> using Query = engine::Query<T...>;
    // Hides which `make_system` is called and gives every system the same name, so a benchmark
    // body needs no code that depends on the implementation.
    template <class F> static auto system(F f) { return engine::make_system("s", std::move(f)); }
};
struct Before {
    using World = engine::frozen::World;
    using Entity = engine::frozen::Entity;
    using CommandQueue = engine::frozen::CommandQueue;
    using Commands = engine::frozen::Commands;
    // The member names must match those of `Now`, because each templated benchmark is instantiated
    // with both. A name added to one struct for use in a benchmark is needed in the other too.
    template <class C> using Mut = engine::frozen::Mut<C>;
    template <class... C> using With = engine::frozen::With<C...>;
    template <class... C> using Without = engine::frozen::Without<C...>;
    template <class C> using Changed = engine::frozen::Changed<C>;
    template <class... T> using Query = engine::frozen::Query<T...>;
    template <class F> static auto system(F f) { return engine::frozen::make_system("s", std::move(f)); }
};

// Fills a world of either implementation with the same data as `fill_pairs` and returns the
// entities in spawn order. Benchmarks that only iterate ignore the returned list.
template <class F>
std::vector<typename F::Entity> spawn_pairs(typename F::World& w) {
    std::vector<typename F::Entity> es;
    es.reserve(kEntities);
    for (int i = 0; i < kEntities; ++i) es.push_back(w.spawn(Position{}, Velocity{float(i % 7), 0, 0}));
    return es;
}

// Plain baselines of the structural edits: fresh vectors each time, filled and emptied.
void BM_PlainFreshSpawnDespawn(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<Position> pos;
        std::vector<Velocity> vel;
        std::vector<uint32_t> ids;
        // The vectors start without capacity, so their growth and release are timed too, as the
        // building and destruction of the world are in BM_FreshSpawnDespawn.
        plain_fill_and_drain(pos, vel, ids);
    }
    state.SetItemsProcessed(state.iterations() * kEntities * 2);
}
BENCHMARK(BM_PlainFreshSpawnDespawn)->Unit(benchmark::kMillisecond);

// The world is created and destroyed inside the timed loop, so the result includes the first
// growth of its stores and the final teardown. BM_ReusedSpawnDespawn keeps its world and leaves
// those costs out of most iterations.
template <class F>
void BM_FreshSpawnDespawn(benchmark::State& state) {
    for (auto _ : state) {
        typename F::World w;
        auto es = spawn_pairs<F>(w);
        for (auto e : es) w.despawn(e);
        benchmark::DoNotOptimize(w.entity_count());
    }
    state.SetItemsProcessed(state.iterations() * kEntities * 2);
}
BENCHMARK_TEMPLATE(BM_FreshSpawnDespawn, Before)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_FreshSpawnDespawn, Now)->Unit(benchmark::kMillisecond);

template <class F>
void BM_CommandsFreshSpawnDespawn(benchmark::State& state) {
    for (auto _ : state) {
        typename F::World w;
        typename F::CommandQueue q;
        typename F::Commands c(w, q);
        std::vector<typename F::Entity> es;
        es.reserve(kEntities);
        // `spawn` hands back an id before the queue is applied, so the list for the second batch
        // can be built while the entities are still only recorded.
        for (int i = 0; i < kEntities; ++i) es.push_back(c.spawn(Position{}, Velocity{}).id());
        // The spawns must be applied before the despawns are recorded and applied, so the measured
        // work is two full batches over the same queue.
        q.apply(w);
        for (auto e : es) c.entity(e).despawn();
        q.apply(w);
        benchmark::DoNotOptimize(w.entity_count());
    }
    state.SetItemsProcessed(state.iterations() * kEntities * 2);
}
BENCHMARK_TEMPLATE(BM_CommandsFreshSpawnDespawn, Before)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_CommandsFreshSpawnDespawn, Now)->Unit(benchmark::kMillisecond);

// The world and the handle list outlive the iterations. Every entity spawned in a pass is
// despawned in it, so each pass begins with an empty world and `es.clear()` drops the old handles.
template <class F>
void BM_ReusedSpawnDespawn(benchmark::State& state) {
    typename F::World w;
    std::vector<typename F::Entity> es;
    es.reserve(kEntities);
    for (auto _ : state) {
        for (int i = 0; i < kEntities; ++i) es.push_back(w.spawn(Position{}, Velocity{}));
        for (auto e : es) w.despawn(e);
        es.clear();
    }
    state.SetItemsProcessed(state.iterations() * kEntities * 2);
}
BENCHMARK_TEMPLATE(BM_ReusedSpawnDespawn, Before)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ReusedSpawnDespawn, Now)->Unit(benchmark::kMillisecond);

// No entity has `Frozen` at the start and every pass removes what it added, so each iteration does
// the same 100,000 inserts and 100,000 removals.
template <class F>
void BM_InsertRemove(benchmark::State& state) {
    typename F::World w;
    auto es = spawn_pairs<F>(w);
    for (auto _ : state) {
        for (auto e : es) w.insert(e, Frozen{});
        for (auto e : es) w.template remove<Frozen>(e);
    }
    state.SetItemsProcessed(state.iterations() * kEntities * 2);
}
BENCHMARK_TEMPLATE(BM_InsertRemove, Before)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_InsertRemove, Now)->Unit(benchmark::kMillisecond);

// The same edits as BM_InsertRemove, but recorded in a queue and applied in two batches, so the
// difference between the two is the price of deferring them.
template <class F>
void BM_CommandsInsertRemoveOf(benchmark::State& state) {
    typename F::World w;
    auto es = spawn_pairs<F>(w);
    typename F::CommandQueue q;
    typename F::Commands c(w, q);
    for (auto _ : state) {
        for (auto e : es) c.entity(e).insert(Frozen{});
        q.apply(w);
        for (auto e : es) c.entity(e).template remove<Frozen>();
        q.apply(w);
    }
    state.SetItemsProcessed(state.iterations() * kEntities * 2);
}
BENCHMARK_TEMPLATE(BM_CommandsInsertRemoveOf, Before)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_CommandsInsertRemoveOf, Now)->Unit(benchmark::kMillisecond);

// The pair packed once (World::pack) after Velocity arrived in reverse order, then updated.
template <class F>
void BM_PackedPairIterate(benchmark::State& state) {
    typename F::World w;
    std::vector<typename F::Entity> es;
    for (int i = 0; i < kEntities; ++i) es.push_back(w.spawn(Position{}));
    // Walking backwards gives the `Velocity` store the opposite order to `Position`. Without this
    // step the two would already agree and `pack` would have nothing to put in order.
    for (int i = kEntities - 1; i >= 0; --i) w.insert(es[i], Velocity{float(i % 7), 0, 0});
    w.template pack<Position, Velocity>();
    auto sys = F::system([](typename F::template Query<typename F::template Mut<Position>, const Velocity&> q) {
        q.for_each([](typename F::template Mut<Position> p, const Velocity& v) { p.edit().x += v.x; });
    });
    for (auto _ : state) sys->run(w, nullptr);
    state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK_TEMPLATE(BM_PackedPairIterate, Before);
BENCHMARK_TEMPLATE(BM_PackedPairIterate, Now);

template <class F>
void BM_PairIterate(benchmark::State& state) {
    typename F::World w;
    spawn_pairs<F>(w);
    auto sys = F::system([](typename F::template Query<typename F::template Mut<Position>, const Velocity&> q) {
        q.for_each([](typename F::template Mut<Position> p, const Velocity& v) { p.edit().x += v.x; });
    });
    for (auto _ : state) sys->run(w, nullptr);
    state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK_TEMPLATE(BM_PairIterate, Before);
BENCHMARK_TEMPLATE(BM_PairIterate, Now);

// The same update written as a range-for (what most systems do), and a read-only for_each.
template <class F>
void BM_PairRangeFor(benchmark::State& state) {
    typename F::World w;
    spawn_pairs<F>(w);
    auto sys = F::system([](typename F::template Query<typename F::template Mut<Position>, const Velocity&> q) {
        for (auto [p, v] : q) p.edit().x += v.x;
    });
    for (auto _ : state) sys->run(w, nullptr);
    state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK_TEMPLATE(BM_PairRangeFor, Before);
BENCHMARK_TEMPLATE(BM_PairRangeFor, Now);

template <class F>
void BM_PairReadForEach(benchmark::State& state) {
    typename F::World w;
    spawn_pairs<F>(w);
    // The query is created once outside the loop, so only the reading is timed and no system run
    // is involved, unlike in the update benchmarks.
    auto q = w.template query<const Position&, const Velocity&>();
    for (auto _ : state) {
        float sum = 0;
        q.for_each([&](const Position& p, const Velocity& v) { sum += p.y + v.x; });
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK_TEMPLATE(BM_PairReadForEach, Before);
BENCHMARK_TEMPLATE(BM_PairReadForEach, Now);

template <class F>
void BM_ChangedPass(benchmark::State& state) {
    typename F::World w;
    spawn_pairs<F>(w);
    auto sys = F::system([](typename F::template Query<const Position&, typename F::template Changed<Position>> q) {
        benchmark::DoNotOptimize(q.count());
    });
    // Without this untimed run the first timed one would see the freshly spawned positions as
    // changed; afterwards the system finds only unchanged rows.
    sys->run(w, nullptr);
    for (auto _ : state) sys->run(w, nullptr);
    state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK_TEMPLATE(BM_ChangedPass, Before);
BENCHMARK_TEMPLATE(BM_ChangedPass, Now);

// Measures both implementations with the same sequence as BM_MemoryThreeComponents: clear, count,
// build, read, stop counting, delete. Only the world type differs, so the two figures can be
// divided by each other.
template <class F>
void BM_Memory(benchmark::State& state) {
    long long bytes = 0;
    for (auto _ : state) {
        g_heap = 0;
        g_counting = true;
        auto* w = new typename F::World;
        for (int i = 0; i < kEntities; ++i) w->spawn(Position{}, Velocity{}, Health{});
        bytes = g_heap.load();
        g_counting = false;
        delete w;
    }
    // The reporter below looks this counter up by name, so renaming it would remove the memory row
    // from the table.
    state.counters["bytes_per_entity"] = double(bytes) / kEntities;
}
BENCHMARK_TEMPLATE(BM_Memory, Before)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Memory, Now)->Iterations(1)->Unit(benchmark::kMillisecond);

#ifdef QUARNEL_BENCH_ENTT
// Turns the build macro into a constant, so the table code can use ordinary `if` statements and is
// compiled in both configurations.
constexpr bool kPeer = true;
#else
constexpr bool kPeer = false;
#endif

// Collects the CPU times (medians when repeated; a loaded machine stretches wall time far more) and
// prints the table after the usual output.
class TableReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // The usual console output comes first; the loop below only records figures for the table
        // printed in `Finalize`.
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            // Repeated benchmarks also deliver aggregates such as the mean and the deviation.
            // Those are skipped, as they would overwrite the time stored under the same name.
            if (r.run_type == Run::RT_Aggregate && !median) continue;
            // The key is built from the function name and the arguments only, for example
            // `BM_WorldDespawnAmongTypes/200`. Suffixes such as the fixed iteration count are left
            // out, so the table can look rows up by their plain names.
            std::string name = r.run_name.function_name;
            if (!r.run_name.args.empty()) name += "/" + r.run_name.args;
            // Once a median is stored, single runs of that benchmark no longer replace it. Without
            // medians, the last run reported is the one that stays.
            if (!median && medians_.count(name)) continue;
            if (auto it = r.counters.find("bytes_per_entity"); it != r.counters.end())
                bytes_[name] = it->second.value;
            // The time is in the unit the benchmark was registered with, so benchmarks divided by
            // each other in the table must be registered with the same unit.
            time_[name] = r.GetAdjustedCPUTime();
            if (median) medians_[name] = true;
        }
    }
    // Runs after the benchmarks are done, when the maps hold all the figures. Results missing
    // because of a filter on the command line simply leave their rows out.
    void Finalize() override {
        ConsoleReporter::Finalize();
        // peer: the peer's row for the same operation (see peer_bench.cpp); the peer has no deferred
        // queue, so the Commands rows divide by its direct edits.
        struct Row {
            const char* what;
            // Holds the name without its template argument; the loop below appends `<Before>` and
            // `<Now>` to find the two measurements.
            const char* op;
            // An empty string means there is no plain baseline: the lookup then yields 0, and both
            // plain columns of that row print as zero.
            const char* plain;
            const char* peer;
        };
        const Row rows[] = {
            {"spawn+despawn, fresh world", "BM_FreshSpawnDespawn", "BM_PlainFreshSpawnDespawn", "BM_FreshSpawnDespawn"},
            {"spawn+despawn, Commands", "BM_CommandsFreshSpawnDespawn", "BM_PlainFreshSpawnDespawn",
             "BM_FreshSpawnDespawn"},
            {"spawn+despawn, reused world", "BM_ReusedSpawnDespawn", "BM_PlainSpawnDespawn", "BM_ReusedSpawnDespawn"},
            {"insert+remove", "BM_InsertRemove", "BM_PlainInsertRemove", "BM_InsertRemove"},
            {"insert+remove, Commands", "BM_CommandsInsertRemoveOf", "BM_PlainInsertRemove", "BM_InsertRemove"},
            {"packed pair update", "BM_PackedPairIterate", "BM_PlainPairUpdate", "BM_PackedPairIterate"},
            {"pair update", "BM_PairIterate", "BM_PlainPairUpdate", "BM_PairIterate"},
            {"pair update, range-for", "BM_PairRangeFor", "BM_PlainPairUpdate", "BM_PairRangeFor"},
            {"pair read, for_each", "BM_PairReadForEach", "BM_PlainPairRead", "BM_PairReadForEach"},
            {"changed pass", "BM_ChangedPass", "", "BM_ChangedPass"},
        };
        // Checks `count` first because `operator[]` on a map would insert a missing name. A result
        // of 0 stands for a benchmark that didn't run.
        auto get = [&](const std::string& n) { return time_.count(n) ? time_[n] : 0.0; };
        auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
        // Prints nothing when the build has no peer. The header below tests the same flag, so both
        // must change together or the columns shift.
        auto peer = [](double n, double e) {
            if (kPeer) std::printf(" %10.4g %8.3f", e, e > 0 ? n / e : 0.0);
        };
        std::printf("\n%-30s %10s %10s %8s", "operation", "frozen", "new", "new/frz");
        if (kPeer) std::printf(" %10s %8s", "peer", "new/peer");
        std::printf(" %10s %9s\n", "plain", "new/plain");
        for (const Row& r : rows) {
            double f = get(std::string(r.op) + "<Before>"), n = get(std::string(r.op) + "<Now>"), p = get(r.plain);
            // A row needs both implementations, as the ratio divides by `f`. A missing plain or
            // peer time doesn't drop the row; it only shows as zero.
            if (f == 0 || n == 0) continue;
            // The ratio is new over frozen, so values below 1 mean the engine got faster: 2 ms
            // against 4 ms prints 0.500.
            std::printf("%-30s %10.4g %10.4g %8.3f", r.what, f, n, n / f);
            peer(n, get(std::string(r.peer) + "<Peer>"));
            std::printf(" %10.4g %9.2f\n", p, ratio(n, p));
        }
        // Both keys are tested before they are read, so the memory row appears only if both worlds
        // were measured. It prints no plain columns.
        if (bytes_.count("BM_Memory<Before>") && bytes_.count("BM_Memory<Now>")) {
            double f = bytes_["BM_Memory<Before>"], n = bytes_["BM_Memory<Now>"];
            std::printf("%-30s %10.1f %10.1f %8.3f", "heap bytes/entity, 3 comps", f, n, n / f);
            peer(n, bytes_.count("BM_Memory<Peer>") ? bytes_["BM_Memory<Peer>"] : 0.0);
            std::printf("\n");
        }
        std::printf("\n%-30s %10s %10s %8s\n", "trace off", "present", "absent", "abs/pres");
        // The same lookup scheme with the other pair of tags: the names are completed with
        // `<Present>` and `<Absent>`, and a ratio near 1 means a miss costs about as much as a
        // hit.
        for (const auto& [what, op] : {std::pair{"resource lookup", "BM_ResourceLookup"},
                                       std::pair{"optional resource parameter", "BM_OptionalResource"}}) {
            double p = get(std::string(op) + "<Present>"), a = get(std::string(op) + "<Absent>");
            if (p == 0 || a == 0) continue;
            std::printf("%-30s %10.4g %10.4g %8.3f\n", what, p, a, a / p);
        }
        std::printf("(CPU times, in the unit of each benchmark's own output)\n");
    }

private:
    // `ReportRuns` fills these over many calls and `Finalize` reads them once at the end. Both are
    // keyed by function name plus arguments.
    std::map<std::string, double> time_, bytes_;
    // Used as a set: the presence of a name is what counts, not the stored value.
    std::map<std::string, bool> medians_;
};

}  // namespace

// Heap accounting for the memory benchmark (usable sizes, so allocator rounding counts too).
void* operator new(size_t n) {
    // `malloc(0)` may return null, which the next line would take for a failed allocation, so a
    // request for zero bytes asks for one instead.
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    // The flag is tested on every allocation in the program, so the check is a single relaxed load
    // and the counter is touched only while a memory benchmark is measuring.
    if (g_counting.load(std::memory_order_relaxed)) g_heap += (long long)malloc_usable_size(p);
    return p;
}
void operator delete(void* p) noexcept {
    // The size has to be read before `free`, while the block is still valid. A block allocated
    // before counting began would be subtracted without ever having been added, so what is
    // measured should be allocated inside the counted window.
    if (p && g_counting.load(std::memory_order_relaxed)) g_heap -= (long long)malloc_usable_size(p);
    std::free(p);
}
// The compiler may call this sized form instead; passing it on keeps the accounting in one place
// and takes each block off exactly once.
void operator delete(void* p, size_t) noexcept { operator delete(p); }

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // `Initialize` removes the flags it knows from `argv`, so whatever remains is a mistyped or
    // unknown option and ends the program with status 1 before anything runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TableReporter reporter;
    // Passing the reporter replaces the default console one, which is why this program has its own
    // `main` instead of `BENCHMARK_MAIN`.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
