/*
 * Builds message bodies as byte vectors whose layout is simply the order of the write calls, so
 * reordering two calls changes the message. Bodies of plain numbers are chained through Body,
 * while those holding a movement block append to a vector and let the block write itself between
 * the fields around it. Chat and channel bodies check each text before building anything and
 * return the error instead of a body. The whisper, channel and plain chat forms all pass through
 * messagechat_kind, and the channel commands through cstrings_body.
 */
#include "quarnel_protocol/messages/client.hpp"

#include "quarnel_protocol/wire.hpp"

namespace quarnel_protocol::messages::client {

std::vector<uint8_t> auth_session(uint32_t build, std::string_view account, uint32_t client_seed,
                                  const std::array<uint8_t, 20>& digest, const std::vector<addons::SecureAddon>& list) {
    std::vector<uint8_t> out;
    wire::write_u32_le(out, build);
    wire::write_u32_le(out, 0);
    std::string upper(account);
    // Only ASCII a to z are changed, so the result does not depend on the locale and other bytes
    // pass through as they are: "Bob1" becomes "BOB1".
    for (char& ch : upper)
        if (ch >= 'a' && ch <= 'z') ch = char(ch - 'a' + 'A');
    wire::write_cstring(out, upper);
    wire::write_u32_le(out, client_seed);
    // The digest goes in as 20 raw bytes with no length before it.
    out.insert(out.end(), digest.begin(), digest.end());
    // With an empty list addon_tail is not called at all and the body ends with the digest.
    if (!list.empty()) {
        const auto tail = addons::addon_tail(list);
        out.insert(out.end(), tail.begin(), tail.end());
    }
    return out;
}

std::vector<uint8_t> char_create(const CharCreateRequest& r) {
    std::vector<uint8_t> out;
    wire::write_cstring(out, r.name);
    // The list order is the wire order. The last zero is cast because a braced list in a range-for
    // needs elements of one type, and a bare 0 would be an int.
    for (uint8_t b : {r.race, r.class_, r.gender, r.skin, r.face, r.hair_style, r.hair_color, r.facial_hair, uint8_t(0)})
        out.push_back(b);
    return out;
}

}  // namespace quarnel_protocol::messages::client

namespace quarnel_protocol::messages::client {

using body::Body;
using body::text_ok;
using body::texts_size;

namespace {
// Room for the fixed fields and a plain 28-byte block; the vector grows only when flags add parts.
constexpr size_t kPlainBlock = 28;
// A GUID, a counter and a plain block, with room for a trailing u32 or a transport part's start.
constexpr size_t kGuidCounterBlock = 48;
}  // namespace

// 8 + 4 + 4 bytes give the 16 passed to Body.
Bytes teleport_ack(uint64_t guid, uint32_t counter, uint32_t time) {
    return Body(16).u64(guid).u32(counter).u32(time).take();
}

Bytes move_flag_ack(uint64_t guid, uint32_t counter, const MovementInfo& block, std::optional<bool> applied) {
    Bytes out;
    out.reserve(kGuidCounterBlock);
    wire::write_u64_le(out, guid);
    wire::write_u32_le(out, counter);
    block.write(out);
    // The test is on presence, not on the value: an absent `applied` ends the body at the block,
    // while false still adds four zero bytes.
    if (applied) wire::write_u32_le(out, *applied ? 1 : 0);
    return out;
}

Bytes movement(const MovementInfo& block) {
    Bytes out;
    out.reserve(kPlainBlock);
    block.write(out);
    return out;
}

Bytes knock_back_ack(uint64_t guid, uint32_t counter, const MovementInfo& block) {
    Bytes out;
    out.reserve(kGuidCounterBlock);
    wire::write_u64_le(out, guid);
    wire::write_u32_le(out, counter);
    block.write(out);
    return out;
}

Bytes move_spline_done(const MovementInfo& block, uint32_t spline_id) {
    Bytes out;
    // The extra 8 bytes are the spline id and the float, four each.
    out.reserve(kPlainBlock + 8);
    block.write(out);
    wire::write_u32_le(out, spline_id);
    wire::write_f32_le(out, 1.0f);
    return out;
}

Bytes move_time_skipped(uint64_t guid, uint32_t skipped_ms) { return Body(12).u64(guid).u32(skipped_ms).take(); }

Bytes force_speed_ack(uint64_t guid, uint32_t counter, const MovementInfo& block, float speed) {
    Bytes out;
    // 12 covers the GUID and the counter and 4 the speed, so a plain block makes 44 bytes with no
    // regrowth.
    out.reserve(12 + kPlainBlock + 4);
    wire::write_u64_le(out, guid);
    wire::write_u32_le(out, counter);
    block.write(out);
    wire::write_f32_le(out, speed);
    return out;
}

// The u32 between emote and target is fixed at zero; it must stay, or the target would start four
// bytes early.
Bytes text_emote(uint32_t emote, uint64_t target) { return Body(16).u32(emote).u32(0).u64(target).take(); }

Bytes random_roll(uint32_t minimum, uint32_t maximum) { return Body(8).u32(minimum).u32(maximum).take(); }

BodyResult messagechat_kind(uint32_t chat_type, uint32_t language, std::optional<std::string_view> target,
                            std::string_view text) {
    // Both texts are checked before the Body exists, so a refused text leaves no half-built
    // message. The target is checked first and its error wins when both are bad.
    if (target)
        if (auto ok = text_ok("chat target", *target); !ok) return std::unexpected(std::move(ok.error()));
    if (auto ok = text_ok("chat text", text); !ok) return std::unexpected(std::move(ok.error()));
    // 10 stands for two u32s and two NULs: target "Bob" with text "hi" takes 10 + 3 + 2 = 15
    // bytes. Without a target one of the ten is spare.
    Body b(10 + (target ? target->size() : 0) + text.size());
    b.u32(chat_type).u32(language);
    if (target) b.text(*target);
    return b.text(text).take();
}

BodyResult messagechat(uint32_t chat_type, uint32_t language, std::string_view text) {
    // No target means that the text follows the language directly.
    return messagechat_kind(chat_type, language, std::nullopt, text);
}

BodyResult messagechat_whisper(uint32_t language, std::string_view target, std::string_view text) {
    return messagechat_kind(kChatWhisper, language, target, text);
}

BodyResult messagechat_channel(uint32_t language, std::string_view channel, std::string_view text) {
    return messagechat_kind(kChatChannel, language, channel, text);
}

Bytes creature_query(uint32_t entry, uint64_t guid) { return Body(12).u32(entry).u64(guid).take(); }

// Runs over the texts twice: the first pass checks each and adds up the size, the second writes.
// "trade" and "Bob" need 6 + 4 = 10 bytes. An empty span gives an empty body.
BodyResult cstrings_body(std::span<const std::string_view> texts) {
    size_t size = 0;
    for (std::string_view t : texts) {
        if (auto ok = text_ok("channel text", t); !ok) return std::unexpected(std::move(ok.error()));
        size += t.size() + 1;
    }
    Body b(size);
    for (std::string_view t : texts) b.text(t);
    return b.take();
}

BodyResult channel_ban(std::string_view channel, std::string_view player) {
    // The array only has to live until cstrings_body returns, since the result owns its bytes.
    const std::string_view texts[] = {channel, player};
    return cstrings_body(texts);
}

BodyResult channel_list(std::string_view channel) {
    const std::string_view texts[] = {channel};
    return cstrings_body(texts);
}

}  // namespace quarnel_protocol::messages::client
