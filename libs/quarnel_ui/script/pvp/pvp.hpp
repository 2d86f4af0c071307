// The PvP and honour functions of the interface: honour statistics of the player and of an
// inspected player, rank titles and the PvP-decorated unit name from the served game's global
// strings, and the flag toggles and inspect-honour requests queued for the game side.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/script/pvp/state.hpp"
#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::unit {
struct UnitState;
}  // namespace quarnel_ui::script::unit

namespace quarnel_ui::script::pvp {

// Sets the module's Lua globals in their order; the first failure ends it.
Step install(lua_State* L);

// The Lua global of that name when it is a non-empty string (a number gives its text); none
// otherwise. The model must be free (the read may run metamethods).
[[nodiscard]] std::optional<std::string> global_string(lua_State* L, std::string_view key);

// "PVP_RANK_<rank>_<team>", the female form with "_FEMALE" tried first when `female` is set.
[[nodiscard]] std::optional<std::string> rank_title_gendered(lua_State* L, uint32_t rank, int64_t team, bool female);
[[nodiscard]] std::optional<std::string> rank_title_ungendered(lua_State* L, uint32_t rank, int64_t team);

// The team number of a unit's rank-title keys: the unit's faction side read as a signed byte
// (0 Horde, 1 Alliance, -1 none).
[[nodiscard]] int8_t unit_pvp_team(const unit::UnitState& unit);

// The unit's name decorated with its rank title and medal, or with the civilian title for a
// hostile, flagged civilian far enough below the player's level; else the name.
[[nodiscard]] std::string pvp_name(lua_State* L, const unit::UnitState& unit, std::string_view name,
                                   uint32_t player_level);

// The player's level as the civilian test compares it.
[[nodiscard]] uint32_t player_level(const model::Model& model);

// The byte times 1/255 rounded to single precision, computed in double: 255 gives 1.0000000591.
[[nodiscard]] double rank_progress(uint8_t rank_bar);

}  // namespace quarnel_ui::script::pvp
