// What a chat line has to be to become a bubble: the five kinds that make bubbles, each with its
// switch and colour, the reasons a line is refused (traced on the tag "bub", never logged), the
// markup removal that leaves the visible text, the word count and the reading time it gives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <glm/vec3.hpp>

#include "quarnel_app/game/chat_bubble/bubbles.hpp"
#include "quarnel_app/game/ui_chat/event.hpp"

namespace quarnel_app::chat_bubble {

struct BubbleKind {
    ui_chat::event::ChatEventKind kind;
    bool BubbleConfig::*on;  // the switch that lets the kind make bubbles
    glm::vec3 colour;        // red, green, blue, 0-1
};

// The kind's row, or none for a kind that never makes a bubble.
const BubbleKind* bubble_kind(ui_chat::event::ChatEventKind kind);

// The kind's own name ("Say", "MonsterYell"); a value past the last kind gives its number.
std::string kind_name(ui_chat::event::ChatEventKind kind);

// Why the queue refuses a line, or none when it takes it: "<Kind>-never-bubbles",
// "<Kind>-cvar-off", or "senderless" for a line without a sender.
std::optional<std::string> push_refusal(const BubbleConfig& config, uint64_t sender, ui_chat::event::ChatEventKind kind);

// "refuse guid=0x<lower-case hex> <reason>".
std::string refusal_line(uint64_t guid, std::string_view reason);
// Writes the refusal to the trace on the tag "bub" when that tag is on.
void trace_refusal(uint64_t guid, std::string_view reason);

// The text with colour codes, link heads and resets removed and every pipe left written as "||",
// so that the text engine draws it as a pipe and reads no markup in it.
std::string strip_markup(std::string_view text);

// Maximal runs of characters other than space and tab.
size_t count_words(std::string_view text);

// Seconds a line of `words` words (at least one) stays up: the player's own lines are read faster.
float reading_time(size_t words, bool own);

}  // namespace quarnel_app::chat_bubble
