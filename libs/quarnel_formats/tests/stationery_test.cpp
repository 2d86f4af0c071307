/*
 * Checks three small table loaders, for stationery, packages and page text materials, against DBC
 * bytes built in memory. Each test writes rows, wraps the bytes in a MemoryChain under the table's
 * path and loads them, then repeats the load on a chain without tables to check the error text.
 * The loaders treat duplicate ids and empty texts differently, and the expected values record
 * that.
 */
#include "quarnel_formats/stationery.hpp"

#include <gtest/gtest.h>

#include "quarnel_formats/packages.hpp"
#include "quarnel_formats/page_text_material.hpp"
#include "tests/fixtures/memory_chain.hpp"
#include "tests/fixtures/record_builder.hpp"
#include "tests/fixtures/table_rows.hpp"

namespace quarnel_formats::stationery {
namespace {

using quarnel_fixtures::dbc_path;
using quarnel_fixtures::DbcWriter;
using quarnel_fixtures::RecordBuilder;
using quarnel_fixtures::sparse_row;

TEST(Stationery, RowsInFileOrderTexturesByLaterRowAndTheDefault) {
    DbcWriter w(4);
    w.row({41u, 8164u, "Stationery_Test", 0u}).row({42u, 0u, "", 0u}).row({41u, 9u, "Stationery_Ill", 1u});
    quarnel_fixtures::MemoryChain chain({{dbc_path("Stationery.dbc"), w.bytes()}});
    auto c = load_stationery_catalog(chain.chain());
    ASSERT_TRUE(c) << c.error().to_string();
    // Row 42 has an empty texture and is left out, while both rows for 41 stay. StationeryRow
    // starts with the texture, so its fields are not in column order.
    EXPECT_EQ(c->rows(), (std::vector<StationeryRow>{{"Stationery_Test", 41, 8164, 0}, {"Stationery_Ill", 41, 9, 1}}));
    EXPECT_EQ(*c->texture_of(41), "Stationery_Ill");
    EXPECT_EQ(c->texture_of(42), nullptr);
    EXPECT_EQ(c->texture(42), "STATIONERYTEST");
    EXPECT_EQ(StationeryCatalog{}.texture(1), "STATIONERYTEST");
    auto empty = quarnel_fixtures::chain_without_tables();
    auto r = load_stationery_catalog(empty.chain());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "reading Stationery.dbc");

    RecordBuilder b(4);
    // Column 3 holds a float where the rows above have an integer, and that alone drops the row:
    // its id and texture are usable.
    b.row({{0, RecordBuilder::u(1)}, {1, RecordBuilder::u(2)}, {2, b.s("Paper")}, {3, RecordBuilder::f(1.0f)}});
    EXPECT_TRUE(StationeryCatalog::from_records(b.build()).rows().empty());
}

TEST(Packages, RowsInFileOrderWithDuplicatesAndEmptyTexts) {
    DbcWriter w(12);
    w.row(sparse_row(12, {{0, 1u}, {1, "Gift_Icon"}, {2, 50u}, {3, "Gift Box"}}));
    // Columns 1 and 3 are left out and load as empty strings. Unlike stationery, a package with no
    // texts is kept, even under a repeated id.
    w.row(sparse_row(12, {{0, 1u}, {2, 60u}}));
    quarnel_fixtures::MemoryChain chain({{dbc_path("Package.dbc"), w.bytes()}});
    auto rows = packages::load_packages(chain.chain());
    ASSERT_TRUE(rows) << rows.error().to_string();
    EXPECT_EQ(*rows, (std::vector<packages::PackageRow>{{"Gift_Icon", "Gift Box", 1, 50}, {"", "", 1, 60}}));

    RecordBuilder b(12);
    b.row({{0, RecordBuilder::u(1)}, {2, RecordBuilder::f(1.0f)}});
    b.row({{0, RecordBuilder::u(2)}, {2, RecordBuilder::u(3)}});
    EXPECT_EQ(packages::packages_from(b.build()).size(), 1u);
    auto empty = quarnel_fixtures::chain_without_tables();
    auto r = packages::load_packages(empty.chain());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "reading Package.dbc");
}

TEST(PageTextMaterials, FromRowsAndFromTheTable) {
    using page_text_material::PageTextMaterialCatalog;
    const PageTextMaterialCatalog::Pair pairs[] = {{1, "Parchment"}, {1, "Stone"}, {2, "Bronze"}};
    auto c = PageTextMaterialCatalog::from_rows(pairs);
    EXPECT_EQ(*c.name(1), "Stone");
    // add() merges into the existing catalog and replaces Bronze under id 2, the same later-wins
    // rule that leaves id 1 as Stone.
    const PageTextMaterialCatalog::Pair more[] = {{2, "Marble"}};
    c.add(more);
    EXPECT_EQ(*c.name(2), "Marble");

    DbcWriter w(2);
    // An empty name counts as no name: id 4 gives null below, not a pointer to an empty string.
    w.row({3u, "Silver"}).row({4u, ""});
    quarnel_fixtures::MemoryChain chain({{dbc_path("PageTextMaterial.dbc"), w.bytes()}});
    auto t = page_text_material::load_page_text_material_catalog(chain.chain());
    ASSERT_TRUE(t) << t.error().to_string();
    EXPECT_EQ(*t->name(3), "Silver");
    EXPECT_EQ(t->name(4), nullptr);
    auto empty = quarnel_fixtures::chain_without_tables();
    auto r = page_text_material::load_page_text_material_catalog(empty.chain());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "reading PageTextMaterial.dbc");
}

}  // namespace
}  // namespace quarnel_formats::stationery
