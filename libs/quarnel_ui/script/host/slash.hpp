// Host slash commands: chat commands the program implements itself that look, to the interface's
// scripts, like any of their own (SLASH_ globals and an entry of SlashCmdList). Their handler hands
// the typed line back through the model's chat input queue.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::host {

// Sets SLASH_<key><n> to each word and SlashCmdList[key] to a handler that queues the first word,
// a space and the rest of the typed line. Registers nothing when SlashCmdList is not a table or
// there are no words.
Step register_host_slash_command(lua_State* L, std::string_view key, std::span<const std::string> words);

}  // namespace quarnel_ui::script::host
