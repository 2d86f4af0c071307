// The interface's chat sending function and the language functions beside it: how many languages
// the player speaks, their names and the default one. SendChatMessage only queues the message; the
// game-side chat module takes the queue once per frame and sends what it can.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "quarnel_ui/script/chat_send/state.hpp"
#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::chat_send {

// Sets GetNumLaguages (the served interface's own spelling), GetLanguageByIndex,
// GetDefaultLanguage and SendChatMessage in that order; the first failure ends it.
Step install(lua_State* L);

// The id of the first row whose name equals `name` with ASCII letters compared without case;
// none when no row does.
std::optional<uint32_t> language_id(const LanguageTable& table, std::string_view name);

}  // namespace quarnel_ui::script::chat_send
