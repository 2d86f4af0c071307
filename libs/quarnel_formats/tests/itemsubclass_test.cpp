/*
 * Item subclasses are keyed by the pair of class and subclass, and a second table gives texts for
 * whole masks of subclasses. The two helpers below build these tables as bytes, so that the same
 * rows serve both the full load and the load that fails without the mask table. The requirement
 * texts draw on both tables: a matching mask row first, then the names of the single subclasses.
 * Bag families, a separate small catalog, are checked last.
 */
#include "quarnel_formats/itemsubclass.hpp"

#include <gtest/gtest.h>

#include "quarnel_formats/itembagfamily.hpp"
#include "tests/fixtures/memory_chain.hpp"
#include "tests/fixtures/record_builder.hpp"
#include "tests/fixtures/table_rows.hpp"

namespace quarnel_formats::itemsubclass {
namespace {

using quarnel_fixtures::dbc_path;
using quarnel_fixtures::DbcWriter;
using quarnel_fixtures::sparse_row;

std::vector<uint8_t> subclasses() {
    DbcWriter w(28);
    w.row(sparse_row(28, {{0, 2u}, {1, 0u}, {2, -1}, {3, 5}, {4, 8u}, {5, 1u}, {9, 0u}, {10, "Axe"}, {19, "One-Handed Axes"}}));
    w.row(sparse_row(28, {{0, 2u}, {1, 1u}, {2, -1}, {3, -1}, {9, 2u}, {19, "Two-Handed Axes"}}));
    // Both proficiency columns are set here, and the first one wins: proficiency_alt(2, 5) is 3,
    // not 4.
    w.row(sparse_row(28, {{0, 2u}, {1, 5u}, {2, 3}, {3, 4}}));  // no names
    w.row(sparse_row(28, {{0, 2u}, {1, 7u}, {2, -1}, {3, -1}, {10, "Sword"}, {19, ""}}));
    // The subclass is stored and listed, but bit 40 does not exist in a 32-bit mask.
    w.row(sparse_row(28, {{0, 2u}, {1, 40u}, {10, "Beyond"}}));
    w.row(sparse_row(28, {{0, 4u}, {1, 1u}, {2, -1}, {3, -1}, {10, "Cloth"}}));
    return w.bytes();
}

std::vector<uint8_t> masks() {
    DbcWriter w(11);
    // The mask is 0x83, the bits of subclasses 0, 1 and 7.
    w.row(sparse_row(11, {{0, 2u}, {1, 0x3u | (1u << 7)}, {2, "Axes and Swords"}}));
    w.row(sparse_row(11, {{0, 2u}, {1, 0x4u}, {2, ""}}));
    return w.bytes();
}

TEST(ItemSubClassCatalogLoad, NamesFlagsProficienciesAndRequirementTexts) {
    quarnel_fixtures::MemoryChain chain(
        {{dbc_path("ItemSubClass.dbc"), subclasses()}, {dbc_path("ItemSubClassMask.dbc"), masks()}});
    auto c = load_item_sub_classes(chain.chain());
    ASSERT_TRUE(c) << c.error().to_string();
    // The unnamed subclass 5 and the out-of-mask subclass 40 count too.
    EXPECT_EQ(c->size(), 6u);
    EXPECT_TRUE(c->hides_name(2, 0));
    EXPECT_FALSE(c->hides_name(9, 9));
    EXPECT_EQ(c->flags(2, 0), 8u);
    EXPECT_EQ(*c->name(2, 0), "One-Handed Axes");
    EXPECT_EQ(*c->display_name(2, 0), "Axe");
    // The fallback runs one way only: a missing display name is not filled from the verbose one.
    EXPECT_EQ(c->display_name(2, 1), nullptr);
    EXPECT_EQ(*c->name(2, 7), "Sword");  // empty verbose name: the display name
    EXPECT_EQ(c->name(2, 5), nullptr);
    EXPECT_EQ(c->proficiency_alt(2, 0), 5u);
    EXPECT_EQ(c->proficiency_alt(2, 1), std::nullopt);
    EXPECT_EQ(c->proficiency_alt(2, 5), 3u);
    EXPECT_EQ(c->weapon_swing_size(2, 0), 0u);  // 0, not none
    EXPECT_EQ(c->weapon_swing_size(2, 1), 2u);
    EXPECT_EQ(c->weapon_swing_size(3, 1), std::nullopt);
    EXPECT_EQ(c->subclasses_of(2), (std::vector<uint32_t>{0, 1, 5, 7, 40}));
    EXPECT_TRUE(c->subclasses_of(9).empty());

    // No mask row equals 0x3, so the names of subclasses 0 and 1 are joined in order.
    EXPECT_EQ(c->requirement_name(2, 0x3), "One-Handed Axes, Two-Handed Axes");
    // Subclass 1 has no display name and is skipped, without leaving a stray comma.
    EXPECT_EQ(c->requirement_display_name(2, 0x3), "Axe");
    // Skipping subclass 1 leaves nothing to join, and the result is none rather than an empty
    // string.
    EXPECT_EQ(c->requirement_display_name(2, 0x2), std::nullopt);
    // An exact mask row wins over the subclass names.
    EXPECT_EQ(c->requirement_name(2, 0x83), "Axes and Swords");
    EXPECT_EQ(c->requirement_display_name(2, 0x83), "Axes and Swords");
    // Subclass 5 has no name; subclass 40 never matches.
    EXPECT_EQ(c->requirement_name(2, 1u << 5), std::nullopt);
    // With all 32 bits set, no mask row matches exactly. Subclass 7 contributes its display name
    // because its verbose one is empty.
    EXPECT_EQ(c->requirement_name(2, 0xFFFFFFFFu), "One-Handed Axes, Two-Handed Axes, Sword");
    EXPECT_EQ(c->requirement_name(4, 0x2), "Cloth");

    quarnel_fixtures::MemoryChain no_masks({{dbc_path("ItemSubClass.dbc"), subclasses()}});
    auto r = load_item_sub_classes(no_masks.chain());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "reading DBFilesClient\\ItemSubClassMask.dbc");
}

TEST(ItemSubClassCatalogRows, DefaultsForWrongKinds) {
    quarnel_fixtures::RecordBuilder b(28);
    using RB = quarnel_fixtures::RecordBuilder;
    b.row({{0, RB::u(1)}, {1, RB::u(2)}, {2, RB::f(1.0f)}, {3, RB::i(6)}});
    // A float in the subclass column makes the key unusable, so the row is dropped and one pair
    // remains.
    b.row({{0, RB::u(1)}, {1, RB::f(3.0f)}});
    auto c = ItemSubClassCatalog::from_tables(b.build(), RB(11).build());
    EXPECT_EQ(c.pairs().size(), 1u);
    EXPECT_EQ(c.proficiency_alt(1, 2), 6u);  // the float prerequisite read as -1
}

TEST(ItemBagFamilies, NamesWithFamilyZeroNeverNamed) {
    DbcWriter w(10);
    // The row has a text, yet name(0) is null: family 0 is refused whatever the table holds.
    w.row(sparse_row(10, {{0, 0u}, {1, "None"}}));
    w.row(sparse_row(10, {{0, 1u}, {1, "Arrows"}}));
    w.row(sparse_row(10, {{0, 2u}, {1, ""}}));
    quarnel_fixtures::MemoryChain chain({{dbc_path("ItemBagFamily.dbc"), w.bytes()}});
    auto c = itembagfamily::load_item_bag_families(chain.chain());
    ASSERT_TRUE(c) << c.error().to_string();
    EXPECT_EQ(c->name(0), nullptr);
    EXPECT_EQ(*c->name(1), "Arrows");
    EXPECT_EQ(c->name(2), nullptr);
}

}  // namespace
}  // namespace quarnel_formats::itemsubclass
