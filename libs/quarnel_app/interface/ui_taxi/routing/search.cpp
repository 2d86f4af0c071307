#include "quarnel_app/interface/ui_taxi/routing/search.hpp"

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <queue>
#include <utility>

namespace quarnel_app::ui_taxi::routing {

namespace {

// Every edge ends at a known node, so only the start can lie outside 1..256: it takes slot 0.
constexpr size_t kSlots = kMaxNode + 1;
// An unlabelled node: no distance, however long, ties with it on fewer legs than these.
constexpr float kNoDistance = std::numeric_limits<float>::infinity();
constexpr uint32_t kNoHops = std::numeric_limits<uint32_t>::max();

uint32_t saturating_add(uint32_t a, uint32_t b) {
    return b > std::numeric_limits<uint32_t>::max() - a ? std::numeric_limits<uint32_t>::max() : a + b;
}

// (distance, hops << 32 | node id): the queue's order in two comparisons.
using Entry = std::pair<float, uint64_t>;
constexpr uint64_t key_of(uint32_t hops, uint32_t node) { return uint64_t(hops) << 32 | node; }

}  // namespace

std::optional<Route> search_route(const FlightGraph& graph, const KnownNodes& known, uint32_t from, uint32_t to) {
    const auto slot = [](uint32_t node) { return node >= 1 && node <= kMaxNode ? size_t(node) : size_t(0); };
    if (slot(to) == 0 && to != from) return std::nullopt;
    // The labels, each field in an array of its own: the relaxation reads only distance and hops.
    std::array<float, kSlots> distance;
    std::array<uint32_t, kSlots> hops;
    std::array<uint32_t, kSlots> cost;
    std::array<uint32_t, kSlots> previous;
    distance.fill(kNoDistance);
    hops.fill(kNoHops);
    const size_t start = slot(from);
    distance[start] = 0, hops[start] = 0, cost[start] = 0, previous[start] = from;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
    queue.emplace(0.0f, key_of(0, from));

    while (!queue.empty()) {
        const auto [d, key] = queue.top();
        queue.pop();
        const auto node = uint32_t(key), h = uint32_t(key >> 32);
        if (node == to) break;
        const size_t here = slot(node);
        if (distance[here] != d || hops[here] != h) continue;  // outdated
        for (const FlightEdge& edge : graph.from(node)) {
            if (!is_known(known, edge.to)) continue;
            const float nd = d + edge.length;
            const uint32_t nh = h + 1;
            const uint32_t b = edge.to;
            // An unlabelled node holds (infinity, kNoHops), which every candidate beats.
            if (!(nd < distance[b]) && !(nd == distance[b] && nh < hops[b])) continue;
            distance[b] = nd, hops[b] = nh, cost[b] = saturating_add(cost[here], edge.cost), previous[b] = node;
            queue.emplace(nd, key_of(nh, b));
        }
    }

    const size_t end = slot(to);
    if (hops[end] == kNoHops) return std::nullopt;
    Route route;
    route.cost = cost[end];
    // Labels only improve, so the predecessors form a tree: the walk back ends at the start within
    // as many steps as there are slots.
    for (uint32_t node = to; route.nodes.size() <= kSlots;) {
        route.nodes.push_back(node);
        if (node == from) break;
        node = previous[slot(node)];
    }
    if (route.nodes.back() != from) return std::nullopt;
    std::reverse(route.nodes.begin(), route.nodes.end());
    return route;
}

}  // namespace quarnel_app::ui_taxi::routing
