// The chat types a line is sent as, in their fixed order, with the interface's token for each; the
// protocol chat type the writer puts on the wire is net::chat_type of the same kind.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "quarnel_app/session/net/io/command.hpp"

namespace quarnel_app::ui_chat::edit {

// The chat command's own kind is the send type: same order, same meaning.
using SendType = ::quarnel_app::net::ChatKind;

struct SendTypeRow {
    SendType type;
    std::string_view token;
};

inline constexpr std::array<SendTypeRow, 15> kSendTypes{{
    {SendType::Say, "SAY"},
    {SendType::Yell, "YELL"},
    {SendType::Emote, "EMOTE"},
    {SendType::Whisper, "WHISPER"},
    {SendType::Party, "PARTY"},
    {SendType::Raid, "RAID"},
    {SendType::RaidLeader, "RAID_LEADER"},
    {SendType::RaidWarning, "RAID_WARNING"},
    {SendType::Guild, "GUILD"},
    {SendType::Officer, "OFFICER"},
    {SendType::Battleground, "BATTLEGROUND"},
    {SendType::BattlegroundLeader, "BATTLEGROUND_LEADER"},
    {SendType::Afk, "AFK"},
    {SendType::Dnd, "DND"},
    {SendType::Channel, "CHANNEL"},
}};

constexpr std::string_view token(SendType type) { return kSendTypes[static_cast<size_t>(type)].token; }
// The protocol chat type on the wire is the chat command's: net::chat_type.

// The exact upper-case token; anything else (another case, white space) is none.
constexpr std::optional<SendType> from_token(std::string_view text) {
    for (const SendTypeRow& row : kSendTypes)
        if (row.token == text) return row.type;
    return std::nullopt;
}

}  // namespace quarnel_app::ui_chat::edit
