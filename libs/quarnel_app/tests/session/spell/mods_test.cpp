/*
 * Checks how spell modifiers change cooldowns, global cooldowns and ranges. Modifiers are stored
 * by flat or percent kind, mask bit and operation, and they count for a spell whose family matches
 * the player's class family and whose mask has that bit. The arithmetic is tested on plain values
 * first. The last test runs the two systems in a world, where one derives the class family from
 * the player's object fields and the other resets the resource.
 */
#include "quarnel_app/session/spell/mods.hpp"

#include <gtest/gtest.h>

#include "engine/ecs/observer.hpp"
#include "engine/ecs/world.hpp"

namespace quarnel_app::spell::mods {
namespace {

using quarnel_protocol::messages::update_object::fields::ObjectFields;

// Shared by spell_with and mods_of, so their results match by default; a test that wants a
// mismatch overwrites one side.
constexpr uint32_t kFamily = 3;

SpellDisplay spell_with(uint64_t mask) {
    SpellDisplay s;
    s.id = 100;
    s.family = kFamily;
    s.family_flags = mask;
    return s;
}

// The tuple follows the argument order of set: flat or percent, mask bit, operation, value.
SpellModifiers mods_of(std::initializer_list<std::tuple<bool, uint8_t, uint8_t, int32_t>> rows) {
    SpellModifiers m;
    m.class_family = kFamily;
    for (auto [is_flat, bit, op, value] : rows) m.set(is_flat, bit, op, value);
    return m;
}

// The rule is (value + flat) × max(0, 100 + pct) / 100. For 1000 with 500 flat and 50 percent that
// is 1500 × 1.5 = 2250. With -1001 on 0 it is -1501.5, cut to -1501. The product can exceed 32
// bits, so it must be formed in a wider type before clamping.
TEST(SpellModifiers, IntegerRuleOnCooldownsAndGlobalCooldown) {
    struct Case {
        const char* name;
        int32_t flat, pct, value, want;
    } cases[] = {
        {"flat -1000 shortens 8000 to 7000", -1000, 0, 8000, 7000},
        {"pct -100 leaves factor 0", 0, -100, 8000, 0},
        {"pct -150 clamps the factor at 0", 0, -150, 8000, 0},
        {"pct 10 on the global cooldown", 0, 10, 1500, 1650},
        {"nothing set leaves the value", 0, 0, 1500, 1500},
        {"flat and pct together", 500, 50, 1000, 2250},
        {"the product is clamped", INT32_MAX, 1000, INT32_MAX, INT32_MAX},
        {"truncates toward zero", -1001, 50, 0, -1501},
    };
    for (const Case& c : cases) {
        // The two sums are spread over two mask bits of the spell: both rows count.
        const SpellModifiers m = mods_of({{true, 2, kOpCooldown, c.flat}, {false, 40, kOpCooldown, c.pct}});
        // Bit 40 needs the 64-bit literal, as shifting a plain int that far is undefined.
        EXPECT_EQ(m.apply(spell_with((1ull << 2) | (1ull << 40)), kOpCooldown, c.value), c.want) << c.name;
    }
}

TEST(SpellModifiers, SpellCooldownsApplyOperationElevenToBothAndFloorAtZero) {
    SpellModifiers m = mods_of({{true, 0, kOpCooldown, -1000}});
    SpellDisplay s = spell_with(1);
    s.recovery_ms = 8000;
    s.category_recovery_ms = 500;
    // The second argument joins the category time before the modifier: 500 + 200 - 1000 is
    // negative and ends as 0.
    EXPECT_EQ(m.spell_cooldowns(s, 200), std::pair(7000u, 0u));
    s.category_recovery_ms = 3000;
    // Without an addition, 3000 - 1000 leaves 2000. The next check adds so much that the sum
    // passes the 32-bit limit.
    EXPECT_EQ(m.spell_cooldowns(s, 0), std::pair(7000u, 2000u));
    // An overflowing category sum saturates, reads as negative and ends as 0.
    EXPECT_EQ(m.spell_cooldowns(s, UINT32_MAX - 10), std::pair(7000u, 0u));
}

TEST(SpellModifiers, OnlyThePlayersOwnFamilyIsModified) {
    const SpellModifiers m = mods_of({{true, 0, kOpCooldown, -1000}, {false, 0, kOpRange, 10}});
    // The three spells of the loop each break a single condition: another family, the attribute
    // that ignores modifiers, and a mask without bit 0.
    SpellDisplay other = spell_with(1);
    other.family = kFamily + 1;
    SpellDisplay ignoring = spell_with(1);
    ignoring.attributes_ex3 = kIgnoresCasterMods;
    SpellDisplay unmasked = spell_with(2);
    SpellModifiers unknown_class = m;
    // Class family 0 stands for none. Although the spell's family is 0 as well, the two must not
    // count as a match.
    unknown_class.class_family = 0;
    SpellDisplay no_family = spell_with(1);
    no_family.family = 0;
    for (const SpellDisplay* s : {&other, &ignoring, &unmasked}) {
        EXPECT_EQ(m.apply(*s, kOpCooldown, 8000), 8000);
        EXPECT_EQ(m.apply_float(*s, kOpRange, 30.0f), 30.0f);
        EXPECT_EQ(m.apply_soft(*s, kOpRange, 30.0f), 30.0f);
    }
    EXPECT_EQ(unknown_class.apply(no_family, kOpCooldown, 8000), 8000);
    // kOperations is not a valid operation; asking for it returns the value unchanged instead of
    // reading past the table.
    EXPECT_EQ(m.apply(spell_with(1), kOperations, 8000), 8000);
}

TEST(SpellModifiers, RangeUsesTheSinglePrecisionHundredth) {
    const SpellModifiers m = mods_of({{false, 5, kOpRange, 10}});
    const SpellDisplay s = spell_with(1ull << 5);
    // 110 × 30 × 0.009999999776482582 = 32.99999926… rounds to 33.0 in single precision.
    EXPECT_EQ(m.apply_float(s, kOpRange, 30.0f), 33.0f);

    quarnel_formats::spells::ranges::SpellRange row{8.0f, 30.0f, 0};
    const auto range = m.min_max_range(s, &row, {}, {});
    ASSERT_TRUE(range);
    EXPECT_EQ(range->first, 8.0f) << "the minimum is never modified";
    EXPECT_EQ(range->second, 33.0f);

    SpellDisplay next_swing = s;
    // With this attribute the given row is not used: the result is 0 to 100, and the 10 percent is
    // not added either.
    next_swing.attributes = 0x400;
    EXPECT_EQ(m.min_max_range(next_swing, &row, {}, {}), std::pair(0.0f, 100.0f));
}

TEST(SpellModifiers, OutOfRangeAddressesAreDroppedAndDiffNamesChangedRows) {
    SpellModifiers m;
    // Mask bits run from 0 to 63 and operations up to 28, so both writes fall one past the end and
    // must leave the object equal to a new one.
    m.set(true, 64, 0, 5);
    m.set(false, 0, 29, 5);
    EXPECT_EQ(m, SpellModifiers{});

    SpellModifiers other = m;
    other.set(true, 7, 3, 1);
    other.set(false, 63, 28, -1);
    // The result names mask bits, not operations, and merges flat and percent rows into one mask.
    // The second part reports a changed class family separately, as that affects spells whatever
    // their mask.
    EXPECT_EQ(m.diff(other), std::pair(uint64_t{(1ull << 7) | (1ull << 63)}, false));
    other.class_family = 9;
    EXPECT_EQ(m.diff(other).second, true);
}

TEST(SpellModifiers, ClassFamilyFollowsThePlayersClassAndWorldEntryClearsAll) {
    engine::World w;
    w.insert_resource(SpellModifiers{});
    const engine::SystemId track = w.register_system("track", &track_class_family);
    const engine::SystemId clear = w.register_system("clear", &clear_on_world_enter);
    // The class is read from the second byte of field 36, hence 8 shifted up by eight bits.
    const engine::Entity me = w.spawn(net::ObjectStore{ObjectFields::from_pairs({{36, 8u << 8}})}, net::SelfPlayer{});
    ASSERT_TRUE(w.run_system(track));
    EXPECT_EQ(w.res<SpellModifiers>()->class_family, 0u) << "no class table: nothing applies";

    entities::chr_classes::ChrClassTable classes;
    classes.table.classes[8].spell_family = 3;
    w.insert_resource(std::move(classes));
    ASSERT_TRUE(w.run_system(track));
    EXPECT_EQ(w.res<SpellModifiers>()->class_family, 3u);
    const auto stamp = w.res_changed_tick<SpellModifiers>();
    // Moves the tick on before the next run. Without it a needless write could carry the same
    // stamp and go unnoticed.
    w.increment_change_tick();
    ASSERT_TRUE(w.run_system(track));
    EXPECT_EQ(w.res_changed_tick<SpellModifiers>(), stamp) << "an unchanged family leaves the resource alone";

    // Class 4 has no family in the table, so the earlier 3 must fall back to 0 rather than stay
    // and modify the wrong spells.
    w.get_mut<net::ObjectStore>(me)->fields = ObjectFields::from_pairs({{36, 4u << 8}});
    ASSERT_TRUE(w.run_system(track));
    EXPECT_EQ(w.res<SpellModifiers>()->class_family, 0u) << "a class the table lacks";

    // Dirties both a row and the family, so the final comparison with a new object shows that the
    // reset covers both.
    w.res_mut<SpellModifiers>()->set(true, 1, 2, 3);
    w.res_mut<SpellModifiers>()->class_family = 3;
    ASSERT_TRUE(w.run_system(clear));
    EXPECT_EQ(*w.res<SpellModifiers>(), SpellModifiers{});
}

}  // namespace
}  // namespace quarnel_app::spell::mods
