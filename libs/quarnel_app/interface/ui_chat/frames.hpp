// The last step of every chat line: its text in the chat or combat log file, composed the way a chat
// frame prints it from the interface's global strings, and its CHAT_MSG_ event fired to every frame
// registered for it. Which chat frame shows the line is the interface's choice, made through those
// registrations.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quarnel_app/game/ui_chat/event.hpp"
#include "quarnel_app/interface/ui_chat/logging.hpp"

namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_chat::frames {

struct ChatWindows {
    logging::ChatLogFiles files;
    // The player's default language: a line spoken in it is logged without its language prefix.
    // Empty until the language feed knows the player's race.
    std::string default_language;
    // Copies of the routed lines, in routing order, while the automation bridge asks for them.
    std::vector<event::ChatEvent> captured;
    bool capture = false;
};

// The interface's global of that name as a string; none when it is missing or holds anything else.
// Reads the globals raw, so no script code runs.
std::optional<std::string> global_text(const quarnel_ui::script::UiScript& host, std::string_view key);

// The chat frame's pattern of a kind: "CHAT_" + its event name without "CHAT_MSG_" + "_GET"
// (CHAT_SAY_GET for Say); empty when the interface has none.
std::string get_pattern(event::ChatEventKind kind, const quarnel_ui::script::UiScript& host);

// A channel's name without its " - <zone>" part: what precedes the first " - ", the whole name
// without one.
std::string_view strip_zone(std::string_view channel);

// The log file text of a line, as the chat frame would print it; none for a channel notice without
// a notice text (no number, the mode change 12, or a missing global string).
std::optional<std::string> log_text(const quarnel_ui::script::UiScript& host, const ChatWindows& windows,
                                    const event::ChatEvent& line);

// Writes the line's log text to its log file (the combat log for the combat kinds), fires its
// CHAT_MSG_ event with its ten arguments whatever the log made of it, and keeps a copy while
// capturing. A line without kind is only warned about.
void route(quarnel_ui::script::UiScript& host, ChatWindows& windows, const event::ChatEvent& line);

}  // namespace quarnel_app::ui_chat::frames
