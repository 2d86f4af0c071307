/*
 * Checks the cooldown list, in which a record carries an own timer, a category timer and a
 * global-cooldown timer. Records come from local spell and item starts, from server messages and
 * from initial seeds; info then picks the matching record with the longest time left. Starting
 * also removes records that have run out, while queries leave the list alone. The revision counter
 * lets callers notice changes, so the tests follow it closely. Time is passed in as an argument
 * and built from one fixed instant.
 */
#include "quarnel_app/session/spell/cooldowns.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "quarnel_app/session/spell/mods.hpp"
#include "quarnel_formats/spells/display.hpp"
#include "quarnel_protocol/messages/items.hpp"
#include "quarnel_protocol/messages/pvp.hpp"
#include "quarnel_protocol/messages/spells.hpp"

namespace quarnel_app::spell::cooldowns {
namespace {

using namespace std::chrono_literals;
// Shared origin of the instants here; the tests add offsets to it and never read a clock.
const Instant kT0 = Instant(1000s);

// The id is always 10, but start calls take the spell's id as a separate argument, and the records
// show that argument, so one helper serves spells with other ids.
SpellDisplay spell(uint32_t recovery, uint32_t category_recovery = 0, uint32_t category = 0) {
    SpellDisplay s;
    s.id = 10;
    s.recovery_ms = recovery;
    s.category_recovery_ms = category_recovery;
    s.category = category;
    return s;
}

TEST(Cooldowns, MillisecondConversionsSaturate) {
    EXPECT_EQ(from_ms(1500), 1500ms);
    EXPECT_EQ(to_ms(1999999ns), 1u) << "nanoseconds below a millisecond are dropped";
    // 200 years are about 6.3e12 ms against a 32-bit limit of about 4.3e9. In nanoseconds they are
    // about 6.3e18, which still fits a signed 64-bit count, so the saturation tested is that of
    // the result.
    EXPECT_EQ(to_ms(std::chrono::hours(24 * 365 * 200)), UINT32_MAX);
    EXPECT_EQ(to_ms(-5s), 0u);
}

TEST(Cooldowns, EmptyStartsAddNothingAndStartsPruneFirst) {
    Cooldowns c;
    // No own time, no category time and a hold of 0: there is nothing to time, so neither a record
    // nor a revision step results.
    c.start_spell(1, spell(0, 0), 0, kT0, nullptr);
    EXPECT_TRUE(c.records.empty());
    EXPECT_EQ(c.revision, 0u) << "a spell without any recovery and no hold changes nothing";

    c.start_spell(1, spell(1000), 0, kT0, nullptr);
    c.start_spell(2, spell(5000), 0, kT0, nullptr);
    EXPECT_EQ(c.revision, 2u);
    EXPECT_FALSE(c.sweep_pending(kT0 + 999ms));
    EXPECT_TRUE(c.sweep_pending(kT0 + 1s)) << "a timer that reached its end has run out";
    EXPECT_EQ(c.records.size(), 2u) << "queries and the sweep test never remove";
    // At 2 s the timer of spell 1, which ended at 1 s, is removed, while spell 2 runs until 5 s.
    // The removal adds one to expiries, but removal and append together are a single revision
    // step, from 2 to 3.
    c.start_spell(3, spell(1000), 0, kT0 + 2s, nullptr);
    ASSERT_EQ(c.records.size(), 2u);
    EXPECT_EQ(c.records[0].spell, 2u);
    EXPECT_EQ(c.records[1].spell, 3u) << "appended after the prune";
    EXPECT_EQ(c.expiries, 1u);
    EXPECT_EQ(c.revision, 3u);
}

// In the tie row the first record has 3000 - 1000 = 2000 ms left, and the second, started one
// second later, has its full 2000. The start and duration returned must come from the same record,
// here the older one.
TEST(Cooldowns, InfoPicksTheLongestRemainingAndTiesKeepTheOlder) {
    struct Case {
        const char* name;
        uint32_t first_ms, second_ms;
        Instant second_start;
        Instant want_start;
        uint32_t want_remaining, want_duration;
    } cases[] = {
        {"the later, longer record wins", 2000, 5000, kT0, kT0, 4000, 5000},
        {"the older, longer record wins", 5000, 2000, kT0, kT0, 4000, 5000},
        {"a tie keeps the older record", 3000, 2000, kT0 + 1s, kT0, 2000, 3000},
    };
    for (const auto& c : cases) {
        Cooldowns cd;
        // The queried row needs category 7 although it has no times of its own; without it the
        // second record would not match.
        const SpellDisplay row = spell(0, 0, 7);
        // The first is the spell's own record, the second a category record of another spell.
        cd.start_spell(10, spell(c.first_ms), 0, kT0, nullptr);
        // Belongs to spell 11 and has no own time, so it can reach the query for spell 10 through
        // the category alone.
        cd.start_spell(11, spell(0, c.second_ms, 7), 0, c.second_start, nullptr);
        const CooldownInfo got = cd.info(10, 0, &row, kT0 + 1s);
        EXPECT_EQ(got.start, c.want_start) << c.name;
        EXPECT_EQ(got.remaining_ms, c.want_remaining) << c.name;
        EXPECT_EQ(got.duration_ms, c.want_duration) << c.name;
        EXPECT_TRUE(got.enabled) << c.name;
    }
}

TEST(Cooldowns, HeldRecordsShowTheirWholeDurationAndSurvivePrunes) {
    Cooldowns c;
    SpellDisplay held = spell(8000);
    // This attribute puts the record on hold: its timers do not count down until the hold ends.
    held.attributes = kHeldWhileActive;
    c.start_spell(10, held, 0, kT0, nullptr);
    // The first prune is already an hour past the 8 s duration, so a running record would be gone.
    for (int i = 0; i < 3; ++i) c.prune(kT0 + std::chrono::hours(1 + i));
    ASSERT_EQ(c.records.size(), 1u);
    // Five hours later the remaining time is still the whole 8000 ms, and enabled is false to tell
    // a held cooldown from a running one.
    const CooldownInfo got = c.info(10, 0, &held, kT0 + std::chrono::hours(5));
    EXPECT_EQ(got.remaining_ms, 8000u);
    EXPECT_EQ(got.duration_ms, 8000u);
    EXPECT_FALSE(got.enabled);
    EXPECT_TRUE(c.has_on_hold_record(10, 0, 0));
    EXPECT_FALSE(c.has_on_hold_record(10, 5, 0)) << "the item must match too";
    // A held record is never due, so it must not ask for a sweep that would find nothing to
    // remove.
    EXPECT_FALSE(c.sweep_pending(kT0 + std::chrono::hours(5)));
}

TEST(Cooldowns, MatchingRulesOfInfo) {
    // One table over the three ways a record answers a query and the effects that never show one.
    SpellDisplay gcd_spell = spell(0);
    // Category and length together make the global cooldown that the rows below start for spell
    // 20.
    gcd_spell.start_recovery_category = 133;
    gcd_spell.start_recovery_ms = 1500;
    // Shares only the category with the spell above. A query needs no length of its own to be
    // blocked.
    SpellDisplay other_gcd = spell(0);
    other_gcd.start_recovery_category = 133;
    SpellDisplay no_gcd_category = spell(0);
    SpellDisplay profession = spell(0);
    // The effect on the queried row hides the cooldown even though a matching record exists in the
    // list.
    profession.effect_kinds[0] = 47;
    SpellDisplay never = spell(0);
    never.effect_kinds[0] = 78;
    SpellDisplay flagged = spell(0, 6000, 99);
    // With this flag the category time also blocks spells of other categories, so spell 31 sees
    // 6000 ms without belonging to category 99.
    flagged.category_flag = true;

    struct Case {
        const char* name;
        // Fills a fresh list for its row, so records of one case cannot answer the query of
        // another.
        std::function<void(Cooldowns&)> setup;
        uint32_t spell_id, item;
        const SpellDisplay* row;
        uint32_t want_ms;
    } cases[] = {
        {"own record by spell and item", [](Cooldowns& c) { c.apply_wire_item_cooldown(500, 10, kT0); }, 10, 500,
         nullptr, 30000},
        {"a plain-spell query misses the item record", [](Cooldowns& c) { c.apply_wire_item_cooldown(500, 10, kT0); },
         10, 0, nullptr, 0},
        {"global cooldown by its category",
         [&](Cooldowns& c) { c.start_gcd(20, gcd_spell, kT0, nullptr); }, 21, 0, &other_gcd, 1500},
        {"a global cooldown without category blocks a query without a row",
         [&](Cooldowns& c) {
             // The category stays unset here. Such a global cooldown has nothing to compare, and
             // it also reaches a query that passes no row.
             SpellDisplay s = spell(0);
             s.start_recovery_ms = 1000;
             c.start_gcd(20, s, kT0, nullptr);
         },
         21, 0, nullptr, 1000},
        {"a categorised global cooldown spares spells without one",
         [&](Cooldowns& c) { c.start_gcd(20, gcd_spell, kT0, nullptr); }, 21, 0, &no_gcd_category, 0},
        {"a flagged category counts for every query",
         [&](Cooldowns& c) { c.start_spell(30, flagged, 0, kT0, nullptr); }, 31, 0, &no_gcd_category, 6000},
        {"effect 47 never shows a cooldown", [](Cooldowns& c) { c.apply_wire_cooldown(10, 9000, nullptr, kT0); }, 10,
         0, &profession, 0},
        {"effect 78 never shows a cooldown", [](Cooldowns& c) { c.apply_wire_cooldown(10, 9000, nullptr, kT0); }, 10,
         0, &never, 0},
    };
    for (const auto& c : cases) {
        Cooldowns cd;
        c.setup(cd);
        // Asked at the very instant of the start, so the remaining time equals the full duration,
        // such as 30000 ms for an item message.
        EXPECT_EQ(cd.info(c.spell_id, c.item, c.row, kT0).remaining_ms, c.want_ms) << c.name;
    }
}

TEST(Cooldowns, SeedsAndWireRecords) {
    namespace msg = quarnel_protocol::messages;
    Cooldowns c;
    // 0x8005 without its top bit 0x8000 is 5. Kept in, the marker would give a category that no
    // spell row matches.
    c.seed_initial(msg::spells::SpellCooldown{12, 0, 0x8005, 0, 4000}, kT0);
    ASSERT_EQ(c.records.size(), 1u);
    EXPECT_EQ(c.records[0].category, 5u) << "the category's top bit is a marker";
    EXPECT_EQ(c.revision, 1u);

    Cooldowns pet;
    // 0x08000BB8 without bit 27 is 0xBB8, which is 3000 ms. Left in, the marker would add more
    // than 134 million milliseconds.
    pet.seed_pet(msg::pvp::PetSpellCooldown{3, 0, 0x08000BB8, 4}, nullptr, kT0);
    ASSERT_EQ(pet.records.size(), 1u);
    EXPECT_EQ(pet.records[0].category_timer.duration, 3000ms) << "bit 27 of the category time is a marker";
    EXPECT_EQ(pet.revision, 0u) << "seeding the pet counts no change";

    Cooldowns item;
    // The item message brings neither a duration nor a spell row, so the own timer gets a fixed 30
    // s and the other two timers stay empty. Spell id 0 is treated in the same way.
    item.apply_wire_item_cooldown(1, 2, kT0);
    item.apply_wire_item_cooldown(77777, 0, kT0);
    for (const Record& r : item.records) {
        EXPECT_EQ(r.own.duration, 30s);
        EXPECT_EQ(r.category_timer.duration, 0s);
        EXPECT_EQ(r.gcd.duration, 0s);
    }

    // A pair with 0 ms takes the catalog's own and category times; a held spell gets no global cooldown.
    SpellDisplay row = spell(8000, 3000, 9);
    row.start_recovery_category = 133;
    row.start_recovery_ms = 1500;
    Cooldowns wire;
    wire.apply_wire_cooldown(10, 0, &row, kT0);
    // An explicit time replaces the catalog's own time and leaves out the category time: 2500 ms
    // here, not 8000 and 3000.
    wire.apply_wire_cooldown(10, 2500, &row, kT0);
    // Set after the first two calls, so those records run normally and only the third is on hold.
    row.attributes = kHeldWhileActive;
    wire.apply_wire_cooldown(10, 0, &row, kT0);
    ASSERT_EQ(wire.records.size(), 3u);
    EXPECT_EQ(wire.records[0].own.duration, 8000ms);
    EXPECT_EQ(wire.records[0].category_timer.duration, 3000ms);
    EXPECT_EQ(wire.records[0].gcd.duration, 1500ms);
    EXPECT_EQ(wire.records[0].gcd_category, 133u);
    EXPECT_EQ(wire.records[1].own.duration, 2500ms);
    EXPECT_EQ(wire.records[1].category_timer.duration, 0ms);
    EXPECT_TRUE(wire.records[2].on_hold);
    EXPECT_EQ(wire.records[2].gcd.duration, 0ms);
    EXPECT_EQ(wire.records[2].gcd_category, 0u);
}

TEST(Cooldowns, ItemAndModifiedStarts) {
    namespace msg = quarnel_protocol::messages;
    SpellDisplay row = spell(8000, 3000, 9);
    row.category_flag = true;
    Cooldowns c;
    // Both times are negative and the category is the spell's own 9, so 8000 and 3000 ms come from
    // the row, and its category flag carries over.
    c.start_item(600, msg::items::ItemUseSpell{10, -1, 9, -1}, &row, kT0);
    // Explicit times win over the row. Category 4 is not the spell's 9, so the row's flag says
    // nothing about it and is not taken over.
    c.start_item(601, msg::items::ItemUseSpell{10, 1000, 4, 2000}, &row, kT0);
    c.start_item(602, msg::items::ItemUseSpell{10, -1, 4, -1}, nullptr, kT0);
    ASSERT_EQ(c.records.size(), 2u) << "negative times without a row are 0: nothing to add";
    EXPECT_EQ(c.records[0].own.duration, 8000ms) << "negative: the spell's own time";
    EXPECT_EQ(c.records[0].category_timer.duration, 3000ms);
    EXPECT_TRUE(c.records[0].category_flagged) << "same category as the spell";
    EXPECT_EQ(c.records[1].own.duration, 1000ms);
    EXPECT_FALSE(c.records[1].category_flagged) << "another category than the spell's";

    // The cooldown modifiers shorten own and category times; the global-cooldown one the gcd.
    mods::SpellModifiers m;
    m.class_family = 4;
    m.set(true, 2, mods::kOpCooldown, -1000);
    m.set(false, 2, mods::kOpGlobalCooldown, -50);
    // Family 4 and bit 2 have to agree with the modifiers above; otherwise the times below would
    // come out unmodified.
    SpellDisplay fam = spell(8000, 0, 0);
    fam.family = 4;
    fam.family_flags = 1u << 2;
    fam.start_recovery_category = 133;
    fam.start_recovery_ms = 1500;
    Cooldowns modded;
    // The hold of 500 ms counts towards the category time, which is 0 in the row. The flat -1000
    // then applies to both: 8000 becomes 7000, and 500 stops at 0.
    modded.start_spell(10, fam, 500, kT0, &m);
    // The global cooldown has its own operation: 1500 × (100 - 50) / 100 = 750 ms, untouched by
    // the flat -1000.
    modded.start_gcd(10, fam, kT0, &m);
    ASSERT_EQ(modded.records.size(), 2u);
    EXPECT_EQ(modded.records[0].own.duration, 7000ms);
    EXPECT_EQ(modded.records[0].category_timer.duration, 0ms) << "500 - 1000 floors at 0";
    EXPECT_EQ(modded.records[1].gcd.duration, 750ms);
    // At -100 percent the factor is 0, so the start is dropped like an unmodified one without
    // length.
    m.set(false, 2, mods::kOpGlobalCooldown, -100);
    modded.start_gcd(10, fam, kT0, &m);
    EXPECT_EQ(modded.records.size(), 2u) << "a global cooldown modified to 0 adds nothing";
}

TEST(Cooldowns, ClearingSpellsAndGlobalCooldowns) {
    SpellDisplay g = spell(0);
    g.start_recovery_category = 133;
    g.start_recovery_ms = 1500;
    Cooldowns c;
    c.start_spell(10, spell(5000), 0, kT0, nullptr);
    // Spell 10 now has two records, one for its own time and one for the global cooldown, and the
    // two clearing calls remove them separately.
    c.start_gcd(10, g, kT0, nullptr);
    c.start_spell(11, spell(5000), 0, kT0, nullptr);
    const uint64_t before = c.revision;
    c.clear_gcd(12, kT0);
    EXPECT_EQ(c.revision, before) << "no running global cooldown of that spell: nothing changes";
    // Clearing ends the timer at the given instant and the prune then removes it, all within one
    // revision step. The own record of spell 10 stays.
    c.clear_gcd(10, kT0 + 1ms);
    EXPECT_EQ(c.revision, before + 1);
    ASSERT_EQ(c.records.size(), 2u) << "the cleared gcd record ran out and was pruned";
    // Another spell of the same category asks, which shows that the block is lifted for the whole
    // category and not just for spell 10.
    EXPECT_EQ(c.info(20, 0, &g, kT0 + 1ms).remaining_ms, 0u);
    c.clear_spell(10);
    ASSERT_EQ(c.records.size(), 1u);
    EXPECT_EQ(c.records[0].spell, 11u);
    EXPECT_EQ(c.revision, before + 2);
    c.clear_spell(10);
    EXPECT_EQ(c.revision, before + 2) << "nothing removed, nothing counted";
}

TEST(Cooldowns, InterfaceTriple) {
    // With no duration there is nothing to show, so the result is empty rather than a triple of
    // zeros.
    CooldownInfo none{kT0, 0, 0, true};
    EXPECT_FALSE(none.ui_triple(kT0, 100.0));
    CooldownInfo past{kT0, 500, 2000, false};
    // The interface clock reads 100.0 s and the start lies 1500 ms back: 100000 - 1500 = 98500.
    // The triple carries the duration of 2000, not the remaining 500.
    EXPECT_EQ(past.ui_triple(kT0 + 1500ms, 100.0), (CooldownInfo::UiTriple{98500, 2000, false}));
    CooldownInfo ahead{kT0 + 250ms, 500, 2000, true};
    EXPECT_EQ(ahead.ui_triple(kT0, 100.0)->start_ms, 100250) << "a start ahead of now lies ahead";
    // Clock values that do not fit an integer get defined results, NaN giving 0 and a huge value
    // the largest integer, since a plain cast of either would be undefined.
    EXPECT_EQ(past.ui_triple(kT0 + 1500ms, std::nan(""))->start_ms, 0);
    EXPECT_EQ(past.ui_triple(kT0, 1e300)->start_ms, INT64_MAX);
}

}  // namespace
}  // namespace quarnel_app::spell::cooldowns
