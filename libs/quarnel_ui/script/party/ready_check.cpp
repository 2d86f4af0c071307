// The ready check: the leader's summary of who did not answer in time, the not-ready lines, and
// the Lua functions that start, time out and answer a check.
#include "quarnel_ui/script/party/ready_check.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <lua.hpp>

#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/party/party.hpp"

namespace quarnel_ui::script::party {

namespace ready_check_detail {

// A global's text, read raw (no metamethod runs): a string's bytes, a number's Lua text, else empty.
std::string global_text(lua_State* L, const char* name) {
    // The key is pushed and rawget replaces it with the value, so one pop at the end restores the
    // stack whatever the type.
    lua_pushstring(L, name);
    lua_rawget(L, LUA_GLOBALSINDEX);
    std::string text;
    const int type = lua_type(L, -1);
    if (type == LUA_TSTRING || type == LUA_TNUMBER) {
        size_t length = 0;
        const char* bytes = lua_tolstring(L, -1, &length);
        // Copied before the pop, while the Lua string is still held. For a number, only the stack
        // copy was converted; the global stays a number.
        text.assign(bytes, length);
    }
    lua_pop(L, 1);
    return text;
}

// The pointer leads into party.raid and holds only while that vector is unchanged. It is null when
// the guid has left the roster.
const RaidMemberInfo* roster_row(const PartyState& party, uint64_t guid) {
    const auto row = std::find_if(party.raid.begin(), party.raid.end(),
                                  [guid](const RaidMemberInfo& member) { return member.guid == guid; });
    return row == party.raid.end() ? nullptr : &*row;
}

int do_ready_check(lua_State* L) {
    model::ModelMut model = model::borrow_mut(L);
    const PartyState& party = model->party;
    ReadyCheckState& check = model->ready_check;
    // A new call restarts a running check: the old pending list is dropped and the deadline
    // replaced, while lines already queued stay.
    check.pending.clear();
    for (const RaidMemberInfo& member : party.raid)
        if (member.guid != party.own_guid) check.pending.push_back(member.guid);
    // Started at clock 100, the check expires at 130.
    check.deadline = model->now + ready_check_window;
    model->party_requests.push_back(PartyRequest{DoReadyCheck{}});
    return 0;
}

int check_ready_check_time(lua_State* L) {
    // Calls before the deadline change nothing, so scripts can poll this freely.
    const ReadyCheckTexts texts = ready_check_texts(L);
    model::ModelMut model = model::borrow_mut(L);
    ready_check_tick(model->party, model->ready_check, texts, model->now);
    return 0;
}

int confirm_ready_check(lua_State* L) {
    // No argument means not ready. Lua truth applies, so 0 counts as ready and only false or nil
    // as not.
    const bool ready = lua_gettop(L) >= 1 && lua_toboolean(L, 1) != 0;
    model::borrow_mut(L)->party_requests.push_back(PartyRequest{ConfirmReadyCheck{ready}});
    return 0;
}

}  // namespace ready_check_detail

ReadyCheckTexts ready_check_texts(lua_State* L) {
    using ready_check_detail::global_text;
    // The order must match the fields of ReadyCheckTexts, which are filled by position.
    return {global_text(L, "RAID_MEMBERS_AFK"), global_text(L, "READY_CHECK_NO_AFK"),
            global_text(L, "RAID_MEMBER_NOT_READY")};
}

std::string fill_first(std::string_view pattern, std::string_view value) {
    std::string line(pattern);
    // A pattern without "%s" is returned unchanged, and a "%s" inside the value is not expanded.
    // "Away: %s" with "Ana, Bo" gives "Away: Ana, Bo".
    if (const size_t at = line.find("%s"); at != std::string::npos) line.replace(at, 2, value);
    return line;
}

double clock(lua_State* L) { return model::borrow(L)->now; }

void ready_check_tick(const PartyState& party, ReadyCheckState& state, const ReadyCheckTexts& texts,
                      double now) {
    if (!state.deadline || now < *state.deadline || party.own_guid != party.leader_guid) return;
    // Clearing the deadline lets the summary go out once; later ticks return at the test above.
    state.deadline.reset();
    std::string away;
    for (const uint64_t guid : state.pending) {
        const RaidMemberInfo* row = ready_check_detail::roster_row(party, guid);
        // Members without a row or a known name are left out. If that leaves no names, the line is
        // the one for nobody away, even though pending is not empty.
        if (row == nullptr || row->name.empty()) continue;
        if (!away.empty()) away += ", ";
        away += row->name;
    }
    state.lines.push_back(away.empty() ? texts.no_afk : fill_first(texts.members_afk, away));
}

void ready_check_force_close(const PartyState& party, ReadyCheckState& state, const ReadyCheckTexts& texts,
                             double now) {
    if (!state.deadline) return;
    // Moving the deadline back makes the tick's time test pass: at clock 100 it becomes 99. The
    // leader test there still applies.
    state.deadline = now - 1.0;
    ready_check_tick(party, state, texts, now);
}

// An empty pending list gives false, and a pending guid missing from the roster counts as not
// online.
bool ready_check_pending_online(const PartyState& party, const ReadyCheckState& state) {
    return std::any_of(state.pending.begin(), state.pending.end(), [&party](uint64_t guid) {
        return std::any_of(party.raid.begin(), party.raid.end(),
                           [guid](const RaidMemberInfo& member) { return member.guid == guid && member.online; });
    });
}

void install_ready_check_globals(lua_State* L) {
    lua_pushcfunction(L, &ready_check_detail::do_ready_check);
    lua_setglobal(L, "DoReadyCheck");
    lua_pushcfunction(L, &ready_check_detail::check_ready_check_time);
    lua_setglobal(L, "CheckReadyCheckTime");
    lua_pushcfunction(L, &ready_check_detail::confirm_ready_check);
    lua_setglobal(L, "ConfirmReadyCheck");
}

}  // namespace quarnel_ui::script::party
