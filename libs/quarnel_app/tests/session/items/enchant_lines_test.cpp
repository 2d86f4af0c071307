/*
 * Builds small enchantment and random property tables in memory and checks the tooltip lines and
 * item names derived from them. Both line builders look ids up in the enchantment catalog, drop
 * what can't be shown and return views ordered by slot. Enchantment entries also pass through a
 * log latch shared by the process, which the test must reset before it counts lines.
 */
#include "quarnel_app/session/items/enchant_lines.hpp"

#include <gtest/gtest.h>

#include "quarnel_formats/item_random_properties.hpp"
#include "quarnel_formats/item_visuals.hpp"
#include "tests/fixtures/log_lines.hpp"
#include "tests/fixtures/memory_chain.hpp"
#include "tests/fixtures/table_rows.hpp"

namespace quarnel_app::items {
namespace {

using quarnel_fixtures::dbc_path;
using quarnel_fixtures::DbcWriter;
using quarnel_fixtures::sparse_row;

// Enchantments 1234 and 56 are named, 77 hides its name from tooltips, 88 has none.
quarnel_formats::item_visuals::EnchantCatalog enchantments() {
    // Rows have 24 columns, of which three matter here: 0 is the id, 13 the name and 23 the flags,
    // where bit 0x2 hides the name.
    DbcWriter w(24);
    w.row(sparse_row(24, {{0, 1234u}, {13, "Agility"}, {23, 0u}}));
    w.row(sparse_row(24, {{0, 56u}, {13, "Stamina"}, {23, 0u}}));
    w.row(sparse_row(24, {{0, 77u}, {13, "Hidden"}, {23, 0x2u}}));
    w.row(sparse_row(24, {{0, 88u}, {13, ""}, {23, 0u}}));
    quarnel_fixtures::MemoryChain chain({{dbc_path("SpellItemEnchantment.dbc"), w.bytes()}});
    return *quarnel_formats::item_visuals::load_enchant_catalog(chain.chain());
}

// A row's position i becomes slot i + 2, and a negative id is looked up by its absolute value with
// the view's flag set: -1234 at position 1 gives slot 3, true, "Agility". Zero ids yield no line
// but keep their position, so 56 at position 4 lands in slot 6.
TEST(EnchantLines, RandomPropertyRowsBecomeNamedLinesFromSlotTwo) {
    const auto catalog = enchantments();
    RandomProperty row;
    row.enchantments = {0, uint32_t(-1234), 56, 0, 0};
    EXPECT_EQ(random_property_lines(row, &catalog),
              (std::vector<EnchantView>{{3, true, "Agility", 0, std::nullopt}, {4, false, "Stamina", 0, std::nullopt}}));
    row.enchantments = {77, 88, 99, 0, 56};
    EXPECT_EQ(random_property_lines(row, &catalog), (std::vector<EnchantView>{{6, false, "Stamina", 0, std::nullopt}}))
        << "hidden, unnamed and unknown enchantments are left out";
    EXPECT_TRUE(random_property_lines(row, nullptr).empty());
}

// The entries come unsorted, with the slot as their third value, and the answer is sorted by it:
// slot 1 comes before slot 4 although 56 was given first.
TEST(EnchantLines, EntriesInSlotOrderLoggedOncePerRun) {
    const auto catalog = enchantments();
    // The latch outlives a single test, so a call made earlier in the process could already have
    // used up the one log line.
    reset_enchant_log_latch();
    const std::vector<EnchantEntry> entries{
        {56, 3, 4, 60000}, {0, 0, 0, std::nullopt}, {-1234, 0, 1, std::nullopt}, {77, 1, 2, std::nullopt}};
    const std::vector<EnchantView> want{{1, true, "Agility", 0, std::nullopt}, {4, false, "Stamina", 3, 60000}};
    const size_t before = quarnel_fixtures::log_lines_with("item enchant: ");
    // This call comes first on purpose: if an empty answer set the latch, the later count would
    // stay at before instead of before + 1.
    EXPECT_TRUE(enchant_lines({{77, 0, 0, std::nullopt}}, &catalog).empty());
    EXPECT_EQ(quarnel_fixtures::log_lines_with("item enchant: "), before) << "an empty answer is not logged";
    EXPECT_EQ(enchant_lines(entries, &catalog), want);
    EXPECT_EQ(enchant_lines(entries, &catalog), want);
    EXPECT_EQ(enchant_lines_quiet(entries, &catalog), want);
    EXPECT_EQ(quarnel_fixtures::log_lines_with("item enchant: "), before + 1);
    EXPECT_TRUE(enchant_lines(entries, nullptr).empty());
}

TEST(EnchantLines, SuffixNamesFromTheRandomPropertyCatalog) {
    DbcWriter w(16);
    // Column 0 is the roll's id and column 7 the suffix, which is joined to the item name with a
    // space.
    w.row(sparse_row(16, {{0, 5u}, {2, 56u}, {7, "of the Bear"}}));
    quarnel_fixtures::MemoryChain chain({{dbc_path("ItemRandomProperties.dbc"), w.bytes()}});
    const auto properties = quarnel_formats::item_random_properties::load_random_property_catalog(chain.chain());
    ASSERT_TRUE(properties) << properties.error().to_string();
    // The rolls refer to the catalog by pointer, so properties must outlive them.
    const RollCatalogs rolls{&*properties};
    EXPECT_EQ(rolls.name("Leather Boots", 5), "Leather Boots of the Bear");
    EXPECT_EQ(rolls.name("Leather Boots", 6), "Leather Boots") << "an id the catalog does not know";
    EXPECT_EQ(RollCatalogs{}.name("Leather Boots", 5), "Leather Boots") << "no catalog";
}

}  // namespace
}  // namespace quarnel_app::items
