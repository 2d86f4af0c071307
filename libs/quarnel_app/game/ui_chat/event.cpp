/*
 * Turns a chat line into the argument list of its CHAT_MSG_ event and into one line of text for
 * the log. The list normally starts with the line's own text; for the two channel-notice kinds the
 * stored decimal string is parsed first, and the number and the slot's state then pick a notice
 * name that goes out in the text's place. The members read the event without changing it, so they
 * can be called in any order and repeatedly.
 */
#include "quarnel_app/game/ui_chat/event.hpp"

#include <fmt/format.h>

namespace quarnel_app::ui_chat::event {

namespace {

// By notice number, 0 to 31; empty where the number has no name.
constexpr std::array<std::string_view, 32> kNoticeNames{
    "",
    "",
    "YOU_JOINED",
    "YOU_LEFT",
    "WRONG_PASSWORD",
    "NOT_MEMBER",
    "NOT_MODERATOR",
    "PASSWORD_CHANGED",
    "OWNER_CHANGED",
    "PLAYER_NOT_FOUND",
    "NOT_OWNER",
    "CHANNEL_OWNER",
    "",
    "ANNOUNCEMENTS_ON",
    "ANNOUNCEMENTS_OFF",
    "MODERATION_ON",
    "MODERATION_OFF",
    "MUTED",
    "PLAYER_KICKED",
    "BANNED",
    "PLAYER_BANNED",
    "PLAYER_UNBANNED",
    "PLAYER_NOT_BANNED",
    "PLAYER_ALREADY_MEMBER",
    "INVITE",
    "INVITE_WRONG_FACTION",
    "WRONG_FACTION",
    "INVALID_NAME",
    "NOT_MODERATED",
    "PLAYER_INVITED",
    "PLAYER_INVITE_BANNED",
    "THROTTLED",
};

std::string_view state_name(const std::optional<SlotState>& state) {
    if (!state) return "none";
    switch (*state) {
    case SlotState::Joined: return "joined";
    case SlotState::Renamed: return "renamed";
    case SlotState::Suspended: return "suspended";
    }
    // Reached only for a value outside the three enumerators; the switch has no default, so a
    // compiler can warn when a state is added.
    return "none";
}

}  // namespace

std::string_view notice_name(uint8_t notice, std::optional<SlotState> state) {
    // An empty state equals neither enumerator, so notice 2 without a slot falls through to the
    // table's YOU_JOINED.
    if (notice == 2 && state == SlotState::Renamed) return "YOU_CHANGED";
    if (notice == 3 && state == SlotState::Suspended) return "SUSPENDED";
    return notice < kNoticeNames.size() ? kNoticeNames[notice] : std::string_view{};
}

ChatEvent ChatEvent::text_only(ChatEventKind kind, std::string text) {
    ChatEvent e;
    e.text = std::move(text);
    e.kind = kind;
    return e;
}

std::optional<uint8_t> ChatEvent::notice_byte() const {
    std::string_view digits = notice;
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    unsigned value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + unsigned(c - '0');
        // Checked after each digit, so value is at most 2559 at the test and a long string cannot
        // wrap it: "256" fails on its last digit, while "007" gives 7.
        if (value > 255) return std::nullopt;
    }
    return uint8_t(value);
}

std::vector<quarnel_ui::script::types::ScriptValue> ChatEvent::script_args() const {
    std::string first = text;
    if (kind == ChatEventKind::ChannelNotice || kind == ChatEventKind::ChannelNoticeUser) {
        // A notice that does not parse leaves the text in place, but a parsed number without a
        // name, such as 12, replaces it with an empty string.
        if (auto number = notice_byte()) first = std::string(notice_name(*number, slot_state));
    }
    std::vector<quarnel_ui::script::types::ScriptValue> args;
    args.reserve(10);
    args.emplace_back(std::move(first));
    args.emplace_back(sender);
    args.emplace_back(language);
    args.emplace_back(channel);
    args.emplace_back(target);
    args.emplace_back(flags);
    args.emplace_back(int64_t(zone_channel_id));
    args.emplace_back(int64_t(channel_number));
    args.emplace_back(channel_base);
    args.emplace_back(int64_t(0));
    return args;
}

std::string ChatEvent::debug_form() const {
    // The doubled braces print as single ones, and channel_base is not shown.
    return fmt::format("{{kind: {}, text: \"{}\", sender: \"{}\", language: \"{}\", channel: \"{}\", target: \"{}\", flags: \"{}\", "
                       "notice: \"{}\", sender_guid: {:#x}, zone_channel_id: {}, channel_number: {}, slot: {}}}",
                       kind ? event_name(*kind) : std::string_view{"none"}, text, sender, language, channel, target,
                       flags, notice, sender_guid, zone_channel_id, channel_number, state_name(slot_state));
}

}  // namespace quarnel_app::ui_chat::event
