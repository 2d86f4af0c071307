/*
 * Parses the server's social messages into the structs of the header. Each reader wraps the cursor
 * in a BodyReader, takes the fields in wire order and hands the result to finish. Where a count or
 * a type byte decides what follows, the reader state is checked before that value is used, and
 * list loops stop as soon as a read fails. Chat lines and channel notices choose their layout by
 * the type byte, so a wrong case there shifts every later field.
 */
#include "quarnel_protocol/messages/social.hpp"

#include <fmt/format.h>

#include "quarnel_protocol/messages/body_reader.hpp"
#include "quarnel_protocol/messages/records.hpp"

namespace quarnel_protocol::messages::social {

namespace {

// These are reserve limits, not limits on the lists: the loops run to the announced count, and
// push_back grows the vector where needed.
constexpr size_t kWhoReserve = 64;
constexpr size_t kFriendReserve = 50;
constexpr size_t kMemberReserve = 256;
constexpr size_t kIgnoreReserve = 4;

// A length-announced text: the length only bounds it, the terminator ends it. A length the body
// cannot hold fails before anything is taken.
std::optional<ParseError> bounded_text(BodyReader& in, std::string& out) {
    const uint32_t len = in.u32();
    if (!in.ok()) return ParseError::eof();
    // Length 0 means that nothing follows, not even a terminator; reading a string here would eat
    // the next field. The output keeps the value it came with.
    if (len == 0) return std::nullopt;
    if (len > in.remaining()) {
        // Taken before fail() so that the message gives the count at the time of the check: length
        // 10 with 6 bytes left reads "chat text length 10 exceeds remaining 6".
        const size_t left = in.remaining();
        in.fail();
        return ParseError{ParseError::Kind::UnexpectedEof,
                          fmt::format("chat text length {} exceeds remaining {}", len, left)};
    }
    out = in.cstring();
    return std::nullopt;
}

}  // namespace

ParseResult<WhoResults> read_who(wire::ReadCursor& c) {
    BodyReader in(c);
    WhoResults r;
    const uint32_t n = in.u32();
    r.shown = n;
    r.matched = in.u32();
    if (!in.ok()) return std::unexpected(ParseError::eof());
    // 18 is the smallest entry: two empty strings of one terminator each and four u32 values.
    r.entries.reserve(reserve_hint(n, kWhoReserve, in.remaining(), 18));
    // The count comes from the message, so the loop also watches the reader; otherwise a huge
    // count on a short body would keep pushing empty entries.
    for (uint32_t i = 0; i < n && in.ok(); ++i) {
        WhoEntry e;
        e.name = in.cstring();
        e.guild = in.cstring();
        e.level = in.u32();
        e.class_ = in.u32();
        e.race = in.u32();
        e.zone = in.u32();
        r.entries.push_back(std::move(e));
    }
    return finish(in, std::move(r));
}

ParseResult<FriendList> read_friend_list(wire::ReadCursor& c) {
    BodyReader in(c);
    FriendList r;
    const uint8_t n = in.u8();
    if (!in.ok()) return std::unexpected(ParseError::eof());
    // 9 is the entry of an offline friend, GUID and status; an online one takes 21 bytes.
    r.friends.reserve(reserve_hint(n, kFriendReserve, in.remaining(), 9));
    for (unsigned i = 0; i < n && in.ok(); ++i) {
        FriendEntry f;
        f.guid = in.u64();
        f.status = in.u8();
        // Status 0 ends the entry here. Reading area, level and class for it would take bytes of
        // the next friend.
        if (f.status != 0) {
            f.area = in.u32();
            f.level = in.u32();
            f.class_ = in.u32();
        }
        r.friends.push_back(f);
    }
    return finish(in, std::move(r));
}

ParseResult<FriendStatus> read_friend_status(wire::ReadCursor& c) {
    BodyReader in(c);
    FriendStatus r;
    r.result = in.u8();
    r.guid = in.u64();
    // Other result codes leave online empty, which tells "not sent" apart from values that are
    // zero.
    if (in.ok() && (r.result == 2 || r.result == 6)) {
        FriendOnline o;
        o.status = in.u8();
        o.area = in.u32();
        o.level = in.u32();
        o.class_ = in.u32();
        r.online = o;
    }
    return finish(in, r);
}

ParseResult<IgnoreList> read_ignore_list(wire::ReadCursor& c) {
    BodyReader in(c);
    IgnoreList r;
    const uint8_t n = in.u8();
    if (!in.ok()) return std::unexpected(ParseError::eof());
    r.guids.reserve(reserve_hint(n, kIgnoreReserve, in.remaining(), 8));
    for (unsigned i = 0; i < n && in.ok(); ++i) r.guids.push_back(in.u64());
    return finish(in, std::move(r));
}

ParseResult<ChatMessage> read_message_chat(wire::ReadCursor& c) {
    BodyReader in(c);
    ChatMessage m;
    m.chat_type = in.u8();
    m.language = in.u32();
    if (!in.ok()) return std::unexpected(ParseError::eof());
    switch (m.chat_type) {
        // These types send two GUIDs and no name.
        case 0: case 1: case 5:
            m.sender = in.u64();
            m.target = in.u64();
            break;
        case 11: case 12:
            m.sender = in.u64();
            // Types 11 and 12 differ from the group below only by the GUID in front of the name;
            // the rest of the layout is shared.
            [[fallthrough]];
        case 13: case 26: case 89: case 90:
            // emplace() sets the optional before the read, so a name of length 0 is present but
            // empty, while the other chat types have no name at all. For 13, 26, 89 and 90 the
            // sender stays 0.
            if (auto e = bounded_text(in, m.sender_name.emplace())) return std::unexpected(std::move(*e));
            m.target = in.u64();
            break;
        case 14:
            // The channel name stands before the sender, with four unused bytes between them.
            m.channel = in.cstring();
            in.skip(4);
            m.sender = in.u64();
            break;
        // Every type not listed above carries just the sender before the text.
        default: m.sender = in.u64(); break;
    }
    if (!in.ok()) return std::unexpected(ParseError::eof());
    if (auto e = bounded_text(in, m.text)) return std::unexpected(std::move(*e));
    m.chat_tag = in.u8();
    return finish(in, std::move(m));
}

ParseResult<ChannelNotify> read_channel_notify(wire::ReadCursor& c) {
    BodyReader in(c);
    ChannelNotify r;
    r.notice_type = in.u8();
    r.channel = in.cstring();
    if (!in.ok()) return std::unexpected(ParseError::eof());
    switch (r.notice_type) {
        case 0: case 1: r.tail = notice::PlayerGuid{in.u64()}; break;
        case 2: {
            const uint32_t flags = in.u32();
            // The second u32 is not kept but has to be consumed.
            in.skip(4);
            r.tail = notice::Flags{flags};
            break;
        }
        // Same bytes as types 0 and 1, but a separate alternative, so a visitor of the variant can
        // tell the two groups apart.
        case 7: case 8: case 13: case 14: case 15: case 16: case 23: case 24:
            r.tail = notice::OtherPlayerGuid{in.u64()};
            break;
        case 9: case 11: case 22: case 29: case 30: r.tail = notice::PlayerName{in.cstring()}; break;
        case 12: {
            notice::ModeChange m;
            m.guid = in.u64();
            m.old_flags = in.u8();
            m.new_flags = in.u8();
            r.tail = m;
            break;
        }
        case 18: case 20: case 21: {
            notice::TwoGuids t;
            t.first = in.u64();
            t.second = in.u64();
            r.tail = t;
            break;
        }
        default:
            // Types below 32 without a case of their own, such as 3 or 31, have no tail. From 32
            // on the layout is unknown and the message is refused; 32 itself is reported as 0x20.
            if (r.notice_type >= 32)
                return refuse(in, fmt::format("SMSG_CHANNEL_NOTIFY: unknown notice type {:#04x}", r.notice_type));
            r.tail = notice::Nothing{};
            break;
    }
    return finish(in, std::move(r));
}

ParseResult<ChannelList> read_channel_list(wire::ReadCursor& c) {
    BodyReader in(c);
    ChannelList r;
    r.channel = in.cstring();
    r.flags = in.u8();
    const uint32_t n = in.u32();
    if (!in.ok()) return std::unexpected(ParseError::eof());
    // 9 bytes a member: the GUID and one flags byte.
    r.members.reserve(reserve_hint(n, kMemberReserve, in.remaining(), 9));
    for (uint32_t i = 0; i < n && in.ok(); ++i) {
        ChannelMember m;
        m.guid = in.u64();
        m.flags = in.u8();
        r.members.push_back(m);
    }
    return finish(in, std::move(r));
}

ParseResult<Notification> read_notification(wire::ReadCursor& c) {
    BodyReader in(c);
    Notification r{in.cstring()};
    return finish(in, std::move(r));
}

ParseResult<PlayedTime> read_played_time(wire::ReadCursor& c) {
    BodyReader in(c);
    PlayedTime r;
    r.total_seconds = in.u32();
    r.level_seconds = in.u32();
    return finish(in, r);
}

ParseResult<RandomRoll> read_random_roll(wire::ReadCursor& c) {
    BodyReader in(c);
    RandomRoll r;
    r.min = in.u32();
    r.max = in.u32();
    r.result = in.u32();
    r.roller = in.u64();
    return finish(in, r);
}

ParseResult<GmTicketGetTicket> read_gm_ticket(wire::ReadCursor& c) {
    BodyReader in(c);
    GmTicketGetTicket r;
    r.status = in.u32();
    // Only status 6 is followed by a ticket; with others the body ends after the status.
    if (in.ok() && r.status == 6) {
        GmTicket t;
        t.text = in.cstring();
        t.category = in.u8();
        // The array sizes in GmTicket set the wire length here: three floats, then two bytes.
        for (auto& f : t.figures) f = in.f32();
        for (auto& f : t.flags) f = in.u8();
        r.ticket = std::move(t);
    }
    return finish(in, std::move(r));
}

ParseResult<GmTicketSystemStatus> read_gm_ticket_system_status(wire::ReadCursor& c) {
    BodyReader in(c);
    GmTicketSystemStatus r{in.u32()};
    return finish(in, r);
}

ParseResult<MeetingStoneSetQueue> read_meeting_stone_set_queue(wire::ReadCursor& c) {
    BodyReader in(c);
    MeetingStoneSetQueue r;
    r.area = in.u32();
    r.status = in.u8();
    return finish(in, r);
}

ParseResult<MeetingStoneNotice> read_meeting_stone_member_added(wire::ReadCursor& c) {
    BodyReader in(c);
    // The added and the failed message share one struct: this one sets kind 2 and the GUID and
    // leaves the reason 0, the next sets kind 3 and the reason and leaves the GUID 0.
    MeetingStoneNotice r{2, in.u64(), 0};
    return finish(in, r);
}

ParseResult<MeetingStoneNotice> read_meeting_stone_join_failed(wire::ReadCursor& c) {
    BodyReader in(c);
    MeetingStoneNotice r{3, 0, in.u8()};
    return finish(in, r);
}

}  // namespace quarnel_protocol::messages::social
