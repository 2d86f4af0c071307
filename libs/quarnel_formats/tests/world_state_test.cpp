// Points of interest and world-state display definitions, both in file order.
#include <gtest/gtest.h>

#include "quarnel_formats/world_state.hpp"
#include "tests/fixtures/dbc_writer.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace {

using quarnel_fixtures::DbcCell;
using quarnel_fixtures::DbcWriter;
using quarnel_fixtures::loc;
using namespace quarnel_formats;

TEST(AreaPoi, KeepsFileOrderAndLastIdWins) {
    DbcWriter w(29);
    // The 99 after the two localized texts is the world-state id, and the 12 before them is the
    // area id.
    w.row({1, 2, 3, 4, 1.0f, 2.0f, 3.0f, 0, 1, 12, loc("Inn"), loc("Rest here"), 99});
    // This row stops before its texts, and its name must then read as empty.
    w.row({2, 0, 0, 0, 5.0f, 5.0f, 5.0f});
    w.row({1, 7, 0, 0, 9.0f, 9.0f, 9.0f, 0, 0, 0, loc("Inn Two")});
    quarnel_fixtures::MemoryChain data({{"DBFilesClient\\AreaPOI.dbc", w.bytes()}});
    auto cat = area_poi::load_area_poi_catalog(data.chain());
    ASSERT_TRUE(cat) << cat.error().to_string();
    // Both records with id 1 stay in the list with their own contents, while a lookup by id
    // returns the later one.
    ASSERT_EQ(cat->rows().size(), 3u);
    EXPECT_EQ(cat->rows()[0].second.name, "Inn");
    EXPECT_EQ(cat->rows()[0].second.description, "Rest here");
    EXPECT_EQ(cat->rows()[0].second.world_state_id, 99u);
    EXPECT_EQ(cat->rows()[0].second.area_id, 12u);
    EXPECT_EQ(cat->rows()[1].second.name, "");
    EXPECT_EQ(cat->get(1)->name, "Inn Two");
    EXPECT_EQ(cat->get(3), nullptr);
    quarnel_fixtures::MemoryChain empty({{"x", quarnel_fixtures::text_bytes("x")}});
    EXPECT_EQ(area_poi::load_area_poi_catalog(empty.chain()).error().message(), "reading AreaPOI.dbc");
}

TEST(WorldStateUi, RowsInFileOrderWithFirstLocaleTexts) {
    // Builds a full 39-cell row. Column 4 holds the first locale's text and column 5 a later
    // locale's, so a loader that picks the wrong locale is caught.
    auto row = [](uint32_t id, std::string icon, std::string text, std::string later_locale) {
        std::vector<DbcCell> r(39, DbcCell(0));
        r[0] = id;
        // All bits set in the map column is what the test expects back as kEveryMap.
        r[1] = 0xFFFFFFFFu;
        r[2] = 0;
        r[3] = icon;
        r[4] = text;
        // Turns text columns into string cells. It has to run before the assignments below,
        // because it blanks columns 5 and 35, which they fill.
        for (size_t c : {5u, 6u, 7u, 8u, 9u, 10u, 11u, 14u, 15u, 16u, 17u, 18u, 19u, 20u, 13u, 25u, 26u, 35u}) {
            r[c] = DbcCell(std::string());
        }
        r[5] = later_locale;
        r[23] = 1234;
        r[24] = 1;
        r[35] = "CAPTUREPOINT";
        // The extra state variables start at column 36, so column 38 is index 2.
        r[38] = 7;
        return r;
    };
    DbcWriter w(39);
    w.row(row(1, "", "Score: %d", "Punkte"));
    // Id 1 is repeated on purpose: both rows must survive loading.
    w.row(row(1, "icon.blp", "", "nur deutsch"));
    quarnel_fixtures::MemoryChain data({{"DBFilesClient\\WorldStateUI.dbc", w.bytes()}});
    auto cat = world_state_ui::load_world_state_ui_catalog(data.chain());
    ASSERT_TRUE(cat) << cat.error().to_string();
    ASSERT_EQ(cat->rows().size(), 2u);
    const auto& first = cat->rows()[0].second;
    EXPECT_EQ(first.icon, "");
    EXPECT_EQ(first.text, "Score: %d");
    EXPECT_EQ(first.map_id, world_state_ui::kEveryMap);
    EXPECT_EQ(first.state_variable, 1234u);
    EXPECT_EQ(first.display_type, 1u);
    EXPECT_EQ(first.extended_ui, "CAPTUREPOINT");
    EXPECT_EQ(first.extended_ui_state_variables[2], 7u);
    EXPECT_EQ(cat->rows()[1].second.text, "");  // only another locale holds a text
    EXPECT_EQ(cat->rows()[1].second.icon, "icon.blp");

    // No row is written, so the column count alone is enough to have the table refused.
    DbcWriter narrow(38);
    quarnel_fixtures::MemoryChain bad({{"DBFilesClient\\WorldStateUI.dbc", narrow.bytes()}});
    auto refused = world_state_ui::load_world_state_ui_catalog(bad.chain());
    ASSERT_FALSE(refused);
    // Searching backwards from position 0 can match only at the start, so this checks the prefix
    // and leaves the rest of the message free.
    EXPECT_EQ(refused.error().message().rfind("applying WorldStateUI schema", 0), 0u);
}

}  // namespace
