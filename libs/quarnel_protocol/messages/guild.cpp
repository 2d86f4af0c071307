/*
 * Turns the bodies of guild, charter and tabard messages into plain structs, one function for each
 * message. A BodyReader is set over the caller's cursor, the fields are pulled from it one after
 * another, and finish makes the returned ParseResult from the reader and the struct. Since a read
 * starts where the one before it ended, the order of the statements is the message layout and must
 * not be rearranged. Readers of counted lists check the reader before they use a count, then loop
 * only while reads succeed.
 */
#include "quarnel_protocol/messages/guild.hpp"

#include "quarnel_protocol/messages/body_reader.hpp"

namespace quarnel_protocol::messages::guild {

namespace {
// These five only feed the second argument of reserve_hint. The loops run to the count in the
// message, so a list longer than its constant is still read in full.
constexpr size_t kTextReserve = 16;
constexpr size_t kRankReserve = 10;
constexpr size_t kMemberReserve = 2048;
constexpr size_t kCharterReserve = 8;
constexpr size_t kSignatureReserve = 9;
constexpr size_t kAnswerReserve = 64;
// GUID, flag, empty name, rank, level, class, zone and two empty notes
constexpr size_t kMinMemberWire = 8 + 1 + 1 + 4 + 1 + 1 + 4 + 1 + 1;
}  // namespace

ParseResult<GuildQueryResponse> read_guild_query_response(wire::ReadCursor& c) {
    BodyReader in(c);
    GuildQueryResponse r;
    r.id = in.u32();
    r.name = in.cstring();
    // The message carries no count of ranks: the size of the array decides how many strings are
    // read, so resizing it would shift the emblem fields that follow.
    for (auto& rank : r.ranks) rank = in.cstring();
    r.emblem_style = in.u32();
    r.emblem_color = in.u32();
    r.border_style = in.u32();
    r.border_color = in.u32();
    r.background_color = in.u32();
    return finish(in, std::move(r));
}

ParseResult<GuildInvite> read_guild_invite(wire::ReadCursor& c) {
    BodyReader in(c);
    GuildInvite r;
    r.inviter = in.cstring();
    r.guild = in.cstring();
    return finish(in, std::move(r));
}

ParseResult<GuildDecline> read_guild_decline(wire::ReadCursor& c) {
    BodyReader in(c);
    GuildDecline r{in.cstring()};
    return finish(in, std::move(r));
}

ParseResult<GuildInfo> read_guild_info(wire::ReadCursor& c) {
    BodyReader in(c);
    GuildInfo r;
    r.name = in.cstring();
    r.day = in.u32();
    r.month = in.u32();
    r.year = in.u32();
    r.members = in.u32();
    r.accounts = in.u32();
    return finish(in, std::move(r));
}

ParseResult<GuildRoster> read_guild_roster(wire::ReadCursor& c) {
    BodyReader in(c);
    GuildRoster r;
    // The member count comes ahead of both texts and the rank list, so it is held here until the
    // rows are reached.
    const uint32_t n = in.u32();
    r.motd = in.cstring();
    r.info = in.cstring();
    const uint32_t ranks = in.u32();
    // A count from a failed read must not size a vector or drive a loop, hence the check before
    // the first use.
    if (!in.ok()) return std::unexpected(ParseError::eof());
    r.rank_rights.reserve(reserve_hint(ranks, kRankReserve, in.remaining(), 4));
    for (uint32_t i = 0; i < ranks && in.ok(); ++i) r.rank_rights.push_back(in.u32());
    if (!in.ok()) return std::unexpected(ParseError::eof());
    // kMinMemberWire adds up to 22 bytes, the row of an online member with empty texts. An offline
    // row has four more for days_offline, so 22 is the true lower bound for a row.
    r.members.reserve(reserve_hint(n, kMemberReserve, in.remaining(), kMinMemberWire));
    // The test of in.ok() ends the loop after the first row that runs out of input, however large
    // the announced count is.
    for (uint32_t i = 0; i < n && in.ok(); ++i) {
        GuildRosterMember m;
        m.guid = in.u64();
        m.online = in.u8();
        m.name = in.cstring();
        m.rank = in.u32();
        m.level = in.u8();
        m.class_ = in.u8();
        m.zone = in.u32();
        // The float is on the wire only when the flag is 0. Reading it for an online member would
        // take the first bytes of the public note.
        if (m.online == 0) m.days_offline = in.f32();
        m.public_note = in.cstring();
        m.officer_note = in.cstring();
        r.members.push_back(std::move(m));
    }
    return finish(in, std::move(r));
}

ParseResult<GuildEventNotice> read_guild_event(wire::ReadCursor& c) {
    BodyReader in(c);
    GuildEventNotice r;
    r.event = in.u8();
    const uint8_t k = in.u8();
    if (!in.ok()) return std::unexpected(ParseError::eof());
    r.texts.reserve(reserve_hint(k, kTextReserve, in.remaining(), 1));
    for (unsigned i = 0; i < k && in.ok(); ++i) r.texts.push_back(in.cstring());
    // Clearing the lowest bit maps 12 and 13 both to 12, while 14 stays 14, so just these two
    // events read a GUID. It follows the texts and can be found only after the loop; for other
    // events player stays empty.
    if ((r.event & ~1u) == 12) r.player = in.u64();
    return finish(in, std::move(r));
}

ParseResult<GuildCommandResult> read_guild_command_result(wire::ReadCursor& c) {
    BodyReader in(c);
    GuildCommandResult r;
    r.command = in.u32();
    r.name = in.cstring();
    r.result = in.u32();
    return finish(in, std::move(r));
}

ParseResult<PetitionShowList> read_petition_show_list(wire::ReadCursor& c) {
    BodyReader in(c);
    PetitionShowList r;
    r.vendor = in.u64();
    const uint8_t n = in.u8();
    if (!in.ok()) return std::unexpected(ParseError::eof());
    // An entry is five u32 values, so 20 bytes is its exact size, not just a minimum.
    r.entries.reserve(reserve_hint(n, kCharterReserve, in.remaining(), 20));
    for (unsigned i = 0; i < n && in.ok(); ++i) {
        PetitionShowListEntry e;
        e.index = in.u32();
        e.item = in.u32();
        e.display_id = in.u32();
        e.cost = in.u32();
        e.extra = in.u32();
        r.entries.push_back(e);
    }
    return finish(in, std::move(r));
}

ParseResult<PetitionShowSignatures> read_petition_show_signatures(wire::ReadCursor& c) {
    BodyReader in(c);
    PetitionShowSignatures r;
    r.item = in.u64();
    r.owner = in.u64();
    r.petition = in.u32();
    const uint8_t n = in.u8();
    if (!in.ok()) return std::unexpected(ParseError::eof());
    // A signature takes 12 bytes: the u64 signer and the u32 value.
    r.signatures.reserve(reserve_hint(n, kSignatureReserve, in.remaining(), 12));
    for (unsigned i = 0; i < n && in.ok(); ++i) {
        PetitionSignature s;
        s.signer = in.u64();
        s.value = in.u32();
        r.signatures.push_back(s);
    }
    return finish(in, std::move(r));
}

ParseResult<PetitionSignResults> read_petition_sign_results(wire::ReadCursor& c) {
    BodyReader in(c);
    PetitionSignResults r;
    r.petition = in.u64();
    r.signer = in.u64();
    r.result = in.u32();
    return finish(in, r);
}

ParseResult<PetitionDecline> read_petition_decline(wire::ReadCursor& c) {
    BodyReader in(c);
    PetitionDecline r{in.u64()};
    return finish(in, r);
}

ParseResult<PetitionQueryResponse> read_petition_query_response(wire::ReadCursor& c) {
    BodyReader in(c);
    PetitionQueryResponse r;
    r.petition = in.u32();
    r.owner = in.u64();
    r.guild_name = in.cstring();
    r.body = in.cstring();
    // The list of addresses is in wire order; swapping two of them would swap their values without
    // any compile error.
    for (uint32_t* f : {&r.flags, &r.min_signatures, &r.max_signatures, &r.deadline, &r.issue_date, &r.allowed_guild,
                        &r.allowed_classes, &r.allowed_races})
        *f = in.u32();
    r.allowed_genders = in.u16();
    r.min_level = in.u32();
    r.max_level = in.u32();
    const uint32_t m = in.u32();
    if (!in.ok()) return std::unexpected(ParseError::eof());
    // An answer takes at least one byte, the terminator of an empty string.
    r.answers.reserve(reserve_hint(m, kAnswerReserve, in.remaining(), 1));
    for (uint32_t i = 0; i < m && in.ok(); ++i) r.answers.push_back(in.cstring());
    // This value lies behind the last answer, so its position depends on the loop having consumed
    // all the strings.
    r.choices = in.u32();
    return finish(in, std::move(r));
}

ParseResult<SaveGuildEmblem> read_save_guild_emblem_result(wire::ReadCursor& c) {
    BodyReader in(c);
    // The read happens inside the braces and fills the first member, so a member declared ahead of
    // result would receive this value instead.
    SaveGuildEmblem r{in.u32()};
    return finish(in, r);
}

ParseResult<TabardVendorActivate> read_tabard_vendor_activate(wire::ReadCursor& c) {
    BodyReader in(c);
    TabardVendorActivate r{in.u64()};
    return finish(in, r);
}

ParseResult<PetitionRename> read_petition_rename(wire::ReadCursor& c) {
    BodyReader in(c);
    PetitionRename r;
    r.petition = in.u64();
    r.name = in.cstring();
    return finish(in, std::move(r));
}

}  // namespace quarnel_protocol::messages::guild
