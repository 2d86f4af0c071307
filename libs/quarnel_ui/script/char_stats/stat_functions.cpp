// The combat statistics functions: each reads the record its unit argument names (the player's or
// the pet's, else the empty one) and passes the stored values through.
#include <lua.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <initializer_list>

#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/char_stats/args.hpp"
#include "quarnel_ui/script/char_stats/functions.hpp"
#include "quarnel_ui/script/char_stats/state.hpp"
#include "quarnel_ui/script/char_stats/with_unit_stats.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"

namespace quarnel_ui::script::char_stats::functions {

namespace stat_fn_detail {

// Each Lua call here reads its arguments, copies the needed numbers out of the model, and only
// then pushes them, so the pushes work on local values. Queries that just forward a record go
// through with_unit_stats and a small lambda that picks the fields. The melee skill and defense
// queries branch on the unit themselves, because a pet's skill comes from cgunit_skill and the
// player's modifiers are clamped. The chance and wand queries take no unit and look at the
// player's record alone.
constexpr std::string_view unit_stat_usage = "Usage: UnitStat(\"unit\", statIndex)";
constexpr std::string_view unit_resistance_usage = "Usage: UnitResistance(\"unit\", resistanceIndex)";

// The view refers to the caller's string, so that optional must outlive every use of the result;
// callers keep it in a local. A missing unit stays missing and does not turn into empty text.
std::optional<std::string_view> as_view(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return std::string_view(*text);
}

// The unit text and the truncated index of UnitStat and UnitResistance; both fail with `usage`.
std::pair<std::string, int64_t> indexed_args(lua_State* L, std::string_view usage) {
    // The unit is checked before the index, so when both are bad the failure is the unit's.
    std::string unit = object::value_or_raise(L, binding_abi::string_arg(L, 1, usage));
    const int32_t index = object::value_or_raise(L, binding_abi::number_arg(L, 2, usage));
    return {std::move(unit), int64_t(index)};
}

// A modifier shown so that base plus modifier never falls below 0.
int64_t clamped_modifier(int32_t base, int32_t modifier) {
    // Base 10 with modifier -25 gives -10, so the shown sum is 0; with modifier -3 it stays -3.
    // Adding in 64 bits keeps two large 32-bit values from overflowing.
    return int64_t(base) + int64_t(modifier) < 0 ? -int64_t(base) : int64_t(modifier);
}

// The order of the list is the order of the Lua results, and the caller's return count has to
// match what was pushed.
void push_integers(lua_State* L, std::initializer_list<int64_t> values) {
    for (const int64_t value : values) args::push_integer(L, value);
}

}  // namespace stat_fn_detail

namespace sfd = stat_fn_detail;

int unit_stat(lua_State* L) {
    const auto [unit, number] = sfd::indexed_args(L, sfd::unit_stat_usage);
    // Scripts count the statistics from 1, so 1-5 become array positions 0-4.
    const int64_t i = number - 1;
    // Guards the array access in the lambda, where the index is used unchecked.
    if (i < 0 || i > 4) object::raise(L, "Invalid stat index in UnitStat");
    const auto [stat, pos, neg] = with_unit_stats(L, unit, [i](const UnitCombatStats& stats) {
        const size_t at = size_t(i);
        return std::tuple{stats.stats[at], stats.stat_pos[at], stats.stat_neg[at]};
    });
    // The first result is the stored value even if negative, the second is the same value floored
    // at 0: -4 gives -4 and 0.
    sfd::push_integers(L, {stat, std::max(stat, 0), pos, neg});
    return 4;
}

int unit_resistance(lua_State* L) {
    const auto [unit, number] = sfd::indexed_args(L, sfd::unit_resistance_usage);
    const int64_t i = number;  // 0-based
    if (i < 0 || i > 6) object::raise(L, "Invalid resistance index in UnitResistance");
    const auto [total, pos, neg] = with_unit_stats(L, unit, [i](const UnitCombatStats& stats) {
        const size_t at = size_t(i);
        return std::tuple{stats.resistances[at], stats.resistance_pos[at], stats.resistance_neg[at]};
    });
    // The base is recovered by taking the modifiers off the total: total 120, bonus 30 and penalty
    // -10 give 120 + 10 - 30 = 100. Widening the total first makes the whole subtraction 64-bit.
    sfd::push_integers(L, {int64_t(total) - neg - pos, std::max(total, 0), pos, neg});
    return 4;
}

// Same sums as UnitResistance at index 0, but the unit is optional here and the floored total is
// pushed twice, which makes five results.
int unit_armor(lua_State* L) {
    const std::optional<std::string> unit = args::optional_text(L, 1);
    const auto [total, pos, neg] = with_unit_stats(L, sfd::as_view(unit), [](const UnitCombatStats& stats) {
        return std::tuple{stats.resistances[0], stats.resistance_pos[0], stats.resistance_neg[0]};
    });
    sfd::push_integers(L, {int64_t(total) - neg - pos, std::max(total, 0), std::max(total, 0), pos, neg});
    return 5;
}

int unit_damage(lua_State* L) {
    const std::optional<std::string> unit = args::optional_text(L, 1);
    // Takes a copy of the whole record because seven of its fields are needed, and nothing then
    // refers into the model during the pushes.
    const UnitCombatStats stats = with_unit_stats(L, sfd::as_view(unit), [](const UnitCombatStats& s) { return s; });
    lua_pushnumber(L, double(stats.min_damage));
    lua_pushnumber(L, double(stats.max_damage));
    lua_pushnumber(L, double(stats.min_off_hand_damage));
    lua_pushnumber(L, double(stats.max_off_hand_damage));
    // These are results five and six; the damage multiplier has to follow as the seventh.
    sfd::push_integers(L, {stats.physical_bonus_pos, stats.physical_bonus_neg});
    lua_pushnumber(L, double(stats.damage_percent));
    return 7;
}

int unit_attack_speed(lua_State* L) {
    const std::optional<std::string> unit = args::optional_text(L, 1);
    const auto [main, off] = with_unit_stats(L, sfd::as_view(unit), [](const UnitCombatStats& stats) {
        // The off-hand time counts only when the off hand holds a weapon. Otherwise the optional
        // is empty and the script gets nil, which differs from a weapon whose stored time is 0.
        return std::pair{stats.attack_speed_ms,
                         stats.off_hand_is_weapon ? std::optional(stats.off_hand_speed_ms) : std::nullopt};
    });
    // Stored milliseconds become seconds: 2600 gives 2.6.
    lua_pushnumber(L, double(main) / 1000.0);
    if (off)
        lua_pushnumber(L, double(*off) / 1000.0);
    else
        lua_pushnil(L);
    return 2;
}

int unit_attack_power(lua_State* L) {
    const std::optional<std::string> unit = args::optional_text(L, 1);
    const auto [base, pos, neg] = with_unit_stats(L, sfd::as_view(unit), [](const UnitCombatStats& stats) {
        return std::tuple{stats.attack_power, stats.attack_power_pos, stats.attack_power_neg};
    });
    // All three values go out as stored, without the floor at 0 that the armor results have.
    sfd::push_integers(L, {base, pos, neg});
    return 3;
}

int unit_ranged_attack_power(lua_State* L) {
    const std::optional<std::string> unit = args::optional_text(L, 1);
    const auto [base, pos, neg] = with_unit_stats(L, sfd::as_view(unit), [](const UnitCombatStats& stats) {
        return std::tuple{stats.ranged_attack_power, stats.ranged_attack_power_pos, stats.ranged_attack_power_neg};
    });
    sfd::push_integers(L, {base, pos, neg});
    return 3;
}

int unit_attack_both_hands(lua_State* L) {
    const std::optional<std::string> unit = args::optional_text(L, 1);
    // Starts as four zeros, which is the answer for a missing unit, for any other token and for a
    // player without a stored record.
    std::array<int64_t, 4> results{};
    // Tokens are compared exactly, so "Pet" gets the zeros. One skill value serves both hands of
    // the pet, with modifiers of 0.
    if (unit == "pet") {
        const int64_t skill = cgunit_skill(*model::borrow(L), "pet");
        results = {skill, 0, skill, 0};
    } else if (unit == "player") {
        const model::ModelRef model = model::borrow(L);
        // Each hand is clamped against its own skill, so a large penalty on one hand leaves the
        // other untouched. The borrow ends with this branch, before the results are pushed.
        if (const std::optional<UnitCombatStats>& stats = model->char_stats->player)
            results = {stats->main_hand_skill, sfd::clamped_modifier(stats->main_hand_skill, stats->main_hand_skill_mod),
                       stats->off_hand_skill, sfd::clamped_modifier(stats->off_hand_skill, stats->off_hand_skill_mod)};
    }
    sfd::push_integers(L, {results[0], results[1], results[2], results[3]});
    return 4;
}

int unit_ranged_attack(lua_State* L) {
    const std::optional<std::string> unit = args::optional_text(L, 1);
    const auto [skill, mod] = with_unit_stats(L, sfd::as_view(unit), [](const UnitCombatStats& stats) {
        return std::pair{stats.ranged_skill, stats.ranged_skill_mod};
    });
    // The modifier is the stored one, not passed through clamped_modifier as the melee modifiers
    // are.
    sfd::push_integers(L, {skill, mod});
    return 2;
}

int unit_defense(lua_State* L) {
    const std::optional<std::string> unit = args::optional_text(L, 1);
    // Zero for both results unless the unit is the pet or a player with a stored record.
    std::pair<int64_t, int64_t> results{};
    if (unit == "pet") {
        results = {cgunit_skill(*model::borrow(L), "pet"), 0};
    } else if (unit == "player") {
        const model::ModelRef model = model::borrow(L);
        if (const std::optional<UnitCombatStats>& stats = model->char_stats->player)
            results = {stats->defense, sfd::clamped_modifier(stats->defense, stats->defense_mod)};
    }
    sfd::push_integers(L, {results.first, results.second});
    return 2;
}

int get_chance(lua_State* L) {
    // Upvalue 1 is set by install. The function must be registered as a closure, since
    // lua_tointeger reads a missing upvalue as 0 and would select dodge.
    const lua_Integer choice = lua_tointeger(L, lua_upvalueindex(1));
    float chance = 0.0f;
    {
        const model::ModelRef model = model::borrow(L);
        // 0 is dodge, 1 is parry and any other number is block. Without a player record the chance
        // stays 0.
        if (const std::optional<UnitCombatStats>& stats = model->char_stats->player)
            chance = choice == 0 ? stats->dodge_chance : choice == 1 ? stats->parry_chance : stats->block_chance;
    }
    lua_pushnumber(L, double(chance));
    return 1;
}

int unit_ranged_damage(lua_State* L) {
    const std::optional<std::string> unit = args::optional_text(L, 1);
    const UnitCombatStats stats = with_unit_stats(L, sfd::as_view(unit), [](const UnitCombatStats& s) { return s; });
    // The attack time leads the results, in seconds, ahead of the damage range.
    lua_pushnumber(L, double(stats.ranged_speed_ms) / 1000.0);
    lua_pushnumber(L, double(stats.min_ranged_damage));
    lua_pushnumber(L, double(stats.max_ranged_damage));
    // The same physical bonuses and multiplier that UnitDamage returns; the record has no separate
    // ranged ones.
    sfd::push_integers(L, {stats.physical_bonus_pos, stats.physical_bonus_neg});
    lua_pushnumber(L, double(stats.damage_percent));
    return 6;
}

int has_wand_equipped(lua_State* L) {
    bool wand = false;
    {
        const model::ModelRef model = model::borrow(L);
        // The record is tested before has_wand is read, so an absent player answers false.
        wand = model->char_stats->player && model->char_stats->player->has_wand;
    }
    args::push_flag(L, wand);
    return 1;
}

}  // namespace quarnel_ui::script::char_stats::functions
