// The second family of unit functions: group membership, PvP and connection state, faction, race,
// class, sex, creature type, classification, power, experience, money, combo points, rest state
// and play time, and the targeting verbs, which only queue requests for the game side.
#include "quarnel_ui/script/unit/bindings_second.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <lua.hpp>

#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/calls.hpp"
#include "quarnel_ui/script/item_stats/state.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/party/state.hpp"
#include "quarnel_ui/script/unit/bindings.hpp"
#include "quarnel_ui/script/unit/resolve.hpp"
#include "quarnel_ui/script/unit/state.hpp"

namespace quarnel_ui::script::unit::bindings {

namespace second_detail {

using calls::ScriptCall;
using calls::SelectionRequest;
using TextPair = std::pair<std::string, std::string>;

// The served game's class numbers whose characters gather combo points.
constexpr uint32_t rogue_class_id = 4;
// `get_combo_points` tests for these two numbers alone; any other class, and the 0 held before one
// is stored, answers 0 points.
constexpr uint32_t druid_class_id = 11;

// Pushes both texts of a pair, or nil twice; returns 2.
int push_pair(lua_State* L, const std::optional<TextPair>& pair) {
    // Both branches push two values, so the result count is the same whether or not a pair is
    // there. The texts are pushed with their lengths, which keeps them whole whatever bytes they
    // hold.
    if (pair) {
        lua_pushlstring(L, pair->first.data(), pair->first.size());
        lua_pushlstring(L, pair->second.data(), pair->second.size());
    } else {
        lua_pushnil(L);
        lua_pushnil(L);
    }
    return 2;
}

// The pair when both halves are present.
std::optional<TextPair> both_of(const std::optional<std::string>& first, const std::optional<std::string>& second) {
    // A pair with one half missing counts as no pair: the script sees nil twice instead of a
    // display name without its partner.
    if (!first || !second) return std::nullopt;
    return TextPair{*first, *second};
}

// Does not treat 0 specially, so a caller must rule out a guid of 0 before asking.
bool raid_has(const model::Model& model, uint64_t guid) {
    return std::ranges::any_of(model.party->raid, [guid](const auto& row) { return row.guid == guid; });
}

// Looks at the party rows alone and does not add the player; `unit_in_party` compares the player's
// guid itself. As with `raid_has`, the caller excludes 0.
bool members_have(const model::Model& model, uint64_t guid) {
    return std::ranges::any_of(model.party->members, [guid](const auto& member) { return member.guid == guid; });
}

// 0 means either no snapshot or a snapshot without a guid, so a caller comparing the result has to
// consider what 0 would match.
uint64_t guid_of_token(const model::Model& model, std::string_view token) {
    const UnitState* state = model.unit(token);
    return state ? state->guid : 0;
}

// The player's class number as the requirement record holds it (0 until the game side first
// stores one). The class token of the player's record is a display text and may be missing.
uint32_t player_class_id(const model::Model& model) { return model.item_stats->player_req.klass; }

// ---- membership and relations --------------------------------------------------------------------

int unit_in_raid(lua_State* L) {
    const std::optional<std::string> token = optional_unit(L, 1);
    check_token(L, token);
    bool yes = false;
    if (token) {
        const model::ModelRef model = model::borrow(L);
        const UnitState* state = model->unit(*token);
        // The pointer test comes first and protects the reads after it. An empty raid list matches
        // nothing, so outside a raid the answer is nil.
        yes = state && state->exists && state->guid != 0 && raid_has(*model, state->guid);
    }
    return push_flag(L, yes);
}

// A party-member token ("party1"), without "target" suffixes.
bool is_plain_party_token(std::string_view token) {
    // Parsing gives one of several alternatives; `std::get_if` yields null for all but a unit
    // reference. A chain of 0 excludes words such as "party1target", which name whatever the
    // member is targeting and not the member.
    const ParsedToken parsed = parse_unit_token(token);
    const auto* ref = std::get_if<UnitRef>(&parsed);
    return ref && ref->base == UnitBase::Party && ref->chain == 0;
}

int unit_in_party(lua_State* L) {
    const std::optional<std::string> token = optional_unit(L, 1);
    check_token(L, token);
    bool yes = false;
    if (token) {
        const model::ModelRef model = model::borrow(L);
        const UnitState* state = model->unit(*token);
        // Outside a party the answer is nil for everyone, the player included.
        if (state && !model->party->members.empty() && state->exists) {
            // These two kinds of token name a party member by definition, so they pass without a
            // guid. Any other token, such as "target", has to match by guid: a target with guid 7
            // is in the party when the player or a member has guid 7. With the zero test in front,
            // a player without a snapshot cannot match by accident.
            if (is_plain_party_token(*token) || is_player_token(*token))
                yes = true;
            else if (state->guid != 0)
                yes = state->guid == guid_of_token(*model, "player") || members_have(*model, state->guid);
        }
    }
    return push_flag(L, yes);
}

int unit_can_cooperate(lua_State* L) {
    constexpr std::string_view usage = "Usage: UnitCanCooperate(\"unit\", \"otherUnit\")";
    const std::string first = required_unit(L, 1, usage);
    const std::string second = required_unit(L, 2, usage);
    // The picked token may be none, which `with_unit` turns into false and the script sees as nil.
    const std::optional<std::string> chosen = pick_unit_token(first, second);
    return push_flag(L, with_unit(L, chosen, false, [](const UnitState& s) {
                         // The same reaction threshold as `unit_is_friend`, narrowed to existing
                         // units that are players; a friendly creature answers nil.
                         return s.exists && s.is_player && s.reaction > 4;
                     }));
}

int get_raid_target_index(lua_State* L) {
    const std::optional<std::string> token = required_unit(L, 1, "Usage: GetRaidTargetIndex(unit)");
    const uint8_t icon = with_unit(L, token, uint8_t{0}, [](const UnitState& s) { return s.raid_target; });
    // No unit and no icon both arrive here as 0, and both answer nil rather than the number 0.
    if (icon == 0) {
        lua_pushnil(L);
        return 1;
    }
    return push_number(L, icon);
}

// ---- flags ---------------------------------------------------------------------------------------

int unit_is_connected(lua_State* L) {
    // The argument has to be present, so nil raises the usage text; a valid token without a unit
    // is no error and answers nil.
    const std::optional<std::string> token = required_unit(L, 1, "Usage: UnitIsConnected(\"unit\")");
    return unit_predicate(L, token, [](const UnitState& s) { return s.connected; });
}

int unit_is_pvp(lua_State* L) {
    const std::optional<std::string> token = required_unit(L, 1, "Usage: UnitIsPVP(\"unit\")");
    return unit_predicate(L, token, [](const UnitState& s) { return s.pvp; });
}

int unit_is_pvp_free_for_all(lua_State* L) {
    const std::optional<std::string> token = required_unit(L, 1, "Usage: UnitIsPVPFreeForAll(\"unit\")");
    return unit_predicate(L, token, [](const UnitState& s) { return s.pvp_free_for_all; });
}

int unit_has_relic_slot(lua_State* L) {
    const std::optional<std::string> token = required_unit(L, 1, "Usage: UnitHasRelicSlot(\"unit\")");
    return unit_predicate(L, token, [](const UnitState& s) { return s.has_relic_slot; });
}

int unit_is_charmed(lua_State* L) {
    // Unlike the flags above, a nil or missing unit is accepted here and answers nil.
    return unit_predicate(L, optional_unit(L, 1), [](const UnitState& s) { return s.charmed; });
}

// ---- identity --------------------------------------------------------------------------------------

int unit_faction_group(lua_State* L) {
    const std::optional<std::string> token = required_unit(L, 1, "Usage: UnitFactionGroup(\"unit\")");
    // The texts are copied into the pair while the model is borrowed, so the pushes happen after
    // it has been released.
    const std::optional<TextPair> group =
        with_unit(L, token, std::optional<TextPair>{}, [](const UnitState& s) -> std::optional<TextPair> {
            if (!s.faction_group) return std::nullopt;
            // The second result falls back to the first when the localized text is missing or
            // empty: "Horde" with an empty localized name gives "Horde" twice.
            const bool named = s.faction_group_localized && !s.faction_group_localized->empty();
            return TextPair{*s.faction_group, named ? *s.faction_group_localized : *s.faction_group};
        });
    return push_pair(L, group);
}

int unit_race(lua_State* L) {
    const std::optional<std::string> token = required_unit(L, 1, "Usage: UnitRace(\"unit\")");
    // `own` being present says only that the token was "player". From there the record's answer is
    // final, and the snapshot is not consulted even when it holds a race. Other tokens go on to
    // `with_unit`, which also makes the unknown-word check.
    if (auto own = player_record_arm(L, token, [](const auto& record) { return record.race; })) return push_pair(L, *own);
    return push_pair(L, with_unit(L, token, std::optional<TextPair>{},
                                  [](const UnitState& s) { return both_of(s.race, s.race_file); }));
}

int unit_class(lua_State* L) {
    const std::optional<std::string> token = required_unit(L, 1, "Usage: UnitClass(\"unit\")");
    if (auto own = player_record_arm(L, token, [](const auto& record) { return record.klass; }))
        return push_pair(L, *own);
    // Reached for every token but "player". Both the class name and its file text must be in the
    // snapshot, or the answer is nil twice.
    return push_pair(L, with_unit(L, token, std::optional<TextPair>{},
                                  [](const UnitState& s) { return both_of(s.klass, s.class_file); }));
}

int get_damage_bonus_stat(lua_State* L) {
    double stat = 0;
    {
        const model::ModelRef model = model::borrow(L);
        // The stored number counts from 0 and the answer from 1, which leaves 0 free to mean
        // "none": a stored 3 answers 4, a stored 0 answers 1, and a missing snapshot or value
        // answers 0.
        if (const UnitState* player = model->unit("player"); player && player->damage_bonus_stat)
            stat = static_cast<double>(*player->damage_bonus_stat) + 1;
    }
    return push_number(L, stat);
}

int unit_sex(lua_State* L) {
    const std::optional<std::string> token = required_unit(L, 1, "Usage: UnitSex(\"unit\")");
    // The record's sex is converted to the same small number the snapshots hold, so the final step
    // treats both sources alike.
    std::optional<uint8_t> code = player_record_arm(L, token, [](const auto& record) { return uint8_t(record.sex); });
    if (!code) code = with_unit(L, token, uint8_t{0}, [](const UnitState& s) { return s.sex; });
    // 0 is turned into 2 whichever source it came from, so a token without a unit also answers 2
    // and scripts never receive 0.
    return push_number(L, *code == 0 ? 2 : *code);
}

int unit_creature_type(lua_State* L) {
    constexpr std::string_view usage = "Usage: UnitCreatureType(\"unit\")";
    // The raw type is tested first because the shared readers do not fit: `optional_unit` would
    // accept nil, which here must raise the usage text. A number is answered before any token
    // check, so it cannot raise the unknown-unit error.
    switch (lua_type(L, 1)) {
        case LUA_TSTRING: break;
        case LUA_TNUMBER: lua_pushnil(L); return 1;  // stands for the empty token, which finds no unit
        default: object::raise(L, usage);
    }
    // Only strings get this far, so the token is present; text that is not valid UTF-8 still
    // raises the conversion error instead of the usage text.
    const std::optional<std::string> token = optional_unit(L, 1);
    return push_optional_text(
        L, with_unit(L, token, std::optional<std::string>{}, [](const UnitState& s) { return s.creature_type; }));
}

int unit_classification(lua_State* L) {
    // The fallback 0 has no case of its own below, so a missing unit, a nil argument and an
    // unlisted code all answer "normal". An unknown word still raises.
    const uint32_t code = with_unit(L, optional_unit(L, 1), uint32_t{0}, [](const UnitState& s) {
        return s.classification;
    });
    const char* word = "normal";
    switch (code) {
        case 1: word = "elite"; break;
        case 2: word = "rareelite"; break;
        // The same code for which `shown_level` answers -1, so the two functions have to agree on
        // it.
        case 3: word = "worldboss"; break;
        case 4: word = "rare"; break;
        default: break;
    }
    lua_pushstring(L, word);
    return 1;
}

// ---- power ---------------------------------------------------------------------------------------

int unit_power_type(lua_State* L) {
    const std::optional<std::string> token = required_unit(L, 1, "Usage: UnitPowerType(\"unit\")");
    // A missing unit answers 0, which a script cannot tell apart from a unit whose power type is
    // 0.
    return push_number(L, with_unit(L, token, uint8_t{0}, [](const UnitState& s) { return s.power_type; }));
}

int unit_mana(lua_State* L) {
    const std::optional<std::string> token = required_unit(L, 1, "Usage: UnitMana(\"unit\")");
    // Despite the name, this is the unit's current power whatever its type; scripts learn the type
    // from UnitPowerType.
    return push_number(L, with_unit(L, token, uint32_t{0}, [](const UnitState& s) { return s.power; }));
}

int unit_mana_max(lua_State* L) {
    const std::optional<std::string> token = required_unit(L, 1, "Usage: UnitManaMax(\"unit\")");
    return push_number(L, with_unit(L, token, uint32_t{0}, [](const UnitState& s) { return s.max_power; }));
}

// ---- the player's values -------------------------------------------------------------------------

// Experience answers for the token "player" alone, spelled in lower case; no snapshot is read.
int unit_xp(lua_State* L) {
    const std::string token = required_unit(L, 1, "Usage: UnitXP(\"unit\")");
    uint32_t xp = 0;
    // The word is compared exactly and never goes through `check_token`, so "target", "Player" and
    // unknown words all answer 0 without an error.
    if (token == "player") xp = model::borrow(L)->xp;
    return push_number(L, xp);
}

int unit_xp_max(lua_State* L) {
    const std::string token = required_unit(L, 1, "Usage: UnitXPMax(\"unit\")");
    uint32_t xp_max = 0;
    if (token == "player") xp_max = model::borrow(L)->xp_max;
    return push_number(L, xp_max);
}

int get_money(lua_State* L) {
    // The amount is copied out before the push. Lua's number is a double here, which holds whole
    // amounts exactly up to 2 to the power of 53.
    const uint64_t copper = model::borrow(L)->money;
    return push_number(L, static_cast<double>(copper));
}

int get_combo_points(lua_State* L) {
    uint8_t points = 0;
    {
        const model::ModelRef model = model::borrow(L);
        const uint32_t class_id = player_class_id(*model);
        // Two conditions must hold before the stored points count: the class gathers them, and the
        // current target is the unit they were built on. After a switch to another target the
        // answer is 0 although the model still holds points.
        if ((class_id == rogue_class_id || class_id == druid_class_id) &&
            guid_of_token(*model, "target") == model->combo_target)
            points = model->combo_points;
    }
    return push_number(L, points);
}

int get_rest_state(lua_State* L) {
    // Holds a copy of the row, because the row itself belongs to the model and must not be used
    // once the borrow has ended.
    std::optional<std::pair<uint32_t, RestStateRow>> found;
    {
        const model::ModelRef model = model::borrow(L);
        if (auto row = model->exhaustion_rows->find(model->rest_state); row != model->exhaustion_rows->end())
            found.emplace(model->rest_state, row->second);
    }
    if (!found) {
        // An unlisted rest state still gives three results, so a script's three-way assignment
        // keeps its shape.
        for (int i = 0; i < 3; ++i) lua_pushnil(L);
        return 3;
    }
    // Scripts rely on this order: state number, name, factor.
    lua_pushnumber(L, found->first);
    lua_pushlstring(L, found->second.name.data(), found->second.name.size());
    lua_pushnumber(L, found->second.factor);
    return 3;
}

int get_xp_exhaustion(lua_State* L) {
    // Stays empty outside rest state 1, which keeps "not rested" (nil) distinct from a rested
    // amount of 0.
    std::optional<double> rested;
    {
        const model::ModelRef model = model::borrow(L);
        if (model->rest_state == 1) {
            const auto row = model->exhaustion_rows->find(1);
            const double multiplier = row != model->exhaustion_rows.end() ? row->second.factor : 2.0;
            rested = static_cast<double>(model->rested_xp) * multiplier;
        }
    }
    if (!rested) {
        lua_pushnil(L);
        return 1;
    }
    return push_number(L, *rested);
}

int is_resting(lua_State* L) { return push_flag(L, model::borrow(L)->resting); }
int partial_play_time(lua_State* L) { return push_flag(L, model::borrow(L)->partial_play_time); }
int no_play_time(lua_State* L) { return push_flag(L, model::borrow(L)->no_play_time); }

int get_billing_time_rested(lua_State* L) {
    const uint32_t rested = model::borrow(L)->billing_time_rested;
    return push_number(L, rested);
}

int get_time_to_well_rested(lua_State* L) {
    lua_pushnil(L);
    return 1;
}

// ---- the targeting verbs -------------------------------------------------------------------------

void queue_call(lua_State* L, ScriptCall::Kind call) { model::borrow_mut(L)->script_calls.push(ScriptCall{std::move(call)}); }

// Wraps the request as one kind of script call, so selections share a queue with the other verbs
// and keep the order in which scripts issued them.
void queue_selection(lua_State* L, SelectionRequest request) {
    queue_call(L, ScriptCall::Select{std::move(request)});
}

int target_unit(lua_State* L) {
    // Nil or a missing argument queues nothing and is no error. The word is not checked with
    // `check_token`, so an unknown one is queued as it stands instead of raising. No result is
    // returned, since the target has not changed yet.
    if (std::optional<std::string> token = optional_unit(L, 1))
        queue_selection(L, SelectionRequest{SelectionRequest::TargetUnit{std::move(*token)}});
    return 0;
}

int assist_unit(lua_State* L) {
    // Follows the same rules as `target_unit`: nil does nothing, and the word is queued unchecked.
    if (std::optional<std::string> token = optional_unit(L, 1))
        queue_selection(L, SelectionRequest{SelectionRequest::AssistUnit{std::move(*token)}});
    return 0;
}

int target_last_enemy(lua_State* L) {
    queue_selection(L, SelectionRequest{SelectionRequest::TargetLastEnemy{}});
    return 0;
}

// The exact flag: false for a missing argument, nil and false; a number when it is not 0; true
// for every other value.
bool exact_flag_of(lua_State* L, int index) {
    // Differs from Lua's own truth test, where 0 is true: here the number 0 means false. The
    // decision goes by type, so the string "0" falls to the default and counts as true.
    switch (lua_type(L, index)) {
        case LUA_TNONE:
        case LUA_TNIL: return false;
        case LUA_TBOOLEAN: return lua_toboolean(L, index) != 0;
        case LUA_TNUMBER: return lua_tonumber(L, index) != 0;
        default: return true;
    }
}

int target_by_name(lua_State* L) {
    // This is a free name and not a unit token, so it is not put through `check_token`; an
    // unfamiliar name is queued like any other.
    std::string name = required_unit(L, 1, "Usage: TargetByName(\"name\")");
    const bool exact = exact_flag_of(L, 2);
    queue_call(L, ScriptCall::TargetByName{std::move(name), exact});
    return 0;
}

int drop_item_on_unit(lua_State* L) {
    // Goes to a list of its own and not to `script_calls`, so nothing here records its order
    // relative to the queued verbs.
    if (std::optional<std::string> token = optional_unit(L, 1))
        model::borrow_mut(L)->drop_item_requests.push_back(std::move(*token));
    return 0;
}

int spell_target_unit(lua_State* L) {
    std::string token = required_unit(L, 1, "Usage: SpellTargetUnit(\"unit\")");
    // This stands before the token check on purpose of order: while no spell awaits a target, even
    // an unknown word is ignored silently, though a missing argument has already raised. The
    // reading borrow ends with the condition, so it is gone before `queue_call` borrows the model
    // for writing.
    if (!model::borrow(L)->spell_targeting) return 0;
    check_token(L, std::string_view(token));
    queue_call(L, ScriptCall::SpellTargetUnit{std::move(token)});
    return 0;
}

int clear_target(lua_State* L) {
    bool had_target = false;
    {
        // One writing borrow covers both the look at the target and the push of the request. The
        // block ends it before the answer is pushed to Lua.
        model::ModelMut model = model::borrow_mut(L);
        const UnitState* target = model->unit("target");
        // Tells whether there was a target at the time of the call. The clearing is merely queued,
        // so a second call before the game side acts can answer 1 again.
        had_target = target && target->exists;
        model->script_calls.push(ScriptCall{ScriptCall::ClearTarget{}});
    }
    return push_flag(L, had_target);
}

}  // namespace second_detail

Step install_second(lua_State* L) {
    using namespace second_detail;
    // These 37 names follow the 27 of `install_first`, and `install` gets here only when that one
    // succeeded. None of these functions reads an upvalue, so a name and a function pointer are
    // all a row needs.
    const GlobalFunction globals[] = {
        {"UnitInRaid", &unit_in_raid},
        {"UnitInParty", &unit_in_party},
        {"UnitCanCooperate", &unit_can_cooperate},
        {"GetRaidTargetIndex", &get_raid_target_index},
        {"UnitIsConnected", &unit_is_connected},
        {"UnitIsPVP", &unit_is_pvp},
        {"UnitIsPVPFreeForAll", &unit_is_pvp_free_for_all},
        {"UnitFactionGroup", &unit_faction_group},
        {"UnitRace", &unit_race},
        {"UnitClass", &unit_class},
        {"UnitHasRelicSlot", &unit_has_relic_slot},
        {"GetDamageBonusStat", &get_damage_bonus_stat},
        {"UnitSex", &unit_sex},
        {"UnitCreatureType", &unit_creature_type},
        {"UnitClassification", &unit_classification},
        {"UnitPowerType", &unit_power_type},
        {"UnitMana", &unit_mana},
        {"UnitManaMax", &unit_mana_max},
        {"UnitXP", &unit_xp},
        {"UnitXPMax", &unit_xp_max},
        {"UnitIsCharmed", &unit_is_charmed},
        {"GetMoney", &get_money},
        {"GetComboPoints", &get_combo_points},
        {"GetRestState", &get_rest_state},
        {"GetXPExhaustion", &get_xp_exhaustion},
        {"IsResting", &is_resting},
        {"PartialPlayTime", &partial_play_time},
        {"NoPlayTime", &no_play_time},
        {"GetBillingTimeRested", &get_billing_time_rested},
        {"GetTimeToWellRested", &get_time_to_well_rested},
        {"TargetUnit", &target_unit},
        {"AssistUnit", &assist_unit},
        {"TargetLastEnemy", &target_last_enemy},
        {"TargetByName", &target_by_name},
        {"DropItemOnUnit", &drop_item_on_unit},
        {"SpellTargetUnit", &spell_target_unit},
        {"ClearTarget", &clear_target},
    };
    return set_global_functions(L, globals);
}

}  // namespace quarnel_ui::script::unit::bindings
