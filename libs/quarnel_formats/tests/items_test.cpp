/*
 * The item display catalog is tested along two paths. One writes whole tables and loads them
 * through a chain, which covers string clean-up, duplicate ids and load errors. The other builds
 * records by hand, which allows cells of a kind that the schema would not give.
 */
#include "quarnel_formats/items.hpp"

#include <gtest/gtest.h>

#include "tests/fixtures/memory_chain.hpp"
#include "tests/fixtures/record_builder.hpp"
#include "tests/fixtures/table_rows.hpp"

namespace quarnel_formats::items {
namespace {

using quarnel_fixtures::dbc_path;
using quarnel_fixtures::DbcWriter;
using quarnel_fixtures::RecordBuilder;
using quarnel_fixtures::sparse_row;

TEST(ItemDisplayCatalogLoad, ReadsModelsTexturesIconAndNumbers) {
    DbcWriter w(23);
    // The numeric cells run from 1 to 9 in column order, so a column read one place off shows up
    // as a wrong number below.
    w.row({7u, "Sword_2H_Claymore.MDX", "Shield.mdl", "SwordTex", "", "INV_Sword_04", 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u,
           "ArmU", "ArmL", "", "TorsoU", "TorsoL", "LegU", "LegL", "Foot", 9u});
    w.row(sparse_row(23, {{0, 8u}, {1, "Helm.blp"}, {5, ""}}));
    w.row(sparse_row(23, {{0, 8u}, {1, "Later.M2"}}));
    quarnel_fixtures::MemoryChain chain({{dbc_path("ItemDisplayInfo.dbc"), w.bytes()}});
    auto c = load_item_display_catalog(chain.chain());
    ASSERT_TRUE(c) << c.error().to_string();
    const ItemDisplay* d = c->get(7);
    ASSERT_NE(d, nullptr);
    // Model names are lowercased and their MDX or MDL ending becomes m2, while texture names keep
    // their case.
    EXPECT_EQ(d->left_model, "sword_2h_claymore.m2");
    EXPECT_EQ(d->right_model, "shield.m2");
    EXPECT_EQ(d->left_texture, "SwordTex");
    EXPECT_EQ(d->right_texture, std::nullopt);
    EXPECT_EQ(d->icon, "Interface\\Icons\\INV_Sword_04");
    EXPECT_EQ(d->geoset_groups, (std::array<uint32_t, 3>{1, 2, 3}));
    EXPECT_EQ(d->flags, 4u);
    EXPECT_EQ(d->spell_visual, 5u);
    EXPECT_EQ(d->group_sounds, 6u);
    EXPECT_EQ(d->helm_geoset_male, 7u);
    EXPECT_EQ(d->helm_geoset_female, 8u);
    EXPECT_EQ(d->body_textures[0], "ArmU");
    // An empty texture leaves a gap instead of moving the later ones up, so "Foot" stays at index
    // 7.
    EXPECT_EQ(d->body_textures[2], std::nullopt);
    EXPECT_EQ(d->body_textures[7], "Foot");
    EXPECT_EQ(d->item_visual, 9u);
    // The later row of id 8 wins; an empty icon is no icon, not the bare folder.
    EXPECT_EQ(c->get(8)->left_model, "later.m2");
    EXPECT_EQ(c->get(8)->icon, std::nullopt);
    EXPECT_EQ(c->get(0), nullptr);
    std::vector<uint32_t> ids;
    for (const auto& [id, row] : c->iter()) ids.push_back(id);
    // Id 8 was written twice but is listed once.
    EXPECT_EQ(ids, (std::vector<uint32_t>{7, 8}));

    // The table needs no rows, as the field count is checked against the schema on its own.
    DbcWriter narrow(22);
    quarnel_fixtures::MemoryChain bad({{dbc_path("ItemDisplayInfo.dbc"), narrow.bytes()}});
    auto r = load_item_display_catalog(bad.chain());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().to_string(),
              "applying ItemDisplayInfo schema (field-count mismatch?): schema has 23 fields but file has 22");
    auto empty = quarnel_fixtures::chain_without_tables();
    r = load_item_display_catalog(empty.chain());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "reading DBFilesClient\\ItemDisplayInfo.dbc");
}

TEST(ItemDisplayCatalogRows, WrongKindsReadAsNoneOrZero) {
    RecordBuilder b(23);
    // A number in the model column reads as none and a float in the flags column as 0. The signed
    // -1 in the last column keeps its bits and becomes 0xFFFFFFFF.
    b.row({{0, RecordBuilder::u(1)}, {1, RecordBuilder::u(3)}, {9, RecordBuilder::f(1.0f)}, {22, RecordBuilder::i(-1)}});
    // A float is no valid id, so this row is dropped and size() stays at 1.
    b.row({{0, RecordBuilder::f(2.0f)}});
    auto c = ItemDisplayCatalog::from_records(b.build());
    EXPECT_EQ(c.size(), 1u);
    EXPECT_EQ(c.get(1)->left_model, std::nullopt);
    EXPECT_EQ(c.get(1)->flags, 0u);
    EXPECT_EQ(c.get(1)->item_visual, 0xFFFFFFFFu);
}

}  // namespace
}  // namespace quarnel_formats::items
