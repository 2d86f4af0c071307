// A unit's fields as its combat statistics, and the statistics events a change between two records
// fires, over a real script host's event tap.
#include "quarnel_app/interface/ui_char/combat_stats.hpp"

#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "quarnel_protocol/messages/fields.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_app::ui_char {
namespace {

using quarnel_protocol::messages::update_object::fields::ObjectFields;
using quarnel_ui::script::types::ScriptValue;
using Pairs = std::vector<std::pair<uint16_t, uint32_t>>;

// Field words are raw 32 bits, so a float goes in as its bit pattern: 41.5f becomes 0x42260000. A
// plain numeric conversion would store 41 and read back as a tiny fraction.
uint32_t f32(float v) { return std::bit_cast<uint32_t>(v); }

// The order counts: this vector is compared whole with the fired names, so it also fixes the
// sequence in which the groups fire.
const std::vector<std::string> kEveryGroup = {"UNIT_STATS",        "UNIT_RESISTANCES",         "UNIT_DAMAGE",
                                              "UNIT_ATTACK_SPEED", "UNIT_ATTACK_POWER",        "UNIT_RANGED_ATTACK_POWER",
                                              "UNIT_RANGEDDAMAGE", "UNIT_ATTACK"};

TEST(CombatStats, TheFieldsBecomeTheStatistics) {
    // A player's block: every group of fields set once, the modifier words with negative halves.
    const ObjectFields player = ObjectFields::from_pairs({
        {126, 2600}, {127, 0},  // main hand 2.6 s, off hand unset (0)
        {128, 3100},
        {134, f32(41.5f)}, {135, f32(63.25f)}, {136, f32(12.0f)}, {137, f32(20.0f)},
        {150, 23}, {152, 21}, {154, 30},
        {155, 850}, {157, 15},
        {165, 120}, {166, 0xFFFB0014u},  // +20, -5
        {168, 88}, {169, 0x0003FFFEu},   // -2, +3
        {171, f32(30.0f)}, {172, f32(45.0f)},
        {1177, 4}, {1182 + 2, 2}, {1187, 60}, {1194 + 3, 10},
        {1201, 7}, {1208, 3}, {1215, f32(1.1f)},
        {1106, f32(5.0f)}, {1107, f32(6.0f)}, {1108, f32(7.0f)},  // chances: the caller's, not read here
    });
    const UnitCombatStats s = unit_combat_stats(player);
    // Arrays are read from consecutive indexes: 150 + 0, + 2 and + 4 give 23, 21 and 30, while the
    // missing 151 and 153 give 0.
    EXPECT_EQ(s.stats, (std::array<int32_t, 5>{23, 0, 21, 0, 30}));
    EXPECT_EQ(s.stat_pos, (std::array<int32_t, 5>{4, 0, 0, 0, 0}));
    // Field 1182 + 2 lands in element 2. The value is carried as it stands, so a reduction is held
    // here as a positive 2.
    EXPECT_EQ(s.stat_neg, (std::array<int32_t, 5>{0, 0, 2, 0, 0}));
    EXPECT_EQ(s.resistances, (std::array<int32_t, 7>{850, 0, 15, 0, 0, 0, 0}));
    EXPECT_EQ(s.resistance_pos, (std::array<int32_t, 7>{60, 0, 0, 0, 0, 0, 0}));
    // Field 1194 + 3 lands in element 3, a school whose base resistance is 0: the modifier is kept
    // whether or not there is a base.
    EXPECT_EQ(s.resistance_neg, (std::array<int32_t, 7>{0, 0, 0, 10, 0, 0, 0}));
    EXPECT_EQ(std::tuple(s.min_damage, s.max_damage, s.min_off_hand_damage, s.max_off_hand_damage),
              std::tuple(41.5f, 63.25f, 12.0f, 20.0f));
    EXPECT_EQ(std::tuple(s.physical_bonus_pos, s.physical_bonus_neg, s.damage_percent), std::tuple(7, 3, 1.1f));
    EXPECT_EQ(s.attack_speed_ms, 2600u);
    EXPECT_EQ(s.ranged_speed_ms, 3100u);
    EXPECT_EQ(s.off_hand_speed_ms, kDefaultAttackTimeMs) << "0 reads as 2000 ms";
    // The modifier word 0xFFFB0014 is split into signed halves: the low half 0x0014 is 20 and the
    // high half 0xFFFB is -5. Reading the high half as unsigned would give 65531.
    EXPECT_EQ(std::tuple(s.attack_power, s.attack_power_pos, s.attack_power_neg), std::tuple(120, 20, -5));
    // Here the low half is the negative one, 0xFFFE or -2, and the high half is 3. The halves keep
    // their places whatever their sign, so the pos member can hold a negative number.
    EXPECT_EQ(std::tuple(s.ranged_attack_power, s.ranged_attack_power_pos, s.ranged_attack_power_neg),
              std::tuple(88, -2, 3));
    EXPECT_EQ(std::tuple(s.min_ranged_damage, s.max_ranged_damage), std::tuple(30.0f, 45.0f));
    // The player-only values are left to the caller.
    EXPECT_EQ(std::tuple(s.main_hand_skill, s.off_hand_skill, s.ranged_skill, s.defense), std::tuple(0, 0, 0, 0));
    // Fields 1106 to 1108 were set to 5, 6 and 7 above, so these zeros prove that the function
    // does not read them.
    EXPECT_EQ(std::tuple(s.dodge_chance, s.parry_chance, s.block_chance), std::tuple(0.0f, 0.0f, 0.0f));
    EXPECT_FALSE(s.off_hand_is_weapon);
    EXPECT_FALSE(s.has_wand);

    // A pet's block ends before the player's modifiers: they read 0, the multiplier 1 and the
    // unset attack times 2000 ms; its off-hand attack time is carried like the player's.
    const UnitCombatStats pet = unit_combat_stats(ObjectFields::from_pairs({{150, 40}, {165, 55}, {127, 1500}}));
    // Starts from a default record and names only what should differ, so the whole-record
    // comparison also catches a value that strays into any other member.
    UnitCombatStats expected;
    expected.stats[0] = 40;
    expected.attack_power = 55;
    expected.attack_speed_ms = kDefaultAttackTimeMs;
    expected.off_hand_speed_ms = 1500;
    expected.ranged_speed_ms = kDefaultAttackTimeMs;
    EXPECT_EQ(pet, expected);
    // Pinned on its own because the comparison above takes the multiplier from the default record
    // and would not notice if that default changed.
    EXPECT_EQ(pet.damage_percent, 1.0f);
}

// Holds one interpreter for a whole test. Each fire() call drains the tap, so its result belongs
// to that one comparison.
struct Tap {
    std::optional<quarnel_ui::script::UiScript> vm;
    Tap() {
        auto created = quarnel_ui::script::UiScript::create();
        EXPECT_TRUE(created.has_value());
        if (created) vm.emplace(std::move(*created));
        vm->set_event_tap(true);
    }
    // The events one comparison fires; each must carry the unit token alone.
    std::vector<std::string> fire(std::string_view unit, const std::optional<UnitCombatStats>& previous,
                                  const UnitCombatStats& current) {
        // An empty previous record means that nothing has been told yet, which fires every group;
        // otherwise only the groups that differ fire.
        fire_stat_transitions(*vm, unit, previous, current);
        std::vector<std::string> names;
        for (auto& [name, args] : vm->take_tapped_events()) {
            EXPECT_EQ(args, std::vector<ScriptValue>{ScriptValue(unit)}) << name;
            names.push_back(name);
        }
        return names;
    }
};

TEST(CombatStats, EachChangedGroupFiresItsEventOnce) {
    Tap t;
    // Only the maximum damage is set, to 10.0, which is the starting point for the two step cases
    // below.
    UnitCombatStats base = unit_combat_stats(ObjectFields::from_pairs({{135, f32(10.0f)}}));
    EXPECT_EQ(t.fire("pet", std::nullopt, base), kEveryGroup) << "without a previous record every group fires";
    EXPECT_TRUE(t.fire("player", base, base).empty());

    struct Case {
        const char* what;
        std::function<void(UnitCombatStats&)> change;
        std::vector<std::string> fired;
    };
    // Damage is compared in steps of 1/32. 10.0 is step 320; 10.01 gives 320.32 and stays there,
    // while 10.02 gives 320.64, past the half step, and counts as 321. Cutting off the fraction
    // would leave both at 320 and miss the second change. Note also the less obvious groupings:
    // the ranged speed belongs to UNIT_RANGEDDAMAGE, and the wand flag to
    // UNIT_RANGED_ATTACK_POWER.
    const std::vector<Case> cases = {
        {"a stat buff", [](UnitCombatStats& s) { s.stat_pos[4] = 3; }, {"UNIT_STATS"}},
        {"an armour debuff", [](UnitCombatStats& s) { s.resistance_neg[0] = 200; }, {"UNIT_RESISTANCES"}},
        {"10.0 to 10.01 stays in its 1/32 step", [](UnitCombatStats& s) { s.max_damage = 10.01f; }, {}},
        {"10.0 to 10.02 leaves it", [](UnitCombatStats& s) { s.max_damage = 10.02f; }, {"UNIT_DAMAGE"}},
        {"the damage multiplier", [](UnitCombatStats& s) { s.damage_percent = 1.05f; }, {"UNIT_DAMAGE"}},
        {"an off-hand weapon at the same speed", [](UnitCombatStats& s) { s.off_hand_is_weapon = true; },
         {"UNIT_ATTACK_SPEED"}},
        {"a slower off hand without a weapon", [](UnitCombatStats& s) { s.off_hand_speed_ms = 2400; },
         {"UNIT_ATTACK_SPEED"}},
        {"a slower main hand", [](UnitCombatStats& s) { s.attack_speed_ms = 2900; }, {"UNIT_ATTACK_SPEED"}},
        {"an attack power buff", [](UnitCombatStats& s) { s.attack_power_pos = 30; }, {"UNIT_ATTACK_POWER"}},
        {"a wand at equal ranged power", [](UnitCombatStats& s) { s.has_wand = true; }, {"UNIT_RANGED_ATTACK_POWER"}},
        {"a slower ranged weapon", [](UnitCombatStats& s) { s.ranged_speed_ms = 2800; }, {"UNIT_RANGEDDAMAGE"}},
        {"the main-hand skill", [](UnitCombatStats& s) { s.main_hand_skill = 45; }, {"UNIT_ATTACK"}},
        {"the ranged skill modifier", [](UnitCombatStats& s) { s.ranged_skill_mod = -2; }, {"UNIT_ATTACK"}},
        {"the off-hand skill, defence and chances belong to no group",
         [](UnitCombatStats& s) {
             // These make the record unequal to the base and still fire nothing, so an empty event
             // list does not mean that two records are equal.
             s.off_hand_skill = 40;
             s.off_hand_skill_mod = 1;
             s.defense = 60;
             s.defense_mod = 2;
             s.dodge_chance = s.parry_chance = s.block_chance = 5.0f;
         },
         {}},
        {"two groups fire in group order",
         [](UnitCombatStats& s) {
             // The members are set in the reverse of the expected order, which shows that the
             // events follow the group order and not the order of the changes.
             s.main_hand_skill = 45;
             s.stats[0] = 99;
         },
         {"UNIT_STATS", "UNIT_ATTACK"}},
    };
    for (const Case& c : cases) {
        // Each row changes its own copy, so no change carries over into the next comparison.
        UnitCombatStats changed = base;
        c.change(changed);
        EXPECT_EQ(t.fire("player", base, changed), c.fired) << c.what;
    }
}

TEST(CombatStats, DamageStepsSaturateAndTreatNotANumberAsZero) {
    Tap t;
    UnitCombatStats a;
    UnitCombatStats b = a;
    // NaN is unequal to everything, itself included, so comparing the raw floats would report a
    // change on every call. Read as 0 it matches the default in a.
    b.min_damage = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(t.fire("player", a, b).empty()) << "NaN compares as 0";
    // Infinity and the largest float both lie beyond the step range and must end on the same last
    // step. The limit has to come before any conversion to an integer, as C++ leaves an
    // out-of-range conversion undefined.
    a.max_damage = std::numeric_limits<float>::infinity();
    b.max_damage = std::numeric_limits<float>::max();
    EXPECT_TRUE(t.fire("player", a, b).empty()) << "both saturate";
    // Negative infinity saturates at the opposite end, so the steps differ. min_damage in b is
    // still NaN and still counts as 0, which leaves the maximum as the only cause of the event.
    b.max_damage = -std::numeric_limits<float>::infinity();
    EXPECT_EQ(t.fire("player", a, b), std::vector<std::string>{"UNIT_DAMAGE"});
}

}  // namespace
}  // namespace quarnel_app::ui_char
