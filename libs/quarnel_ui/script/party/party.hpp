// The party, raid and ready-check functions of the interface's Lua state, and the ready-check
// steps the host's group operations share with them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "quarnel_ui/script/party/state.hpp"
#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::party {

// Sets the group's globals, in a fixed order; the first failure ends it.
Step install(lua_State* L);

// Pushes GetRaidRosterInfo's nine results for a copy of a roster row, or the placeholder row for
// none; returns the count. Reads PLAYER_OFFLINE for an offline member: hold no model borrow.
int raid_roster_info(lua_State* L, const std::optional<RaidMemberInfo>& row);

// The script clock in seconds.
double clock(lua_State* L);

// The three global strings the ready-check lines are made from, read as texts (nil or a value
// that is not text reads as empty). Read them before borrowing the model.
struct ReadyCheckTexts {
    std::string members_afk;   // the summary with the away names in place of "%s"
    std::string no_afk;        // the summary when nobody is away
    std::string not_ready;     // one member is not ready, the name in place of "%s"
};
ReadyCheckTexts ready_check_texts(lua_State* L);
// A line from one of those texts: the pattern with its first "%s" replaced by `value`.
std::string fill_first(std::string_view pattern, std::string_view value);

// The expiry step: when a check runs, its deadline has come and the player leads, the check ends
// and its summary line is queued.
void ready_check_tick(const PartyState& party, ReadyCheckState& state, const ReadyCheckTexts& texts,
                      double now);
// Ends a running check at once (with its summary when the player leads).
void ready_check_force_close(const PartyState& party, ReadyCheckState& state, const ReadyCheckTexts& texts,
                             double now);
// Whether some pending member is online in the roster.
bool ready_check_pending_online(const PartyState& party, const ReadyCheckState& state);

}  // namespace quarnel_ui::script::party
