/*
 * Builds small sets of spell tables in memory, reads them with read_spells and checks what the
 * result can look up. Each case mounts its tables in its own MemoryChain, so a table is left out
 * simply by not adding its file. Missing range, form or radius tables cost only their own lookups,
 * while a chain with no tables makes the read fail.
 */
#include "quarnel_app/ui_action/spells.hpp"

#include <gtest/gtest.h>

#include "engine/ecs/world.hpp"
#include "quarnel_formats/spells/display.hpp"
#include "tests/fixtures/installation/spell_tables.hpp"
#include "tests/fixtures/log_lines.hpp"
#include "tests/fixtures/memory_chain.hpp"
#include "tests/fixtures/table_rows.hpp"

namespace quarnel_app::ui_action {
namespace {

using quarnel_fixtures::dbc_path;
using quarnel_fixtures::DbcWriter;
using quarnel_fixtures::sparse_row;

// Spell 133 is tied to its range by number: its column 36 holds 4, the id in column 0 of the
// single range row, whose 35 is the maximum the first case expects. Change one 4 and the other
// must follow. Radius and form tables are never written here, which later cases rely on.
std::vector<quarnel_fixtures::NamedBytes> spell_files(bool with_ranges) {
    std::vector<quarnel_fixtures::NamedBytes> files;
    for (auto [name, columns] : {std::pair{"SpellIcon.dbc", 2}, {"SpellDispelType.dbc", 12}, {"SpellCategory.dbc", 2}}) {
        DbcWriter table{uint32_t(columns)};
        table.row({1u});
        files.emplace_back(dbc_path(name), table.bytes());
    }
    DbcWriter spells(quarnel_formats::spells::kSpellColumns);
    spells.row(sparse_row(quarnel_formats::spells::kSpellColumns, {{0, 133u}, {36, 4u}, {120, "Fireball"}}));
    files.emplace_back(dbc_path("Spell.dbc"), spells.bytes());
    if (with_ranges) {
        DbcWriter ranges(22);
        ranges.row(sparse_row(22, {{0, 4u}, {1, 0.0f}, {2, 35.0f}}));
        files.emplace_back(dbc_path("SpellRange.dbc"), ranges.bytes());
    }
    return files;
}

TEST(UiActionSpells, SpellsWithTheirRangesAndWithoutARangeTable) {
    quarnel_fixtures::MemoryChain chain(spell_files(true));
    auto spells = read_spells(chain.chain());
    ASSERT_TRUE(spells) << spells.error().to_string();
    const auto* fireball = spells->get(133);
    ASSERT_NE(fireball, nullptr);
    EXPECT_EQ(fireball->name, "Fireball");
    ASSERT_NE(spells->range(*fireball), nullptr);
    EXPECT_EQ(spells->range(*fireball)->max, 35.0f);
    EXPECT_EQ(spells->get(134), nullptr);

    // The spell still names range 4 here, so the null comes from the absent table and not from the
    // spell.
    quarnel_fixtures::MemoryChain no_ranges(spell_files(false));
    auto bare = read_spells(no_ranges.chain());
    ASSERT_TRUE(bare) << "a missing range table only loses the ranges";
    EXPECT_EQ(bare->range(*bare->get(133)), nullptr);

    quarnel_fixtures::MemoryChain empty(std::vector<quarnel_fixtures::NamedBytes>{});
    EXPECT_FALSE(read_spells(empty.chain()));
}

TEST(UiActionSpells, TheFormTableTellsWhichFormsAreStances) {
    auto files = spell_files(true);
    DbcWriter forms(14);
    // Form 5 leaves column 11 at zero and form 17 sets its bit 0x1; that bit is what makes 17 a
    // stance.
    forms.row(sparse_row(14, {{0, 5u}, {2, "Bear Form"}}));
    forms.row(sparse_row(14, {{0, 17u}, {2, "Battle Stance"}, {11, 0x1u}}));
    files.emplace_back(dbc_path("SpellShapeshiftForm.dbc"), forms.bytes());
    quarnel_fixtures::MemoryChain chain(files);
    auto spells = read_spells(chain.chain());
    ASSERT_TRUE(spells) << spells.error().to_string();
    EXPECT_TRUE(spells->form_is_stance(17));
    EXPECT_FALSE(spells->form_is_stance(5));
    EXPECT_FALSE(spells->form_is_stance(0)) << "no form";
    EXPECT_FALSE(spells->form_is_stance(9)) << "a form the table lacks";

    quarnel_fixtures::MemoryChain no_forms(spell_files(true));
    auto bare = read_spells(no_forms.chain());
    ASSERT_TRUE(bare) << "a missing form table only loses the stances";
    EXPECT_FALSE(bare->form_is_stance(17));
}

TEST(UiActionSpells, TheInstallationsTablesLoadWithoutAWarningAndCarryTheRadii) {
    namespace inst = quarnel_fixtures::installation;
    // The log counts below take in the whole process's recent lines, and the earlier cases load
    // sets without radii, so their warnings must be dropped first.
    engine::log::clear_recent();
    quarnel_fixtures::MemoryChain chain(inst::spell_tables());
    auto spells = read_spells(chain.chain());
    ASSERT_TRUE(spells) << spells.error().to_string();
    EXPECT_EQ(quarnel_fixtures::log_lines_with("ui_action: "), 0u) << "every table of the set was read";
    const auto* ground = spells->get(inst::kGroundSpell);
    ASSERT_NE(ground, nullptr);
    ASSERT_NE(spells->radii.get(ground->effect_radius_ids[0]), nullptr);
    EXPECT_EQ(spells->radii.get(ground->effect_radius_ids[0])->radius, inst::kGroundRadiusYards);
    EXPECT_EQ(spells->cast_time_ms(*spells->get(inst::kBoltSpell), 1, nullptr), 1500u);

    quarnel_fixtures::MemoryChain no_radii(spell_files(true));
    auto bare = read_spells(no_radii.chain());
    ASSERT_TRUE(bare) << "a missing radius table only loses the radii";
    EXPECT_EQ(bare->radii.size(), 0u);
    // Nothing is cleared between the two loads, so the count of one also shows that the full set
    // gave no such warning.
    EXPECT_EQ(quarnel_fixtures::log_lines_with("SpellRadius.dbc failed to load"), 1u);
}

}  // namespace
}  // namespace quarnel_app::ui_action
