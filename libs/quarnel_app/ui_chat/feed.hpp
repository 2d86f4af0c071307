// The queue of chat-frame lines: every game part that wants a line in the chat frames pushes it
// here, and the chat feed delivers the queued lines to the interface. Only the kinds of line that
// the game parts built so far push are here.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "engine/ecs/label.hpp"

namespace quarnel_app::ui_chat {

// The set of the chat input drain; the animation chain runs after it.
inline const engine::SetLabel ChatDrain = engine::declare_set("quarnel_app::ui_chat::ChatDrain");

}  // namespace quarnel_app::ui_chat

namespace quarnel_app::ui_chat::combat {

// A queued combat-log line; its text is composed from the interface's global strings when the
// feed delivers it.
struct PendingCombat {
    std::string text_key;  // the global string the line reads

    bool operator==(const PendingCombat&) const = default;
};

}  // namespace quarnel_app::ui_chat::combat

namespace quarnel_app::ui_chat::feed {

namespace pending {
// A text emote: the feed waits for the sender's name before it builds the line.
struct TextEmote {
    std::string target;
    uint64_t sender = 0;
    uint32_t emote = 0;
    uint32_t retry = 0;

    bool operator==(const TextEmote&) const = default;
};
struct Combat {
    combat::PendingCombat line;

    bool operator==(const Combat&) const = default;
};
}  // namespace pending
using Pending = std::variant<pending::TextEmote, pending::Combat>;

struct ChatLog {
    std::vector<Pending> pending;

    void push_text_emote(uint64_t sender, uint32_t emote, std::string target) {
        pending.emplace_back(pending::TextEmote{std::move(target), sender, emote, 0});
    }
    void push_combat(combat::PendingCombat line) { pending.emplace_back(pending::Combat{std::move(line)}); }
};

}  // namespace quarnel_app::ui_chat::feed
