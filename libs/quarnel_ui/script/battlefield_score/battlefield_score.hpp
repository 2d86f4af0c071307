// The battleground scoreboard functions of the interface: the players' score rows in display order,
// the battleground's own statistic columns, the winner, the faction filter, the running time, and
// the requests to refresh the scores or to leave the finished battleground.
#pragma once

#include <cstdint>
#include <optional>

#include "quarnel_ui/script/battlefield_score/state.hpp"
#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::battlefield_score {

// Sets GetNumBattlefieldScores, GetBattlefieldScore, GetBattlefieldWinner,
// SetBattlefieldScoreFaction, GetNumBattlefieldStats, GetBattlefieldStatInfo,
// GetBattlefieldStatData, RequestBattlefieldScoreData, LeaveBattlefield and
// GetBattlefieldInstanceRunTime in that order; the first failure ends it.
Step install(lua_State* L);

// The whole number a Lua value reads as: a number with a whole value within the signed 64-bit range
// gives its low 32 bits (as a signed value), any other number is truncated toward zero (saturating,
// NaN 0); a string is trimmed of white space and read as a decimal number, truncated the same way;
// none for a string that is no number and for every other type or an absent value.
std::optional<int64_t> number_of(lua_State* L, int index);

}  // namespace quarnel_ui::script::battlefield_score
