// Social life: friends and ignores, who results, chat lines of every chat type, played time, random
// rolls, notifications, chat channels, the meeting stone and the GM ticket.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "quarnel_protocol/messages/movement.hpp"

namespace quarnel_protocol::messages {
struct MeetingStoneNotice;  // records.hpp
}

namespace quarnel_protocol::messages::social {

struct FriendEntry { uint64_t guid = 0; uint8_t status = 0; uint32_t area = 0, level = 0, class_ = 0; };
struct FriendList { std::vector<FriendEntry> friends; };
struct FriendOnline { uint8_t status = 0; uint32_t area = 0, level = 0, class_ = 0; };
// Result codes 2 and 6 (the friend is online) carry where the friend is.
struct FriendStatus { uint8_t result = 0; uint64_t guid = 0; std::optional<FriendOnline> online; };
struct IgnoreList { std::vector<uint64_t> guids; };
struct WhoEntry { std::string name, guild; uint32_t level = 0, class_ = 0, race = 0, zone = 0; };
struct WhoResults { std::vector<WhoEntry> entries; uint32_t shown = 0, matched = 0; };

struct ChatMessage {
    uint8_t chat_type = 0;
    uint32_t language = 0;
    uint64_t sender = 0;  // 0 for the creature chat types that carry none
    uint64_t target = 0;
    std::optional<std::string> sender_name;  // creature chat types (may be empty)
    std::optional<std::string> channel;      // channel chat
    std::string text;
    uint8_t chat_tag = 0;

    bool operator==(const ChatMessage&) const = default;
};

namespace notice {
struct PlayerGuid { uint64_t guid = 0; };
struct Flags { uint32_t flags = 0; };
struct Nothing {};
struct OtherPlayerGuid { uint64_t guid = 0; };
struct PlayerName { std::string name; };
struct ModeChange { uint64_t guid = 0; uint8_t old_flags = 0, new_flags = 0; };
struct TwoGuids { uint64_t first = 0, second = 0; };
}  // namespace notice
using ChannelNoticeTail = std::variant<notice::PlayerGuid, notice::Flags, notice::Nothing, notice::OtherPlayerGuid,
                                       notice::PlayerName, notice::ModeChange, notice::TwoGuids>;
struct ChannelNotify { std::string channel; uint8_t notice_type = 0; ChannelNoticeTail tail; };
struct ChannelMember { uint64_t guid = 0; uint8_t flags = 0; };
struct ChannelList { std::string channel; uint8_t flags = 0; std::vector<ChannelMember> members; };

struct Notification { std::string text; };
struct PlayedTime { uint32_t total_seconds = 0, level_seconds = 0; };
struct RandomRoll { uint32_t min = 0, max = 0, result = 0; uint64_t roller = 0; };

struct GmTicket { std::string text; uint8_t category = 0; std::array<float, 3> figures{}; std::array<uint8_t, 2> flags{}; };
struct GmTicketGetTicket { uint32_t status = 0; std::optional<GmTicket> ticket; };  // a ticket with status 6
struct GmTicketSystemStatus { uint32_t status = 0; };
struct MeetingStoneSetQueue { uint32_t area = 0; uint8_t status = 0; };

ParseResult<WhoResults> read_who(wire::ReadCursor& c);
ParseResult<FriendList> read_friend_list(wire::ReadCursor& c);
ParseResult<FriendStatus> read_friend_status(wire::ReadCursor& c);
ParseResult<IgnoreList> read_ignore_list(wire::ReadCursor& c);
ParseResult<ChatMessage> read_message_chat(wire::ReadCursor& c);
ParseResult<ChannelNotify> read_channel_notify(wire::ReadCursor& c);
ParseResult<ChannelList> read_channel_list(wire::ReadCursor& c);
ParseResult<Notification> read_notification(wire::ReadCursor& c);
ParseResult<PlayedTime> read_played_time(wire::ReadCursor& c);
ParseResult<RandomRoll> read_random_roll(wire::ReadCursor& c);
ParseResult<GmTicketGetTicket> read_gm_ticket(wire::ReadCursor& c);
ParseResult<GmTicketSystemStatus> read_gm_ticket_system_status(wire::ReadCursor& c);
ParseResult<MeetingStoneSetQueue> read_meeting_stone_set_queue(wire::ReadCursor& c);
// The member's GUID (a notice of kind 2).
ParseResult<MeetingStoneNotice> read_meeting_stone_member_added(wire::ReadCursor& c);
// The reason byte (a notice of kind 3).
ParseResult<MeetingStoneNotice> read_meeting_stone_join_failed(wire::ReadCursor& c);

}  // namespace quarnel_protocol::messages::social
