/*
 * Decodes quest messages: the full template, the quest giver's dialogue pages, progress updates
 * and replies to sharing. Each reader puts a BodyReader over the cursor, fills its record in wire
 * order and passes both to finish for the result. The dialogue pages share two helpers, one for
 * reward-item lists and one that steps over emotes; these return nothing and report failure
 * through the reader. Fields that are not kept are skipped by exact size, so those skips matter as
 * much as the reads.
 */
#include "quarnel_protocol/messages/quest.hpp"

#include "quarnel_protocol/messages/body_reader.hpp"

namespace quarnel_protocol::messages::quest {

namespace {

// Sizes given to reserve_hint, not limits: the loops below keep as many entries as the body holds.
constexpr size_t kItemBlockReserve = 6;
constexpr size_t kListReserve = 32;
constexpr size_t kCompletionReserve = 4;

// A 32-bit count, then 12 bytes an entry. If the count cannot be read, out is left untouched and
// the caller learns of it through the reader's state.
void item_block(BodyReader& in, std::vector<QuestRewardItem>& out) {
    const uint32_t n = in.u32();
    if (!in.ok()) return;
    out.reserve(reserve_hint(n, kItemBlockReserve, in.remaining(), 12));
    for (uint32_t i = 0; i < n && in.ok(); ++i) {
        QuestRewardItem r;
        r.item = in.u32();
        r.count = in.u32();
        r.display_id = in.u32();
        out.push_back(r);
    }
}

// An emote list: a count, then 8 bytes an entry, all dropped. A count the body cannot hold fails
// at once; the 64-bit product keeps a hostile count from wrapping.
void skip_emotes(BodyReader& in) {
    const uint64_t n = in.u32();
    if (!in.ok()) return;
    // Checked before skipping. For n = 0x20000000 a 32-bit product would wrap to 0 and pass; in 64
    // bits it is 0x100000000 and is refused.
    if (n * 8 > in.remaining()) {
        in.fail();
        return;
    }
    in.skip(size_t(n * 8));
}

}  // namespace

// Lets a body that is just an item list be read by the helper the dialogue pages use.
ParseResult<std::vector<QuestRewardItem>> read_item_block(wire::ReadCursor& c) {
    BodyReader in(c);
    std::vector<QuestRewardItem> out;
    item_block(in, out);
    return finish(in, std::move(out));
}

ParseResult<QuestTemplate> read_quest_query_response(wire::ReadCursor& c) {
    BodyReader in(c);
    QuestTemplate q;
    // The list of pointers sets the wire order, seven words in a row. A new field has to go in at
    // its exact place on the wire.
    for (uint32_t* f : {&q.id, &q.method, &q.level, &q.zone_or_sort, &q.type, &q.rep_faction, &q.rep_value}) *f = in.u32();
    // Two words that are not kept; without this skip every later field would be read 8 bytes
    // early.
    in.skip(8);
    for (uint32_t* f : {&q.next_in_chain, &q.money, &q.money_at_max_level, &q.reward_spell, &q.source_item, &q.flags})
        *f = in.u32();
    // Flat id and count pairs: even indexes hold the item, odd ones its count. The third choice is
    // therefore choice_items[4] and choice_items[5].
    for (auto& v : q.reward_items) v = in.u32();
    for (auto& v : q.choice_items) v = in.u32();
    q.poi_map = in.u32();
    q.poi_x = in.f32();
    q.poi_y = in.f32();
    q.poi_option = in.u32();
    q.title = in.cstring();
    q.objectives_text = in.cstring();
    q.details_text = in.cstring();
    q.end_text = in.cstring();
    // The numbers of all four objectives come first, 64 bytes, and their four texts follow.
    // Merging the two loops would read the second objective's numbers as the first one's text.
    for (auto& o : q.objectives) {
        o.creature_or_go = in.u32();
        o.required_count = in.u32();
        o.item_id = in.u32();
        o.item_count = in.u32();
    }
    for (auto& o : q.objectives) o.text = in.cstring();
    return finish(in, std::move(q));
}

ParseResult<QuestGiverList> read_questgiver_quest_list(wire::ReadCursor& c) {
    BodyReader in(c);
    QuestGiverList r;
    r.npc = in.u64();
    r.greeting = in.cstring();
    r.emote_delay = in.u32();
    r.emote = in.u32();
    const uint8_t n = in.u8();
    if (!in.ok()) return std::unexpected(ParseError::eof());
    // 13 is the smallest entry: three words and the terminator of an empty title.
    r.entries.reserve(reserve_hint(n, kListReserve, in.remaining(), 13));
    for (unsigned i = 0; i < n && in.ok(); ++i) {
        QuestListEntry e;
        e.quest = in.u32();
        e.icon = in.u32();
        e.level = in.u32();
        e.title = in.cstring();
        r.entries.push_back(std::move(e));
    }
    return finish(in, std::move(r));
}

ParseResult<QuestDetails> read_questgiver_quest_details(wire::ReadCursor& c) {
    BodyReader in(c);
    QuestDetails r;
    r.npc = in.u64();
    r.quest = in.u32();
    r.title = in.cstring();
    r.details = in.cstring();
    r.objectives = in.cstring();
    r.accept = in.u32();
    // Choice rewards precede the fixed ones. Both lists have the same layout, so swapping these
    // calls would still parse but would mix up the two.
    item_block(in, r.choice_rewards);
    item_block(in, r.rewards);
    r.money = in.u32();
    r.reward_spell = in.u32();
    // Here the emotes close the message, whereas in the reward offer they come before the item
    // lists.
    skip_emotes(in);
    return finish(in, std::move(r));
}

ParseResult<QuestRequestItems> read_questgiver_request_items(wire::ReadCursor& c) {
    BodyReader in(c);
    QuestRequestItems r;
    r.npc = in.u64();
    r.quest = in.u32();
    r.title = in.cstring();
    r.request_text = in.cstring();
    in.skip(4);
    r.emote = in.u32();
    r.close_on_cancel = in.u32();
    r.required_money = in.u32();
    item_block(in, r.required_items);
    in.skip(4);
    // Any non-zero word counts as completable. The words on either side of it are skipped, so its
    // position depends on the skip before it.
    r.completable = in.u32() != 0;
    in.skip(8);
    return finish(in, std::move(r));
}

ParseResult<QuestOfferReward> read_questgiver_offer_reward(wire::ReadCursor& c) {
    BodyReader in(c);
    QuestOfferReward r;
    r.npc = in.u64();
    r.quest = in.u32();
    r.title = in.cstring();
    r.offer_text = in.cstring();
    r.enable_next = in.u32();
    // Emotes have a variable length, so the count must be honoured even though the entries are
    // dropped, or the item lists would start at the wrong byte.
    skip_emotes(in);
    item_block(in, r.choice_rewards);
    item_block(in, r.rewards);
    r.money = in.u32();
    r.reward_spell = in.u32();
    r.spell_cast = in.u32();
    return finish(in, std::move(r));
}

ParseResult<QuestGiverQuestInvalid> read_questgiver_quest_invalid(wire::ReadCursor& c) {
    BodyReader in(c);
    QuestGiverQuestInvalid r{in.u32()};
    return finish(in, r);
}

ParseResult<QuestComplete> read_questgiver_quest_complete(wire::ReadCursor& c) {
    BodyReader in(c);
    QuestComplete r;
    r.quest = in.u32();
    in.skip(4);
    r.experience = in.u32();
    r.money = in.u32();
    const uint32_t n = in.u32();
    if (!in.ok()) return std::unexpected(ParseError::eof());
    // Entries here are 8 bytes, item and count with no display id, so item_block cannot read them.
    r.items.reserve(reserve_hint(n, kCompletionReserve, in.remaining(), 8));
    for (uint32_t i = 0; i < n && in.ok(); ++i) {
        // Read in its own statement because the order in which function arguments are evaluated is
        // not fixed; two reads inside the call could swap item and count.
        const uint32_t item = in.u32();
        r.items.emplace_back(item, in.u32());
    }
    return finish(in, std::move(r));
}

ParseResult<QuestUpdateAddKill> read_quest_update_add_kill(wire::ReadCursor& c) {
    BodyReader in(c);
    QuestUpdateAddKill r;
    r.quest = in.u32();
    r.entry = in.u32();
    r.count = in.u32();
    r.required = in.u32();
    r.guid = in.u64();
    return finish(in, r);
}

ParseResult<QuestUpdateAddItem> read_quest_update_add_item(wire::ReadCursor& c) {
    BodyReader in(c);
    QuestUpdateAddItem r;
    r.item = in.u32();
    r.count = in.u32();
    return finish(in, r);
}

ParseResult<QuestConfirmAccept> read_quest_confirm_accept(wire::ReadCursor& c) {
    BodyReader in(c);
    QuestConfirmAccept r;
    r.quest = in.u32();
    r.title = in.cstring();
    // The sharer's GUID follows the title, so its offset depends on the length of the text.
    r.sharer = in.u64();
    return finish(in, std::move(r));
}

ParseResult<QuestPushResult> read_quest_push_result(wire::ReadCursor& c) {
    BodyReader in(c);
    QuestPushResult r;
    r.player = in.u64();
    r.result = in.u8();
    return finish(in, r);
}

}  // namespace quarnel_protocol::messages::quest
