/*
 * Decodes server message bodies into plain structs. Apart from read_tutorial_flags, each reader
 * wraps the caller's cursor in a BodyReader, fills the fields in wire order and lets finish turn
 * the reader's state and the struct into the result. The statement order is therefore the message
 * layout. Single reads go unchecked; in.ok() is asked only where a value just read steers a
 * branch, a loop or a length.
 */
#include "quarnel_protocol/messages/progression.hpp"

#include <fmt/format.h>

#include "quarnel_protocol/messages/body_reader.hpp"

namespace quarnel_protocol::messages::progression {

// Takes the whole remaining body as it is, so no length is rejected and an empty body gives empty
// bytes. The bytes are copied first, then the cursor is moved past them so that none count as
// unread.
ParseResult<TutorialFlags> read_tutorial_flags(wire::ReadCursor& c) {
    TutorialFlags r;
    const auto rest = c.rest();
    r.bytes.reserve(std::max<size_t>(8, rest.size()));
    r.bytes.assign(rest.begin(), rest.end());
    (void)c.take(rest.size());
    return r;
}

ParseResult<PlayerBound> read_player_bound(wire::ReadCursor& c) {
    BodyReader in(c);
    PlayerBound r;
    r.binder = in.u64();
    r.area = in.u32();
    return finish(in, r);
}

// The sent length is skipped without being compared to the name, so a wrong one has no effect on
// the result.
ParseResult<ResurrectRequest> read_resurrect_request(wire::ReadCursor& c) {
    BodyReader in(c);
    ResurrectRequest r;
    r.resurrector = in.u64();
    in.skip(4);  // the name's length as sent; the terminator ends it
    r.name = in.cstring();
    r.first = in.boolean();
    r.second = in.boolean();
    return finish(in, std::move(r));
}

ParseResult<XpGain> read_xp_gain(wire::ReadCursor& c) {
    BodyReader in(c);
    XpGain r;
    r.victim = in.u64();
    r.experience = in.u32();
    // A zero byte marks a kill. The body is then 8 + 4 + 1 + 8 = 21 bytes long; with any other
    // value it ends after 13.
    r.kill = in.u8() == 0;
    // Checked before the branch, because a failed read must not decide which layout follows.
    if (!in.ok()) return std::unexpected(ParseError::eof());
    if (r.kill) {
        r.base_experience = in.u32();
        in.skip(4);
    } else {
        // Without a kill no base amount is sent, so the full amount stands in and callers can read
        // the field in both cases.
        r.base_experience = r.experience;
    }
    return finish(in, r);
}

ParseResult<LevelUpInfo> read_level_up_info(wire::ReadCursor& c) {
    BodyReader in(c);
    LevelUpInfo r;
    // The size of r.values sets how many 32-bit values are read, so changing it changes the
    // expected body length.
    for (auto& v : r.values) v = in.u32();
    return finish(in, r);
}

ParseResult<MirrorTimerStart> read_start_mirror_timer(wire::ReadCursor& c) {
    BodyReader in(c);
    MirrorTimerStart r;
    r.kind = in.u32();
    r.remaining_ms = in.u32();
    r.duration_ms = in.u32();
    r.scale = in.i32();
    r.paused = in.boolean();
    r.spell_id = in.u32();
    return finish(in, r);
}

ParseResult<MirrorTimerPause> read_pause_mirror_timer(wire::ReadCursor& c) {
    BodyReader in(c);
    MirrorTimerPause r;
    r.kind = in.u32();
    r.paused = in.boolean();
    return finish(in, r);
}

ParseResult<MirrorTimerStop> read_stop_mirror_timer(wire::ReadCursor& c) {
    BodyReader in(c);
    MirrorTimerStop r{in.u32()};
    return finish(in, r);
}

ParseResult<ExplorationXp> read_exploration_xp(wire::ReadCursor& c) {
    BodyReader in(c);
    ExplorationXp r;
    r.area = in.u32();
    r.experience = in.u32();
    return finish(in, r);
}

ParseResult<CorpseQuery> read_corpse_query_response(wire::ReadCursor& c) {
    BodyReader in(c);
    CorpseQuery r;
    // The byte is read first and in.ok() asked after it, so the check covers that read. A zero
    // byte leaves r.corpse unset and ends the body there.
    if (in.u8() != 0 && in.ok()) {
        CorpseLocation l;
        l.map = in.u32();
        l.position = in.vec3();
        l.corpse_map = in.u32();
        r.corpse = l;
    }
    return finish(in, r);
}

ParseResult<SpiritHealerConfirm> read_spirit_healer_confirm(wire::ReadCursor& c) {
    BodyReader in(c);
    SpiritHealerConfirm r{in.u64()};
    return finish(in, r);
}

ParseResult<CorpseReclaimDelay> read_corpse_reclaim_delay(wire::ReadCursor& c) {
    BodyReader in(c);
    CorpseReclaimDelay r{in.u32()};
    return finish(in, r);
}

ParseResult<RaidGroupOnly> read_raid_group_only(wire::ReadCursor& c) {
    BodyReader in(c);
    RaidGroupOnly r;
    r.time = in.u32();
    r.reason = in.u32();
    return finish(in, r);
}

ParseResult<ServerMessage> read_server_message(wire::ReadCursor& c) {
    BodyReader in(c);
    ServerMessage r;
    r.message_id = in.u32();
    r.text = in.cstring();
    return finish(in, std::move(r));
}

ParseResult<StandStateUpdate> read_stand_state_update(wire::ReadCursor& c) {
    BodyReader in(c);
    StandStateUpdate r{in.u8()};
    return finish(in, r);
}

ParseResult<TalentWipeConfirm> read_talent_wipe_confirm(wire::ReadCursor& c) {
    BodyReader in(c);
    TalentWipeConfirm r;
    r.trainer = in.u64();
    r.cost = in.u32();
    return finish(in, r);
}

ParseResult<SummonRequest> read_summon_request(wire::ReadCursor& c) {
    BodyReader in(c);
    SummonRequest r;
    r.summoner = in.u64();
    r.zone = in.u32();
    r.time_limit_ms = in.u32();
    return finish(in, r);
}

ParseResult<AreaTriggerMessage> read_area_trigger_message(wire::ReadCursor& c) {
    BodyReader in(c);
    in.skip(4);  // the text's length as sent; the terminator ends it
    AreaTriggerMessage r{in.cstring()};
    return finish(in, std::move(r));
}

// The 16-bit count bounds the list at 65535 pairs. Pairs keep their wire order, and a state sent
// twice appears twice.
ParseResult<InitWorldStates> read_init_world_states(wire::ReadCursor& c) {
    BodyReader in(c);
    InitWorldStates r;
    r.map = in.u32();
    r.zone = in.u32();
    const uint16_t n = in.u16();
    if (!in.ok()) return std::unexpected(ParseError::eof());
    // No room is reserved: the list grows as pairs are read.
    for (unsigned i = 0; i < n && in.ok(); ++i) {
        // Read into a local first, since C++ does not fix the order in which call arguments are
        // evaluated; two reads inside emplace_back could swap state and value.
        const uint32_t state = in.u32();
        r.states.emplace_back(state, in.u32());
    }
    return finish(in, std::move(r));
}

ParseResult<UpdateWorldState> read_update_world_state(wire::ReadCursor& c) {
    BodyReader in(c);
    UpdateWorldState r;
    r.state = in.u32();
    r.value = in.u32();
    return finish(in, r);
}

ParseResult<RaidInstanceMessage> read_raid_instance_message(wire::ReadCursor& c) {
    BodyReader in(c);
    RaidInstanceMessage r;
    r.message_type = in.u32();
    r.map = in.u32();
    r.time = in.u32();
    return finish(in, r);
}

// Here the sent length does delimit the text, unlike in read_area_trigger_message, so it must be
// checked against the body before use.
ParseResult<DefenseMessage> read_defense_message(wire::ReadCursor& c) {
    BodyReader in(c);
    DefenseMessage r;
    r.zone = in.u32();
    const uint32_t len = in.u32();
    // Without this check, a length that was never received could be reported as an overrun.
    if (!in.ok()) return std::unexpected(ParseError::eof());
    // A length equal to the bytes left passes. A length of 20 with 12 bytes left gives the
    // unexpected-end kind, with both numbers in the text.
    if (len > in.remaining()) {
        // Taken before in.fail(), so the error text gives the count that the length was compared
        // with.
        const size_t left = in.remaining();
        in.fail();
        return std::unexpected(ParseError{ParseError::Kind::UnexpectedEof,
                                          fmt::format("SMSG_DEFENSE_MESSAGE: length {} overruns the {} body bytes left",
                                                      len, left)});
    }
    r.text = in.text_of(len);
    return finish(in, std::move(r));
}

}  // namespace quarnel_protocol::messages::progression
