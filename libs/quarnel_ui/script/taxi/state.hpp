// The open flight map as the game side stores it: the map texture and the flight nodes with their
// routes, prices and positions, all worked out by the game side.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quarnel_ui::script::taxi {

// A node's relation to the player.
enum class TaxiNodeType : uint8_t { Current, Reachable, Distant };

// One straight segment of a route: source x, source y, destination x, destination y.
using TaxiHop = std::array<float, 4>;

struct TaxiUiNode {
    std::string name{};
    std::vector<TaxiHop> hops{};  // from the current node to this one, in flight order
    float x = 0;                  // the position on the flight map
    float y = 0;
    uint32_t cost = 0;  // copper
    TaxiNodeType node_type = TaxiNodeType::Current;
    bool operator==(const TaxiUiNode&) const = default;
};

struct TaxiUiState {
    std::string map_texture{};  // the texture SetTaxiMap puts on a region
    std::vector<TaxiUiNode> nodes{};
    bool operator==(const TaxiUiState&) const = default;
};

}  // namespace quarnel_ui::script::taxi
