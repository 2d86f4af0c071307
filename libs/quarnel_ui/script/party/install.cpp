// The party and raid functions: readers of the group snapshot and the saved instances, and the
// request functions that queue group changes for the game side.
#include "quarnel_ui/script/party/party.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <lua.hpp>

#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/party/args.hpp"
#include "quarnel_ui/script/party/ready_check.hpp"

namespace quarnel_ui::script::party {

namespace party_detail {

// Any request struct converts to the variant, so callers pass their own type. The mutable borrow
// is a temporary that ends with the statement. Callers read every argument before calling, so one
// that raises leaves the queue untouched.
void queue(lua_State* L, PartyRequest::Kind request) {
    model::borrow_mut(L)->party_requests.push_back(PartyRequest{std::move(request)});
}

// Passing the length keeps zero bytes inside the text, which a C-string push would cut short.
void push_text(lua_State* L, std::string_view text) { lua_pushlstring(L, text.data(), text.size()); }

void push_optional_text(lua_State* L, const std::optional<std::string>& text) {
    if (text) {
        push_text(L, *text);
    } else {
        lua_pushnil(L);
    }
}

// Scripts get 1 or nil instead of a boolean; both work in a Lua condition, but a comparison with
// true would fail.
void push_flag(lua_State* L, bool on) {
    if (on) {
        lua_pushnumber(L, 1);
    } else {
        lua_pushnil(L);
    }
}

// The row position an index argument names: its wrapped 32-bit value minus 1, when that lies in a
// list of `size` rows.
std::optional<size_t> row_of(int32_t index, size_t size) {
    // Widening first keeps the subtraction from overflowing at the lowest 32-bit value. With 3
    // rows, index 1 gives position 0 and index 3 gives 2, while 0 (position -1) and 4 (position 3)
    // give none.
    const int64_t position = int64_t(index) - 1;
    if (position < 0 || uint64_t(position) >= size) return std::nullopt;
    return size_t(position);
}

// A payload number of the subgroup and removal requests: the value when above 0, else 0.
uint32_t clamped(int32_t value) { return value > 0 ? uint32_t(value) : 0u; }

// ---- readers ----------------------------------------------------------------------------------

int get_num_party_members(lua_State* L) {
    // The player is not among the members, so a full group of five gives 4.
    lua_pushnumber(L, double(model::borrow(L)->party->members.size()));
    return 1;
}

int get_num_raid_members(lua_State* L) {
    lua_pushnumber(L, double(model::borrow(L)->party->raid.size()));
    return 1;
}

int get_raid_roster_info(lua_State* L) {
    // The argument is read before the model is borrowed, so a raise here never happens with a
    // borrow held.
    const int32_t index = object::value_or_raise(L, binding_abi::number_arg(L, 1, "Usage: GetRaidRosterInfo(index)"));
    std::optional<RaidMemberInfo> row;
    {
        // The row is copied inside this scope so that the borrow has ended when raid_roster_info
        // looks up a global, which can run script code through a metamethod.
        const model::ModelRef model = model::borrow(L);
        const std::vector<RaidMemberInfo>& raid = model->party->raid;
        // A row whose name is not known yet counts as no row, so the script gets the placeholder
        // results instead of a nameless member.
        if (const std::optional<size_t> at = row_of(index, raid.size()); at && !raid[*at].name.empty())
            row = raid[*at];
    }
    return raid_roster_info(L, row);
}

// The leader test: the player leads a party that has members. The leader index is 0 both for the
// player and when no party member leads (a raid led from another subgroup), so the index alone
// would tell every such member that they lead. A snapshot that names both the leader and the
// player, and they differ, therefore never has the player lead, whatever its index says.
bool player_leads_party(const PartyState& party) {
    // With members present, index 0, leader 7 and own 9, the answer is false; with own still 0 the
    // guids can't decide and the index alone makes it true. Without party members the answer is
    // false even when the guids match.
    if (party.members.empty() || party.leader_index != 0) return false;
    return party.leader_guid == 0 || party.own_guid == 0 || party.leader_guid == party.own_guid;
}

int is_party_leader(lua_State* L) {
    push_flag(L, player_leads_party(model::borrow(L)->party));
    return 1;
}

int get_party_member(lua_State* L) {
    const int64_t index = party_args::integer_or_raise<int64_t>(L, 1, "Usage: GetPartyMember(index)");
    const size_t members = model::borrow(L)->party->members.size();
    // The lower bound matters for 0, which would pass the size test. With 2 members, 1 and 2 give
    // 1, while 0 and 3 give nil.
    push_flag(L, index >= 1 && uint64_t(index) <= members);
    return 1;
}

int get_party_leader_index(lua_State* L) {
    lua_pushnumber(L, double(model::borrow(L)->party->leader_index));
    return 1;
}

int get_loot_method(lua_State* L) {
    // Both values are copied out before anything is pushed: pushing a string allocates in Lua,
    // which can raise or run a collection, and neither should happen under a borrow.
    std::string method;
    std::optional<uint32_t> master;
    {
        const model::ModelRef model = model::borrow(L);
        method = model->party->loot_method.empty() ? std::string("freeforall") : model->party->loot_method;
        master = model->party->master_looter;
    }
    push_text(L, method);
    // Presence is tested, not the value: 0 means the player is master looter and must reach the
    // script as 0, while nil means there is none.
    if (master) {
        lua_pushnumber(L, double(*master));
    } else {
        lua_pushnil(L);
    }
    return 2;
}

int get_loot_threshold(lua_State* L) {
    lua_pushnumber(L, double(model::borrow(L)->party->loot_threshold));
    return 1;
}

int is_raid_officer(lua_State* L) {
    lua_pushnil(L);
    return 1;
}

int get_num_saved_instances(lua_State* L) {
    lua_pushnumber(L, double(model::borrow(L)->saved_instances.size()));
    return 1;
}

int get_saved_instance_info(lua_State* L) {
    const int32_t index =
        object::value_or_raise(L, binding_abi::number_arg(L, 1, "Usage: GetSavedInstanceInfo(index)"));
    // Copied out under a short borrow, as the name is pushed as a Lua string afterwards.
    std::optional<SavedInstanceInfo> row;
    {
        const model::ModelRef model = model::borrow(L);
        if (const std::optional<size_t> at = row_of(index, model->saved_instances.size()))
            row = model->saved_instances[*at];
    }
    // An index outside the list returns no values at all, unlike GetRaidRosterInfo, which fills in
    // a placeholder row.
    if (!row) return 0;
    push_text(L, row->name);
    lua_pushnumber(L, double(row->instance_id));
    lua_pushnumber(L, double(row->reset));
    return 3;
}

int set_raid_roster_selection(lua_State* L) {
    const int32_t index =
        object::value_or_raise(L, binding_abi::number_arg(L, 1, "Usage: SetRaidRosterSelection(index)"));
    // The selection is kept without a check against the roster, so 0, a negative number or one
    // past the last row is stored and read back by GetRaidRosterSelection as it is. Code that uses
    // it as a row must check the range itself.
    model::borrow_mut(L)->raid_roster_selection = int64_t(index);
    return 0;
}

int get_raid_roster_selection(lua_State* L) {
    lua_pushnumber(L, double(model::borrow(L)->raid_roster_selection));
    return 1;
}

// ---- requests ---------------------------------------------------------------------------------

template <class Request>
int queue_plain(lua_State* L) {
    // Serves each request without a payload; script arguments are ignored, so none of these calls
    // can fail on a bad argument.
    queue(L, Request{});
    return 0;
}

// A request whose one payload is the text argument as given.
template <class Request>
int queue_named(lua_State* L) {
    // The usage text names the function the closure was installed as.
    const std::string_view usage = lua_tostring(L, lua_upvalueindex(1));
    // The usage view stays valid during the call because the closure's upvalue keeps the string
    // alive. The text is read before queue borrows the model, so a bad argument raises with no
    // borrow held.
    queue(L, Request{party_args::text_or_raise(L, 1, usage)});
    return 0;
}

int set_loot_method(lua_State* L) {
    constexpr std::string_view usage = "Usage: SetLootMethod(method [, name] [, threshold])";
    // Arguments are matched by position, not by type: SetLootMethod("group", 3) queues second as
    // the text "3" and leaves third absent. To give a threshold without a name, a script passes
    // nil in the second place.
    std::string method = party_args::text_or_raise(L, 1, usage);
    std::optional<std::string> second = party_args::optional_text_or_raise(L, 2, usage);
    const std::optional<uint32_t> third = party_args::optional_integer_or_raise<uint32_t>(L, 3, usage);
    queue(L, SetLootMethod{std::move(method), std::move(second), third});
    return 0;
}

int set_loot_threshold(lua_State* L) {
    // The threshold is required here: an absent one raises the usage text, unlike the optional
    // third argument of SetLootMethod.
    const uint32_t threshold = party_args::integer_or_raise<uint32_t>(L, 1, "Usage: SetLootThreshold(threshold)");
    queue(L, SetLootThreshold{threshold});
    return 0;
}

int set_raid_target(lua_State* L) {
    constexpr std::string_view usage = "Usage: SetRaidTarget(unit, index)";
    // The unit stays text, since the game side resolves unit tokens; only the icon is read as a
    // number.
    std::string unit = party_args::text_or_raise(L, 1, usage);
    const uint8_t icon = party_args::integer_or_raise<uint8_t>(L, 2, usage);
    queue(L, SetRaidTarget{std::move(unit), icon});
    return 0;
}

int set_raid_subgroup(lua_State* L) {
    constexpr std::string_view usage = "Usage: SetRaidSubgroup(index, group)";
    const int32_t index = object::value_or_raise(L, binding_abi::number_arg(L, 1, usage));
    const int32_t group = object::value_or_raise(L, binding_abi::number_arg(L, 2, usage));
    // The index stays counted from 1 and is not checked against the roster. SetRaidSubgroup(5, -2)
    // queues index 5 and group 0, so the game side must expect 0 for a value that named nothing.
    queue(L, SetRaidSubgroup{clamped(index), clamped(group)});
    return 0;
}

int swap_raid_subgroup(lua_State* L) {
    constexpr std::string_view usage = "Usage: SwapRaidSubgroup(index1, index2)";
    const int32_t first = object::value_or_raise(L, binding_abi::number_arg(L, 1, usage));
    const int32_t second = object::value_or_raise(L, binding_abi::number_arg(L, 2, usage));
    // Both are raid indexes counted from 1, clamped one by one, so one of them can be 0 while the
    // other names a row.
    queue(L, SwapRaidSubgroup{clamped(first), clamped(second)});
    return 0;
}

// PromoteToAssistant and DemoteAssistant: one body, the flag bound as the second upvalue.
int set_assistant(lua_State* L) {
    const std::string_view usage = lua_tostring(L, lua_upvalueindex(1));
    std::string name = party_args::text_or_raise(L, 1, usage);
    // The flag comes from the closure, not from the script, so a second script argument cannot
    // turn a demotion into a promotion.
    const bool promote = lua_toboolean(L, lua_upvalueindex(2)) != 0;
    queue(L, SetAssistant{std::move(name), promote});
    return 0;
}

int uninvite_from_raid(lua_State* L) {
    const int32_t index = object::value_or_raise(L, binding_abi::number_arg(L, 1, "Usage: UninviteFromRaid(index)"));
    // Zero and negative indexes are queued as 0 instead of raising, so the request is still sent
    // on.
    queue(L, UninviteFromRaid{clamped(index)});
    return 0;
}

// ---- installation -----------------------------------------------------------------------------

void set_function(lua_State* L, const char* name, lua_CFunction fn) {
    // lua_setglobal pops the function again, so the stack is as high after each installation as
    // before it.
    lua_pushcfunction(L, fn);
    lua_setglobal(L, name);
}

// A closure whose first upvalue is the usage text built from the name and its argument list.
void set_named(lua_State* L, const char* name, lua_CFunction fn, std::string_view arguments) {
    // For "InviteByName" with "name" this builds "Usage: InviteByName(name)". The text is made
    // once here, so queue_named needs no table of names.
    const std::string usage = std::string("Usage: ") + name + "(" + std::string(arguments) + ")";
    lua_pushlstring(L, usage.data(), usage.size());
    lua_pushcclosure(L, fn, 1);
    lua_setglobal(L, name);
}

void set_assistant_closure(lua_State* L, const char* name, bool promote) {
    const std::string usage = std::string("Usage: ") + name + "(name)";
    lua_pushlstring(L, usage.data(), usage.size());
    // The push order fixes the upvalue numbers: set_assistant reads the usage text at 1 and the
    // flag at 2, so the two pushes must not be swapped.
    lua_pushboolean(L, promote ? 1 : 0);
    lua_pushcclosure(L, &set_assistant, 2);
    lua_setglobal(L, name);
}

// Must run in protected mode, as install does, because creating closures and setting globals can
// raise. Globals set before a failure stay set.
void install_globals(lua_State* L) {
    set_function(L, "GetNumPartyMembers", &get_num_party_members);
    set_function(L, "GetNumRaidMembers", &get_num_raid_members);
    set_function(L, "GetRaidRosterInfo", &get_raid_roster_info);
    // Shares its test with IsPartyLeader, so both names give the same answer for the same
    // snapshot.
    set_function(L, "IsRaidLeader", &is_party_leader);
    set_function(L, "GetPartyMember", &get_party_member);
    set_function(L, "GetPartyLeaderIndex", &get_party_leader_index);
    set_function(L, "IsPartyLeader", &is_party_leader);
    set_function(L, "GetLootMethod", &get_loot_method);
    set_function(L, "GetLootThreshold", &get_loot_threshold);
    set_function(L, "AcceptGroup", &queue_plain<AcceptGroup>);
    set_function(L, "DeclineGroup", &queue_plain<DeclineGroup>);
    set_function(L, "LeaveParty", &queue_plain<LeaveParty>);
    set_named(L, "InviteByName", &queue_named<InviteByName>, "name");
    set_named(L, "InviteToParty", &queue_named<InviteToParty>, "name");
    set_named(L, "UninviteFromParty", &queue_named<UninviteFromParty>, "name");
    set_named(L, "PromoteToPartyLeader", &queue_named<PromoteToPartyLeader>, "name");
    set_function(L, "SetLootMethod", &set_loot_method);
    set_function(L, "SetLootThreshold", &set_loot_threshold);
    set_function(L, "SetRaidTarget", &set_raid_target);
    set_function(L, "IsRaidOfficer", &is_raid_officer);
    set_function(L, "ConvertToRaid", &queue_plain<ConvertToRaid>);
    set_function(L, "SetRaidSubgroup", &set_raid_subgroup);
    set_function(L, "SwapRaidSubgroup", &swap_raid_subgroup);
    set_named(L, "PromoteByName", &queue_named<PromoteByName>, "name");
    set_assistant_closure(L, "PromoteToAssistant", true);
    set_assistant_closure(L, "DemoteAssistant", false);
    set_function(L, "UninviteFromRaid", &uninvite_from_raid);
    install_ready_check_globals(L);
    set_function(L, "RequestRaidInfo", &queue_plain<RequestRaidInfo>);
    set_function(L, "GetNumSavedInstances", &get_num_saved_instances);
    set_function(L, "GetSavedInstanceInfo", &get_saved_instance_info);
    set_function(L, "SetRaidRosterSelection", &set_raid_roster_selection);
    set_function(L, "GetRaidRosterSelection", &get_raid_roster_selection);
}

}  // namespace party_detail

int raid_roster_info(lua_State* L, const std::optional<RaidMemberInfo>& row) {
    using namespace party_detail;
    // Nine values are pushed here too, so scripts can unpack the same positions for any index: nil
    // name, rank 0, subgroup 1, level 1, then five nils.
    if (!row) {
        lua_pushnil(L);
        lua_pushnumber(L, 0);
        lua_pushnumber(L, 1);
        lua_pushnumber(L, 1);
        for (int i = 0; i < 5; ++i) lua_pushnil(L);
        return 9;
    }
    push_text(L, row->name);
    lua_pushnumber(L, double(row->rank));
    // The snapshot counts subgroups from 0 and scripts from 1, so stored 0 is reported as 1.
    // Adding after the conversion to double avoids unsigned wraparound.
    lua_pushnumber(L, double(row->subgroup) + 1);
    lua_pushnumber(L, double(row->level));
    push_optional_text(L, row->class_name);
    push_optional_text(L, row->class_file);
    if (row->online) {
        push_optional_text(L, row->zone);
    } else {
        // An offline member is reported as offline wherever the roster said it was.
        lua_getfield(L, LUA_GLOBALSINDEX, "PLAYER_OFFLINE");
        // Whatever the lookup pushed must leave exactly one value in the zone's place, or the
        // online and dead flags would shift. Anything but a string, a number included, is
        // therefore swapped for nil.
        if (lua_type(L, -1) != LUA_TSTRING) {
            lua_pop(L, 1);
            lua_pushnil(L);
        }
    }
    push_flag(L, row->online);
    push_flag(L, row->dead);
    return 9;
}

Step install(lua_State* L) {
    // protect turns a raised error into the returned Step, so the caller needs no protected call
    // of its own.
    return protect(L, [](lua_State* state) { party_detail::install_globals(state); });
}

}  // namespace quarnel_ui::script::party
