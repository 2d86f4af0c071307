// The combat statistics functions against stored player and pet records: the indexed readers with
// their usage and index errors, the record a unit argument chooses, the skill clamps, the pet's
// skill from its level and the player-only chances.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/char_stats/char_stats.hpp"
#include "quarnel_ui/script/char_stats/records.hpp"
#include "quarnel_ui/script/unit/state.hpp"
#include "quarnel_ui/tests/char_stats/sheet_fixture.hpp"

namespace quarnel_ui::script {
namespace {

using char_stats::UnitCombatStats;

// The expected text is the call's return values joined by commas, with nil written out.
struct StatCase {
    const char* call;
    const char* expected;
};

void expect_answers(testing::SheetHost& h, std::initializer_list<StatCase> cases) {
    for (const StatCase& c : cases) EXPECT_EQ(h.answer(c.call), c.expected) << c.call;
}

// rfind with position 0 can match at the very start only, so the first check is a prefix test. The
// message may stand anywhere after it, because the runtime puts its own text in front.
void expect_error(testing::SheetHost& h, const std::string& call, const std::string& message) {
    const std::string got = h.answer(call);
    EXPECT_EQ(got.rfind("error: ", 0), 0u) << call << " -> " << got;
    EXPECT_NE(got.find(message), std::string::npos) << call << " -> " << got;
}

// The values are mostly distinct, so a reader that picks the wrong field shows up in the answer.
// Negative totals and oversized negative modifiers are there to reach the clamps.
UnitCombatStats player_stats() {
    UnitCombatStats s;
    // The first statistic is negative on purpose: UnitStat returns it as it is in the first value
    // and as 0 in the second.
    s.stats = {-3, 50, 60, 70, 80};
    s.stat_pos = {2, 5, 0, 0, 9};
    s.stat_neg = {-1, 0, -4, 0, 0};
    // Entry 0 is armor. The base is the total less both modifiers, 1200 - 150 + 30 = 1080. For
    // entry 6 it is -5 + 10 = 5, while the negative total itself is shown as 0.
    s.resistances = {1200, 10, 20, 30, 40, 50, -5};
    s.resistance_pos = {150, 0, 0, 0, 0, 0, 0};
    s.resistance_neg = {-30, 0, 0, 0, 0, 0, -10};
    s.min_damage = 10.5f;
    s.max_damage = 20.25f;
    s.physical_bonus_pos = 7;
    s.physical_bonus_neg = -2;
    s.damage_percent = 1.5f;
    // Speeds are stored in milliseconds and answered in seconds, so 2600 reads as 2.6.
    s.attack_speed_ms = 2600;
    s.off_hand_speed_ms = 1800;  // the unit's off-hand time, not shown while the off hand holds no weapon
    s.attack_power = 300;
    s.attack_power_pos = 40;
    s.attack_power_neg = -5;
    s.ranged_attack_power = 120;
    s.ranged_speed_ms = 3000;
    s.min_ranged_damage = 30.0f;
    s.max_ranged_damage = 45.5f;
    s.ranged_skill = 290;
    s.ranged_skill_mod = -400;  // passed through unclamped
    s.main_hand_skill = 300;
    s.main_hand_skill_mod = -310;
    s.off_hand_skill = 295;
    s.off_hand_skill_mod = 5;
    s.defense = 310;
    s.defense_mod = -320;
    s.dodge_chance = 5.25f;
    s.parry_chance = 6.5f;
    s.block_chance = 7.75f;
    return s;
}

UnitCombatStats pet_stats() {
    UnitCombatStats s;
    s.stats = {11, 12, 13, 14, 15};
    s.min_damage = 3.0f;
    s.max_damage = 4.0f;
    s.main_hand_skill = 999;  // never shown: the pet's skill comes from its level
    s.defense = 999;
    return s;
}

// The pet's level is part of the unit state under the "pet" token, not of its combat record. A
// test of the pet's skill therefore has to store both.
void store_pet_level(UiScript& host, uint32_t level) {
    unit::UnitState pet;
    pet.exists = true;
    pet.guid = 77;
    pet.level = level;
    host.set_unit("pet", pet);
}

// UnitStat counts its index from 1 and UnitResistance from 0. Both accept numeric text and drop
// the fraction before checking the range.
TEST(CharStatsCombat, IndexedReadersTruncateAndCheckTheirIndex) {
    testing::SheetHost h;
    h.host.set_player_combat_stats(player_stats());
    expect_answers(h, {
                          {"UnitStat('player', 1)", "-3,0,2,-1"},  // the full statistic, not less its buffs
                          {"UnitStat('player', '2')", "50,50,5,0"},
                          {"UnitStat('player', 2.9)", "50,50,5,0"},
                          {"UnitStat('player', 5)", "80,80,9,0"},
                          {"UnitStat('player', 4294967297)", "-3,0,2,-1"},  // the low 32 bits: 1
                          {"UnitStat(1, 1)", "0,0,0,0"},  // a number converts to text, naming no record
                          {"UnitResistance('player', 0)", "1080,1200,150,-30"},  // t - n - p
                          {"UnitResistance('player', 6)", "5,0,0,-10"},
                          {"UnitResistance('player', '6.5')", "5,0,0,-10"},
                          {"UnitArmor('player')", "1080,1200,1200,150,-30"},
                      });
    // NaN is still a number, so it fails as an index and not as a usage error. The last case is
    // -4294967296.5, which is cut to -4294967296; its low 32 bits are 0, below the first index.
    for (const char* call : {"UnitStat('player', 0)", "UnitStat('player', 6)", "UnitStat('player', 0/0)",
                             "UnitStat('player', -0.5 - 4294967296)"})
        expect_error(h, call, "Invalid stat index in UnitStat");
    // A missing or nil unit is an error for this reader, while UnitDamage() without a unit answers
    // from the empty record.
    for (const char* call : {"UnitStat('player', {})", "UnitStat(nil, 1)", "UnitStat('player')",
                             "UnitStat('player', 'two')"})
        expect_error(h, call, "Usage: UnitStat(\"unit\", statIndex)");
    for (const char* call : {"UnitResistance('player', 7)", "UnitResistance('player', -1)"})
        expect_error(h, call, "Invalid resistance index in UnitResistance");
    expect_error(h, "UnitResistance({}, 1)", "Usage: UnitResistance(\"unit\", resistanceIndex)");
}

TEST(CharStatsCombat, UnitArgumentChoosesPlayerPetOrTheEmptyRecord) {
    testing::SheetHost h;
    // Before a record is stored the player reads as the empty record. Its damage multiplier is 1,
    // not 0, and its off-hand speed is nil.
    expect_answers(h, {{"UnitDamage('player')", "0,0,0,0,0,0,1"}, {"UnitAttackSpeed('player')", "0,nil"}});
    h.host.set_player_combat_stats(player_stats());
    h.host.set_pet_combat_stats(pet_stats());
    // The third and fourth damage values belong to the off hand and stay 0 here. Ranged damage
    // starts with the speed in seconds, 3000 ms giving 3, and ends with the same bonuses and
    // multiplier as melee damage. The ranged skill modifier of -400 passes unclamped although it
    // exceeds the skill of 290.
    expect_answers(h, {
                          {"UnitDamage('player')", "10.5,20.25,0,0,7,-2,1.5"},
                          {"UnitDamage('pet')", "3,4,0,0,0,0,1"},
                          {"UnitDamage('target')", "0,0,0,0,0,0,1"},
                          {"UnitDamage('Player')", "0,0,0,0,0,0,1"},  // exact bytes only
                          {"UnitDamage()", "0,0,0,0,0,0,1"},
                          {"UnitStat('pet', 3)", "13,13,0,0"},
                          {"UnitAttackSpeed('player')", "2.6,nil"},
                          {"UnitAttackPower('player')", "300,40,-5"},
                          {"UnitRangedAttackPower('player')", "120,0,0"},
                          {"UnitRangedAttack('player')", "290,-400"},
                          {"UnitRangedDamage('player')", "3,30,45.5,7,-2,1.5"},
                      });
    // The off-hand speed was in the record all along; this flag alone turns the nil into 1.8.
    UnitCombatStats dual = player_stats();
    dual.off_hand_is_weapon = true;
    h.host.set_player_combat_stats(dual);
    EXPECT_EQ(h.answer("UnitAttackSpeed('player')"), "2.6,1.8");
    // Clearing the pet's record brings back the answers of the empty one.
    h.host.set_pet_combat_stats(std::nullopt);
    EXPECT_EQ(h.answer("UnitStat('pet', 3)"), "0,0,0,0");
    expect_error(h, "UnitDamage({})", "bad argument #1");
}

TEST(CharStatsCombat, WeaponSkillAndDefenceClampAndReadThePetsLevel) {
    testing::SheetHost h;
    // With neither a record nor a pet level stored, both units answer zeros.
    expect_answers(h, {{"UnitAttackBothHands('player')", "0,0,0,0"}, {"UnitAttackBothHands('pet')", "0,0,0,0"}});
    h.host.set_player_combat_stats(player_stats());
    h.host.set_pet_combat_stats(pet_stats());
    store_pet_level(h.host, 20);
    // The modifier is limited so that the sum stops at 0: 300 with -310 gives -300, and 310 with
    // -320 gives -310. The off hand's 295 and 5 need no limit. At level 20 the pet answers 5 * 20
    // = 100 for both hands and for defense, although its record holds 999.
    expect_answers(h, {
                          {"UnitAttackBothHands('player')", "300,-300,295,5"},  // base + modifier never below 0
                          {"UnitAttackBothHands('pet')", "100,0,100,0"},  // five times the level, not the record
                          {"UnitAttackBothHands()", "0,0,0,0"},
                          {"UnitAttackBothHands('target')", "0,0,0,0"},
                          {"UnitDefense('player')", "310,-310"},
                          {"UnitDefense('pet')", "100,0"},
                          {"UnitDefense('PLAYER')", "0,0"},
                          {"UnitDefense()", "0,0"},
                      });
}

TEST(CharStatsCombat, PlayerOnlyChancesAndWand) {
    testing::SheetHost h;
    // The pet receives a record with nonzero chances and the player none, so a reader that fell
    // back to the pet would show 5.25 in place of 0.
    h.host.set_pet_combat_stats(player_stats());  // the pet's record is never read here
    expect_answers(h, {{"GetDodgeChance(), GetParryChance(), GetBlockChance()", "0,0,0"},
                       {"HasWandEquipped()", "nil"}});
    UnitCombatStats with_wand = player_stats();
    with_wand.has_wand = true;
    h.host.set_player_combat_stats(with_wand);
    expect_answers(h, {{"GetDodgeChance(), GetParryChance(), GetBlockChance()", "5.25,6.5,7.75"},
                       {"HasWandEquipped()", "1"}});
    // The setter replaces the whole record, so the wand flag from the earlier one does not linger.
    h.host.set_player_combat_stats(player_stats());
    EXPECT_EQ(h.answer("HasWandEquipped()"), "nil");
}

TEST(CharStatsCombat, WeaponSubclassSkillTable) {
    // Subclass -> skill line (0: none), as the item weapon subclasses train them.
    constexpr uint32_t expected[22] = {44, 172, 45, 46, 54,  160, 229, 43,  55,  0,   136,
                                       0,  0,   162, 0, 173, 176, 253, 226, 228, 356, 0};
    // value_or(0) lets one table cover both outcomes: an empty result compares equal to the
    // entries marked 0.
    for (uint32_t subclass = 0; subclass < 22; ++subclass)
        EXPECT_EQ(char_stats::weapon_subclass_skill(subclass).value_or(0), expected[subclass]) << subclass;
    // The largest 32-bit number lies far beyond the table and must give an empty result.
    EXPECT_FALSE(char_stats::weapon_subclass_skill(4294967295u).has_value());
}

}  // namespace
}  // namespace quarnel_ui::script
