// The unit functions of the interface's Lua state and the frame they share: how they read their
// unit arguments, the token check, the lookups of a token's snapshot and of the player's own
// record, and the answers the served game's interface expects (1 or nil for yes or no, 0 for a
// missing amount, nil for a missing text). Every function borrows the script model for reading
// once, and never while it raises an error or calls into Lua.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/step.hpp"
#include "quarnel_ui/script/unit/state.hpp"

struct lua_State;

namespace quarnel_ui::script::unit::bindings {

// Registers the 64 unit functions as globals, in the family's order; the first failure ends the
// installation and is returned.
Step install(lua_State* L);

// ---- argument kinds ------------------------------------------------------------------------------

// An optional unit: nil or a missing argument is no token; a string (valid UTF-8) is the token; a
// number is its Lua text form. Any other value, or a string that is not UTF-8, raises the binding's
// conversion error ("bad argument #<index> (string expected, got <type>)" / "(invalid UTF-8 text)").
std::optional<std::string> optional_unit(lua_State* L, int index);

// A required unit: a string, or a number through Lua's string coercion (invalid UTF-8 replaced by
// U+FFFD); anything else, nil and a missing argument included, raises `usage` itself.
std::string required_unit(lua_State* L, int index, std::string_view usage);

// A text argument: a string (valid UTF-8) or a number's text form; anything else, nil included,
// raises the conversion error.
std::string text_arg(lua_State* L, int index);

// The same, with nil and a missing argument giving none.
std::optional<std::string> optional_text_arg(lua_State* L, int index);

// ---- the token check -----------------------------------------------------------------------------

// Raises "Unknown unit name: <token>" for a present token that `check_unit_token` rejects; none,
// the empty text and every accepted word pass.
void check_token(lua_State* L, const std::optional<std::string>& token);
void check_token(lua_State* L, std::string_view token);
inline void check_token(lua_State* L, const std::string& token) { check_token(L, std::string_view(token)); }

// Whether the token is exactly "player" (six bytes, ASCII case-insensitive).
[[nodiscard]] bool is_player_token(std::string_view token);

// ---- answers -------------------------------------------------------------------------------------

// Pushes 1 for yes and nil for no; returns the number of results (1).
int push_flag(lua_State* L, bool yes);

// The quest green range of a player of `level`: how far below it a unit's level may lie before the
// unit is grey (no experience, a civilian for honour), by the level's fifth; 12 from level 100 on.
uint32_t green_range(uint32_t level);

// Pushes a number; returns 1.
int push_number(lua_State* L, double value);

// Pushes the text, or nil for none; returns 1.
int push_optional_text(lua_State* L, const std::optional<std::string>& text);

// ---- lookups -------------------------------------------------------------------------------------

// 1 when a snapshot is found for the token and passes `test`; nil for no token, no snapshot or a
// failed test. The unknown-unit error is raised first. Pushes the answer and returns 1.
template <class Test>
int unit_predicate(lua_State* L, const std::optional<std::string>& token, Test&& test) {
    check_token(L, token);
    bool yes = false;
    if (token) {
        const model::ModelRef model = model::borrow(L);
        if (const UnitState* state = model->unit(*token)) yes = static_cast<bool>(test(*state));
    }
    return push_flag(L, yes);
}

// The reading of the token's snapshot, or `fallback` for no token or no snapshot. The unknown-unit
// error is raised first.
template <class T, class Read>
T with_unit(lua_State* L, const std::optional<std::string>& token, T fallback, Read&& read) {
    check_token(L, token);
    if (!token) return fallback;
    const model::ModelRef model = model::borrow(L);
    if (const UnitState* state = model->unit(*token)) return T(read(*state));
    return fallback;
}

// For the token "player" (any ASCII case): the reading of the player's own record. Otherwise none,
// without touching the model; the caller goes on to `with_unit`.
template <class Read>
auto player_record_arm(lua_State* L, const std::optional<std::string>& token, Read&& read)
    -> std::optional<std::decay_t<std::invoke_result_t<Read&, const PlayerRecord&>>> {
    if (!token || !is_player_token(*token)) return std::nullopt;
    const model::ModelRef model = model::borrow(L);
    return read(*model->player_record);
}

}  // namespace quarnel_ui::script::unit::bindings
