// The queue of chat-frame items: every game part that wants a line in the chat frames pushes it
// here, and the chat feed delivers the queued items to the interface once per frame while it is up.
// Items that wait for a name carry their own retry count.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/ecs/label.hpp"
#include "quarnel_app/ui_chat/broadcast.hpp"
#include "quarnel_app/ui_chat/combat.hpp"
#include "quarnel_app/ui_chat/event.hpp"
#include "quarnel_protocol/messages/progression.hpp"
#include "quarnel_protocol/messages/social.hpp"

namespace quarnel_app::ui_chat {

// The set of the chat input drain; the animation chain runs after it.
inline const engine::SetLabel ChatDrain = engine::declare_set("quarnel_app::ui_chat::ChatDrain");

}  // namespace quarnel_app::ui_chat

namespace quarnel_app::ui_chat::feed {

namespace pending {
// A server chat message, whole.
struct Chat {
    quarnel_protocol::messages::social::ChatMessage message;
    uint16_t retry = 0;
    bool operator==(const Chat&) const = default;
};
struct ChannelNotice {
    std::string channel;
    uint64_t player = 0;
    uint64_t second = 0;  // 0 when none
    uint16_t retry = 0;
    uint8_t notify = 0;
    bool operator==(const ChannelNotice&) const = default;
};
struct Addon {
    std::string prefix;
    std::string message;
    std::string distribution;
    uint64_t sender = 0;
    uint16_t retry = 0;
    bool operator==(const Addon&) const = default;
};
struct Roll {
    uint64_t roller = 0;
    uint32_t low = 0;
    uint32_t high = 0;
    uint32_t rolled = 0;
    uint16_t retry = 0;
    bool operator==(const Roll&) const = default;
};
struct XpGain {
    uint64_t victim = 0;  // 0 for a gain without victim
    uint32_t amount = 0;
    uint32_t rested_bonus = 0;
    uint16_t retry = 0;
    bool operator==(const XpGain&) const = default;
};
struct PvpCredit {
    uint64_t victim = 0;  // 0 when none
    uint32_t honour = 0;
    uint16_t retry = 0;
    uint8_t rank = 0;
    bool operator==(const PvpCredit&) const = default;
};
// A text emote: the feed waits for the sender's name before it builds the line.
struct TextEmote {
    std::string target;
    uint64_t sender = 0;
    uint32_t emote = 0;
    uint16_t retry = 0;
    bool operator==(const TextEmote&) const = default;
};
struct Exploration {
    std::string area;
    uint32_t experience = 0;
    bool operator==(const Exploration&) const = default;
};
// A combat line in an allocation of its own; it counts its own attempts.
struct Combat {
    std::unique_ptr<combat::PendingCombat> line;
    bool operator==(const Combat& other) const {
        return line == other.line || (line && other.line && *line == *other.line);
    }
};
struct Event {
    event::ChatEvent event;
    bool operator==(const Event&) const = default;
};
}  // namespace pending
using Pending = std::variant<pending::Chat, pending::ChannelNotice, pending::Addon, pending::Roll, pending::XpGain,
                             pending::PvpCredit, pending::TextEmote, pending::Exploration, pending::Combat,
                             pending::Event>;

using LevelUpRecord = quarnel_protocol::messages::progression::LevelUpInfo;

struct ChatLog {
    std::vector<Pending> pending;
    std::vector<broadcast::Broadcast> broadcasts;
    std::vector<std::pair<LevelUpRecord, uint32_t>> level_up_gains;

    void push_event(event::ChatEvent event) { pending.emplace_back(pending::Event{std::move(event)}); }
    void push_combat(combat::PendingCombat line) {
        pending.emplace_back(pending::Combat{std::make_unique<combat::PendingCombat>(std::move(line))});
    }
    // A kill's rested bonus is what the amount holds beyond the base amount; a kill without victim
    // and every other gain get none.
    void push_xp_gain(const quarnel_protocol::messages::progression::XpGain& gain);
    void push_pvp_credit(uint32_t honour, uint64_t victim, uint8_t rank) {
        pending.emplace_back(pending::PvpCredit{victim, honour, 0, rank});
    }
    void push_text_emote(uint64_t sender, uint32_t emote, std::string target) {
        pending.emplace_back(pending::TextEmote{std::move(target), sender, emote, 0});
    }
    void push_exploration(std::string area, uint32_t experience) {
        pending.emplace_back(pending::Exploration{std::move(area), experience});
    }
    void push_level_up_gains(const LevelUpRecord& record, uint32_t value) { level_up_gains.emplace_back(record, value); }
    // Removes and gives the first pair whose record's level (its first field) is `level`.
    std::optional<std::pair<LevelUpRecord, uint32_t>> take_level_up_gains(uint32_t level);
    // Empties all three lists.
    void clear() {
        pending.clear();
        broadcasts.clear();
        level_up_gains.clear();
    }
};

// The line a channel notify makes: joins and leaves, the notices (2 to 6, 10, 17, 19, 31), the user
// notices (other numbers up to 31) and System lines above 31; the mode change (12) makes none.
std::optional<event::ChatEvent> notice_event(uint8_t notify, std::string_view channel,
                                             std::optional<std::string_view> player,
                                             std::optional<std::string_view> second);

}  // namespace quarnel_app::ui_chat::feed
