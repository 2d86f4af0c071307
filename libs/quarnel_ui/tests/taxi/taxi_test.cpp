// The flight map functions through a full host: the nodes' type words, names, positions, prices and
// route hops with their defaults for a node that is not there, the flights and the close request
// the game side takes, the map texture put on a region, and the on-flight test of the player.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/taxi/state.hpp"
#include "quarnel_ui/tests/char_stats/sheet_fixture.hpp"

namespace quarnel_ui::script::testing {
namespace {

using taxi::TaxiNodeType;
using taxi::TaxiUiNode;
using taxi::TaxiUiState;

// Node 1 the current one (no hops), node 2 reachable over three hops, node 3 distant.
TaxiUiState eastern_map() {
    // Every coordinate is a sum of powers of two, so a float holds it exactly and the tests can
    // compare printed text such as "0.0625" without rounding.
    TaxiUiState map;
    map.map_texture = "Interface\\TaxiFrame\\TAXIMAP0";
    // Each node lists name, hops, x, y, price and type, and each hop is source x, source y,
    // destination x, destination y. The hops of node 2 form a chain: they start at node 1's
    // position, each begins where the one before ended, and the last ends at node 2's own
    // position.
    map.nodes = {
        TaxiUiNode{"Stormwind", {}, 0.25f, 0.5f, 0, TaxiNodeType::Current},
        TaxiUiNode{"Ironforge",
                   {{0.25f, 0.5f, 0.375f, 0.25f}, {0.375f, 0.25f, 0.5f, 0.125f}, {0.5f, 0.125f, 0.625f, 0.0625f}},
                   0.625f, 0.0625f, 120, TaxiNodeType::Reachable},
        TaxiUiNode{"Darkshire", {}, 0.75f, 0.875f, 4000, TaxiNodeType::Distant},
    };
    return map;
}

TEST(TaxiApi, NodesAndRoutesWithTheirDefaults) {
    SheetHost t;
    // Without a stored map the getters answer defaults instead of raising, so a script may call
    // them while the flight map is closed.
    const AnswerCase closed[] = {
        {"NumTaxiNodes()", "0"},         {"TaxiNodeGetType(1)", "NONE"},     {"TaxiNodeName(1)", ""},
        {"TaxiNodePosition(1)", "0,0"}, {"TaxiNodeCost(1)", "0"},           {"GetNumRoutes(1)", "0"},
        {"TaxiGetSrcX(1, 1)", "0"},
    };
    for (const AnswerCase& c : closed) EXPECT_EQ(t.answer(c.call), c.want) << c.call;

    t.host.set_taxi(eastern_map());
    // Nodes and hops count from 1, so 0, -1 and anything past the end get the same defaults as a
    // closed map. TaxiGetSrcY(2, 2) reads the second hop, {0.375, 0.25, 0.5, 0.125}, and gives
    // 0.25. Node 1 has no hops, so even its hop 1 answers 0.
    const AnswerCase open[] = {
        {"NumTaxiNodes()", "3"},
        {"TaxiNodeGetType(1)", "CURRENT"},
        {"TaxiNodeGetType(2)", "REACHABLE"},
        {"TaxiNodeGetType('3')", "DISTANT"},
        {"TaxiNodeGetType(0)", "NONE"},
        {"TaxiNodeGetType(4)", "NONE"},
        {"TaxiNodeGetType(-1)", "NONE"},
        {"TaxiNodeName(2)", "Ironforge"},
        {"TaxiNodeName(4)", ""},
        {"TaxiNodePosition(3)", "0.75,0.875"},
        {"TaxiNodePosition(0)", "0,0"},
        {"TaxiNodeCost(3)", "4000"},
        {"TaxiNodeCost(4)", "0"},
        {"GetNumRoutes(2)", "3"},
        {"GetNumRoutes(1)", "0"},
        {"GetNumRoutes(9)", "0"},
        {"TaxiGetSrcX(2, 1)", "0.25"},
        {"TaxiGetSrcY(2, 2)", "0.25"},
        {"TaxiGetDestX(2, 3)", "0.625"},
        {"TaxiGetDestY(2, 3)", "0.0625"},
        {"TaxiGetDestX(2, 4)", "0"},
        {"TaxiGetSrcX(2, 0)", "0"},
        {"TaxiGetSrcX(2, -1)", "0"},
        {"TaxiGetSrcX(1, 1)", "0"},
        {"TaxiGetDestY(4, 1)", "0"},
    };
    for (const AnswerCase& c : open) EXPECT_EQ(t.answer(c.call), c.want) << c.call;
    // A number that is out of range gets a default, but a missing argument or one that is no
    // number raises. That holds for the two functions that return no node data as well.
    for (const char* call : {"TaxiNodeGetType()", "TaxiNodeName('x')", "TaxiNodePosition({})", "TaxiNodeCost(nil)",
                             "GetNumRoutes()", "TaxiGetSrcX('a', 1)", "TaxiNodeSetCurrent('x')", "TakeTaxiNode()"})
        EXPECT_NE(t.answer(call).find("bad argument #1"), std::string::npos) << call;
    // The node number is accepted here, so the error names the missing hop.
    EXPECT_NE(t.answer("TaxiGetDestY(2)").find("bad argument #2"), std::string::npos);

    // TaxiNodeSetCurrent leaves the map and the requests as they are.
    ASSERT_TRUE(t.host.run("TaxiNodeSetCurrent(2)"));
    // The whole state is compared, so a change to any compared field would show. The empty queue
    // after it shows that setting the current node requests no flight.
    EXPECT_EQ(t.host.model_mut()->taxi, eastern_map());
    EXPECT_TRUE(t.host.take_taxi_node().empty());
}

TEST(TaxiApi, FlightsAndCloseWaitForTheGameSide) {
    SheetHost t;
    // Any node number from 0 up is queued, with or without a map.
    ASSERT_TRUE(t.host.run("TakeTaxiNode(0) TakeTaxiNode(-1) TakeTaxiNode(99) CloseTaxiMap() CloseTaxiMap()"));
    t.host.set_taxi(eastern_map());
    ASSERT_TRUE(t.host.run("TakeTaxiNode('2')"));
    // Clearing the map does not drop waiting flights. 0 and 99 were asked for before there was a
    // map and 2 while one was stored; all three come out in call order, and -1 was never queued.
    t.host.set_taxi(std::nullopt);
    EXPECT_EQ(t.host.take_taxi_node(), (std::vector<uint64_t>{0, 99, 2}));
    EXPECT_TRUE(t.host.take_taxi_node().empty());
    // Unlike the flights, closing is a single flag: two CloseTaxiMap calls give one true, and
    // taking it clears it.
    EXPECT_TRUE(t.host.take_taxi_close());
    EXPECT_FALSE(t.host.take_taxi_close());
}

TEST(TaxiApi, SetTaxiMapPutsTheMapTextureOnARegion) {
    SheetHost t;
    ASSERT_TRUE(t.host.run("map_frame = CreateFrame('Frame') map_texture = map_frame:CreateTexture()"));
    // No map: the region keeps what it shows.
    EXPECT_EQ(t.answer("SetTaxiMap(map_texture)"), "");
    EXPECT_EQ(t.answer("map_texture:GetTexture()"), "nil");
    t.host.set_taxi(eastern_map());
    EXPECT_EQ(t.answer("SetTaxiMap(map_texture)"), "");
    EXPECT_EQ(t.answer("map_texture:GetTexture()"), "Interface\\TaxiFrame\\TAXIMAP0");
    // The region now has a texture to lose, which the first check without a map could not show.
    // SetTaxiMap must leave it in place.
    t.host.set_taxi(std::nullopt);
    EXPECT_EQ(t.answer("SetTaxiMap(map_texture)"), "");
    EXPECT_EQ(t.answer("map_texture:GetTexture()"), "Interface\\TaxiFrame\\TAXIMAP0");

    // A map is stored again so that the refusals below come from the argument and not from a
    // missing map.
    t.host.set_taxi(eastern_map());
    // Each case gets one step further: no argument, a wrong type, a table without an object's
    // identity, and a real object that is a frame where a region is needed.
    const AnswerCase refused[] = {
        {"SetTaxiMap()", "bad argument #1 (table expected, got no value)"},
        {"SetTaxiMap('map')", "bad argument #1 (table expected, got string)"},
        {"SetTaxiMap({})", "not a quarnel frame/region object (missing T[0] identity)"},
        {"SetTaxiMap(map_frame)", "stale or invalid region handle"},
    };
    for (const AnswerCase& c : refused) EXPECT_NE(t.answer(c.call).find(c.want), std::string::npos) << c.call << t.answer(c.call);
}

TEST(TaxiApi, UnitOnTaxiAsksOnlyForThePlayerToken) {
    SheetHost t;
    EXPECT_EQ(t.answer("UnitOnTaxi('player')"), "nil");
    t.host.set_on_taxi(true);
    // The flag does not depend on a stored map.
    const AnswerCase cases[] = {
        {"UnitOnTaxi('player')", "1"}, {"UnitOnTaxi('Player')", "1"}, {"UnitOnTaxi('PLAYER')", "1"},
        {"UnitOnTaxi('target')", "nil"}, {"UnitOnTaxi('playerpet')", "nil"}, {"UnitOnTaxi('player ')", "nil"},
        {"UnitOnTaxi(1)", "nil"},
    };
    // Letter case is ignored but the whole word must match, so 'playerpet' and 'player ' with its
    // trailing space give nil although the flag is set. The number 1 is taken as an ordinary unit
    // that does not match.
    for (const AnswerCase& c : cases) EXPECT_EQ(t.answer(c.call), c.want) << c.call;
    // Values that are neither string nor number get the usage text instead of a quiet nil.
    for (const char* call : {"UnitOnTaxi()", "UnitOnTaxi(nil)", "UnitOnTaxi({})", "UnitOnTaxi(true)"})
        EXPECT_NE(t.answer(call).find("Usage: UnitOnTaxi(\"unit\")"), std::string::npos) << call;
    t.host.set_on_taxi(false);
    EXPECT_EQ(t.answer("UnitOnTaxi('Player')"), "nil");
}

}  // namespace
}  // namespace quarnel_ui::script::testing
