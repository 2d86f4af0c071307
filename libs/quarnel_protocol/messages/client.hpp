// Bodies of the client messages of the session handshake and the character screens, of the
// player's own movement and its acknowledgements, of chat and of the channel commands.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quarnel_protocol/messages/addons.hpp"
#include "quarnel_protocol/messages/body.hpp"
#include "quarnel_protocol/messages/movement.hpp"

namespace quarnel_protocol::messages::client {

// CMSG_AUTH_SESSION: build, server id 0, account (upper case), client seed, digest, addon tail
// (nothing when the list is empty).
std::vector<uint8_t> auth_session(uint32_t build, std::string_view account, uint32_t client_seed,
                                  const std::array<uint8_t, 20>& digest, const std::vector<addons::SecureAddon>& addons);

struct CharCreateRequest {
    std::string name;
    uint8_t race = 0, class_ = 0, gender = 0, skin = 0, face = 0, hair_style = 0, hair_color = 0, facial_hair = 0;
};
// The name, the eight appearance bytes, one zero byte (outfit).
std::vector<uint8_t> char_create(const CharCreateRequest& request);

using body::BodyResult;
using body::Bytes;
using movement::MovementInfo;

// Own movement and the acknowledgements of server-forced changes. Every movement block is written by
// MovementInfo::write, so its parts follow its flags.
Bytes teleport_ack(uint64_t guid, uint32_t counter, uint32_t time);
// GUID, counter, block, then u32 1 or 0 only when `applied` is given (every mode but rooting, whose
// opcode carries the direction).
Bytes move_flag_ack(uint64_t guid, uint32_t counter, const MovementInfo& block, std::optional<bool> applied);
Bytes movement(const MovementInfo& block);
Bytes knock_back_ack(uint64_t guid, uint32_t counter, const MovementInfo& block);
// The block, the finished spline's id, then the fixed f32 1.0.
Bytes move_spline_done(const MovementInfo& block, uint32_t spline_id);
Bytes move_time_skipped(uint64_t guid, uint32_t skipped_ms);
Bytes force_speed_ack(uint64_t guid, uint32_t counter, const MovementInfo& block, float speed);

// Chat. The chat types the body treats specially, and the language of addon messages.
inline constexpr uint32_t kChatSay = 0;
inline constexpr uint32_t kChatWhisper = 6;
inline constexpr uint32_t kChatChannel = 14;
inline constexpr uint32_t kAddonLanguage = 0xFFFFFFFF;

Bytes text_emote(uint32_t emote, uint64_t target);
Bytes random_roll(uint32_t minimum, uint32_t maximum);
// u32 chat type, u32 language, the target with its NUL when one is given, the text with its NUL.
BodyResult messagechat_kind(uint32_t chat_type, uint32_t language, std::optional<std::string_view> target,
                            std::string_view text);
BodyResult messagechat(uint32_t chat_type, uint32_t language, std::string_view text);
BodyResult messagechat_whisper(uint32_t language, std::string_view target, std::string_view text);
BodyResult messagechat_channel(uint32_t language, std::string_view channel, std::string_view text);

Bytes creature_query(uint32_t entry, uint64_t guid);

// Channel commands: each text with its NUL, in order; the first is always the channel's name.
BodyResult cstrings_body(std::span<const std::string_view> texts);
BodyResult channel_ban(std::string_view channel, std::string_view player);
BodyResult channel_list(std::string_view channel);

}  // namespace quarnel_protocol::messages::client
