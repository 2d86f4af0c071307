// Classes, pet loyalty and personalities, race creature types.
#include <gtest/gtest.h>

#include "quarnel_formats/class_tables.hpp"
#include "tests/fixtures/dbc_writer.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace {

using quarnel_fixtures::DbcCell;
using quarnel_fixtures::DbcWriter;
using namespace quarnel_formats;

// Loads four small tables from one in-memory chain and checks the answers for known ids, unknown
// ids and rows that loading leaves out. The class, pet and race loaders are independent of each
// other; they share only the chain. Much of the test concerns defaults: what a lookup returns when
// a row, a name or a personality is absent.
TEST(ClassTables, ClassesPetsAndRaces) {
    DbcWriter classes(17);
    std::vector<DbcCell> c(17, DbcCell(0));
    c[0] = 3;
    c[2] = 1;
    c[4] = "PET_HUNTER";
    c[15] = 9;
    c[16] = 2;
    classes.row(c);
    // The same cell vector is reused, so class 1 inherits every column of class 3 that is not
    // overwritten here, such as the 9 in column 15.
    c[0] = 1;
    // An empty token makes class 1 answer "PET", the same default that class 8 gets for having no
    // row.
    c[4] = DbcCell(std::string());
    c[16] = 0;
    classes.row(c);
    DbcWriter loyalty(10);
    loyalty.row({0, "None"});
    loyalty.row({1, "Rebellious"});
    DbcWriter personality(19);
    // Columns 10 to 12 are the happiness thresholds, 13 to 15 the damage factors and 16 to 18 the
    // loyalty values, one per level.
    personality.row({1, "Default", 0, 0, 0, 0, 0, 0, 0, 0, 100, 200, 300, 0.75f, 1.0f, 1.25f, -1.0f, 0.0f, 1.0f});
    personality.row({2, "Flat", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.5f, 0.5f, 2.0f, 0.0f, 0.0f, 3.0f});
    DbcWriter races(29);
    std::vector<DbcCell> race(29, DbcCell(0));
    for (size_t col : {15u, 26u, 27u, 28u}) race[col] = DbcCell(std::string());
    race[0] = 1;
    race[9] = 7;
    races.row(race);
    // Race 300, too large for one byte, is left out, so the loaded map ends with race 1 alone.
    race[0] = 300;
    races.row(race);
    quarnel_fixtures::MemoryChain data({{"DBFilesClient\\ChrClasses.dbc", classes.bytes()},
                                {"DBFilesClient\\PetLoyalty.dbc", loyalty.bytes()},
                                {"DBFilesClient\\PetPersonality.dbc", personality.bytes()},
                                {"DBFilesClient\\ChrRaces.dbc", races.bytes()}});
    auto cl = chr_classes::load_chr_classes(data.chain());
    ASSERT_TRUE(cl) << cl.error().to_string();
    EXPECT_EQ(cl->spell_family(3), 9u);
    EXPECT_TRUE(cl->has_relic_slot(3));
    EXPECT_FALSE(cl->has_relic_slot(1));
    EXPECT_EQ(cl->pet_name_token(3), "PET_HUNTER");
    EXPECT_EQ(cl->pet_name_token(1), "PET");
    EXPECT_EQ(cl->pet_name_token(8), "PET");
    EXPECT_EQ(cl->damage_bonus_stat(3), 1u);
    EXPECT_EQ(cl->damage_bonus_stat(8), std::nullopt);
    EXPECT_EQ(cl->spell_family(8), 0u);

    auto names = pet_stats::load_pet_loyalty_names(data.chain());
    // Id 0 has no name even though the table holds a row "None" for it.
    EXPECT_EQ(names->name(0), std::nullopt);
    EXPECT_EQ(names->name(1), "Rebellious");

    auto pers = pet_stats::load_pet_personalities(data.chain());
    ASSERT_TRUE(pers);
    // No personality and the unknown id 99 both resolve to the same default, personality 1.
    const auto* def = pers->for_pet(std::nullopt);
    ASSERT_TRUE(def);
    EXPECT_EQ(pers->for_pet(99), def);
    using H = pet_stats::PetHappiness;
    // Below the first threshold the level is 0 with neutral damage. Thresholds are inclusive: 100
    // already reaches level 1, where 0.75 becomes 75 percent.
    EXPECT_EQ(def->happiness(99), (H{0, 100.0f, 0.0f}));
    EXPECT_EQ(def->happiness(100), (H{1, 75.0f, -1.0f}));
    EXPECT_EQ(def->happiness(200), (H{2, 100.0f, 0.0f}));
    EXPECT_EQ(def->happiness(300), (H{3, 125.0f, 1.0f}));
    // With all three thresholds at 0, a happiness of 0 meets each of them and the highest level
    // wins.
    EXPECT_EQ(pers->for_pet(2)->happiness(0).level, 3u);
    EXPECT_EQ(pet_stats::PetPersonalities{}.for_pet(1), nullptr);

    auto types = race_creature_type::load_race_creature_types(data.chain());
    ASSERT_TRUE(types);
    EXPECT_EQ(types->size(), 1u);
    EXPECT_EQ(types->at(1), 7u);
    quarnel_fixtures::MemoryChain empty({{"x", quarnel_fixtures::text_bytes("x")}});
    EXPECT_EQ(chr_classes::load_chr_classes(empty.chain()).error().message(), "reading DBFilesClient\\ChrClasses.dbc");
}

}  // namespace
