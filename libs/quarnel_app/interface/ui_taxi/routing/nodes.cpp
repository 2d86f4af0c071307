/*
 * Turns the flight points a player knows on one continent into map entries with a picture
 * position, legs and a price. build_nodes drives the rest: it picks and orders the rows, asks
 * search_route for a path to each, then prices that path through discounted_price and draws it
 * through legs_of. The nodes and routes vectors grow together, so one index serves both.
 */
#include "quarnel_app/interface/ui_taxi/routing/nodes.hpp"

#include <algorithm>
#include <cmath>

namespace quarnel_app::ui_taxi::routing {

namespace taxi = quarnel_formats::taxi;
using quarnel_formats::world_map_continent::WorldMapContinent;
using quarnel_ui::script::taxi::TaxiHop;
using quarnel_ui::script::taxi::TaxiNodeType;

std::pair<float, float> flight_map_uv(const WorldMapContinent& c, float x, float y) {
    // The flight-map rectangle pairs the axes crosswise: u runs against world y over the x span,
    // v along world x over the y span.
    return {(c.taxi_max_y - y) / (c.taxi_max_x - c.taxi_min_x), (x - c.taxi_min_x) / (c.taxi_max_y - c.taxi_min_y)};
}

double discount_of(const DiscountFacts& facts) {
    // The single-precision constants, widened.
    constexpr double kReputation = double(0.1f), kRank = double(0.05f);
    // The parts add up: rung 5, a PvP-flagged master and rank 8 give about 0.1 + 0.05 + 0.05 =
    // 0.2, since rank 8 passes both rank tests.
    double d = facts.rung >= 5 ? kReputation : 0.0;
    if (facts.master_pvp && facts.pvp_rank) {
        if (*facts.pvp_rank >= 6) d += kRank;
        if (*facts.pvp_rank >= 8) d += kRank;
    }
    return d;
}

// The product is narrowed to float before rounding, and that can decide a half: cost 50 at the
// widened 0.05f falls just under 47.5, narrows to 47.5 and, in the default rounding mode, goes to
// the even 48.
uint32_t discounted_price(uint32_t cost, double discount) {
    const float price = std::nearbyint(float(double(cost) * (1.0 - discount)));
    // Written as a negation so that NaN also ends as 0.
    if (!(price > 0.0f)) return 0;
    // Converting a float this large to uint32_t is undefined. Cost 4294967295 at no discount gets
    // here, because float rounds it up to 4294967296.
    if (price >= 4294967296.0f) return 0xFFFFFFFFu;
    return uint32_t(price);
}

namespace {

std::vector<TaxiHop> legs_of(const TaxiCatalogs& catalogs, const WorldMapContinent& continent, const Route& route) {
    std::vector<TaxiHop> legs;
    for (size_t i = 1; i < route.nodes.size(); ++i) {
        const taxi::TaxiNode* a = catalogs.nodes.get(route.nodes[i - 1]);
        const taxi::TaxiNode* b = catalogs.nodes.get(route.nodes[i]);
        // A node without a row costs the legs on both sides of it; the other legs are kept.
        if (!a || !b) continue;
        const auto [au, av] = flight_map_uv(continent, a->x, a->y);
        const auto [bu, bv] = flight_map_uv(continent, b->x, b->y);
        legs.push_back({au, av, bu, bv});
    }
    return legs;
}

}  // namespace

std::optional<NodeList> build_nodes(const TaxiCatalogs& catalogs, uint32_t current, const KnownNodes& known,
                                    std::optional<double> discount) {
    const taxi::TaxiNode* here = catalogs.nodes.get(current);
    if (!here) return std::nullopt;
    const WorldMapContinent* continent = catalogs.continents.get(here->map_id);
    if (!continent) return std::nullopt;

    std::vector<const taxi::TaxiNode*> listed;
    for (const auto& [id, row] : catalogs.nodes.rows())
        if (row.map_id == here->map_id && is_known(known, id)) listed.push_back(&row);
    // Fixes the display order by id, whatever order rows() yields.
    std::sort(listed.begin(), listed.end(), [](const auto* a, const auto* b) { return a->id < b->id; });

    NodeList out;
    out.map_id = here->map_id;
    for (const taxi::TaxiNode* node : listed) {
        const auto [u, v] = flight_map_uv(*continent, node->x, node->y);
        if (node->id == current) {
            out.nodes.push_back({node->name, {}, u, v, 0, TaxiNodeType::Current});
            out.routes.push_back({{current}, 0});
            continue;
        }
        std::optional<Route> route = search_route(catalogs.graph, known, current, node->id);
        // An unreachable node is left out of both vectors, which keeps their indices matched.
        if (!route) continue;
        const uint32_t price = discount ? discounted_price(route->cost, *discount) : 0;
        out.nodes.push_back({node->name, legs_of(catalogs, *continent, *route), u, v, price, TaxiNodeType::Reachable});
        // Moved last, because the cost and the legs above are read from the route.
        out.routes.push_back(std::move(*route));
    }
    return out;
}

}  // namespace quarnel_app::ui_taxi::routing
