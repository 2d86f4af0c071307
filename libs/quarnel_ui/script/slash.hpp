// Script slash commands: a script stores a handler in SlashCmdList under a key and spells the
// command words in the globals SLASH_<key>1, SLASH_<key>2, ... Nothing is cached; every lookup
// reads the tables afresh.
#pragma once

#include <string_view>

struct lua_State;

namespace quarnel_ui::script::slash {

// Finds the handler of the command word (given without its slash, any ASCII case) and pushes it;
// false, with nothing pushed, when no entry matches. Walks SlashCmdList in pair order; the first
// match wins, and each key's numbering stops at its first nil.
bool push_handler(lua_State* L, std::string_view word);

// Runs the word's handler with `rest` as its one argument. False without a handler; true
// otherwise, also when the handler raised (that error is recorded as "/<word>: <text>").
bool run(lua_State* L, std::string_view word, std::string_view rest);

}  // namespace quarnel_ui::script::slash
