// The first 27 unit functions: existence, visibility, taps, leadership, names, health, levels,
// corpses, reactions, death, civilians, player control and group membership. They only read the
// script model: the unit snapshots, the player's record, the group snapshot and the player-control
// flag.
#include "quarnel_ui/script/unit/bindings_first.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <lua.hpp>

#include "quarnel_ui/script/cursor/neighbours.hpp"
#include "quarnel_ui/script/item_stats/state.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/party/state.hpp"
#include "quarnel_ui/script/unit/bindings.hpp"
#include "quarnel_ui/script/unit/resolve.hpp"

namespace quarnel_ui::script::unit::bindings {

namespace first_detail {

// The player's level as the requirement record holds it (0 until the game side first stores one),
// the same level the PvP names and the unit tooltip measure against; the "player" snapshot may lag
// behind it or be missing.
uint32_t player_level(const model::Model& model) { return model.item_stats->player_req.level; }

bool hostile(const UnitState& state) { return state.reaction == 1 || state.reaction == 2; }

// ---- one reading per function, kept beside its name ----------------------------------------------

int unit_exists(lua_State* L) {
    // Having a snapshot is not enough: the answer is its `exists` field, so a snapshot can be
    // found and still give nil.
    return unit_predicate(L, optional_unit(L, 1), [](const UnitState& u) { return u.exists; });
}

int unit_is_visible(lua_State* L) {
    return unit_predicate(L, optional_unit(L, 1), [](const UnitState& u) { return u.visible; });
}

// UnitIsTapped and UnitIsTappedByPlayer share one body; the upvalue says which.
struct TapReading {
    // Passed to `required_unit`, so that the shared body raises the usage text of the name the
    // script really called.
    const char* usage;
    bool UnitState::* flag;
};
// The position in this table is the number bound as upvalue in `install_first`: 0 for
// UnitIsTapped, 1 for UnitIsTappedByPlayer. Reordering the rows without changing those numbers
// would swap the two functions' answers.
constexpr std::array<TapReading, 2> tap_readings{{
    {"Usage: UnitIsTapped(\"unit\")", &UnitState::tapped},
    {"Usage: UnitIsTappedByPlayer(\"unit\")", &UnitState::tapped_by_player},
}};

int unit_is_tapped(lua_State* L) {
    // The index is not range-checked, so this body must be registered through `set_closure` with 0
    // or 1; a plain registration would leave the upvalue unset.
    const TapReading& reading = tap_readings[size_t(lua_tointeger(L, lua_upvalueindex(1)))];
    const std::string token = required_unit(L, 1, reading.usage);
    // `with_unit` does the token check and gives false for a missing unit, so an unknown word
    // raises while an absent unit answers nil.
    return push_flag(L, with_unit(L, std::optional<std::string>(token), false,
                                  [&reading](const UnitState& u) { return u.*reading.flag; }));
}

int unit_is_party_leader(lua_State* L) {
    const std::optional<std::string> token = optional_unit(L, 1);
    check_token(L, token);
    bool leader = false;
    if (token) {
        const model::ModelRef model = model::borrow(L);
        // Either source is enough: the snapshot's own leader flag, or its guid matching the
        // party's leader. The zero test matters because a unit without a guid would otherwise
        // equal a `leader_guid` of 0 and pass as leader.
        if (const UnitState* state = model->unit(*token))
            leader = state->group_leader || (state->guid != 0 && state->guid == model->party->leader_guid);
    }
    return push_flag(L, leader);
}

int unit_name(lua_State* L) {
    const std::string token = required_unit(L, 1, "Usage: UnitName(\"unit\")");
    std::optional<std::string> name;
    // For "player" the record has the last word: an empty recorded name gives nil, and the
    // snapshot is not tried.
    if (const auto recorded = player_record_arm(L, token, [](const PlayerRecord& r) { return r.name; })) {
        if (!recorded->empty()) name = *recorded;
    } else {
        check_token(L, token);
        // Separates two cases that both leave `name` empty: no snapshot, which answers nil, and a
        // snapshot without a name, which answers the unknown-object text.
        bool found = false;
        {
            const model::ModelRef model = model::borrow(L);
            if (const UnitState* state = model->unit(token)) {
                found = true;
                name = state->name;
            }
        }
        // The nameless unit's text comes from a Lua global: read it only after the model is let go.
        if (found && !name) {
            // The count of 2 below relies on this call leaving exactly one value on the stack,
            // with the nil as the second result.
            unknownobject(L);
            lua_pushnil(L);
            return 2;
        }
    }
    push_optional_text(L, name);
    // The second result is nil on both paths; scripts that take two values from UnitName get a
    // fixed count.
    lua_pushnil(L);
    return 2;
}

int unit_health(lua_State* L) {
    const std::string token = required_unit(L, 1, "Usage: UnitHealth(\"unit\")");
    // The fallback's type fixes the type of the reading. A missing unit answers 0 rather than nil,
    // so scripts can calculate with the result without testing it first.
    return push_number(L, with_unit(L, std::optional<std::string>(token), uint32_t{0},
                                    [](const UnitState& u) { return u.health; }));
}

int unit_health_max(lua_State* L) {
    const std::string token = required_unit(L, 1, "Usage: UnitHealthMax(\"unit\")");
    return push_number(L, with_unit(L, std::optional<std::string>(token), uint32_t{0},
                                    [](const UnitState& u) { return u.max_health; }));
}

// The level a unit frame shows: -1 stands for "??" (world bosses, and hostile units ten or more
// levels above the player).
int64_t shown_level(const UnitState& unit, uint32_t player_level) {
    // The order of these tests decides the answer. An unknown level stays 0 even for a world boss,
    // and a player's real level is returned before the hostile test, so an enemy player twenty
    // levels higher still shows a number.
    if (unit.level == 0) return 0;
    if (unit.is_player) return unit.level;
    if (unit.classification == 3) return -1;
    if (hostile(unit)) {
        const uint32_t limit = player_level > std::numeric_limits<uint32_t>::max() - 10
                                   ? std::numeric_limits<uint32_t>::max()
                                   : player_level + 10;
        return unit.level >= limit ? -1 : int64_t(unit.level);
    }
    return unit.level;
}

int unit_level(lua_State* L) {
    const std::string token = required_unit(L, 1, "Usage: UnitLevel(\"unit\")");
    check_token(L, token);
    int64_t level = 0;
    {
        const model::ModelRef model = model::borrow(L);
        // The snapshot pointer belongs to the borrowed model, so the level is worked out inside
        // this block and only the plain number leaves it.
        if (const UnitState* state = model->unit(token)) level = shown_level(*state, player_level(*model));
    }
    return push_number(L, double(level));
}

int unit_is_corpse(lua_State* L) {
    return unit_predicate(L, optional_unit(L, 1), [](const UnitState& u) { return u.corpse; });
}

// The relation functions read both units, but the snapshots hold each unit's relation to the
// player only: the one that is not "player" is the one asked about.
std::optional<std::string> chosen_of_two(lua_State* L, const char* usage) {
    // Both arguments are read before one is picked, so a missing second unit raises the usage text
    // even when the first would have decided the answer.
    const std::string first = required_unit(L, 1, usage);
    const std::string second = required_unit(L, 2, usage);
    return pick_unit_token(first, second);
}

int unit_can_attack(lua_State* L) {
    return unit_predicate(L, chosen_of_two(L, "Usage: UnitCanAttack(\"unit\", \"otherUnit\")"),
                          [](const UnitState& u) { return u.attackable; });
}

int get_quest_green_range(lua_State* L) {
    // The borrow is a temporary that ends with this statement, before the answer is pushed. A
    // level of 0 is a valid input and gives a range of 4.
    const uint32_t level = player_level(*model::borrow(L));
    return push_number(L, green_range(level));
}

int unit_is_dead(lua_State* L) {
    return unit_predicate(L, required_unit(L, 1, "Usage: UnitIsDead(\"unit\")"), [](const UnitState& u) { return u.dead; });
}

int unit_is_ghost(lua_State* L) {
    return unit_predicate(L, required_unit(L, 1, "Usage: UnitIsGhost(\"unit\")"), [](const UnitState& u) { return u.ghost; });
}

int unit_is_dead_or_ghost(lua_State* L) {
    // Joins the two fields that UnitIsDead and UnitIsGhost report separately, since a snapshot may
    // have either one set.
    return unit_predicate(L, required_unit(L, 1, "Usage: UnitIsDeadOrGhost(\"unit\")"),
                          [](const UnitState& u) { return u.dead || u.ghost; });
}

int unit_reaction(lua_State* L) {
    constexpr const char* usage = "Usage: UnitReaction(\"unit\", \"otherUnit\")";
    const std::string token = required_unit(L, 1, usage);
    // Read for its error alone: the value is dropped and its word is not token-checked. The
    // reaction comes from the first unit's snapshot, unlike the functions that go through
    // `chosen_of_two`.
    required_unit(L, 2, usage);
    const uint32_t reaction =
        with_unit(L, std::optional<std::string>(token), uint32_t{0}, [](const UnitState& u) { return u.reaction; });
    // 0 stands for both a missing unit and a snapshot without a reaction; scripts get nil for
    // either.
    if (reaction == 0) {
        lua_pushnil(L);
        return 1;
    }
    return push_number(L, reaction);
}

int unit_is_enemy(lua_State* L) {
    return push_flag(L, with_unit(L, chosen_of_two(L, "Usage: UnitIsEnemy(\"unit\", \"otherUnit\")"), false,
                                  [](const UnitState& u) { return hostile(u); }));
}

int unit_is_friend(lua_State* L) {
    // The threshold leaves 3 and 4 out, so for such a unit both UnitIsEnemy and UnitIsFriend
    // answer nil.
    return push_flag(L, with_unit(L, chosen_of_two(L, "Usage: UnitIsFriend(\"unit\", \"otherUnit\")"), false,
                                  [](const UnitState& u) { return u.reaction >= 5; }));
}

// A hostile, PvP-flagged civilian far enough below the player that killing it is dishonourable.
// An unknown word is not an error here: it finds nothing.
int unit_is_civilian(lua_State* L) {
    const std::string token = required_unit(L, 1, "Usage: UnitIsCivilian(\"unit\")");
    bool civilian = false;
    {
        const model::ModelRef model = model::borrow(L);
        if (const UnitState* state = model->unit(token)) {
            const uint32_t level = player_level(*model);
            // The comparison of levels must come before the subtraction, which is unsigned and
            // would wrap for a unit above the player. At player level 60 the range is 12, so a
            // unit of level 47 (13 below) counts and one of level 48 (12 below) does not.
            civilian = state->civilian && state->pvp && hostile(*state) && state->level < level &&
                       level - state->level > green_range(level);
        }
    }
    return push_flag(L, civilian);
}

// No token check: an unknown word finds nothing.
int unit_player_controlled(lua_State* L) {
    const std::optional<std::string> token = optional_unit(L, 1);
    bool controlled = false;
    if (token) {
        const model::ModelRef model = model::borrow(L);
        if (const UnitState* state = model->unit(*token)) controlled = state->player_controlled;
    }
    return push_flag(L, controlled);
}

int unit_is_player(lua_State* L) {
    return unit_predicate(L, optional_unit(L, 1), [](const UnitState& u) { return u.is_player; });
}

int unit_is_plus_mob(lua_State* L) {
    // Tests a single bit of the unit's flags; the other bits have no influence on the answer.
    return unit_predicate(L, optional_unit(L, 1), [](const UnitState& u) { return (u.unit_flags & 0x40u) != 0; });
}

int unit_is_unit(lua_State* L) {
    constexpr const char* usage = "Usage: UnitIsUnit(\"unit\", \"otherUnit\")";
    const std::string first = required_unit(L, 1, usage);
    const std::string second = required_unit(L, 2, usage);
    // Both words are checked before the model is borrowed, so an unknown second word raises even
    // when the first finds no unit.
    check_token(L, first);
    check_token(L, second);
    bool same = false;
    {
        const model::ModelRef model = model::borrow(L);
        const UnitState* a = model->unit(first);
        const UnitState* b = model->unit(second);
        // Equal spelling suffices for an existing unit, even one with guid 0. Differently spelled
        // tokens need equal, non-zero guids, otherwise two units without a guid would pass as the
        // same. "target" compared with itself is nil while no target exists.
        if (a && b && a->exists && b->exists) same = first == second || (a->guid != 0 && a->guid == b->guid);
    }
    return push_flag(L, same);
}

int unit_affecting_combat(lua_State* L) {
    const std::string token = required_unit(L, 1, "Usage: UnitAffectingCombat(\"unit\")");
    return push_flag(L, with_unit(L, std::optional<std::string>(token), false,
                                  [](const UnitState& u) { return u.exists && u.in_combat; }));
}

int has_full_control(lua_State* L) { return push_flag(L, model::borrow(L)->cursor_world->full_control); }

// UnitPlayerOrPetInParty and UnitPlayerOrPetInRaid share one body; the upvalue says which.
enum class GroupKind : int { Party = 0, Raid = 1 };

// A template because party members and raid rows are separate lists; all it needs is a `guid` in
// each row. It would match a 0 against a row holding 0, so callers rule that out first.
template <class Rows>
bool in_rows(const Rows& rows, uint64_t guid) {
    return std::any_of(rows.begin(), rows.end(), [guid](const auto& row) { return row.guid == guid; });
}

bool player_or_pet_in_group(const model::Model& model, const UnitState& unit, GroupKind kind) {
    // A guid of 0 identifies nobody and could equal `own` below when the player has no snapshot.
    if (!unit.exists || unit.guid == 0) return false;
    const auto& group = *model.party;
    if (kind == GroupKind::Party) {
        // Without members there is no party, so even the player is not in one.
        if (group.members.empty()) return false;
        const UnitState* player = model.unit("player");
        const uint64_t own = player ? player->guid : 0;
        // The player is compared apart from the member rows, so the answer does not depend on
        // those rows listing the player.
        if (unit.guid == own || in_rows(group.members, unit.guid)) return true;
        // A pet counts through its owner: a pet whose owner is 7 is in the party when the player
        // or a member has guid 7. An owner of 0 means none and must not match.
        return unit.owner != 0 && (unit.owner == own || in_rows(group.members, unit.owner));
    }
    if (group.raid.empty()) return false;
    // Here the player gets no separate test and is found only if the raid rows hold the player's
    // guid.
    return in_rows(group.raid, unit.guid) || (unit.owner != 0 && in_rows(group.raid, unit.owner));
}

int unit_player_or_pet_in_group(lua_State* L) {
    // The bound number must be a `GroupKind` value. Anything but Party would be handled as a raid.
    const auto kind = static_cast<GroupKind>(lua_tointeger(L, lua_upvalueindex(1)));
    const std::optional<std::string> token = optional_unit(L, 1);
    check_token(L, token);
    bool member = false;
    if (token) {
        const model::ModelRef model = model::borrow(L);
        if (const UnitState* state = model->unit(*token)) member = player_or_pet_in_group(*model, *state, kind);
    }
    return push_flag(L, member);
}

void set_closure(lua_State* L, const char* name, lua_CFunction body, int bound) {
    // The upvalue goes on the stack first, since `lua_pushcclosure` pops it into the closure;
    // `lua_setglobal` then pops the closure, leaving the stack as it was.
    lua_pushinteger(L, bound);
    lua_pushcclosure(L, body, 1);
    lua_setglobal(L, name);
}

void set_function(lua_State* L, const char* name, lua_CFunction body) {
    lua_pushcfunction(L, body);
    lua_setglobal(L, name);
}

}  // namespace first_detail

uint32_t green_range(uint32_t level) {
    // The index is the level divided by five, so level 42 reads entry 8 and gives 8, and level 57
    // reads entry 11 and gives 11. Level 99 reads entry 19, the last one; the test for 100 below
    // keeps higher levels from reading past the end.
    constexpr std::array<uint32_t, 20> by_fifth{4, 4, 5, 5, 6, 6, 7, 7, 8, 9, 10, 11, 12, 12, 12, 12, 12, 12, 12, 12};
    return level >= 100 ? 12 : by_fifth[level / 5];
}

Step install_first(lua_State* L) {
    using namespace first_detail;
    // Creating closures and setting globals can raise Lua errors, for instance when memory runs
    // out, so the whole sequence runs inside `protect` and its `Step` is handed to `install`.
    return protect(L, [](lua_State* state) {
        set_function(state, "UnitExists", &unit_exists);
        set_function(state, "UnitIsVisible", &unit_is_visible);
        // 0 and 1 are positions in `tap_readings`.
        set_closure(state, "UnitIsTapped", &unit_is_tapped, 0);
        set_closure(state, "UnitIsTappedByPlayer", &unit_is_tapped, 1);
        set_function(state, "UnitIsPartyLeader", &unit_is_party_leader);
        set_function(state, "UnitName", &unit_name);
        set_function(state, "UnitHealth", &unit_health);
        set_function(state, "UnitHealthMax", &unit_health_max);
        set_function(state, "UnitLevel", &unit_level);
        set_function(state, "UnitIsCorpse", &unit_is_corpse);
        set_function(state, "UnitCanAttack", &unit_can_attack);
        set_function(state, "GetQuestGreenRange", &get_quest_green_range);
        set_function(state, "UnitIsDead", &unit_is_dead);
        set_function(state, "UnitIsGhost", &unit_is_ghost);
        set_function(state, "UnitIsDeadOrGhost", &unit_is_dead_or_ghost);
        set_function(state, "UnitReaction", &unit_reaction);
        set_function(state, "UnitIsEnemy", &unit_is_enemy);
        set_function(state, "UnitIsFriend", &unit_is_friend);
        set_function(state, "UnitIsCivilian", &unit_is_civilian);
        set_function(state, "UnitPlayerControlled", &unit_player_controlled);
        set_function(state, "UnitIsPlayer", &unit_is_player);
        set_function(state, "UnitIsPlusMob", &unit_is_plus_mob);
        set_function(state, "UnitIsUnit", &unit_is_unit);
        set_function(state, "UnitAffectingCombat", &unit_affecting_combat);
        set_function(state, "HasFullControl", &has_full_control);
        set_closure(state, "UnitPlayerOrPetInParty", &unit_player_or_pet_in_group, int(GroupKind::Party));
        set_closure(state, "UnitPlayerOrPetInRaid", &unit_player_or_pet_in_group, int(GroupKind::Raid));
    });
}

}  // namespace quarnel_ui::script::unit::bindings
