// The flight map's routes and node list over small flight tables: the known-node mask, the search's
// order (length, then fewer legs, then the smaller node id), nodes left out, the flight-map places
// and legs, and the prices with the flight master's discount.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "quarnel_app/interface/ui_taxi/routing/catalogs.hpp"
#include "quarnel_app/interface/ui_taxi/routing/nodes.hpp"
#include "quarnel_app/interface/ui_taxi/routing/search.hpp"

namespace quarnel_app::ui_taxi::routing {
namespace {

namespace taxi = quarnel_formats::taxi;
using quarnel_formats::world_map_continent::WorldMapContinent;
using quarnel_formats::world_map_continent::WorldMapContinentCatalog;
using quarnel_ui::script::taxi::TaxiHop;
using quarnel_ui::script::taxi::TaxiNodeType;
using Nodes = std::vector<uint32_t>;

// tables() gives a continent row to kMap only, so a node on kOtherMap has a position but no flight
// map.
constexpr uint32_t kMap = 0, kOtherMap = 1;

// With z and map defaulted, a row such as {2, 5, 0} is enough for a node on the ground of kMap.
struct Point {
    uint32_t id;
    float x, y, z = 0;
    uint32_t map = kMap;
};
// A path runs one way, from "from" to "to". The way back needs a row of its own and may have
// another price.
struct Path {
    uint32_t id, from, to, cost;
};

// The continent of kMap: flight-map rectangle x -100..100, y -50..150.
WorldMapContinent continent() {
    WorldMapContinent c;
    c.map_id = kMap;
    // Both spans are 200, which keeps the expected places simple but cannot show which span
    // divides which axis. The axis test changes the rectangle for that reason.
    c.taxi_min_x = -100, c.taxi_max_x = 100, c.taxi_min_y = -50, c.taxi_max_y = 150;
    return c;
}

// Only the given points get a node row. A path may still name an id that has none, which is how
// the tests make rowless nodes.
TaxiCatalogs tables(const std::vector<Point>& points, const std::vector<Path>& paths) {
    taxi::TaxiNodes nodes;
    for (const Point& p : points)
        nodes.nodes[p.id] = taxi::TaxiNode{p.id, p.map, p.x, p.y, p.z, "Node " + std::to_string(p.id), 0, 0};
    taxi::TaxiPaths table;
    for (const Path& p : paths) table.add({p.id, p.from, p.to, p.cost});
    WorldMapContinentCatalog continents;
    continents.by_map[kMap] = continent();
    return TaxiCatalogs::make(std::move(nodes), std::move(table), std::move(continents));
}

// The mask starts with all bits clear, so exactly the listed ids are known. Ids outside 1 to 256
// have no bit and do not belong in the list.
KnownNodes known(const Nodes& ids) {
    KnownNodes mask{};
    for (uint32_t id : ids) set_known(mask, id);
    return mask;
}

TEST(TaxiRoutes, TheMaskKnowsOnlyIdsOneTo256ByTheirBit) {
    struct Case {
        uint32_t node;
        size_t word;
        uint32_t bit;
    };
    // Id n sits in word (n - 1) / 32 at bit (n - 1) % 32. For 200 that is 199 = 6 * 32 + 7, so
    // word 6, bit 7.
    for (const Case c : {Case{1, 0, 0}, {32, 0, 31}, {33, 1, 0}, {200, 6, 7}, {256, 7, 31}}) {
        KnownNodes mask{};
        mask[c.word] = 1u << c.bit;
        EXPECT_TRUE(is_known(mask, c.node)) << c.node;
        // The following id checks the edges: 33 lies in the next word after 32, and 257 lies past
        // the last word.
        EXPECT_FALSE(is_known(mask, c.node + 1)) << c.node;
    }
    KnownNodes all;
    // With every bit set, a refusal can only come from the range check. Id 0 needs it as well,
    // since 0 - 1 wraps around in unsigned arithmetic.
    all.fill(0xFFFFFFFFu);
    EXPECT_FALSE(is_known(all, 0));
    EXPECT_FALSE(is_known(all, 257));
    EXPECT_FALSE(is_known(all, 0xFFFFFFFFu));
}

TEST(TaxiRoutes, SearchOrdersByLengthThenLegsThenNodeId) {
    struct Case {
        const char* what;
        std::vector<Point> points;
        std::vector<Path> paths;
        Nodes mask;
        uint32_t to;
        std::optional<Route> route;
    };
    // The legs of 5 and 5 add up to the direct 10 exactly, so a tie in length can be settled by
    // the number of legs, even when the direct path costs 40 and the other way 10.
    const std::vector<Point> line{{1, 0, 0}, {2, 5, 0}, {3, 10, 0}};
    // 2 and 3 lie alike between 1 and 4; the cheaper leg is 3's, and its paths come first by id.
    const std::vector<Point> diamond{{1, 0, 0}, {2, 5, 5}, {3, 5, -5}, {4, 10, 0}};
    // Each leg is the root of 50 long, about 7.07, so both ways measure the same with two legs
    // each. The way over 2 costs 20 and the way over 3 costs 2, and 2 still wins: price plays no
    // part in the order.
    const std::vector<Path> diamond_paths{{1, 1, 3, 1}, {2, 3, 4, 1}, {3, 1, 2, 10}, {4, 2, 4, 10}};
    // Going round by 4 is about 1000 yards and costs 100, yet it beats the way over rowless node 2
    // for a price of 2. The capped price would otherwise wrap, as 0xFFFFFFF0 + 0x100 leaves 0xF0.
    // The last case shows that the start need not be in the mask, while the nodes after it must
    // be.
    const Case cases[] = {
        {"equal lengths: the direct path's single leg wins",
         line, {{1, 1, 2, 5}, {2, 2, 3, 5}, {3, 1, 3, 40}}, {1, 2, 3}, 3, Route{{1, 3}, 40}},
        {"no direct path: over the node between, prices summed",
         line, {{1, 1, 2, 5}, {2, 2, 3, 7}}, {1, 2, 3}, 3, Route{{1, 2, 3}, 12}},
        {"equal length and legs: through the smaller node id", diamond, diamond_paths, {1, 2, 3, 4}, 4,
         Route{{1, 2, 4}, 20}},
        {"the smaller id unknown: through the other", diamond, diamond_paths, {1, 3, 4}, 4, Route{{1, 3, 4}, 2}},
        {"only through a node the player does not know", line, {{1, 1, 2, 5}, {2, 2, 3, 7}}, {1, 3}, 3, std::nullopt},
        {"the destination itself unknown", line, {{1, 1, 3, 5}}, {1, 2}, 3, std::nullopt},
        {"a path the other way round leads nowhere", line, {{1, 3, 1, 5}}, {1, 3}, 3, std::nullopt},
        {"a node without a row is the longest way round",
         {{1, 0, 0}, {3, 10, 0}, {4, 0, 500}},
         {{1, 1, 2, 1}, {2, 2, 3, 1}, {3, 1, 4, 50}, {4, 4, 3, 50}}, {1, 2, 3, 4}, 3, Route{{1, 4, 3}, 100}},
        {"through rowless nodes when nothing else leads there",
         {{1, 0, 0}, {3, 10, 0}}, {{1, 1, 2, 1}, {2, 2, 3, 1}}, {1, 2, 3}, 3, Route{{1, 2, 3}, 2}},
        {"a price past 32 bits is held at the largest",
         line, {{1, 1, 2, 0xFFFFFFF0u}, {2, 2, 3, 0x100}}, {1, 2, 3}, 3, Route{{1, 2, 3}, 0xFFFFFFFFu}},
        {"a path to an id past 256 is never taken",
         {{1, 0, 0}, {3, 10, 0}, {300, 5, 0}}, {{1, 1, 300, 1}, {2, 300, 3, 1}}, {1, 3}, 3, std::nullopt},
        {"a start past 256 flies to known nodes", {{300, 0, 0}, {3, 10, 0}}, {{1, 300, 3, 9}}, {3}, 3,
         Route{{300, 3}, 9}},
    };
    for (const Case& c : cases) {
        const TaxiCatalogs t = tables(c.points, c.paths);
        // The first point of a case is its start, so the order of the points matters there.
        const uint32_t from = c.points.front().id;
        EXPECT_EQ(search_route(t.graph, known(c.mask), from, c.to), c.route) << c.what;
    }
}

TEST(TaxiRoutes, FlightMapPlacesCrossTheAxes) {
    struct Case {
        float x, y, u, v;
    };
    // u = (150 - y) / 200, v = (x + 100) / 200.
    for (const Case c : {Case{-100, 150, 0, 0}, {100, -50, 1, 1}, {0, 50, 0.5f, 0.5f}, {-300, 350, -1, -1}}) {
        // The place on the map takes u from the world's y and v from its x. (-300, 350) gives (150
        // - 350) / 200 = -1 and (-300 + 100) / 200 = -1, so places outside the rectangle are not
        // clamped.
        const auto [u, v] = flight_map_uv(continent(), c.x, c.y);
        EXPECT_FLOAT_EQ(u, c.u) << c.x << " " << c.y;
        EXPECT_FLOAT_EQ(v, c.v) << c.x << " " << c.y;
    }
    WorldMapContinent narrow = continent();
    // The spans are now 400 for x and 100 for y. At (100, 0), u is (50 - 0) / 400 = 0.125 and v is
    // (100 - 0) / 100 = 1, so each offset is divided by the span of the other axis.
    narrow.taxi_max_y = 50, narrow.taxi_min_y = -50, narrow.taxi_min_x = 0, narrow.taxi_max_x = 400;
    const auto [u, v] = flight_map_uv(narrow, 100, 0);
    EXPECT_FLOAT_EQ(u, 50.0f / 400.0f) << "u divides by the x span";
    EXPECT_FLOAT_EQ(v, 100.0f / 100.0f) << "v divides by the y span";
}

TEST(TaxiRoutes, DiscountsAndPrices) {
    struct Case {
        DiscountFacts facts;
        uint32_t cost, price;
    };
    // Rung 5 or 6 takes off 0.1. A PvP master adds 0.05 for ranks 6 and 7 and 0.1 for rank 8, so
    // {6, true, 7} pays 85 of 100. Without a PvP master the rank counts for nothing. The largest
    // price must stay as it is, although single precision would round it up to 2^32.
    const Case cases[] = {
        {{4, false, 8}, 100, 100},
        {{4, true, 8}, 100, 90},
        {{5, false, 8}, 100, 90},
        {{6, true, 8}, 100, 80},
        {{6, true, 7}, 100, 85},
        {{0, true, 6}, 100, 95},
        {{0, true, 5}, 100, 100},
        {{0, true, std::nullopt}, 100, 100},
        {{6, false, 8}, 100, 90},
        // 15 × 0.9 lands on 13.5 in single precision, which rounds to the even 14.
        {{5, false, std::nullopt}, 15, 14},
        {{0, false, std::nullopt}, 0xFFFFFFFFu, 0xFFFFFFFFu},
        {{6, true, 8}, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(discounted_price(c.cost, discount_of(c.facts)), c.price)
            << int(c.facts.rung) << " " << c.facts.master_pvp << " " << int(c.facts.pvp_rank.value_or(255));
    // An exact comparison: the parts are single-precision constants added as doubles, and
    // double(0.1f) is slightly more than 0.1. Writing 0.2 here would not match.
    EXPECT_EQ(discount_of({6, true, 8}), double(0.1f) + double(0.05f) + double(0.05f));
}

// 1 – 2 – 3 on the continent, 4 off in a corner that no path reaches, 5 on another map, 300 past the
// mask's range.
TaxiCatalogs network() {
    // The prices differ by direction, 30 from 1 to 2 but 25 back, so a route read backwards shows
    // up. Nodes 5 and 300 do have paths from 1, so only their map and their id can keep them off
    // the list.
    return tables({{1, 0, 50}, {2, 50, 50}, {3, 50, 100}, {4, -90, -40}, {5, 0, 0, 0, kOtherMap}, {300, 10, 10}},
                  {{1, 1, 2, 30}, {2, 2, 3, 70}, {3, 3, 2, 70}, {4, 1, 5, 5}, {5, 1, 300, 5}, {6, 2, 1, 25}});
}

TEST(TaxiNodeList, ListsKnownReachableNodesOfTheMapInIdOrder) {
    const TaxiCatalogs t = network();
    KnownNodes mask = known({1, 2, 3, 4, 5});
    // Also marks ids 225 to 256 as known. They have neither rows nor paths here, so they must not
    // add anything to the list.
    mask[7] = 0xFFFFFFFFu;
    const auto list = build_nodes(t, 2, mask, std::nullopt);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->map_id, kMap);
    std::vector<std::pair<std::string, TaxiNodeType>> shown;
    for (const auto& n : list->nodes) shown.emplace_back(n.name, n.node_type);
    // The current node keeps its place by id; nothing leads to 4.
    EXPECT_EQ(shown, (std::vector<std::pair<std::string, TaxiNodeType>>{{"Node 1", TaxiNodeType::Reachable},
                                                                        {"Node 2", TaxiNodeType::Current},
                                                                        {"Node 3", TaxiNodeType::Reachable}}));
    // The routes run parallel to the nodes: routes[i] belongs to nodes[i]. The current node keeps
    // a route of just itself at price 0, which holds the numbering together.
    EXPECT_EQ(list->routes, (std::vector<Route>{{{2, 1}, 25}, {{2}, 0}, {{2, 3}, 70}}));
    EXPECT_EQ(list->nodes[1].cost, 0u);

    // A discount of 0.0 means the discount is known and is nothing, unlike std::nullopt, which
    // leaves the nodes unpriced.
    const auto from_one = build_nodes(t, 1, mask, 0.0);
    ASSERT_TRUE(from_one);
    ASSERT_EQ(from_one->nodes.size(), 3u);
    EXPECT_EQ(from_one->nodes[0].node_type, TaxiNodeType::Current);
    EXPECT_EQ(from_one->nodes[0].cost, 0u) << "the current node is free even with a known master";
    EXPECT_TRUE(from_one->nodes[0].hops.empty());
    EXPECT_EQ(from_one->routes, (std::vector<Route>{{{1}, 0}, {{1, 2}, 30}, {{1, 2, 3}, 100}}));
}

TEST(TaxiNodeList, PlacesLegsAndPrices) {
    const TaxiCatalogs t = network();
    const KnownNodes mask = known({1, 2, 3});
    // The expected places come from the same function that the list uses, whose results are
    // checked on their own above, so exact float comparison works here.
    const auto uv = [](float x, float y) { return flight_map_uv(continent(), x, y); };
    const auto [u1, v1] = uv(0, 50);
    const auto [u2, v2] = uv(50, 50);
    const auto [u3, v3] = uv(50, 100);

    const auto list = build_nodes(t, 1, mask, discount_of({6, true, 8}));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->nodes.size(), 3u);
    const auto& three = list->nodes[2];
    EXPECT_EQ(three.x, u3);
    EXPECT_EQ(three.y, v3);
    // Each hop carries both of its ends, and the second begins where the first stops. In numbers:
    // (0.5, 0.5) to (0.5, 0.75), then on to (0.25, 0.75).
    EXPECT_EQ(three.hops, (std::vector<TaxiHop>{{u1, v1, u2, v2}, {u2, v2, u3, v3}}));
    EXPECT_EQ(three.cost, 80u) << "100 copper with a discount of 0.2";
    EXPECT_EQ(list->routes[2].cost, 100u) << "the route keeps the undiscounted sum";
    EXPECT_EQ(list->nodes[0].cost, 0u);

    // The same nodes are listed with the same routes, but without a discount every price shown is
    // 0 and not the full sum.
    const auto unpriced = build_nodes(t, 1, mask, std::nullopt);
    ASSERT_TRUE(unpriced);
    for (const auto& n : unpriced->nodes) EXPECT_EQ(n.cost, 0u) << n.name << ": no discount inputs, no price";
}

TEST(TaxiNodeList, ALegWithARowlessNodeIsSkipped) {
    // Node 2 exists only as an end of the two paths. The search may cross it, but it has no place
    // on the map to draw.
    const TaxiCatalogs t = tables({{1, 0, 50}, {3, 50, 100}}, {{1, 1, 2, 1}, {2, 2, 3, 1}});
    const auto list = build_nodes(t, 1, known({1, 2, 3}), std::nullopt);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->nodes.size(), 2u) << "2 has no row, so it is never listed";
    // Both legs touch node 2, so no hop is left, while the route below still names it and keeps
    // its price of 2.
    EXPECT_TRUE(list->nodes[1].hops.empty());
    EXPECT_EQ(list->routes[1], (Route{{1, 2, 3}, 2}));
}

TEST(TaxiNodeList, NothingWithoutTheCurrentNodeOrItsContinent) {
    const TaxiCatalogs t = network();
    EXPECT_FALSE(build_nodes(t, 99, known({1, 2}), std::nullopt)) << "no row for the current node";
    // Node 5 has its row, so the refusal comes from kOtherMap having no continent.
    EXPECT_FALSE(build_nodes(t, 5, known({1, 5}), std::nullopt)) << "no continent row for its map";
}

}  // namespace
}  // namespace quarnel_app::ui_taxi::routing
