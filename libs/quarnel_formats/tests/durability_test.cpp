/*
 * Checks repair prices worked out from two small tables, one with multipliers for each item level
 * and one with a factor for each quality. The fixture gives nearly every multiplier its own value,
 * so a wrong price shows which column was read. The price cases share one loaded set of tables;
 * the last test feeds short records to the column reader and to the table builder.
 */
#include "quarnel_formats/durability.hpp"

#include <gtest/gtest.h>

#include "tests/fixtures/memory_chain.hpp"
#include "tests/fixtures/record_builder.hpp"
#include "tests/fixtures/table_rows.hpp"

namespace quarnel_formats::durability {
namespace {

using quarnel_fixtures::dbc_path;
using quarnel_fixtures::DbcWriter;

quarnel_fixtures::MemoryChain tables() {
    DbcWriter costs(30);
    std::vector<quarnel_fixtures::DbcCell> row(30, quarnel_fixtures::DbcCell(0u));
    row[0] = 60u;
    // Column 0 is the level, so multiplier index n sits in column n + 1 and is worth (n + 1) × 10;
    // index 5 gives 60.
    for (uint32_t i = 1; i <= 29; ++i) row[i] = i * 10;
    row[1] = 0u;  // weapon subclass 0 multiplier 0
    costs.row(row);
    DbcWriter quality(2);
    // Quality q uses row 2q + 1, so these rows serve qualities 0, 1 and 2.
    quality.row({1u, 1.0f}).row({3u, 0.5f}).row({5u, 0.00001f});
    return quarnel_fixtures::MemoryChain(
        {{dbc_path("DurabilityCosts.dbc"), costs.bytes()}, {dbc_path("DurabilityQuality.dbc"), quality.bytes()}});
}

TEST(DurabilityTables, RepairCosts) {
    auto chain = tables();
    auto t = load_durability_tables(chain.chain());
    ASSERT_TRUE(t) << t.error().to_string();
    ASSERT_NE(t->costs(60), nullptr);
    EXPECT_EQ(t->costs(60)->size(), 29u);
    // Class 2 uses sub as the index, up to 20; class 4 starts at index 21 and ends at 28 with sub
    // 7. Outside these ranges the cost is 0.
    struct Case {
        uint32_t lost, level, quality, cls, sub;
        double discount;
        uint32_t cost;
    };
    // The price is lost × multiplier × factor × (1 - discount). One point at index 5 with quality
    // 1 costs 1 × 60 × 0.5 = 30; at index 1 with discount 0.75 it is 20 × 0.5 × 0.25 = 2.5.
    const Case cases[] = {
        {0, 60, 0, 2, 1, 0.0, 0},         // intact
        {10, 60, 0, 2, 1, 0.0, 200},      // index 1: 20 × 1.0 × 10
        {10, 60, 1, 2, 1, 0.0, 100},      // quality 1 is row 3
        {10, 60, 0, 2, 0, 0.0, 1},        // multiplier 0 still costs 1
        {10, 60, 2, 2, 1, 0.0, 1},        // tiny factor
        {10, 60, 0, 4, 7, 0.0, 2900},     // index 28, the last armour value
        {10, 60, 0, 4, 8, 0.0, 0},
        {10, 60, 0, 2, 20, 0.0, 2100},    // index 20
        {10, 60, 0, 2, 21, 0.0, 0},
        {10, 60, 0, 4, 0, 0.0, 2200},     // index 21, not index 0
        {10, 60, 0, 3, 0, 0.0, 0},        // no other class
        {10, 61, 0, 2, 1, 0.0, 0},        // no row for the level
        {10, 60, 9, 2, 1, 0.0, 0},        // no factor
        {10, 60, 0x80000000u, 2, 1, 0.0, 0},  // 2q + 1 does not wrap onto row 1
        {10, 60, 0, 2, 1, 2.0, 0},        // a negative price is 0
        {1, 60, 1, 2, 5, 0.0, 30},
        {1, 60, 1, 2, 1, 0.75, 2},        // 2.5 rounds to even
        {1, 60, 1, 2, 1, 0.65, 4},        // 3.5 rounds to even
    };
    for (const auto& c : cases) {
        EXPECT_EQ(t->repair_cost(c.lost, c.level, c.quality, c.cls, c.sub, c.discount), c.cost)
            << c.lost << " " << c.quality << " " << c.cls << "/" << c.sub << " " << c.discount;
    }

    // The costs table is present without rows and loads; the absent second table is what fails.
    quarnel_fixtures::MemoryChain no_quality({{dbc_path("DurabilityCosts.dbc"), DbcWriter(30).bytes()}});
    auto r = load_durability_tables(no_quality.chain());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "reading DBFilesClient\\DurabilityQuality.dbc");
}

TEST(DurabilityTables, ColumnRangeReadsZeroForMissingAndWrongKinds) {
    quarnel_fixtures::RecordBuilder b(3);
    b.short_row({quarnel_fixtures::RecordBuilder::u(1), quarnel_fixtures::RecordBuilder::f(2.0f),
                 quarnel_fixtures::RecordBuilder::u(3)});
    auto set = b.build_short();
    // Four columns are read from column 1 on: the float gives 0, column 2 gives 3, and columns 3
    // and 4 lie past the record and give 0. The result has the requested length whatever the
    // record holds.
    EXPECT_EQ(column_range(set.record(0), 1, 4), (std::vector<uint32_t>{0, 3, 0, 0}));
    // A short DurabilityCosts row still has 29 multipliers.
    auto t = DurabilityTables::from_tables(set, quarnel_fixtures::RecordBuilder(2).build());
    EXPECT_EQ(t.costs(1)->size(), 29u);
}

}  // namespace
}  // namespace quarnel_formats::durability
