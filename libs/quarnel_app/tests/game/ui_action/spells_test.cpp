/*
 * Checks how spell tables are read, how cast times are worked out and how the start-up loaders
 * report what they lack, using small tables built in memory. A test lists named file bytes and
 * wraps them in a MemoryChain, which goes straight to read_spells or, through Startup, behind a
 * WorldAssets resource for the loader systems. CastTimes skips the files and fills the spell, its
 * row and the modifiers by hand. The tests that count log lines share one recent-log buffer, so
 * each clears it before loading.
 */
#include "quarnel_app/session/ui_action/spells.hpp"

#include <gtest/gtest.h>

#include "engine/ecs/observer.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/spell/mods.hpp"
#include "quarnel_app/game/ui_action/learned_abilities.hpp"
#include "quarnel_app/game/ui_action/player_actions.hpp"
#include "quarnel_assets/world_assets.hpp"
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

std::vector<quarnel_fixtures::NamedBytes> spell_files(bool with_ranges) {
    std::vector<quarnel_fixtures::NamedBytes> files;
    // Only the first entry spells out std::pair; it fixes the element type as const char* and int
    // for the bare braces after it, hence the cast to uint32_t below.
    for (auto [name, columns] : {std::pair{"SpellIcon.dbc", 2}, {"SpellDispelType.dbc", 12}, {"SpellCategory.dbc", 2}}) {
        DbcWriter table{uint32_t(columns)};
        table.row({1u});
        files.emplace_back(dbc_path(name), table.bytes());
    }
    DbcWriter spells(quarnel_formats::spells::kSpellColumns);
    // Column 0 holds the spell's id, 133, and column 120 its name. The 4 in column 36 must equal
    // the id in column 0 of the SpellRange row below, or range() has nothing to find.
    spells.row(sparse_row(quarnel_formats::spells::kSpellColumns, {{0, 133u}, {36, 4u}, {120, "Fireball"}}));
    files.emplace_back(dbc_path("Spell.dbc"), spells.bytes());
    if (with_ranges) {
        DbcWriter ranges(22);
        ranges.row(sparse_row(22, {{0, 4u}, {1, 0.0f}, {2, 35.0f}}));
        files.emplace_back(dbc_path("SpellRange.dbc"), ranges.bytes());
    }
    return files;
}

// A spell id that is not in the table reads as null. Leaving out SpellRange.dbc still gives a
// usable result whose range() is null, whereas a chain with no files at all makes the read itself
// fail.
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
    forms.row(sparse_row(14, {{0, 5u}, {2, "Bear Form"}}));
    // Column 11 makes the difference: form 17 sets its lowest bit and counts as a stance, while
    // form 5 names no value there and does not.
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
    engine::log::clear_recent();
    quarnel_fixtures::MemoryChain chain(inst::spell_tables());
    auto spells = read_spells(chain.chain());
    ASSERT_TRUE(spells) << spells.error().to_string();
    // This count has to come before the second load below, which logs under the same prefix for
    // the tables it lacks.
    EXPECT_EQ(quarnel_fixtures::log_lines_with("ui_action: "), 0u) << "every table of the set was read";
    const auto* ground = spells->get(inst::kGroundSpell);
    ASSERT_NE(ground, nullptr);
    ASSERT_NE(spells->radii.get(ground->effect_radius_ids[0]), nullptr);
    EXPECT_EQ(spells->radii.get(ground->effect_radius_ids[0])->radius, inst::kGroundRadiusYards);
    // Null modifiers are accepted and leave the time at what the spell's own row gives.
    EXPECT_EQ(spells->cast_time_ms(*spells->get(inst::kBoltSpell), 1, nullptr), 1500);

    quarnel_fixtures::MemoryChain no_radii(spell_files(true));
    auto bare = read_spells(no_radii.chain());
    ASSERT_TRUE(bare) << "a missing radius table only loses the radii";
    EXPECT_EQ(bare->radii.size(), 0u);
    // Matched by its full text, since the chain without radii lacks other side tables too and each
    // of those logs its own line.
    EXPECT_EQ(quarnel_fixtures::log_lines_with("ui_action: SpellRadius.dbc failed — $a token off"), 1u);
}

// A spell of the player's family whose mask sets bit 3, cast with a 2 s base time.
struct CastTimes {
    static constexpr uint32_t kSpell = 400, kRow = 7, kFamily = 3;
    Spells spells;
    quarnel_formats::spells::SpellDisplay spell;
    spell::mods::SpellModifiers mods;
    CastTimes() {
        spell.id = kSpell;
        spell.cast_time_id = kRow;
        spell.family = kFamily;
        spell.family_flags = uint64_t{1} << 3;
        // Only the first value is set, so the time before modifiers is 2000 ms.
        spells.cast_times.insert(kRow, {2000, 0, 0});
        mods.class_family = kFamily;
    }
    // Stores both amounts under bit 3, the bit in the spell's mask; the leading true selects the
    // flat amount and false the percentage.
    void modify(int32_t flat, int32_t pct) {
        mods.set(true, 3, spell::mods::kOpCastTime, flat);
        mods.set(false, 3, spell::mods::kOpCastTime, pct);
    }
};

TEST(UiActionSpells, CastTimesFollowTheCastingTimeModifiersAndFloorAtZero) {
    struct Case {
        const char* name;
        int32_t flat, pct;
        int32_t clamped, unclamped;
    };
    // The flat amount goes in before the percentage: the other order would turn the second case
    // into 2000 x 80 / 100 - 500 = 1100. The percentage stops at -100 even in the unclamped
    // reading, so -150 gives 0 and not -1000. Only a flat amount can take the unclamped time below
    // zero, as 2000 - 2500 = -500 does, and there the clamped reading gives 0.
    const Case cases[] = {
        {"no modifiers", 0, 0, 2000, 2000},
        {"flat and percentage", -500, -20, 1200, 1200},  // (2000 - 500) x 80 / 100
        {"percentage of -100", 0, -100, 0, 0},
        {"percentage below -100", 0, -150, 0, 0},
        {"flat beyond the base", -2500, 0, 0, -500},
    };
    for (const Case& c : cases) {
        // A fresh fixture for each case keeps one case's modifiers out of the next.
        CastTimes t;
        t.modify(c.flat, c.pct);
        EXPECT_EQ(t.spells.cast_time_ms(t.spell, 60, &t.mods), c.clamped) << c.name;
        EXPECT_EQ(t.spells.cast_time_unclamped_ms(t.spell, 60, &t.mods), c.unclamped) << c.name;
    }

    // A spell that ignores the caster's modifiers, or of another family, keeps its base time.
    CastTimes exempt;
    // If this were applied the unclamped time would read -500, so 2000 shows that it was skipped.
    exempt.modify(-2500, 0);
    exempt.spell.attributes_ex3 = spell::mods::kIgnoresCasterMods;
    EXPECT_EQ(exempt.spells.cast_time_unclamped_ms(exempt.spell, 60, &exempt.mods), 2000);
    // Cleared first, so that the family mismatch alone accounts for the next result.
    exempt.spell.attributes_ex3 = 0;
    exempt.mods.class_family = CastTimes::kFamily + 1;
    EXPECT_EQ(exempt.spells.cast_time_unclamped_ms(exempt.spell, 60, &exempt.mods), 2000);

    // Without its cast-time row both read 0, modifiers or not.
    CastTimes missing;
    // Applied to a base of 0 these would give (0 + 500) x 150 / 100 = 750, so a result of 0 means
    // the missing row settles the matter before the modifiers count.
    missing.modify(500, 50);
    missing.spell.cast_time_id = CastTimes::kRow + 1;
    EXPECT_EQ(missing.spells.cast_time_ms(missing.spell, 60, &missing.mods), 0);
    EXPECT_EQ(missing.spells.cast_time_unclamped_ms(missing.spell, 60, &missing.mods), 0);
}

// The start-up loaders over a chain: the world, the assets over the files and the loaders as systems.
struct Startup {
    engine::World w;
    quarnel_fixtures::MemoryChain chain;
    explicit Startup(std::vector<quarnel_fixtures::NamedBytes> files) : chain(std::move(files)) {
        w.insert_resource(quarnel_assets::WorldAssets(chain.shared()));
    }
    // Runs the two loaders one after the other, each registered on the spot. A failed ASSERT_TRUE
    // returns from this helper only, and the calling test carries on.
    void load() {
        ASSERT_TRUE(w.run_system(w.register_system("load_spells", &load_spells)));
        ASSERT_TRUE(w.run_system(w.register_system("load_spell_mechanics", &load_spell_mechanics)));
    }
};

TEST(UiActionSpells, WithoutSpellDbcNoTableIsInsertedAndOneWarningSaysSo) {
    engine::log::clear_recent();
    Startup s(std::vector<quarnel_fixtures::NamedBytes>{});
    s.load();
    EXPECT_EQ(s.w.res<Spells>(), nullptr);
    EXPECT_EQ(s.w.res<SpellMechanics>(), nullptr);
    EXPECT_EQ(quarnel_fixtures::log_lines_with("ui_action: Spell.dbc failed to load — bar icons disabled: "), 1u);
    EXPECT_EQ(quarnel_fixtures::log_lines_with("ui_action: SpellMechanic.dbc failed to load"), 1u);
    // The two lines matched above are the only ones under the prefix, one from each loader.
    EXPECT_EQ(quarnel_fixtures::log_lines_with("ui_action: "), 2u) << "no side table is tried without the spells";

    // The abilities then stay unknown whatever the player knows.
    s.w.insert_resource(PlayerActions{{}, {8613}, true});
    // Starts out empty and has to stay so: spell 8613 is known, but there is no Spells resource to
    // look its effect up in.
    s.w.init_resource<LearnedAbilities>();
    ASSERT_TRUE(s.w.run_system(s.w.register_system("track_learned_abilities", &track_learned_abilities)));
    EXPECT_EQ(*s.w.res<LearnedAbilities>(), LearnedAbilities{});
}

TEST(UiActionSpells, TheLoadedTableCountsItsRowsAndWarnsOncePerMissingSideTable) {
    engine::log::clear_recent();
    Startup s(spell_files(true));
    s.load();
    const auto* spells = s.w.res<Spells>();
    ASSERT_NE(spells, nullptr);
    EXPECT_NE(spells->get(133), nullptr);
    // The counts mirror spell_files(true): one Spell.dbc row, one SpellRange.dbc row, and zero for
    // each side table the chain lacks.
    EXPECT_EQ(quarnel_fixtures::log_lines_with("ui_action: 1 spells in the display catalog, 0 shapeshift forms, "
                                               "1 range rows, 0 cast times, 0 durations, 0 radii"),
              1u);
    for (const char* lost : {"SpellShapeshiftForm.dbc failed — stance paging off: ",
                             "SpellCastTimes.dbc failed — cast-time cell off: ",
                             "SpellDuration.dbc failed — $d/$o tokens off: ", "SpellRadius.dbc failed — $a token off: "})
        EXPECT_EQ(quarnel_fixtures::log_lines_with(lost), 1u) << lost;
    // The range table is in the chain, so it must not be reported along with the four that are
    // absent.
    EXPECT_EQ(quarnel_fixtures::log_lines_with("SpellRange.dbc failed"), 0u);
}

}  // namespace
}  // namespace quarnel_app::ui_action
