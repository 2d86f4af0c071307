// The peer rows of the ECS benchmark's ratio table: the operations the table times on the engine, run
// over the same components on EnTT (a sparse-set ECS, included from ../shared/peers/entt only when it
// is there), so each ratio to it comes from the same run. Each benchmark is named after the engine's
// row with "<Peer>" in place of "<Now>".
//
// Where the engine does work the peer has no counterpart for, the peer row leaves it out rather than
// imitate it: no change ticks (written on every add and every edit through Mut), no removal log
// (written on every removal and despawn), no hooks or observers to look for, no deferred queue. The
// Commands rows of the table divide by the peer's direct edits for that reason.
#include <benchmark/benchmark.h>

#include <vector>

#include <entt.hpp>

#include "bench/ecs/bench_components.hpp"

namespace {

using namespace ecs_bench;

std::vector<entt::entity> spawn_pairs(entt::registry& r) {
    std::vector<entt::entity> es;
    es.reserve(kEntities);
    for (int i = 0; i < kEntities; ++i) {
        const entt::entity e = r.create();
        r.emplace<Position>(e);
        r.emplace<Velocity>(e, Velocity{float(i % 7), 0, 0});
        es.push_back(e);
    }
    return es;
}

void peer_fresh_spawn_despawn(benchmark::State& state) {
    for (auto _ : state) {
        entt::registry r;
        auto es = spawn_pairs(r);
        for (entt::entity e : es) r.destroy(e);
        benchmark::DoNotOptimize(r.storage<Position>().size());
    }
    state.SetItemsProcessed(state.iterations() * kEntities * 2);
}
BENCHMARK(peer_fresh_spawn_despawn)->Name("BM_FreshSpawnDespawn<Peer>")->Unit(benchmark::kMillisecond);

void peer_reused_spawn_despawn(benchmark::State& state) {
    entt::registry r;
    std::vector<entt::entity> es;
    es.reserve(kEntities);
    for (auto _ : state) {
        for (int i = 0; i < kEntities; ++i) {
            const entt::entity e = r.create();
            r.emplace<Position>(e);
            r.emplace<Velocity>(e);
            es.push_back(e);
        }
        for (entt::entity e : es) r.destroy(e);
        es.clear();
    }
    state.SetItemsProcessed(state.iterations() * kEntities * 2);
}
BENCHMARK(peer_reused_spawn_despawn)->Name("BM_ReusedSpawnDespawn<Peer>")->Unit(benchmark::kMillisecond);

void peer_insert_remove(benchmark::State& state) {
    entt::registry r;
    auto es = spawn_pairs(r);
    for (auto _ : state) {
        for (entt::entity e : es) r.emplace<Frozen>(e);
        for (entt::entity e : es) r.remove<Frozen>(e);
    }
    state.SetItemsProcessed(state.iterations() * kEntities * 2);
}
BENCHMARK(peer_insert_remove)->Name("BM_InsertRemove<Peer>")->Unit(benchmark::kMillisecond);

// The pair the engine keeps packed, as the peer's owning group: Velocity added in reverse order, then
// the group made (it sorts both storages into step once and keeps them so).
void peer_owning_group_iterate(benchmark::State& state) {
    entt::registry r;
    std::vector<entt::entity> es;
    for (int i = 0; i < kEntities; ++i) es.push_back(r.create());
    for (entt::entity e : es) r.emplace<Position>(e);
    for (int i = kEntities - 1; i >= 0; --i) r.emplace<Velocity>(es[i], Velocity{float(i % 7), 0, 0});
    auto group = r.group<Position, Velocity>();
    for (auto _ : state) {
        group.each([](Position& p, const Velocity& v) { p.x += v.x; });
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(peer_owning_group_iterate)->Name("BM_PackedPairIterate<Peer>");

void peer_pair_iterate(benchmark::State& state) {
    entt::registry r;
    spawn_pairs(r);
    auto view = r.view<Position, const Velocity>();
    for (auto _ : state) {
        view.each([](Position& p, const Velocity& v) { p.x += v.x; });
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(peer_pair_iterate)->Name("BM_PairIterate<Peer>");

void peer_pair_range_for(benchmark::State& state) {
    entt::registry r;
    spawn_pairs(r);
    auto view = r.view<Position, const Velocity>();
    for (auto _ : state) {
        for (auto [e, p, v] : view.each()) p.x += v.x;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(peer_pair_range_for)->Name("BM_PairRangeFor<Peer>");

void peer_pair_read_for_each(benchmark::State& state) {
    entt::registry r;
    spawn_pairs(r);
    auto view = r.view<const Position, const Velocity>();
    for (auto _ : state) {
        float sum = 0;
        view.each([&](const Position& p, const Velocity& v) { sum += p.y + v.x; });
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(peer_pair_read_for_each)->Name("BM_PairReadForEach<Peer>");

// The peer keeps no change ticks: what it offers for "changed since the last pass" is a reactive set
// filled by its update signal (patch, replace), walked and cleared by the pass. Nothing changes here,
// so its pass walks an empty set, where the engine's compares one tick per value.
void peer_changed_pass(benchmark::State& state) {
    using namespace entt::literals;
    entt::registry r;
    auto& changed = r.storage<entt::reactive>("changed"_hs);
    changed.on_update<Position>();
    const auto& seen = changed;
    spawn_pairs(r);
    for (auto _ : state) {
        size_t n = 0;
        for (auto e : seen.view<Position>()) {
            benchmark::DoNotOptimize(e);
            ++n;
        }
        changed.clear();
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(peer_changed_pass)->Name("BM_ChangedPass<Peer>");

void peer_memory(benchmark::State& state) {
    long long bytes = 0;
    for (auto _ : state) {
        heap = 0;
        counting = true;
        auto* r = new entt::registry;
        for (int i = 0; i < kEntities; ++i) {
            const entt::entity e = r->create();
            r->emplace<Position>(e);
            r->emplace<Velocity>(e);
            r->emplace<Health>(e);
        }
        bytes = heap.load();
        counting = false;
        delete r;
    }
    state.counters["bytes_per_entity"] = double(bytes) / kEntities;
}
BENCHMARK(peer_memory)->Name("BM_Memory<Peer>")->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
