#include "quarnel_app/ui_taxi/routing/search.hpp"

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <queue>
#include <tuple>

namespace quarnel_app::ui_taxi::routing {

namespace {

// Every edge ends at a known node, so only the start can lie outside 1..256: it takes slot 0.
constexpr size_t kSlots = kMaxNode + 1;

struct Label {
    float distance = 0;
    uint32_t hops = 0;
    uint32_t cost = 0;
    uint32_t previous = 0;  // node id
    bool set = false;
};

uint32_t saturating_add(uint32_t a, uint32_t b) {
    return b > std::numeric_limits<uint32_t>::max() - a ? std::numeric_limits<uint32_t>::max() : a + b;
}

using Entry = std::tuple<float, uint32_t, uint32_t>;  // distance, hops, node id

}  // namespace

std::optional<Route> search_route(const FlightGraph& graph, const KnownNodes& known, uint32_t from, uint32_t to) {
    const auto slot = [](uint32_t node) { return node >= 1 && node <= kMaxNode ? size_t(node) : size_t(0); };
    std::array<Label, kSlots> labels{};
    labels[slot(from)] = {0.0f, 0, 0, from, true};
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
    queue.emplace(0.0f, 0u, from);

    while (!queue.empty()) {
        const auto [distance, hops, node] = queue.top();
        queue.pop();
        if (node == to) break;
        const Label here = labels[slot(node)];
        if (here.distance != distance || here.hops != hops) continue;  // outdated
        for (const FlightEdge& edge : graph.from(node)) {
            if (!is_known(known, edge.to)) continue;
            const float d = here.distance + edge.length;
            const uint32_t h = here.hops + 1;
            Label& there = labels[edge.to];
            if (there.set && !(d < there.distance) && !(d == there.distance && h < there.hops)) continue;
            there = {d, h, saturating_add(here.cost, edge.cost), node, true};
            queue.emplace(d, h, edge.to);
        }
    }

    if (!(to >= 1 && to <= kMaxNode) && to != from) return std::nullopt;
    const Label& end = labels[slot(to)];
    if (!end.set) return std::nullopt;
    Route route;
    route.cost = end.cost;
    // Labels only improve, so the predecessors form a tree: the walk back ends at the start within
    // as many steps as there are slots.
    for (uint32_t node = to; route.nodes.size() <= kSlots;) {
        route.nodes.push_back(node);
        if (node == from) break;
        node = labels[slot(node)].previous;
    }
    if (route.nodes.back() != from) return std::nullopt;
    std::reverse(route.nodes.begin(), route.nodes.end());
    return route;
}

}  // namespace quarnel_app::ui_taxi::routing
