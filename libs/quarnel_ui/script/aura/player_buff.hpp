// The player-buff functions: the player's own auras by buff index (a position in the player's
// aura list, counted from 0), with a filter for enumerating them, and the cancel of one.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "quarnel_ui/script/aura/state.hpp"
#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::aura::player_buff {

// Installs GetPlayerBuff, GetPlayerBuffTexture, GetPlayerBuffDispelType,
// GetPlayerBuffApplications, GetPlayerBuffTimeLeft and CancelPlayerBuff, in that order.
Step install(lua_State* L);

// A copy of the aura at the buff index; none for a negative index or one past the list.
std::optional<AuraState> player_buff_record(const model::Model& model, int64_t index);

// The index-th aura (from 0) of the player's list that the filter matches: its position in the
// list and a copy of it; none when the index is negative or the list ends first.
std::optional<std::pair<int64_t, AuraState>> enumerate_player_buff(const model::Model& model, int64_t index,
                                                                   PlayerBuffFilter filter);

// The buff-index argument: a number or a string that reads as one, truncated toward zero to 64 bits
// (saturating, NaN gives 0); anything else, a missing argument included, raises `usage`.
int64_t buff_index_arg(lua_State* L, int index, std::string_view usage);

}  // namespace quarnel_ui::script::aura::player_buff
