// The flight map's route search over a full flight network of 256 nodes (ids 1 to 256, every one
// known), against a plain Dijkstra over the same graph (the same edge lengths in adjacency lists, a
// binary heap of (distance, node), stopping when the destination is popped, the path rebuilt from
// predecessors). Both are timed in the same iterations, one after the other, so "ratio" (route
// search time / plain time) tells what the search's tie rules (hops, node id), its mask checks and
// its price sums cost; the Time column is the route search's.
//
// Two networks: complete (every ordered pair has a path: 65,280 paths) and grid (a 16 × 16 grid,
// each node with paths to its four neighbours: 960 paths). Two workloads: one route, to each
// destination in turn; and the node list, the 255 searches a flight map opened at node 1 makes (the
// list built by build_nodes, with places, legs and prices, against 255 plain searches).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <queue>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_app/interface/ui_taxi/routing/catalogs.hpp"
#include "quarnel_app/interface/ui_taxi/routing/nodes.hpp"
#include "quarnel_app/interface/ui_taxi/routing/search.hpp"

namespace {

namespace rt = quarnel_app::ui_taxi::routing;
namespace taxi = quarnel_formats::taxi;
constexpr uint32_t kNodes = 256;

uint32_t hash(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

enum class Shape { Complete, Grid };

rt::TaxiCatalogs network(Shape shape) {
    taxi::TaxiNodes nodes;
    for (uint32_t id = 1; id <= kNodes; ++id) {
        // A jittered 16 × 16 layout over a continent of 8,000 yards.
        const uint32_t k = id - 1;
        const float x = float(k % 16) * 500.0f + float(hash(id) % 200);
        const float y = float(k / 16) * 500.0f + float(hash(id * 7) % 200);
        nodes.nodes[id] = taxi::TaxiNode{id, 0, x, y, float(hash(id * 13) % 100), "Node " + std::to_string(id), 0, 0};
    }
    taxi::TaxiPaths paths;
    uint32_t path_id = 1;
    const auto add = [&](uint32_t from, uint32_t to) { paths.add({path_id++, from, to, 50 + hash(from * 977 + to) % 500}); };
    for (uint32_t a = 1; a <= kNodes; ++a) {
        if (shape == Shape::Complete) {
            for (uint32_t b = 1; b <= kNodes; ++b)
                if (a != b) add(a, b);
        } else {
            const uint32_t k = a - 1, col = k % 16, row = k / 16;
            if (col > 0) add(a, a - 1);
            if (col < 15) add(a, a + 1);
            if (row > 0) add(a, a - 16);
            if (row < 15) add(a, a + 16);
        }
    }
    quarnel_formats::world_map_continent::WorldMapContinentCatalog continents;
    auto& c = continents.by_map[0];
    c.taxi_min_x = 0, c.taxi_max_x = 8000, c.taxi_min_y = 0, c.taxi_max_y = 8000;
    return rt::TaxiCatalogs::make(std::move(nodes), std::move(paths), std::move(continents));
}

rt::KnownNodes all_known() {
    rt::KnownNodes mask;
    mask.fill(0xFFFFFFFFu);
    return mask;
}

// The baseline: adjacency lists of (to, length) with the lengths the route search uses.
struct PlainGraph {
    std::vector<std::vector<std::pair<uint32_t, float>>> edges;

    explicit PlainGraph(const rt::TaxiCatalogs& c) : edges(kNodes + 1) {
        for (uint32_t a = 1; a <= kNodes; ++a)
            for (const rt::FlightEdge& e : c.graph.from(a)) edges[a].emplace_back(e.to, e.length);
    }

    std::vector<uint32_t> route(uint32_t from, uint32_t to) const {
        std::vector<float> dist(kNodes + 1, std::numeric_limits<float>::infinity());
        std::vector<uint32_t> previous(kNodes + 1, 0);
        using Entry = std::pair<float, uint32_t>;
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
        dist[from] = 0;
        queue.emplace(0.0f, from);
        while (!queue.empty()) {
            const auto [d, node] = queue.top();
            queue.pop();
            if (node == to) break;
            if (d > dist[node]) continue;
            for (const auto& [next, length] : edges[node]) {
                const float nd = d + length;
                if (nd < dist[next]) {
                    dist[next] = nd;
                    previous[next] = node;
                    queue.emplace(nd, next);
                }
            }
        }
        std::vector<uint32_t> path;
        if (dist[to] == std::numeric_limits<float>::infinity()) return path;
        for (uint32_t n = to; n != from; n = previous[n]) path.push_back(n);
        path.push_back(from);
        return {path.rbegin(), path.rend()};
    }
};

double seconds_of(const std::function<void()>& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Times `search` and `plain` in every iteration; the Time column is the search's.
void time_against_plain(benchmark::State& state, const std::function<void()>& search,
                        const std::function<void()>& plain) {
    double searched = 0, plained = 0;
    for (auto _ : state) {
        const double s = seconds_of(search);
        plained += seconds_of(plain);
        searched += s;
        state.SetIterationTime(s);
    }
    const double n = double(state.iterations());
    state.counters["ratio"] = plained > 0 ? searched / plained : 0.0;
    state.counters["search_us"] = 1e6 * searched / n;
    state.counters["plain_us"] = 1e6 * plained / n;
}

void one_route(benchmark::State& state, Shape shape) {
    const rt::TaxiCatalogs c = network(shape);
    const PlainGraph plain(c);
    const rt::KnownNodes mask = all_known();
    uint32_t to = 2, plain_to = 2;
    const auto next = [](uint32_t n) { return n == kNodes ? 2 : n + 1; };
    time_against_plain(
        state,
        [&] {
            benchmark::DoNotOptimize(rt::search_route(c.graph, mask, 1, to));
            to = next(to);
        },
        [&] {
            benchmark::DoNotOptimize(plain.route(1, plain_to));
            plain_to = next(plain_to);
        });
}

void node_list(benchmark::State& state, Shape shape) {
    const rt::TaxiCatalogs c = network(shape);
    const PlainGraph plain(c);
    const rt::KnownNodes mask = all_known();
    size_t listed = 0;
    time_against_plain(
        state,
        [&] {
            const auto list = rt::build_nodes(c, 1, mask, 0.1);
            listed = list ? list->nodes.size() : 0;
            benchmark::DoNotOptimize(list);
        },
        [&] {
            for (uint32_t to = 2; to <= kNodes; ++to) benchmark::DoNotOptimize(plain.route(1, to));
        });
    state.counters["nodes"] = double(listed);
}

void BM_OneRouteComplete(benchmark::State& state) { one_route(state, Shape::Complete); }
void BM_OneRouteGrid(benchmark::State& state) { one_route(state, Shape::Grid); }
void BM_NodeListComplete(benchmark::State& state) { node_list(state, Shape::Complete); }
void BM_NodeListGrid(benchmark::State& state) { node_list(state, Shape::Grid); }

BENCHMARK(BM_OneRouteComplete)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneRouteGrid)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NodeListComplete)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NodeListGrid)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
