/*
 * Turns received progression and channel messages into what the chat feed works on. An experience
 * gain is queued on the log's pending list, a stored level-up record is handed out once by its
 * level, and a channel notice byte becomes a finished event without touching the log.
 */
#include <algorithm>

#include "quarnel_app/interface/ui_chat/feed.hpp"

namespace quarnel_app::ui_chat::feed {

void ChatLog::push_xp_gain(const quarnel_protocol::messages::progression::XpGain& gain) {
    pending::XpGain item;
    if (gain.kill) {
        item.victim = gain.victim;
        // The amount already contains the bonus: 150 experience on a base of 100 gives a rested
        // bonus of 50. A gain below its base leaves the bonus unset instead of going below zero.
        if (gain.victim != 0 && gain.experience >= gain.base_experience)
            item.rested_bonus = gain.experience - gain.base_experience;
    }
    item.amount = gain.experience;
    pending.emplace_back(item);
}

std::optional<std::pair<LevelUpRecord, uint32_t>> ChatLog::take_level_up_gains(uint32_t level) {
    auto found = std::ranges::find_if(level_up_gains, [&](const auto& gain) { return gain.first.values[0] == level; });
    if (found == level_up_gains.end()) return std::nullopt;
    // Moved out before the erase, which destroys the element; a second call for the level finds
    // the next match or none.
    auto taken = std::move(*found);
    level_up_gains.erase(found);
    return taken;
}

std::optional<event::ChatEvent> notice_event(uint8_t notify, std::string_view channel,
                                             std::optional<std::string_view> player,
                                             std::optional<std::string_view> second) {
    using event::ChatEventKind;
    ChatEventKind kind;
    switch (notify) {
    case 0: kind = ChatEventKind::ChannelJoin; break;
    case 1: kind = ChatEventKind::ChannelLeave; break;
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 10:
    case 17:
    case 19:
    case 31: kind = ChatEventKind::ChannelNotice; break;
    case 12: return std::nullopt;
    // For example, 7 becomes ChannelNoticeUser and 32 becomes System.
    default: kind = notify > 31 ? ChatEventKind::System : ChatEventKind::ChannelNoticeUser; break;
    }
    event::ChatEvent e;
    e.sender = std::string(player.value_or(""));
    e.channel = std::string(channel);
    e.target = std::string(second.value_or(""));
    e.notice = std::to_string(notify);
    e.kind = kind;
    return e;
}

}  // namespace quarnel_app::ui_chat::feed
