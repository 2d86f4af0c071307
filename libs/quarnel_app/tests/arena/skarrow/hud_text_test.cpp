// The arena's number formats and sentences: num and pct at their rounding edges, one description
// per ability kind and control, the passive and find sentences, and the rank numbers they read.
#include "quarnel_app/arena/skarrow/hud_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "quarnel_app/arena/skarrow/run.hpp"

namespace quarnel_app::skarrow::hud {
namespace {

using data::AbilityDef;
using data::AbilityKind;
using data::Control;
using data::Stat;

TEST(SkarrowHudText, NumAndPctRoundToAWholeNumberOrOneDecimal) {
    struct Case {
        float x;
        const char* num;
        const char* pct;
    };
    // num rounds to one decimal and drops a zero decimal, so 2.96 becomes 3.0 and reads "3", while
    // 2.94 reads "2.9". A small negative loses its sign as well: -0.04 rounds to zero and reads
    // "0", not "-0". pct multiplies by 100 before the same rounding, so 0.125 gives "0.1" as a
    // number but "12.5%" as a percentage. The 1e12 row shows the nearest float written out in
    // full, without an exponent, and its percentage carries the float error of the multiplication.
    const std::vector<Case> cases = {
        {2.96f, "3", "296%"},    {2.94f, "2.9", "294%"},  {0.04f, "0", "4%"},     {2.95f, "3", "295%"},
        {0.15f, "0.2", "15%"},    {0.125f, "0.1", "12.5%"}, {2.5f, "2.5", "250%"}, {-0.04f, "0", "-4%"},
        {-1.26f, "-1.3", "-126%"}, {1e12f, "999999995904", "100000000376832%"}, {0.0f, "0", "0%"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(num(c.x), c.num) << c.x;
        EXPECT_EQ(pct(c.x), c.pct) << c.x;
    }
    // NaN stands apart from the table because only num is checked for it. The text must be plain
    // "nan", with no sign and no decimal.
    EXPECT_EQ(num(std::nanf("")), "nan");
}

TEST(SkarrowHudText, RankNumbersGrowWithRankAndTheHeroStatistics) {
    const AbilityDef& missiles = data::ability("arcane_missiles");
    // Default statistics are neutral: they leave the numbers of a row as they are, which the
    // checks at rank 1 rely on.
    HeroStats stats;
    const RankNumbers one = rank_numbers(missiles, 1, stats);
    // Exact comparison is intended here: rank 1 with neutral statistics must hand back the row's
    // numbers without any rounding error from scaling.
    EXPECT_EQ(one.damage, 6.0f);
    EXPECT_EQ(one.count, 3u);
    EXPECT_EQ(one.cooldown, 1.9f);
    // The count grows in whole steps at certain ranks and not with every rank: 3 at rank 1, 4 at
    // rank 3, 6 at rank 8.
    EXPECT_EQ(rank_numbers(missiles, 3, stats).count, 4u);
    EXPECT_EQ(rank_numbers(missiles, 8, stats).count, 6u);

    stats.damage = 2.0f;
    stats.area = 1.5f;
    stats.recharge = 0.9f;  // the recharge bonus stops at 65 %
    const AbilityDef& nova = data::ability("frost_nova");
    const RankNumbers n = rank_numbers(nova, 2, stats);
    // Rank 2 brings a factor of 1.3 for damage, 1.08 for radius and 0.93 for cooldown, and the
    // hero's statistics multiply on top. Damage is 8 * 1.3 * 2 = 20.8 and radius 9 * 1.08 * 1.5 =
    // 14.58. The cooldown uses 1 - 0.65 = 0.35 although the recharge is 0.9, which gives about
    // 2.28 seconds instead of 0.65.
    EXPECT_FLOAT_EQ(n.damage, 8.0f * 1.3f * 2.0f);
    EXPECT_FLOAT_EQ(n.radius, 9.0f * 1.08f * 1.5f);
    EXPECT_FLOAT_EQ(n.cooldown, 0.93f * 7.0f * 0.35f);
    // The table row is constant, so a copy is changed. With the recharge still at 0.9, a cooldown
    // of 0.1 would fall to 0.1 * 0.35 = 0.035; the result is held at the floor of 0.2 seconds.
    AbilityDef quick = nova;
    quick.cooldown = 0.1f;
    EXPECT_EQ(rank_numbers(quick, 1, stats).cooldown, 0.2f);
}

// A row of the given kind and numbers; rank 1 with neutral statistics.
AbilityDef row(AbilityKind kind, std::string_view id = "test_row", float damage = 10, std::uint32_t count = 1,
               float radius = 0, float duration = 0, float dot = 0, float range = 20) {
    AbilityDef d;
    d.id = id;
    d.kind = kind;
    d.damage = damage;
    d.count = count;
    d.radius = radius;
    d.duration = duration;
    d.dot = dot;
    d.range = range;
    // The fixed cooldown is the "Every 4 sec" in the Pulse and Zap sentences below; changing it
    // breaks those rows.
    d.cooldown = 4;
    return d;
}

// The numbers go through rank_numbers as they do for an owned ability, but rank 1 and neutral
// statistics keep them equal to the row, so the expected sentences can be read straight off its
// arguments.
std::string body_at_rank_one(const AbilityDef& d) { return ability_body(d, rank_numbers(d, 1, HeroStats{})); }

TEST(SkarrowHudText, EveryKindHasItsSentence) {
    struct Case {
        AbilityDef def;
        const char* want;
    };
    // The same fields mean different things by kind. The damage of a Shield is what it absorbs and
    // that of a Heal what it restores. The count of a Chain is the number of jumps after the first
    // hit, so 3 reads "3 more". For most other kinds the count picks singular or plural wording.
    // Three rows depend on their id and not only on their kind: "pyroblast" and "starfire" aim at
    // the toughest enemy, and "magma_totem" burns an area where another Summon hits the nearest
    // enemy.
    const std::vector<Case> cases = {
        {data::ability("frostbolt"), "Hits the nearest enemy for 12 damage, slowing them by 50% for 2.5 sec."},
        {data::ability("fire_blast"), "Hits the nearest enemy for 26 damage."},
        {data::ability("fireball"), "Hits the nearest enemy for 20 damage, and everything within 3.5 yd of the hit."},
        {data::ability("cleave"), "Strikes the 3 closest enemies for 14 damage."},
        {row(AbilityKind::Melee, "x", 10, 1, 4), "Strikes the closest enemy for 10 damage."},
        {row(AbilityKind::Bolt, "pyroblast", 50), "Hits the toughest enemy in range for 50 damage."},
        {row(AbilityKind::Strike, "starfire", 50, 2), "Hits the 2 toughest enemies in range for 50 damage."},
        {row(AbilityKind::Bolt, "x", 5, 3), "Hits the 3 nearest enemies for 5 damage."},
        {data::ability("explosive_trap"),
         "Strikes a 5 yd area on the thickest pack for 22 damage, then 4 damage every second for 5 sec."},
        {data::ability("ice_storm"),
         "Covers a 7 yd area on the thickest pack for 6 sec, dealing 7 damage every second, slowing them by 40% for 1.5 sec."},
        {row(AbilityKind::Underfoot, "x", 9, 1, 6), "Strikes a 6 yd area around you for 9 damage."},
        {row(AbilityKind::Nova, "x", 8, 1, 9), "Deals 8 damage to every enemy within 9 yd of you."},
        {row(AbilityKind::Cone, "x", 8, 1, 11), "Deals 8 damage to every enemy in a 11 yd cone toward the closest."},
        {row(AbilityKind::Chain, "x", 18, 3, 9),
         "Strikes the nearest enemy for 18 damage, then jumps to 3 more within 9 yd of each other, 15% weaker with every jump."},
        {row(AbilityKind::Dot, "x", 0, 1, 0, 8, 3), "Afflicts an enemy in range with 3 damage every second for 8 sec."},
        {row(AbilityKind::Dot, "x", 0, 3, 0, 8, 3), "Afflicts 3 enemies in range with 3 damage every second for 8 sec."},
        {row(AbilityKind::Pulse, "x", 6, 1, 8), "Every 4 sec, deals 6 damage to every enemy within 8 yd of you."},
        {row(AbilityKind::Zap, "x", 6, 1, 8), "Every 4 sec, zaps an enemy within 8 yd of you for 6 damage."},
        {row(AbilityKind::Zap, "x", 6, 2, 8), "Every 4 sec, zaps 2 enemies within 8 yd of you for 6 damage."},
        {row(AbilityKind::Shield, "x", 30, 1, 0, 10), "Absorbs the next 30 damage you take within 10 sec."},
        {row(AbilityKind::Immunity, "x", 0, 1, 0, 2), "When an enemy closes in, makes you immune to all damage for 2 sec."},
        {row(AbilityKind::Reflect, "x", 5, 1, 0, 6), "When enemies close in, deals 5 damage to every attacker for 6 sec."},
        {row(AbilityKind::Heal, "x", 40, 1, 0, 5), "Below 85% health, heals you for 40 over 5 sec."},
        {row(AbilityKind::Summon, "magma_totem", 7, 1, 8, 20),
         "Drops a totem for 20 sec that burns every enemy within 8 yd for 7 damage every 2 sec."},
        {row(AbilityKind::Summon, "x", 7, 1, 8, 20, 0, 30),
         "Drops a totem for 20 sec that hits the nearest enemy within 30 yd for 7 damage every second."},
        // A damage over time outside the Dot kind: pooled areas last 5 sec, the rest their duration.
        {row(AbilityKind::Bolt, "x", 5, 1, 0, 6, 2), "Hits the nearest enemy for 5 damage, then 2 damage every second for 6 sec."},
        {row(AbilityKind::Underfoot, "x", 5, 1, 4, 0, 2),
         "Strikes a 4 yd area around you for 5 damage, then 2 damage every second for 5 sec."},
    };
    // Many rows share the id "x", so after a failure the printed sentences tell the rows apart
    // better than the id does.
    for (const Case& c : cases) EXPECT_EQ(body_at_rank_one(c.def), c.want) << c.def.id;
}

TEST(SkarrowHudText, EveryControlAppendsItsClause) {
    struct Case {
        Control control;
        float value, time;
        const char* clause;
    };
    // What control_value holds depends on the control. For Slow and Weaken it is the share that
    // remains, so 0.7 reads as 30% slower and 0.75 as 25% less damage. For Root, Stun and Fear it
    // is the length in seconds and control_time is ignored, which is why the 9 in those rows
    // appears in no sentence. For Leech and Execute it is the percentage itself. The value 9 cast
    // to a Control gets the same clause as Slow, and None ignores its value and only closes the
    // sentence.
    const std::vector<Case> cases = {
        {Control::None, 0.5f, 1, "."},
        {Control::Slow, 0.7f, 3, ", slowing them by 30% for 3 sec."},
        {static_cast<Control>(9), 0.7f, 3, ", slowing them by 30% for 3 sec."},
        {Control::Root, 2.5f, 9, ", freezing them in place for 2.5 sec."},
        {Control::Stun, 1, 9, ", stunning them for 1 sec."},
        {Control::Fear, 3, 9, ", sending them fleeing for 3 sec."},
        {Control::Weaken, 0.75f, 6, ", cutting their damage by 25% for 6 sec."},
        {Control::Leech, 0.2f, 0, ", healing you for 20% of the damage."},
        {Control::Execute, 0.15f, 0, ", killing them outright below 15% health."},
    };
    for (const Case& c : cases) {
        // The row stays the same in every case, so any difference in the sentence comes from the
        // control alone.
        AbilityDef d = row(AbilityKind::Bolt);
        d.control = c.control;
        d.control_value = c.value;
        d.control_time = c.time;
        EXPECT_EQ(body_at_rank_one(d), std::string("Hits the nearest enemy for 10 damage") + c.clause)
            << static_cast<int>(c.control);
    }
}

TEST(SkarrowHudText, AbilitiesWithoutAnOwnNameOrCatalogAreNamedByTheirId) {
    // With a null catalog and no name of its own, the ability is named by its id with the
    // underscore turned into a space.
    AbilityDef d = row(AbilityKind::Bolt, "frost_nova");
    EXPECT_EQ(ability_name(nullptr, d), "frost nova");
    // A name in the row comes before the id.
    d.name = "Glacial Spike";
    EXPECT_EQ(ability_name(nullptr, d), "Glacial Spike");
}

TEST(SkarrowHudText, PassiveSentencesShowFlatAmountsAsNumbersAndTheRestAsPercentages) {
    struct Case {
        Stat stat;
        float amount;
        const char* want;
    };
    // Only Regen and Armor are flat amounts: 1.5 is shown as "1.5", where a percentage would read
    // "150%". The value 11 cast to a Stat falls back to the damage sentence.
    const std::vector<Case> cases = {
        {Stat::Damage, 0.1f, "Increases all damage you deal by 10%."},
        {static_cast<Stat>(11), 0.1f, "Increases all damage you deal by 10%."},
        {Stat::Health, 0.08f, "Increases your maximum health by 8%."},
        {Stat::Speed, 0.05f, "Increases your movement speed by 5%."},
        {Stat::Regen, 1.5f, "Restores 1.5 health every second."},
        {Stat::Cooldown, 0.06f, "Your abilities recharge 6% faster."},
        {Stat::Area, 0.125f, "Increases the size of your areas of effect by 12.5%."},
        {Stat::Pickup, 0.2f, "Increases your pickup range by 20%."},
        {Stat::Experience, 0.1f, "Increases the experience you gain by 10%."},
        {Stat::Armor, 2.0f, "Reduces the damage of every hit you take by 2."},
        {Stat::Crit, 0.03f, "Increases your chance to critically strike for double damage by 3%."},
        {Stat::Dodge, 0.04f, "Gives you a 4% chance to slip past a whole blow."},
    };
    for (const Case& c : cases) EXPECT_EQ(passive_text(c.stat, c.amount), c.want) << static_cast<int>(c.stat);
}

TEST(SkarrowHudText, AFindLineJoinsItsStatsWithTheirLabels) {
    const data::StatAmount stats[] = {{Stat::Damage, 0.1f}, {Stat::Armor, 3.0f}, {Stat::Dodge, 0.025f}};
    data::WeaponDef find;
    // The labels here are shorter than the passive sentences, but the amounts follow the same
    // split: Armor 3 stays a plain 3, and Dodge 0.025 becomes 2.5%.
    find.stats = stats;
    EXPECT_EQ(item_line(find), "All damage 10%, Damage blocked per hit 3, Dodge chance 2.5%");
    // No stats give an empty string, with no stray separator.
    find.stats = {};
    EXPECT_EQ(item_line(find), "");
    // Since an empty line is a possible result, this makes sure that every weapon in the table has
    // something to show.
    for (const data::WeaponDef& w : data::WEAPONS) EXPECT_FALSE(item_line(w).empty()) << w.id;
}

}  // namespace
}  // namespace quarnel_app::skarrow::hud
