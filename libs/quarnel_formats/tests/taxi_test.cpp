// Flight points, connections and path nodes.
#include <gtest/gtest.h>

#include "quarnel_formats/taxi.hpp"
#include "tests/fixtures/dbc_writer.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace {

using quarnel_fixtures::DbcWriter;
using quarnel_fixtures::loc;
using namespace quarnel_formats::taxi;

TEST(Taxi, LoadsNodesPathsAndSortedPathNodes) {
    DbcWriter nodes(16);
    nodes.row({1, 0, 1.0f, 2.0f, 3.0f, loc("Stormwind"), 541, 542});
    // This row ends after the name, without the two mount cells. Its blank name does not drop it:
    // the catalog still counts two nodes.
    nodes.row({2, 1, 4.0f, 5.0f, 6.0f, loc("")});
    DbcWriter paths(4);
    paths.row({10, 1, 2, 500});
    paths.row({11, 1, 2, 700});  // same pair, later row
    // Node 3 has no row in the nodes table, and the paths still load.
    paths.row({12, 2, 3, 100});
    DbcWriter path_nodes(9);
    // The third cell is the position along route 7: 2, 0, 1, 1 in file order. Sorting gives ids 2,
    // 3, 4, 1, and the delay of 30 moves to the front with id 2.
    path_nodes.row({1, 7, 2, 0, 1.0f, 0.0f, 0.0f, 0, 0});
    path_nodes.row({2, 7, 0, 0, 2.0f, 0.0f, 0.0f, 2, 30});
    path_nodes.row({3, 7, 1, 1, 3.0f, 0.0f, 0.0f, 1, 0});
    path_nodes.row({4, 7, 1, 1, 4.0f, 0.0f, 0.0f, 0, 0});
    quarnel_fixtures::MemoryChain data({{"DBFilesClient\\TaxiNodes.dbc", nodes.bytes()},
                                {"DBFilesClient\\TaxiPath.dbc", paths.bytes()},
                                {"DBFilesClient\\TaxiPathNode.dbc", path_nodes.bytes()}});

    auto n = load_taxi_nodes(data.chain());
    ASSERT_TRUE(n) << n.error().to_string();
    EXPECT_EQ(n->get(1)->name, "Stormwind");
    EXPECT_EQ(n->get(1)->mount_horde, 541u);
    EXPECT_EQ(n->get(1)->mount_alliance, 542u);
    EXPECT_FLOAT_EQ(n->get(1)->z, 3.0f);
    EXPECT_EQ(n->get(2)->name, "");
    EXPECT_EQ(n->get(3), nullptr);
    EXPECT_EQ(n->rows().size(), 2u);

    auto p = load_taxi_paths(data.chain());
    ASSERT_TRUE(p);
    // The later row wins for a pair, but path 10 stays reachable by id and paths_from(1) lists
    // both. Pairs have a direction, so 2 to 1 finds nothing.
    EXPECT_EQ(p->between(1, 2)->id, 11u);
    EXPECT_EQ(p->get(10)->cost, 500u);
    EXPECT_EQ(p->between(2, 1), nullptr);
    EXPECT_EQ(p->paths_from(1).size(), 2u);
    EXPECT_TRUE(p->paths_from(9).empty());

    auto pn = load_taxi_path_nodes(data.chain());
    ASSERT_TRUE(pn);
    const auto* route = pn->path(7);
    ASSERT_TRUE(route);
    std::vector<uint32_t> ids;
    for (const auto& node : *route) ids.push_back(node.id);
    EXPECT_EQ(ids, (std::vector<uint32_t>{2, 3, 4, 1}));  // equal indices keep file order
    EXPECT_EQ((*route)[0].delay, 30u);
    // An unknown route gives null, while paths_from() gives an empty list.
    EXPECT_EQ(pn->path(8), nullptr);

    // The chain holds one unrelated file, so each loader fails and names its own table.
    quarnel_fixtures::MemoryChain empty({{"x", quarnel_fixtures::text_bytes("x")}});
    EXPECT_EQ(load_taxi_nodes(empty.chain()).error().message(), "reading TaxiNodes.dbc");
    EXPECT_EQ(load_taxi_paths(empty.chain()).error().message(), "reading TaxiPath.dbc");
    EXPECT_EQ(load_taxi_path_nodes(empty.chain()).error().message(), "reading TaxiPathNode.dbc");
}

}  // namespace
