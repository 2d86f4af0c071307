// The flight map's node list: every known flight point of the current node's continent with its
// place on the flight-map picture, the route to it, the legs of that route and its price after the
// flight master's discount; and the routes kept for the player's pick.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "quarnel_app/interface/ui_taxi/routing/catalogs.hpp"
#include "quarnel_app/interface/ui_taxi/routing/search.hpp"
#include "quarnel_ui/script/taxi/state.hpp"

namespace quarnel_app::ui_taxi::routing {

using quarnel_ui::script::taxi::TaxiUiNode;

// The routes of the node list shown now: element i belongs to node i + 1.
struct TaxiRouteCache {
    std::vector<Route> routes;
};

// A world point's place on the flight map of a continent (u from the left, v from the bottom of the
// picture); unclamped.
[[nodiscard]] std::pair<float, float> flight_map_uv(const quarnel_formats::world_map_continent::WorldMapContinent& c,
                                                    float x, float y);

// What the price depends on: the flight master's reaction rung towards the player, whether it is
// PvP flagged (unit flags 0x1000) and the player's PvP rank.
struct DiscountFacts {
    uint8_t rung = 0;
    bool master_pvp = false;
    std::optional<uint8_t> pvp_rank;
};
inline constexpr uint32_t kPvpFlag = 0x1000;
[[nodiscard]] double discount_of(const DiscountFacts& facts);
// A route's price with the discount, in whole copper.
[[nodiscard]] uint32_t discounted_price(uint32_t cost, double discount);

struct NodeList {
    uint32_t map_id = 0;
    std::vector<TaxiUiNode> nodes;
    std::vector<Route> routes;
};

// The node list of a flight map shown at `current` with that mask; `discount` none when the flight
// master's or the player's fields are missing (every price is then 0). None without the current
// node's row or its continent's.
[[nodiscard]] std::optional<NodeList> build_nodes(const TaxiCatalogs& catalogs, uint32_t current,
                                                  const KnownNodes& known, std::optional<double> discount);

}  // namespace quarnel_app::ui_taxi::routing
