/*
 * Turns message bodies into plain records and picks one greeting from a set of weighted texts.
 * Each reader wraps the caller's cursor in a BodyReader, pulls fields in exactly the order they
 * lie in the body, and hands the record to finish for the result, so reordering two reads changes
 * the decoded format. Where a body carries a count, the reader state is checked before that count
 * sizes a vector. The greeting choice touches no cursor; it works on blocks such as those the NPC
 * text reader fills.
 */
#include "quarnel_protocol/messages/gossip.hpp"

#include "quarnel_protocol/messages/body_reader.hpp"

namespace quarnel_protocol::messages::gossip {

namespace {
// Upper limits passed to reserve_hint for preallocation; they do not limit how many entries the
// loops accept.
constexpr size_t kOptionReserve = 32;
constexpr size_t kTrainerReserve = 1024;
}  // namespace

std::optional<std::string> select_greeting(std::span<const NpcTextBlock> blocks, bool female, float u) {
    // The explicit reference return type lets both passes test and compare texts without copying a
    // string.
    auto candidate = [&](const NpcTextBlock& b) -> const std::string& { return female ? b.second : b.first; };
    double total = -0.0;
    for (const auto& b : blocks)
        if (!candidate(b).empty()) total += double(b.probability);
    // With u in [1, 2) the factor 2 - u lies in (0, 1], so a positive total gives a threshold
    // above 0 and a leading block of probability 0 cannot win. Probabilities 1 and 3 with u = 1.5
    // give a threshold of 2: the running sum is 1, then 4, so the second block is taken.
    const double threshold = (2.0 - double(u)) * total;
    double sum = 0.0;
    for (const auto& b : blocks) {
        if (candidate(b).empty()) continue;
        sum += double(b.probability);
        // The sum adds the same values in the same order as total did, so it reaches the threshold
        // even at u = 1. If all weights are 0, the first block with text wins; a NaN makes each
        // comparison false and falls through to nullopt.
        if (sum >= threshold) return candidate(b);
    }
    return std::nullopt;
}

ParseResult<PageText> read_page_text_query_response(wire::ReadCursor& c) {
    BodyReader in(c);
    PageText r;
    r.id = in.u32();
    r.text = in.cstring();
    r.next = in.u32();
    return finish(in, std::move(r));
}

ParseResult<GameObjectQueryResponse> read_gameobject_query_response(wire::ReadCursor& c) {
    BodyReader in(c);
    GameObjectQueryResponse r;
    const uint32_t entry = in.u32();
    if (!in.ok()) return std::unexpected(ParseError::eof());
    // The top bit is a flag and not part of the entry: 0x80000005 yields entry 5 with info left
    // empty, and nothing after the entry is read.
    r.entry = entry & 0x7FFFFFFFu;
    if (entry & 0x80000000u) return r;
    auto& t = r.info.emplace();
    t.type = in.u32();
    t.display_id = in.u32();
    t.name = in.cstring();
    // Four strings are read and dropped; without these reads the data words would start in the
    // middle of text.
    for (int i = 0; i < 4; ++i) (void)in.cstring();
    for (auto& d : t.data) d = in.u32();
    return finish(in, std::move(r));
}

ParseResult<GameObjectCustomAnim> read_gameobject_custom_anim(wire::ReadCursor& c) {
    BodyReader in(c);
    GameObjectCustomAnim r;
    r.guid = in.u64();
    r.animation = in.u32();
    return finish(in, r);
}

ParseResult<GossipMenu> read_gossip_message(wire::ReadCursor& c) {
    BodyReader in(c);
    GossipMenu r;
    r.npc = in.u64();
    r.text_id = in.u32();
    const uint32_t options = in.u32();
    if (!in.ok()) return std::unexpected(ParseError::eof());
    // 7 is the smallest size of one option: 4 + 1 + 1 bytes and the terminator of an empty text.
    // The count comes from the body, so the hint also takes the bytes left into account.
    r.options.reserve(reserve_hint(options, kOptionReserve, in.remaining(), 7));
    // Testing ok() on each pass ends the loop soon after the body runs out, however large the
    // stated count is.
    for (uint32_t i = 0; i < options && in.ok(); ++i) {
        GossipOption o;
        o.index = in.u32();
        o.icon = in.u8();
        o.coded = in.boolean();
        o.text = in.cstring();
        r.options.push_back(std::move(o));
    }
    const uint32_t quests = in.u32();
    if (!in.ok()) return std::unexpected(ParseError::eof());
    // Three 4-byte words and an empty title's terminator make 13 bytes at least.
    r.quests.reserve(reserve_hint(quests, kOptionReserve, in.remaining(), 13));
    for (uint32_t i = 0; i < quests && in.ok(); ++i) {
        QuestOption q;
        q.quest = in.u32();
        q.icon = in.u32();
        q.level = in.u32();
        q.title = in.cstring();
        r.quests.push_back(std::move(q));
    }
    return finish(in, std::move(r));
}

ParseResult<NpcText> read_npc_text_update(wire::ReadCursor& c) {
    BodyReader in(c);
    NpcText r;
    r.id = in.u32();
    // The body has no block count: the array's fixed size of 8 decides how many blocks are read.
    for (auto& b : r.blocks) {
        b.probability = in.f32();
        b.first = in.cstring();
        b.second = in.cstring();
        in.skip(28);  // language and three emote pairs
    }
    return finish(in, std::move(r));
}

ParseResult<TaxiNodes> read_show_taxi_nodes(wire::ReadCursor& c) {
    BodyReader in(c);
    TaxiNodes r;
    r.show = in.u32();
    // A show value of 0 ends the body here, and the remaining members keep their zero defaults.
    // Otherwise eight mask words follow, covering 256 nodes; node 37, for example, is bit 5 of
    // word 1.
    if (in.ok() && r.show != 0) {
        r.flight_master = in.u64();
        r.current_node = in.u32();
        for (auto& w : r.mask) w = in.u32();
    }
    return finish(in, r);
}

ParseResult<TaxiNodeStatus> read_taxi_node_status(wire::ReadCursor& c) {
    BodyReader in(c);
    TaxiNodeStatus r;
    r.flight_master = in.u64();
    r.status = in.u8();
    return finish(in, r);
}

ParseResult<ActivateTaxiReply> read_activate_taxi_reply(wire::ReadCursor& c) {
    BodyReader in(c);
    ActivateTaxiReply r{in.u32()};
    return finish(in, r);
}

ParseResult<TrainerList> read_trainer_list(wire::ReadCursor& c) {
    BodyReader in(c);
    TrainerList r;
    r.trainer = in.u64();
    r.trainer_type = in.u32();
    const uint32_t n = in.u32();
    if (!in.ok()) return std::unexpected(ParseError::eof());
    // 38 bytes is the exact size of one spell entry: nine 4-byte words and two single bytes.
    r.spells.reserve(reserve_hint(n, kTrainerReserve, in.remaining(), 38));
    for (uint32_t i = 0; i < n && in.ok(); ++i) {
        TrainerSpell s;
        s.spell = in.u32();
        s.state = in.u8();
        s.cost = in.u32();
        // Both flags take a full 4-byte word each, and any nonzero value counts as true.
        s.can_learn_first_profession = in.u32() != 0;
        s.first_profession_rank = in.u32() != 0;
        s.required_level = in.u8();
        s.required_skill = in.u32();
        s.required_skill_value = in.u32();
        s.previous_spell = in.u32();
        s.required_spell = in.u32();
        s.extra = in.u32();
        r.spells.push_back(s);
    }
    // The title follows the spell entries, so it can only be found after all n of them were
    // consumed.
    r.title = in.cstring();
    return finish(in, std::move(r));
}

ParseResult<TrainerBuySucceeded> read_trainer_buy_succeeded(wire::ReadCursor& c) {
    BodyReader in(c);
    TrainerBuySucceeded r;
    r.trainer = in.u64();
    r.spell = in.u32();
    return finish(in, r);
}

ParseResult<TrainerBuyFailed> read_trainer_buy_failed(wire::ReadCursor& c) {
    BodyReader in(c);
    TrainerBuyFailed r;
    r.trainer = in.u64();
    r.spell = in.u32();
    r.error = in.u32();
    return finish(in, r);
}

ParseResult<GameObjectDespawnAnim> read_gameobject_despawn_anim(wire::ReadCursor& c) {
    BodyReader in(c);
    GameObjectDespawnAnim r{in.u64()};
    return finish(in, r);
}

ParseResult<GossipPoi> read_gossip_poi(wire::ReadCursor& c) {
    BodyReader in(c);
    GossipPoi r;
    r.flags = in.u32();
    r.x = in.f32();
    r.y = in.f32();
    r.icon = in.u32();
    r.data = in.u32();
    r.name = in.cstring();
    return finish(in, std::move(r));
}

}  // namespace quarnel_protocol::messages::gossip
