/*
 * Checks which dispel-type rows survive dispel_types_from: a row needs a name and a nonzero
 * integer in column 10.
 */
#include "quarnel_formats/spells/dispel_types.hpp"

#include <gtest/gtest.h>

#include "tests/fixtures/record_builder.hpp"

namespace quarnel_formats::spells::dispel_types {
namespace {

using quarnel_fixtures::RecordBuilder;

TEST(SpellDispelTypes, OnlyNamedRowsWithAShowFlag) {
    RecordBuilder b(12);
    b.row({{0, RecordBuilder::u(1)}, {1, b.s("Magic")}, {10, RecordBuilder::u(1)}});
    b.row({{0, RecordBuilder::u(2)}, {1, b.s("Curse")}, {10, RecordBuilder::u(0)}});
    b.row({{0, RecordBuilder::u(3)}, {1, b.s("Disease")}, {10, RecordBuilder::f(1.0f)}});
    b.row({{0, RecordBuilder::u(4)}, {10, RecordBuilder::u(1)}});
    // Row 2 fails on its zero flag, row 3 because a float flag does not count even at 1.0, and row
    // 4 because it has no name.
    auto types = dispel_types_from(b.build());
    EXPECT_EQ(types.size(), 1u);
    EXPECT_EQ(*types.get(1), "Magic");

    RecordBuilder shorty(11);
    // Ten cells end at column 9, so the flag in column 10 does not exist and reads as unset.
    shorty.short_row({RecordBuilder::u(5), shorty.s("Poison"), RecordBuilder::u(0), RecordBuilder::u(0),
                      RecordBuilder::u(0), RecordBuilder::u(0), RecordBuilder::u(0), RecordBuilder::u(0),
                      RecordBuilder::u(0), RecordBuilder::u(0)});
    EXPECT_EQ(dispel_types_from(shorty.build_short()).size(), 0u);
}

}  // namespace
}  // namespace quarnel_formats::spells::dispel_types
