// The battleground position functions of the interface: the team-mates and the carried flag as the
// game side placed them on the displayed world-map zone, the scale of the map icons, and the request
// to refresh the positions from the server.
#pragma once

#include <optional>
#include <string>

#include "quarnel_ui/script/battlefield_positions/state.hpp"
#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::battlefield_positions {

// Sets GetNumBattlefieldPositions, GetBattlefieldPosition, GetNumBattlefieldFlagPositions,
// GetBattlefieldFlagPosition, GetBattlefieldMapIconScale and RequestBattlefieldPositions in that
// order; the first failure ends it.
Step install(lua_State* L);

// Pushes the three results of a position answer, x and y as numbers and the name or nil, so that
// a known position and an index out of range have the same shape; returns the result count.
int three(lua_State* L, float x, float y, const std::optional<std::string>& name);

}  // namespace quarnel_ui::script::battlefield_positions
