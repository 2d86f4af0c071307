/*
 * Builds a unit's statistics record from its update fields and works out which interface events a
 * new record calls for. unit_combat_stats does the reading, with a default in place of each absent
 * field. fire_stat_transitions walks a fixed table of groups, turns the previous and the current
 * record into integer keys, one pair per group, and fires the group's event where the two keys
 * differ. The caller keeps the previous record and hands it back on the next call.
 */
#include "quarnel_app/interface/ui_char/combat_stats.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "quarnel_protocol/messages/fields.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_app::ui_char {

namespace combat_stats_detail {

using quarnel_protocol::messages::update_object::fields::ObjectFields;

// A modifier word: the positive modifier in its low half and the negative one in its high half,
// each a signed 16-bit value.
std::pair<int32_t, int32_t> signed_halves(std::pair<uint16_t, uint16_t> halves) {
    // The narrowing to int16_t has to come before the widening, or a negative half would read as a
    // large positive number: {30, 65531} gives {30, -5}.
    return {int32_t(int16_t(halves.first)), int32_t(int16_t(halves.second))};
}

// A field that is present but zero is treated like a missing one, so no attack time of 0 ms enters
// the record.
uint32_t attack_time(std::optional<uint32_t> ms) { return ms && *ms != 0 ? *ms : kDefaultAttackTimeMs; }

// A damage value in steps of 1/32, halves away from zero; saturating, not-a-number as 0.
int64_t damage_step(float value) {
    // Rounding keeps tiny float differences from firing events: 10.02 and 10.03 both become step
    // 321, while 10.05 becomes 322.
    const double scaled = std::round(double(value) * 32.0);
    // Tested first because not-a-number fails both range comparisons below and would reach the
    // integer cast, which is undefined for it.
    if (std::isnan(scaled)) return 0;
    // As a double this limit is 2^63, one past the largest int64_t, so equality must saturate too.
    if (scaled >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
    if (scaled <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return int64_t(scaled);
}

// One group's comparison key: its values widened to signed 64 bits.
using Key = std::vector<int64_t>;

template <size_t N>
void append(Key& key, const std::array<int32_t, N>& values) {
    // Keys are compared position by position, so a group has to append its arrays in the same
    // order for both records.
    for (const int32_t v : values) key.push_back(v);
}

// An event name with the function that extracts its key. The lambdas in the table capture nothing,
// which lets them convert to this plain function pointer.
struct Group {
    const char* event;
    Key (*key)(const UnitCombatStats&);
};

// The groups in the order their events fire. The off-hand skill, the defence and the avoidance
// chances belong to none.
constexpr Group kGroups[] = {
    {"UNIT_STATS",
     [](const UnitCombatStats& s) {
         // The buff parts are in the key beside the totals, so a change in how a stat is made up
         // fires the event even if the total stays the same.
         Key k;
         append(k, s.stats);
         append(k, s.stat_pos);
         append(k, s.stat_neg);
         return k;
     }},
    {"UNIT_RESISTANCES",
     [](const UnitCombatStats& s) {
         Key k;
         append(k, s.resistances);
         append(k, s.resistance_pos);
         append(k, s.resistance_neg);
         return k;
     }},
    {"UNIT_DAMAGE",
     [](const UnitCombatStats& s) {
         // The float values go through damage_step and the flat bonuses stay exact. The multiplier
         // is stepped as well: 1.0 is step 32, 1.01 still is, and 1.05 is step 34.
         return Key{damage_step(s.min_damage), damage_step(s.max_damage), damage_step(s.min_off_hand_damage),
                    damage_step(s.max_off_hand_damage), s.physical_bonus_pos, s.physical_bonus_neg,
                    damage_step(s.damage_percent)};
     }},
    {"UNIT_ATTACK_SPEED",
     [](const UnitCombatStats& s) {
         // The weapon flag counts as 0 or 1, so exchanging an off-hand weapon for another item
         // fires the event even when both speeds stay equal.
         return Key{int64_t(s.attack_speed_ms), int64_t(s.off_hand_speed_ms), s.off_hand_is_weapon};
     }},
    {"UNIT_ATTACK_POWER",
     [](const UnitCombatStats& s) { return Key{s.attack_power, s.attack_power_pos, s.attack_power_neg}; }},
    {"UNIT_RANGED_ATTACK_POWER",
     [](const UnitCombatStats& s) {
         return Key{s.ranged_attack_power, s.ranged_attack_power_pos, s.ranged_attack_power_neg, s.has_wand};
     }},
    {"UNIT_RANGEDDAMAGE",
     [](const UnitCombatStats& s) {
         return Key{damage_step(s.min_ranged_damage), damage_step(s.max_ranged_damage), int64_t(s.ranged_speed_ms)};
     }},
    {"UNIT_ATTACK",
     [](const UnitCombatStats& s) {
         return Key{s.main_hand_skill, s.main_hand_skill_mod, s.ranged_skill, s.ranged_skill_mod};
     }},
};

}  // namespace combat_stats_detail

UnitCombatStats unit_combat_stats(const quarnel_protocol::messages::update_object::fields::ObjectFields& fields) {
    using namespace combat_stats_detail;
    UnitCombatStats c;
    for (uint8_t s = 0; s < c.stats.size(); ++s) {
        c.stats[s] = int32_t(fields.unit_stat(s).value_or(0));
        c.stat_pos[s] = int32_t(fields.player_posstat(s).value_or(0));
        c.stat_neg[s] = int32_t(fields.player_negstat(s).value_or(0));
    }
    for (uint8_t r = 0; r < c.resistances.size(); ++r) {
        c.resistances[r] = int32_t(fields.unit_resistance(r).value_or(0));
        c.resistance_pos[r] = int32_t(fields.player_resistance_buff_pos(r).value_or(0));
        c.resistance_neg[r] = int32_t(fields.player_resistance_buff_neg(r).value_or(0));
    }
    // The tie order must match signed_halves: positive modifier first, negative second.
    std::tie(c.attack_power_pos, c.attack_power_neg) = signed_halves(fields.unit_attack_power_mods());
    std::tie(c.ranged_attack_power_pos, c.ranged_attack_power_neg) = signed_halves(fields.unit_ranged_attack_power_mods());
    c.min_damage = fields.unit_min_damage().value_or(0.0f);
    c.max_damage = fields.unit_max_damage().value_or(0.0f);
    c.min_off_hand_damage = fields.unit_min_offhand_damage().value_or(0.0f);
    c.max_off_hand_damage = fields.unit_max_offhand_damage().value_or(0.0f);
    c.physical_bonus_pos = int32_t(fields.player_mod_damage_done_pos(0).value_or(0));
    c.physical_bonus_neg = int32_t(fields.player_mod_damage_done_neg(0).value_or(0));
    c.damage_percent = fields.player_mod_damage_done_pct(0).value_or(1.0f);
    // Index 0 is the main hand and index 1 the off hand.
    c.attack_speed_ms = attack_time(fields.unit_base_attack_time(0));
    c.off_hand_speed_ms = attack_time(fields.unit_base_attack_time(1));
    c.attack_power = int32_t(fields.unit_attack_power().value_or(0));
    c.ranged_attack_power = int32_t(fields.unit_ranged_attack_power().value_or(0));
    c.ranged_speed_ms = attack_time(fields.unit_ranged_attack_time());
    c.min_ranged_damage = fields.unit_min_ranged_damage().value_or(0.0f);
    c.max_ranged_damage = fields.unit_max_ranged_damage().value_or(0.0f);
    return c;
}

void fire_stat_transitions(quarnel_ui::script::UiScript& vm, std::string_view unit,
                           const std::optional<UnitCombatStats>& previous, const UnitCombatStats& current) {
    using quarnel_ui::script::types::ScriptValue;
    // Without a previous record the test stops before dereferencing it, and all groups fire in
    // table order.
    for (const auto& group : combat_stats_detail::kGroups)
        if (!previous || group.key(*previous) != group.key(current))
            vm.fire_event(group.event, {ScriptValue(unit)});
}

}  // namespace quarnel_app::ui_char
