// The guild charter functions of the interface: the registrar's window (buy a charter, turn one in,
// open the tabard designer) and the charter window (read, sign, offer, rename, close). The readers
// answer from the stored snapshot; the verbs queue requests that the game side takes once per frame.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "quarnel_ui/script/petition/state.hpp"
#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::petition {

// Sets GetPetitionInfo, GetNumPetitionNames, GetPetitionNameInfo, CanSignPetition,
// GetGuildCharterCost, TurnInGuildCharter, CloseGuildRegistrar, GetTabardInfo, OfferPetition,
// ClosePetition, SignPetition, BuyGuildCharter and RenamePetition in that order; the first failure
// ends it.
Step install(lua_State* L);

// The error key of the first rule a guild name breaks: empty ("ERR_GUILD_ENTER_NAME"), a space
// (0x20 only) first or last ("ERR_GUILD_NAME_INVALID_SPACE"), two spaces in a row
// ("ERR_GUILD_NAME_NAME_CONSECUTIVE_SPACES"); none for a good name.
std::optional<std::string_view> validate_guild_name(std::string_view name);

// The byte a signature carries: none gives 1; a number is truncated toward zero to a signed 64-bit
// integer (saturating, NaN 0) and keeps its low 8 bits.
uint8_t sign_value(std::optional<double> argument);

}  // namespace quarnel_ui::script::petition
