// The unit-token grammar: "player", "pet", "target", "mouseover", "npc", "party1".."party4",
// "partypet1".., "raid1".., "raidpet1".., each followed by any number of "target" suffixes, and
// the check that rejects words that are no unit token. Letters compare ASCII case-insensitively
// throughout. Parsing allocates nothing; only error texts and pick_unit_token's copy do. The
// resolution of a parsed token to a GUID is UnitGuids' (state.hpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "quarnel_ui/script/step.hpp"
#include "quarnel_ui/script/unit/state.hpp"

struct lua_State;

namespace quarnel_ui::script::unit::resolve {

// The base word at the start of the text and its length in bytes ("partypet" is tried before
// "party", "raidpet" before "raid"); none for anything else. "npc" is not a base word here.
[[nodiscard]] std::optional<std::pair<UnitBase, size_t>> base_of(std::string_view text);

// The token as a unit reference, or why it is none.
[[nodiscard]] ParsedToken parse_unit_token(std::string_view text);

// Whether a present, non-empty text passes check_unit_token.
[[nodiscard]] bool token_recognised(std::string_view text);

// Absent, empty, "pet", "npc" and any text that starts with a base word pass; anything else fails
// with "Unknown unit name: " and the token exactly as given.
[[nodiscard]] std::expected<void, LuaError> check_unit_token(std::optional<std::string_view> token);

// The error for a word that is no unit token: "Unknown unit name: " and the token.
[[nodiscard]] LuaError unknown_unit_error(std::string_view token);

// The token the two-unit relation functions look up (they know each unit's relation to the
// player only): b when a is absent, or when a is "player" and b is present; else a.
[[nodiscard]] std::optional<std::string> pick_unit_token(std::optional<std::string_view> a,
                                                         std::optional<std::string_view> b);

// Pushes the name of a unit without a name: the global UNKNOWNOBJECT when it is a non-empty string
// (or a number), else "Unknown Being". It allocates a Lua string, so it may raise a memory error.
void unknownobject(lua_State* L);

}  // namespace quarnel_ui::script::unit::resolve

namespace quarnel_ui::script::unit {

// The token helpers are used by their short names across the interface's Lua API.
using resolve::base_of;
using resolve::check_unit_token;
using resolve::parse_unit_token;
using resolve::pick_unit_token;
using resolve::token_recognised;
using resolve::unknown_unit_error;
using resolve::unknownobject;

}  // namespace quarnel_ui::script::unit
