// The small functions behind the interface's chat commands: text emotes, random rolls, assisting
// and uninviting a player by name, console lines and the chat and combat log switches. Each verb
// leaves a request in the model for the game side; ConsoleExec sets a console variable itself when
// its line names one with a value.
#pragma once

#include <cstdint>
#include <optional>

#include "quarnel_ui/script/chat_misc/state.hpp"
#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::chat_misc {

// Sets DoEmote, RandomRoll, AssistByName, UninviteByName, ConsoleExec, LoggingChat and
// LoggingCombat in that order; the first failure ends it.
Step install(lua_State* L);

// The number rule of the roll bounds for the value at `index` (absent past the top): an integral
// number gives itself within 0..4294967295 and 0 outside it; another number gives 0 when negative,
// NaN or infinite, else its truncation capped at 4294967295; a text is trimmed, read as a decimal
// number and then taken as that number (0 when it does not read); anything else gives 0.
uint32_t to_u32(lua_State* L, int index);
// The rule for a number already read.
uint32_t to_u32(double value);

// The switch rule of the logging functions: absent or nil gives none; a boolean itself; a number
// on unless 0; a text off when empty or exactly "0", else on; any other value on.
std::optional<bool> flag_arg(lua_State* L, int index);

}  // namespace quarnel_ui::script::chat_misc
