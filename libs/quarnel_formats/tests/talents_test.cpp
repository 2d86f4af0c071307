/*
 * Checks how talent trees and talents are combined into one catalog and looked up by tree, talent
 * id, race and class. The first test loads both tables as DBC bytes from a MemoryChain and covers
 * load errors; the others pass records to TalentCatalog::from_tables, which lets a test put a
 * float in a single cell. Talents point to their tree by id, and neither table needs a match in
 * the other.
 */
#include "quarnel_formats/talents.hpp"

#include <gtest/gtest.h>

#include "tests/fixtures/memory_chain.hpp"
#include "tests/fixtures/record_builder.hpp"
#include "tests/fixtures/table_rows.hpp"

namespace quarnel_formats::talents {
namespace {

using quarnel_fixtures::dbc_path;
using quarnel_fixtures::DbcWriter;
using quarnel_fixtures::RecordBuilder;
using quarnel_fixtures::sparse_row;

TEST(TalentCatalogLoad, TreesInFileOrderAndTalentsByTree) {
    DbcWriter tabs(15);
    tabs.row(sparse_row(15, {{0, 161u}, {1, "Arms"}, {11, 0xFFFFFFFFu}, {12, 1u}, {14, "WarriorArms"}}));
    tabs.row(sparse_row(15, {{0, 41u}, {1, "Fire"}, {11, 0x1u}, {12, 1u << 7}}));
    tabs.row(sparse_row(15, {{0, 42u}, {1, "Nobody"}, {11, 0u}, {12, 1u << 7}}));
    DbcWriter talents(21);
    // Columns 4 to 8 are the five rank spells. Column 6 is left unset to make a gap, so the ranks
    // load as 100, 200, 0, 400, 0 and max_rank() is 2. Column 19 holds 3 and loads as true.
    talents.row(sparse_row(21, {{0, 1u}, {1, 41u}, {2, 1u}, {3, 2u}, {4, 100u}, {5, 200u}, {7, 400u},
                                {13, 7u}, {16, 2u}, {19, 3u}, {20, 99u}}));
    talents.row(sparse_row(21, {{0, 1u}, {1, 41u}, {4, 5u}}));
    talents.row(sparse_row(21, {{0, 2u}, {1, 777u}}));  // a tree without a TalentTab row stays
    quarnel_fixtures::MemoryChain chain({{dbc_path("TalentTab.dbc"), tabs.bytes()}, {dbc_path("Talent.dbc"), talents.bytes()}});
    auto c = load_talent_catalog(chain.chain());
    ASSERT_TRUE(c) << c.error().to_string();
    ASSERT_EQ(c->tabs().size(), 3u);
    EXPECT_EQ(c->tabs()[0], (TalentTabInfo{161, "Arms", "WarriorArms", 0xFFFFFFFFu, 1}));
    EXPECT_EQ(c->len(), 3u);
    const Talent* t = c->talent(41, 1);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(*t, (Talent{1, 41, 1, 2, {100, 200, 0, 400, 0}, 7, 2, 99, true}));
    EXPECT_EQ(t->max_rank(), 2u);  // the earlier of two talents with the same id
    EXPECT_EQ(c->talents_in_tab(777).size(), 1u);
    EXPECT_EQ(c->talent(161, 1), nullptr);
    EXPECT_TRUE(c->talents_in_tab(5).empty());

    // Race 1 tests bit 0 and class 8 tests bit 7. Arms accepts every race but fails on class mask
    // 1, so Fire is left.
    auto mage = c->tabs_for_class(1, 8);
    ASSERT_EQ(mage.size(), 1u);  // the tree with race mask 0 is never listed
    EXPECT_EQ(mage[0]->id, 41u);

    // No row is written: the field count alone is enough to refuse the table.
    DbcWriter wide(22);
    quarnel_fixtures::MemoryChain bad({{dbc_path("TalentTab.dbc"), tabs.bytes()}, {dbc_path("Talent.dbc"), wide.bytes()}});
    auto r = load_talent_catalog(bad.chain());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().to_string(),
              "applying Talent.dbc schema (field-count mismatch?): schema has 21 fields but file has 22");
    quarnel_fixtures::MemoryChain no_talents({{dbc_path("TalentTab.dbc"), tabs.bytes()}});
    r = load_talent_catalog(no_talents.chain());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "reading Talent.dbc");
}

TEST(TalentCatalogRows, TabsForClassChecksTheRangeBeforeNarrowing) {
    RecordBuilder tabs(15);
    tabs.row({{0, RecordBuilder::u(1)}, {11, RecordBuilder::u(0xFFFFFFFFu)}, {12, RecordBuilder::u(0xFFFFFFFFu)}});
    tabs.row({{0, RecordBuilder::u(2)}, {11, RecordBuilder::u(0x80000000u)}, {12, RecordBuilder::u(0x400u)}});
    auto c = TalentCatalog::from_tables(tabs.build(), RecordBuilder(21).build());
    struct Case {
        uint32_t race, cls;
        size_t count;
    };
    // Valid ids are 1 to 32, mapped to bit id - 1. Cut to 8 bits, 257 would become 1 and match
    // tree 1, whose masks are full. 32/11 hits bits 31 and 10, so tree 2 joins tree 1.
    const Case cases[] = {{0, 1, 0}, {1, 0, 0}, {33, 1, 0}, {1, 33, 0}, {257, 1, 0}, {1, 257, 0},
                          {1, 1, 1},  {32, 32, 1}, {32, 11, 2}};
    for (const auto& k : cases) {
        EXPECT_EQ(c.tabs_for_class(k.race, k.cls).size(), k.count) << k.race << "/" << k.cls;
    }
}

TEST(TalentCatalogRows, FloatIdsAreSkippedAndMaxRankStopsAtTheFirstGap) {
    RecordBuilder talents(21);
    talents.row({{0, RecordBuilder::f(1.0f)}, {1, RecordBuilder::u(3)}});
    // A float in column 2 reads as row 0 and the talent stays, while a float in the id column
    // drops the whole row.
    talents.row({{0, RecordBuilder::u(4)}, {1, RecordBuilder::u(3)}, {2, RecordBuilder::f(2.0f)}});
    auto c = TalentCatalog::from_tables(RecordBuilder(15).build(), talents.build());
    EXPECT_EQ(c.len(), 1u);
    EXPECT_EQ(c.talent(3, 4)->row, 0u);
    Talent t;
    t.rank_spells = {100, 200, 0, 400, 0};
    EXPECT_EQ(t.max_rank(), 2u);
    t.rank_spells = {1, 2, 3, 4, 5};
    EXPECT_EQ(t.max_rank(), 5u);
    t.rank_spells = {0, 2, 3, 4, 5};
    EXPECT_EQ(t.max_rank(), 0u);
}

}  // namespace
}  // namespace quarnel_formats::talents
