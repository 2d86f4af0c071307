// The flight tables the flight map reads: the flight points, the flight paths between them with
// their prices, and the continents' flight-map rectangles; with the flight graph built from them
// once, and the known-node mask the server sends with a flight map.
#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/ecs/system_param.hpp"
#include "quarnel_formats/taxi.hpp"
#include "quarnel_formats/world_map.hpp"

namespace quarnel_assets {
struct WorldAssets;
}

namespace quarnel_app::ui_taxi::routing {

// Flight maps address node ids 1 to 256 only.
inline constexpr uint32_t kMaxNode = 256;

// 8 words, bit (n - 1) % 32 of word (n - 1) / 32 for node n, as the server sends them.
using KnownNodes = std::array<uint32_t, 8>;

[[nodiscard]] constexpr bool is_known(const KnownNodes& mask, uint32_t node) {
    if (node == 0 || node > kMaxNode) return false;
    return (mask[(node - 1) / 32] >> ((node - 1) % 32) & 1u) != 0;
}
constexpr void set_known(KnownNodes& mask, uint32_t node) {
    if (node == 0 || node > kMaxNode) return;
    mask[(node - 1) / 32] |= 1u << ((node - 1) % 32);
}

// The length of a flight path with a missing end point: far longer than any real one.
inline constexpr float kUnplacedLength = 8.5070587e37f;

// One flight path out of a node: where it ends, its price and its length.
struct FlightEdge {
    uint32_t to = 0;
    uint32_t cost = 0;
    float length = 0;
    bool operator==(const FlightEdge&) const = default;
};

// The flight graph: the paths out of every node, each node's in path-id order. Paths that end
// outside 1..256 are left out, since no flight map can name their end.
class FlightGraph {
public:
    FlightGraph() = default;
    FlightGraph(const quarnel_formats::taxi::TaxiNodes& nodes, const quarnel_formats::taxi::TaxiPaths& paths);

    [[nodiscard]] const std::vector<FlightEdge>& from(uint32_t node) const;

private:
    std::vector<std::vector<FlightEdge>> low_;  // by node id, 0..256
    std::unordered_map<uint32_t, std::vector<FlightEdge>> high_;  // starts above 256
};

// The straight-line distance between two flight points; kUnplacedLength when either is missing.
[[nodiscard]] float path_length(const quarnel_formats::taxi::TaxiNode* a, const quarnel_formats::taxi::TaxiNode* b);

struct TaxiCatalogs {
    quarnel_formats::taxi::TaxiNodes nodes;
    quarnel_formats::taxi::TaxiPaths paths;
    quarnel_formats::world_map_continent::WorldMapContinentCatalog continents;
    FlightGraph graph;

    static TaxiCatalogs make(quarnel_formats::taxi::TaxiNodes nodes, quarnel_formats::taxi::TaxiPaths paths,
                             quarnel_formats::world_map_continent::WorldMapContinentCatalog continents);
};

// Loads the three tables once, as soon as the archives are there; a failure leaves the flight map
// without tables for the run.
void load_taxi_catalogs(engine::Commands commands,
                        engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets, engine::Local<bool> done);

}  // namespace quarnel_app::ui_taxi::routing
