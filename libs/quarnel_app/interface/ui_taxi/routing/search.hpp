// The route search of the flight map: the shortest chain of flight paths from the current node to a
// destination, over the paths whose end the player knows. Shortest by length first, then by fewer
// legs, then by the smaller node id when two candidates are queued alike.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "quarnel_app/interface/ui_taxi/routing/catalogs.hpp"

namespace quarnel_app::ui_taxi::routing {

// The node ids from the start to the destination, both included, and the sum of the paths' prices
// before any discount (held at the largest 32-bit value rather than wrapping).
struct Route {
    std::vector<uint32_t> nodes;
    uint32_t cost = 0;
    bool operator==(const Route&) const = default;
};

// A search from scratch; none when the destination cannot be reached.
[[nodiscard]] std::optional<Route> search_route(const FlightGraph& graph, const KnownNodes& known, uint32_t from,
                                                uint32_t to);

}  // namespace quarnel_app::ui_taxi::routing
