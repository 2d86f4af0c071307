// Addon messages: SendAddonMessage joins a prefix and a text into one chat payload, keeps it within
// the protocol's 2,047 bytes on a character boundary, refuses escape sequences other than "||" and
// closed colours, and queues it with its audience for the game side to send.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "quarnel_ui/script/addon_message/send.hpp"
#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::addon_message {

// The longest prefix of the text of at most `limit` bytes that ends on a UTF-8 character boundary.
std::string_view cut_on_boundary(std::string_view text, size_t limit);

// True when the message holds an escape that chat does not allow; an unclosed colour escape is
// cut off (with what follows) instead, which leaves the message valid.
bool validate_escapes(std::string& message);

// Lua's own text of a string or number (invalid UTF-8 replaced); the empty text for anything else.
// (Not named after the Lua conversion it wraps: lua.h defines that name as a macro.)
std::string value_text(lua_State* L, int index);

// Sets the global SendAddonMessage.
Step install(lua_State* L);

}  // namespace quarnel_ui::script::addon_message
