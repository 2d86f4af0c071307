/*
 * Checks how a shapeshift form is joined with its icon. load_shapeshift_forms reads the form table
 * and then the icon table, and forms_from does the join from records and a map of icon paths, so
 * the short-row test can call it without a chain.
 */
#include "quarnel_formats/spells/forms.hpp"

#include <gtest/gtest.h>

#include "tests/fixtures/memory_chain.hpp"
#include "tests/fixtures/record_builder.hpp"
#include "tests/fixtures/table_rows.hpp"

namespace quarnel_formats::spells::forms {
namespace {

using quarnel_fixtures::dbc_path;
using quarnel_fixtures::DbcWriter;
using quarnel_fixtures::RecordBuilder;
using quarnel_fixtures::sparse_row;

TEST(ShapeshiftForms, LoadsNamesIconsBarsAndFlags) {
    DbcWriter forms(14);
    // Column 13 is the icon id that must match the icon table's 55. Columns 1, 11 and 12 become
    // the last three members of the expected form.
    forms.row(sparse_row(14, {{0, 1u}, {1, 7u}, {2, "Cat Form"}, {11, 0x1u}, {12, 7u}, {13, 55u}}));
    forms.row(sparse_row(14, {{0, 2u}, {2, "Bear Form"}, {13, 0u}}));
    DbcWriter icons(2);
    icons.row({55u, "Interface\\Icons\\Ability_Cat"});
    quarnel_fixtures::MemoryChain chain(
        {{dbc_path("SpellShapeshiftForm.dbc"), forms.bytes()}, {dbc_path("SpellIcon.dbc"), icons.bytes()}});
    auto c = load_shapeshift_forms(chain.chain());
    ASSERT_TRUE(c) << c.error().to_string();
    EXPECT_EQ(*c->get(1), (ShapeshiftForm{"Cat Form", "Interface\\Icons\\Ability_Cat", 7, 1, 7}));
    // Icon id 0 has no row in the icon table, so the form is kept with no icon.
    EXPECT_EQ(c->get(2)->icon, std::nullopt);

    // The table is read before the icons, so a missing icon table is the error.
    quarnel_fixtures::MemoryChain no_icons({{dbc_path("SpellShapeshiftForm.dbc"), forms.bytes()}});
    auto r = load_shapeshift_forms(no_icons.chain());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "reading SpellIcon.dbc");
    auto empty = quarnel_fixtures::chain_without_tables();
    r = load_shapeshift_forms(empty.chain());
    ASSERT_FALSE(r);
    // With both tables absent the form table is reported, which confirms that it is read first.
    EXPECT_EQ(r.error().message(), "reading SpellShapeshiftForm.dbc");
}

TEST(ShapeshiftForms, ShortRowHasNoCreatureTypeAndNoIcon) {
    RecordBuilder b(12);
    b.short_row({RecordBuilder::u(3), RecordBuilder::u(1), b.s("Travel"), RecordBuilder::u(0), RecordBuilder::u(0),
                 RecordBuilder::u(0), RecordBuilder::u(0), RecordBuilder::u(0), RecordBuilder::u(0),
                 RecordBuilder::u(0), RecordBuilder::u(0), RecordBuilder::u(1)});
    auto set = b.build_short();
    // The map does have an entry for 0, yet the form gets no icon: a row that ends before column
    // 13 must not be treated as naming icon 0.
    auto forms = forms_from(set, {{0u, "zero"}});
    ASSERT_NE(forms.get(3), nullptr);
    EXPECT_EQ(*forms.get(3), (ShapeshiftForm{"Travel", std::nullopt, 1, 1, 0}));
}

}  // namespace
}  // namespace quarnel_formats::spells::forms
