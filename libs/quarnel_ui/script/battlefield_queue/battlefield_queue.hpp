// The battleground queue functions of the interface: the battlemaster's list of instances, joining
// one, the selection in that list, and the three queue slots with their status and times. The
// readers answer from the stored snapshot; JoinBattlefield and ShowBattlefieldList queue requests
// that the game side takes once per frame. Nothing here fires an event.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "quarnel_ui/script/battlefield_queue/state.hpp"
#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::battlefield_queue {

// Sets GetNumBattlefields, GetBattlefieldInfo, GetBattlefieldInstanceInfo, JoinBattlefield,
// CloseBattlefield, SetSelectedBattlefield, GetSelectedBattlefield, GetBattlefieldStatus,
// GetBattlefieldPortExpiration, GetBattlefieldEstimatedWaitTime, GetBattlefieldTimeWaited,
// GetBattlefieldInstanceExpiration, ShowBattlefieldList and CanJoinBattlefieldAsGroup in that order;
// the first failure ends it.
Step install(lua_State* L);

// The 0-based position of a 1-based Lua index into a list of `count` entries; none outside 1..count.
std::optional<size_t> slot_index(int32_t index, size_t count);

// An index argument of the battleground functions: a number or numeric string, truncated toward
// zero (saturating, NaN 0) and read as its low 32 bits; anything else, or no argument, raises
// `usage` as the host function's error.
int32_t index_argument(lua_State* L, int position, std::string_view usage);

// The status word GetBattlefieldStatus shows for a slot's status code: "none", "queued",
// "confirm", "active", and "error" for any other code.
const char* status_text(uint32_t status);

}  // namespace quarnel_ui::script::battlefield_queue
