// Blood levels, rows by violence level, spurt effects and splats.
#include <gtest/gtest.h>

#include "quarnel_formats/unit_blood.hpp"
#include "tests/fixtures/dbc_writer.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace {

using quarnel_fixtures::DbcWriter;
using namespace quarnel_formats::unit_blood;

// Follows a lookup from a blood level through the violence setting to a blood row, then to its
// effects and textures. The level table maps a key to three blood row ids, and 0 there means no
// blood.
TEST(UnitBlood, LevelsRowsEffectsAndSplats) {
    DbcWriter levels(4);
    levels.row({5, 0, 10, 11});
    levels.row({3, 10, 10, 10});
    levels.row({7, 10, 10, 10});
    levels.row({0, 10, 10, 10});
    DbcWriter blood(10);
    blood.row({10, 1, 2, 3, 0, "", "Splat1", "", "Splat3", ""});
    blood.row({11, 4, 0, 0, 0});
    quarnel_fixtures::MemoryChain data({{"DBFilesClient\\UnitBloodLevels.dbc", levels.bytes()},
                                {"DBFilesClient\\UnitBlood.dbc", blood.bytes()}});
    auto cat = load_blood_catalog(data.chain());
    ASSERT_TRUE(cat) << cat.error().to_string();
    // With no matching key the first row in file order is used, here 5, although 0 and 3 are
    // smaller keys.
    EXPECT_EQ(cat->level_key(-1, -1), 5u);
    EXPECT_EQ(cat->level_key(99, 98), 5u);
    EXPECT_EQ(cat->level_key(3, 7), 3u);
    // Key 4 has no row, so the second argument decides; above, 3 exists and wins over 7.
    EXPECT_EQ(cat->level_key(4, 7), 7u);
    EXPECT_EQ(cat->row(5, 0), nullptr);  // Violence0 is 0
    EXPECT_TRUE(cat->splats(5, 0).empty());
    EXPECT_EQ(cat->effect_id(5, 0, true, HitSize::Small), std::nullopt);
    EXPECT_EQ(cat->row(5, 7)->front_small, 4u);  // above 2 reads Violence2
    // The table does have a row with key 0 that names blood row 10, yet level 0 gives nothing.
    EXPECT_EQ(cat->row(0, 1), nullptr);
    ASSERT_EQ(cat->splats(5, 1).size(), 2u);
    // Empty texture names are dropped, which moves Splat3 up to index 1.
    EXPECT_EQ(cat->splats(5, 1)[0], "Splat1");
    EXPECT_EQ(cat->splats(5, 1)[1], "Splat3");
    EXPECT_EQ(cat->effect_id(5, 1, true, HitSize::Large), 2u);
    EXPECT_EQ(cat->effect_id(5, 1, false, HitSize::Small), 3u);
    EXPECT_EQ(cat->effect_id(5, 1, false, HitSize::Large), std::nullopt);

    quarnel_fixtures::MemoryChain half({{"DBFilesClient\\UnitBloodLevels.dbc", levels.bytes()}});
    EXPECT_EQ(load_blood_catalog(half.chain()).error().message(), "reading DBFilesClient\\UnitBlood.dbc");
    DbcWriter empty_levels(4);
    quarnel_fixtures::MemoryChain no_rows({{"DBFilesClient\\UnitBloodLevels.dbc", empty_levels.bytes()},
                                   {"DBFilesClient\\UnitBlood.dbc", blood.bytes()}});
    // An empty level table loads without error, but there is no first row to fall back on.
    EXPECT_EQ(load_blood_catalog(no_rows.chain())->level_key(-1, -1), std::nullopt);
}

}  // namespace
