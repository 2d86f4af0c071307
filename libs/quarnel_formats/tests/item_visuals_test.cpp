/*
 * Two catalogs are loaded from in-memory tables and then queried. The item visuals need two
 * tables, since each visual row holds effect ids that the loader turns into model paths through
 * the other table. The enchantments come from one table and are also built straight from records,
 * which allows a row shorter than the schema.
 */
#include "quarnel_formats/item_visuals.hpp"

#include <gtest/gtest.h>

#include "tests/fixtures/memory_chain.hpp"
#include "tests/fixtures/record_builder.hpp"
#include "tests/fixtures/table_rows.hpp"

namespace quarnel_formats::item_visuals {
namespace {

using quarnel_fixtures::dbc_path;
using quarnel_fixtures::DbcWriter;
using quarnel_fixtures::RecordBuilder;
using quarnel_fixtures::sparse_row;

TEST(ItemVisuals, SlotsResolveThroughTheEffectModels) {
    DbcWriter effects(2);
    effects.row({10u, "Glow_Fire.mdx"}).row({11u, "Glow_Frost.mdx"}).row({12u, ""});
    DbcWriter visuals(6);
    // The five slots hold 0xFFFFFFFF, 11, 99, 12 and 10. The first and third name no effect row
    // and 12 names one with an empty path, so only 11 and 10 resolve.
    visuals.row({1u, 0xFFFFFFFFu, 11u, 99u, 12u, 10u});
    visuals.row({0x80000001u, 10u, 0u, 0u, 0u, 0u});
    quarnel_fixtures::MemoryChain chain(
        {{dbc_path("ItemVisualEffects.dbc"), effects.bytes()}, {dbc_path("ItemVisuals.dbc"), visuals.bytes()}});
    auto c = load_item_visual_catalog(chain.chain());
    ASSERT_TRUE(c) << c.error().to_string();
    const EffectPaths* e = c->effects(1);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(*e, (EffectPaths{std::nullopt, "Glow_Frost.mdx", std::nullopt, std::nullopt, "Glow_Fire.mdx"}));
    EXPECT_EQ(c->effects(0), nullptr);
    EXPECT_EQ(c->effects(0x80000001u), nullptr);  // negative as a signed id: no lookup
    // The row with the high id is still stored and counted; only its lookup is refused.
    EXPECT_EQ(c->size(), 2u);

    quarnel_fixtures::MemoryChain only_effects({{dbc_path("ItemVisualEffects.dbc"), effects.bytes()}});
    auto r = load_item_visual_catalog(only_effects.chain());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "reading DBFilesClient\\ItemVisuals.dbc");
}

TEST(Enchantments, VisualNameAndFlags) {
    DbcWriter w(24);
    w.row(sparse_row(24, {{0, 1u}, {13, "Crusader"}, {22, 7u}, {23, 3u}}));
    // Column 14 is no fallback for the blank column 13, so the row has no name. Flags 2 hides the
    // name without binding, while 3 in the row above does both.
    w.row(sparse_row(24, {{0, 2u}, {13, ""}, {14, "Other locale"}, {22, 0u}, {23, 2u}}));
    quarnel_fixtures::MemoryChain chain({{dbc_path("SpellItemEnchantment.dbc"), w.bytes()}});
    auto c = load_enchant_catalog(chain.chain());
    ASSERT_TRUE(c) << c.error().to_string();
    EXPECT_EQ(c->visual(1), 7u);
    EXPECT_EQ(*c->name(1), "Crusader");
    EXPECT_TRUE(c->binds_the_item(1));
    EXPECT_TRUE(c->tooltip_hides_name(1));
    EXPECT_EQ(c->visual(2), std::nullopt);
    EXPECT_TRUE(c->has_row(2));
    EXPECT_EQ(c->name(2), nullptr);
    EXPECT_FALSE(c->binds_the_item(2));
    EXPECT_TRUE(c->tooltip_hides_name(2));
    EXPECT_FALSE(c->has_row(3));
    // Row 2 stores visual 0, which means none, so it is left out here as well.
    EXPECT_EQ(c->iter_visuals(), (std::vector<std::pair<uint32_t, uint32_t>>{{1, 7}}));

    // A record too short for the visual and flags still counts as a row.
    RecordBuilder b(3);
    b.short_row({RecordBuilder::u(5), RecordBuilder::u(0), RecordBuilder::u(0)});
    auto s = EnchantCatalog::from_records(b.build_short());
    EXPECT_TRUE(s.has_row(5));
    EXPECT_EQ(s.visual(5), std::nullopt);
}

}  // namespace
}  // namespace quarnel_formats::item_visuals
