/*
 * Builds small spell, icon, dispel-type and category tables and checks what SpellCatalog makes of
 * them. The table functions write DBC bytes, full_chain mounts them under their paths, and
 * load_spell_catalog carries them from bytes to lookups by spell id. The row tests start one step
 * later: they hand records to SpellCatalog::from_tables, so they can choose the kind of a cell and
 * the length of a row. The rule tests fill a SpellDisplay by hand and need no table. Ids must
 * agree across the table functions, because the load test follows them from the spell row into the
 * other three.
 */
#include "quarnel_formats/spells/catalog.hpp"

#include <gtest/gtest.h>

#include "tests/fixtures/memory_chain.hpp"
#include "tests/fixtures/record_builder.hpp"
#include "tests/fixtures/table_rows.hpp"

namespace quarnel_formats::spells {
namespace {

using quarnel_fixtures::dbc_path;
using quarnel_fixtures::DbcWriter;
using quarnel_fixtures::RecordBuilder;
using quarnel_fixtures::sparse_row;

// Ids 7 and 8 are the values that columns 117 and 118 of the spell row hold, so changing them here
// breaks the icon and active_icon expectations.
std::vector<uint8_t> icons_table() {
    DbcWriter w(2);
    w.row({7u, "Interface\\Icons\\Spell_Fire"}).row({8u, "Interface\\Icons\\Spell_Ice"});
    return w.bytes();
}

std::vector<uint8_t> dispel_table() {
    DbcWriter w(12);
    w.row(sparse_row(12, {{0, 1u}, {1, "Magic"}, {10, 1u}}));
    w.row(sparse_row(12, {{0, 2u}, {1, "Hidden"}, {10, 0u}}));
    return w.bytes();
}

// The spell row names category 3, whose word is 0x2, and the load test expects category_flag to be
// true for it. Row 4 carries 0x1 and is not referred to by a spell.
std::vector<uint8_t> category_table() {
    DbcWriter w(2);
    w.row({3u, 0x2u}).row({4u, 0x1u});
    return w.bytes();
}

std::vector<uint8_t> spell_table() {
    DbcWriter w(kSpellColumns);
    // Values that exist per effect sit in neighbouring columns, slot 0 first: 61 and 62 are the
    // kinds of effects 0 and 1, 65 is the die sides of effect 1, 77 its base points and 107 its
    // misc value.
    w.row(sparse_row(kSpellColumns, {{0, 100u},     {1, 2u},          {2, 3u},        {4, 1u},
                                     {6, 0x40u},    {37, 12.5f},      {61, 36u},      {62, 44u},
                                     {109, 200u},   {107, 171},       {77, 4},        {65, 1},
                                     {117, 7u},     {118, 8u},        {120, "Frostbolt"}, {129, "Rank 2"},
                                     {138, "Deals $s1 damage."},       {161, 0x11u},   {162, 0x22u},
                                     {167, 1.5f},   {121, "never read"}}));
    // A language spell: effect 0 of kind 39 with misc value 7.
    w.row(sparse_row(kSpellColumns, {{0, 101u}, {61, 39u}, {106, 7}, {120, "Language"}}));
    return w.bytes();
}

// The spell table is a parameter so that a test can swap in a malformed one while the other three
// tables stay readable.
quarnel_fixtures::MemoryChain full_chain(std::vector<uint8_t> spells = spell_table()) {
    return quarnel_fixtures::MemoryChain({{dbc_path("SpellIcon.dbc"), icons_table()},
                                  {dbc_path("SpellDispelType.dbc"), dispel_table()},
                                  {dbc_path("SpellCategory.dbc"), category_table()},
                                  {dbc_path("Spell.dbc"), std::move(spells)}});
}

TEST(SpellCatalogLoad, ReadsDisplaysLearnEffectsLanguagesAndDispelNames) {
    auto chain = full_chain();
    auto catalog = load_spell_catalog(chain.chain());
    ASSERT_TRUE(catalog) << catalog.error().to_string();
    ASSERT_EQ(catalog->size(), 2u);
    const SpellDisplay* s = catalog->get(100);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->school, 2u);
    EXPECT_TRUE(s->category_flag);
    EXPECT_TRUE(s->passive);
    EXPECT_EQ(s->speed, 12.5f);
    EXPECT_EQ(s->effect_die_sides[1], 1);
    EXPECT_EQ(s->effect_base_points[1], 4);
    EXPECT_EQ(s->damage_multipliers[0], 1.5f);
    EXPECT_EQ(s->icon, "Interface\\Icons\\Spell_Fire");
    EXPECT_EQ(s->active_icon, "Interface\\Icons\\Spell_Ice");
    EXPECT_EQ(s->name, "Frostbolt");
    EXPECT_EQ(s->rank, "Rank 2");
    EXPECT_EQ(s->description, "Deals $s1 damage.");
    // The row fills the description but no aura description, and absent text is reported as
    // nullopt rather than as an empty string.
    EXPECT_EQ(s->aura_description, std::nullopt);
    // Column 161 is the low half and column 162 the high half: 0x11 and 0x22 join to 0x22 shifted
    // up by 32 bits, plus 0x11.
    EXPECT_EQ(s->family_flags, 0x0000002200000011ull);
    EXPECT_EQ(s->ranked_name(), "Frostbolt (Rank 2)");
    ASSERT_NE(catalog->dispel_name(*s), nullptr);
    EXPECT_EQ(*catalog->dispel_name(*s), "Magic");
    EXPECT_EQ(catalog->learned_spell(100), 200u);
    auto learn = catalog->learn_effects(100);
    ASSERT_EQ(learn.size(), 2u);
    EXPECT_EQ(learn[0], (LearnEffect{LearnEffect::Kind::Spell, 200, 0}));
    // Effect 1 is of kind 44, so its misc value 171 is the skill, and the step is base points plus
    // die sides: 4 + 1 = 5.
    EXPECT_EQ(learn[1], (LearnEffect{LearnEffect::Kind::Skill, 171, 5}));
    EXPECT_EQ(catalog->declared_language(101), 7u);
    EXPECT_EQ(catalog->declared_language(100), std::nullopt);
    // An unknown id is no error: the list is empty and get returns null.
    EXPECT_TRUE(catalog->learn_effects(999).empty());
    EXPECT_EQ(catalog->get(999), nullptr);
}

TEST(SpellCatalogLoad, FailuresCarryTheTableContext) {
    // The three smaller tables are present, so the load gets as far as the spell table and the
    // message must name that one.
    quarnel_fixtures::MemoryChain no_spells({{dbc_path("SpellIcon.dbc"), icons_table()},
                                     {dbc_path("SpellDispelType.dbc"), dispel_table()},
                                     {dbc_path("SpellCategory.dbc"), category_table()}});
    auto r = load_spell_catalog(no_spells.chain());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().to_string(), "reading Spell.dbc: file not in patch chain: DBFilesClient\\Spell.dbc");

    // One column fewer than the schema's 173 and no rows at all, so the mismatch has to be found
    // from the field count before a record is read.
    DbcWriter short_table(172);
    auto chain = full_chain(short_table.bytes());
    r = load_spell_catalog(chain.chain());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().to_string(),
              "applying Spell.dbc schema (field-count mismatch?): schema has 173 fields but file has 172");

    // The category and spell tables are absent here too, yet the error names the dispel table.
    // This pins the reading order: dispel types come before both of them.
    quarnel_fixtures::MemoryChain no_dispel({{dbc_path("SpellIcon.dbc"), icons_table()}});
    r = load_spell_catalog(no_dispel.chain());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().to_string(),
              "reading SpellDispelType.dbc: file not in patch chain: DBFilesClient\\SpellDispelType.dbc");
}

TEST(SpellCatalogRows, SkipsNonIntegerIdsAndReadsWrongKindsAsZero) {
    RecordBuilder b(kSpellColumns);
    // The id cell is a float, so the whole row is dropped; that is why the catalog below holds one
    // spell and not two.
    b.row({{0, RecordBuilder::f(5.0f)}, {1, RecordBuilder::u(9)}});
    // Speed stored as an integer, school as a float: both read as zero.
    b.row({{0, RecordBuilder::u(6)}, {1, RecordBuilder::f(2.0f)}, {37, RecordBuilder::u(3)},
           {120, RecordBuilder::u(1)}});
    auto set = b.build();
    auto catalog = SpellCatalog::from_tables(set, RecordBuilder(2).build(), {}, {});
    EXPECT_EQ(catalog.size(), 1u);
    const auto* s = catalog.get(6);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->school, 0u);
    EXPECT_EQ(s->speed, 0.0f);
    EXPECT_EQ(s->name, "");

    // A record that stops after column 2: every later field is 0 or absent.
    RecordBuilder shorty(3);
    // Only id 8, school 1 and category 3 exist in this record. Reading column 61 or 120 must
    // therefore check the record's length first.
    shorty.short_row({RecordBuilder::u(8), RecordBuilder::u(1), RecordBuilder::u(3)});
    auto short_set = shorty.build_short();
    auto c2 = SpellCatalog::from_tables(short_set, RecordBuilder(2).build(), {}, {});
    ASSERT_NE(c2.get(8), nullptr);
    EXPECT_EQ(c2.get(8)->category, 3u);
    EXPECT_EQ(c2.get(8)->effect_kinds[0], 0u);
    EXPECT_EQ(c2.get(8)->rank, std::nullopt);
}

TEST(SpellCatalogRows, LaterRowWinsTheDisplayButNotTheTaughtSpell) {
    RecordBuilder b(kSpellColumns);
    // Both rows share id 1 but teach different spells, 10 and 20, which shows separately what
    // happens to the display and to the taught spell.
    b.row({{0, RecordBuilder::u(1)}, {61, RecordBuilder::u(36)}, {109, RecordBuilder::u(10)}, {120, b.s("First")}});
    b.row({{0, RecordBuilder::u(1)}, {61, RecordBuilder::u(36)}, {109, RecordBuilder::u(20)}, {120, b.s("Second")}});
    // Effect 0 teaches spell 0 (no effect), effect 1 teaches 5.
    b.row({{0, RecordBuilder::u(2)}, {61, RecordBuilder::u(36)}, {62, RecordBuilder::u(36)},
           {110, RecordBuilder::u(5)}});
    // Skill steps: -1 + 1 is below 1; a sum that wraps past the signed range is negative too.
    b.row({{0, RecordBuilder::u(3)}, {61, RecordBuilder::u(44)}, {106, RecordBuilder::i(6)},
           {76, RecordBuilder::i(-1)}, {64, RecordBuilder::i(1)}, {62, RecordBuilder::u(44)},
           {107, RecordBuilder::i(7)}, {77, RecordBuilder::i(INT32_MAX)}, {65, RecordBuilder::i(1)}});
    // A language effect in slot 1 grants nothing.
    b.row({{0, RecordBuilder::u(4)}, {62, RecordBuilder::u(39)}, {107, RecordBuilder::i(3)}});
    auto set = b.build();
    auto c = SpellCatalog::from_tables(set, RecordBuilder(2).build(), {}, {});
    EXPECT_EQ(c.get(1)->name, "Second");
    // The first row's spell 10 stays although the second row replaced the display, so the two
    // lookups follow opposite rules for a repeated id.
    EXPECT_EQ(c.learned_spell(1), 10u);
    EXPECT_EQ(c.learned_spell(2), 5u);
    // The effect that teaches spell 0 leaves no entry, so the list starts with the one from effect
    // 1.
    ASSERT_EQ(c.learn_effects(2).size(), 1u);
    EXPECT_EQ(c.learn_effects(2)[0].id, 5u);
    ASSERT_EQ(c.learn_effects(3).size(), 2u);
    // A step that comes out below 1 is stored as 0 and the skill entry is kept. Here that is -1 +
    // 1 = 0; in the next entry INT32_MAX + 1 wraps to INT32_MIN.
    EXPECT_EQ(c.learn_effects(3)[0], (LearnEffect{LearnEffect::Kind::Skill, 6, 0}));
    EXPECT_EQ(c.learn_effects(3)[1], (LearnEffect{LearnEffect::Kind::Skill, 7, 0}));
    EXPECT_EQ(c.declared_language(4), std::nullopt);
    // Whole-catalog walks go in file order.
    std::vector<uint32_t> ids;
    for (const auto& [id, d] : c.iter()) ids.push_back(id);
    // Five rows give four ids: the repeated id 1 is listed once, in the place of its first row.
    EXPECT_EQ(ids, (std::vector<uint32_t>{1, 2, 3, 4}));
}

TEST(SpellDisplayRules, HarmfulRankedNameAndSkillLevel) {
    SpellDisplay s;
    s.name = "Heal";
    // An empty rank counts as no rank; otherwise the name would come out with empty parentheses.
    s.rank = "";
    EXPECT_EQ(s.ranked_name(), "Heal");
    // 0x180 is 0x80 and 0x100 together. Bit 0x80 alone makes the spell harmful, as the next case
    // shows, but not when 0x100 is set as well.
    s.target_flags = 0x180;
    EXPECT_FALSE(s.is_harmful());
    s.target_flags = 0x80;
    EXPECT_TRUE(s.is_harmful());
    s.target_flags = 0;
    // With no target flags, the effect targets decide. The value sits in the last slot, so all
    // three have to be looked at, and 54 counts where 55 does not.
    s.effect_targets_b[2] = 54;
    EXPECT_TRUE(s.is_harmful());
    s.effect_targets_b[2] = 55;
    EXPECT_FALSE(s.is_harmful());

    // Five skill points make a level and the rest is dropped: 23 / 5 = 4. A max_level left at its
    // default does not cap the result.
    EXPECT_EQ(s.skill_level(23), 4u);
    s.max_level = 3;
    EXPECT_EQ(s.skill_level(23), 3u);
    s.max_level = 0xFFFFFFFFu;  // max_level × 5 saturates instead of wrapping
    // A wrapped product would be 0xFFFFFFFB, and dividing that by 5 gives 858993458, one less than
    // the 858993459 expected here.
    EXPECT_EQ(s.skill_level(0xFFFFFFFFu), 0xFFFFFFFFu / 5);

    s.effect_aura_kinds = {0, 151, 0};
    EXPECT_TRUE(s.tracking_aura());
}

TEST(SpellDisplayRules, UsableInFormAndFormRefusal) {
    struct Case {
        uint32_t form_mask, excluded, attributes, attributes_ex2;
        uint8_t form;
        bool flag;
        bool usable;
        std::optional<FormRefusal> refusal;
    };
    // A form tests bit form - 1, so form 5 reads 1 << 4. The rows cover, in turn, attribute
    // 0x10000 with and without the flag, an exclusion that beats a matching form_mask, a mask
    // asking for another form, and 0x80000 in attributes_ex2, which lets a spell with a form mask
    // be used in no form.
    const Case cases[] = {
        {0, 0, 0, 0, 5, false, true, std::nullopt},
        {0, 0, 0x10000, 0, 5, false, false, FormRefusal::NotShapeshift},
        {0, 0, 0x10000, 0, 5, true, true, std::nullopt},  // a form counted as no form
        {1u << 4, 1u << 4, 0, 0, 5, false, false, FormRefusal::NotShapeshift},
        {1u << 4, 0, 0, 0, 5, false, true, std::nullopt},
        {1u << 0, 0, 0, 0, 33, false, true, std::nullopt},  // form 33 tests bit 0
        {1u << 1, 0, 0, 0, 5, false, false, FormRefusal::OnlyShapeshift},
        {1u << 1, 0, 0, 0, 0, false, false, FormRefusal::OnlyShapeshift},
        {1u << 1, 0, 0, 0x80000, 0, false, true, std::nullopt},
        {0, 0, 0x10000, 0, 0, false, true, std::nullopt},
    };
    for (const auto& c : cases) {
        SpellDisplay s;
        s.form_mask = c.form_mask;
        s.excluded_form_mask = c.excluded;
        s.attributes = c.attributes;
        s.attributes_ex2 = c.attributes_ex2;
        EXPECT_EQ(s.usable_in_form(c.form, c.flag), c.usable) << int(c.form) << " mask " << c.form_mask;
        // Both methods run on the same case because they must agree: a refusal is present exactly
        // in the rows that are not usable.
        EXPECT_EQ(s.form_refusal(c.form, c.flag), c.refusal) << int(c.form) << " mask " << c.form_mask;
    }
}

TEST(SpellDisplayRules, OpenLockSkillRoundsLikeTheClient) {
    SpellDisplay s;
    EXPECT_EQ(s.open_lock_skill(100), std::nullopt);
    // Until open_lock is set the skill is nullopt. From here on the result follows the values in
    // effect slot 1: 24 + 1 = 25.
    s.open_lock = OpenLock{1, 2};
    s.effect_base_points[1] = 24;
    s.effect_base_dice[1] = 1;
    EXPECT_EQ(s.open_lock_skill(0), 25);
    EXPECT_EQ(s.open_lock_skill(300), 25);
    struct Case {
        float per_level;
        int32_t expected;
    };
    // skill 5 → L = 1, so v = 25 + per_level.
    s.base_level = 0;
    // Positive and negative values round differently: 25.9 drops to 25 and -5.5 gives -5, but -5.6
    // gives -6. A plain cast to int would return -5 for the last of these.
    for (const Case c : {Case{0.9f, 25}, Case{-30.5f, -5}, Case{-30.6f, -6}, Case{-25.0f, 0}}) {
        s.effect_points_per_level[1] = c.per_level;
        EXPECT_EQ(s.open_lock_skill(5), c.expected) << c.per_level;
    }
    // The level below base_level reads as 0, not as a wrapped unsigned difference.
    s.base_level = 10;
    s.effect_points_per_level[1] = 1.0f;
    EXPECT_EQ(s.open_lock_skill(5), 25);
    s.effect_points_per_level[1] = 3.0e38f;
    s.base_level = 0;
    // A value far outside the integer range ends at 1073741823, half of INT32_MAX, instead of
    // overflowing in the conversion.
    EXPECT_EQ(s.open_lock_skill(5), INT32_MAX >> 1);
}

}  // namespace
}  // namespace quarnel_formats::spells
