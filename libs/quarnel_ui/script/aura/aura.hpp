// The aura functions of the interface: the buffs and debuffs on units, the player's tracking
// ability and its cancel. The installer also installs the player-buff functions.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>
#include <vector>

#include "quarnel_ui/script/aura/state.hpp"
#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::aura {

// Installs UnitBuff, UnitDebuff, the player-buff functions, GetTrackingTexture and
// CancelTrackingBuff as globals, in that order; the first failure ends it.
Step install(lua_State* L);

// The aura list behind a unit token: the player's own list for the player's GUID, else the list
// stored for the GUID the token resolves to. Null when the token names no unit or the unit has no
// list; the error "Unknown unit name: <token>" when the token is no unit token.
std::expected<const std::vector<AuraState>*, LuaError> auras_of(const model::Model& model, std::string_view token);

// Pushes the results of UnitBuff (helpful) or UnitDebuff: the index-th aura of that kind, counted
// from 1, as texture, applications (and dispel type for a debuff); nothing when there is none.
// Raises the unknown-unit error. Returns the number of values pushed.
int nth_aura(lua_State* L, std::optional<std::string_view> unit, int64_t index, bool helpful);

}  // namespace quarnel_ui::script::aura
