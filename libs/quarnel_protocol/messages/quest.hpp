// Quests: the template of a quest query, log progress, the quest giver's dialogue and sharing in a
// group. Codes pass through as sent.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_protocol/messages/movement.hpp"

namespace quarnel_protocol::messages::quest {

// text is filled in a later pass than the numbers, since the wire sends all the texts after them.
struct QuestObjective { uint32_t creature_or_go = 0, required_count = 0, item_id = 0, item_count = 0; std::string text; };
// The reader fills the members by name, so their order here does not set the wire order. All
// numbers are unsigned as sent: a sender's -1 would appear as 4294967295.
struct QuestTemplate {
    uint32_t id = 0, method = 0, level = 0, zone_or_sort = 0, type = 0, rep_faction = 0, rep_value = 0,
             next_in_chain = 0, money = 0, money_at_max_level = 0, reward_spell = 0, source_item = 0, flags = 0;
    std::array<uint32_t, 8> reward_items{};   // (item id, count) × 4, as sent
    std::array<uint32_t, 12> choice_items{};  // (item id, count) × 6, as sent
    uint32_t poi_map = 0;
    float poi_x = 0, poi_y = 0;
    uint32_t poi_option = 0;
    std::string title, objectives_text, details_text, end_text;
    // There are four entries whatever the quest uses, so the size does not tell how many
    // objectives are real.
    std::array<QuestObjective, 4> objectives;
};
// One shape serves choice rewards, fixed rewards and the items a quest asks for.
struct QuestRewardItem { uint32_t item = 0, count = 0, display_id = 0; };
struct QuestListEntry { uint32_t quest = 0, icon = 0, level = 0; std::string title; };
// The count on the wire is one byte, so there are at most 255 entries.
struct QuestGiverList {
    uint64_t npc = 0;
    std::string greeting;
    uint32_t emote_delay = 0, emote = 0;
    std::vector<QuestListEntry> entries;
};
// choice_rewards and rewards stay separate because they arrive as two lists of the same layout.
struct QuestDetails {
    uint64_t npc = 0;
    uint32_t quest = 0;
    std::string title, details, objectives;
    uint32_t accept = 0;
    std::vector<QuestRewardItem> choice_rewards, rewards;
    uint32_t money = 0, reward_spell = 0;
};
// required_items reuses the reward type though these are items to hand in. completable is a whole
// word on the wire, reduced to zero or not zero.
struct QuestRequestItems {
    uint64_t npc = 0;
    uint32_t quest = 0;
    std::string title, request_text;
    uint32_t emote = 0, close_on_cancel = 0, required_money = 0;
    std::vector<QuestRewardItem> required_items;
    bool completable = false;
};
// Close to QuestDetails but with its own wire order, so the two cannot share a reader.
struct QuestOfferReward {
    uint64_t npc = 0;
    uint32_t quest = 0;
    std::string title, offer_text;
    uint32_t enable_next = 0;
    std::vector<QuestRewardItem> choice_rewards, rewards;
    uint32_t money = 0, reward_spell = 0, spell_cast = 0;
};
struct QuestGiverQuestInvalid { uint32_t reason = 0; };
struct QuestComplete {
    uint32_t quest = 0, experience = 0, money = 0;
    std::vector<std::pair<uint32_t, uint32_t>> items;  // item id, count
};
// count is the progress so far and required the target, as in 3 of 10; the receiver need not add
// anything up.
struct QuestUpdateAddKill { uint32_t quest = 0, entry = 0, count = 0, required = 0; uint64_t guid = 0; };
// Unlike the kill update this names no quest, only the item and a count.
struct QuestUpdateAddItem { uint32_t item = 0, count = 0; };
struct QuestConfirmAccept { uint32_t quest = 0; std::string title; uint64_t sharer = 0; };
struct QuestPushResult { uint64_t player = 0; uint8_t result = 0; };

// Reads a bare item list; the dialogue readers go through the same code internally.
ParseResult<std::vector<QuestRewardItem>> read_item_block(wire::ReadCursor& c);
ParseResult<QuestTemplate> read_quest_query_response(wire::ReadCursor& c);
ParseResult<QuestGiverList> read_questgiver_quest_list(wire::ReadCursor& c);
ParseResult<QuestDetails> read_questgiver_quest_details(wire::ReadCursor& c);
ParseResult<QuestRequestItems> read_questgiver_request_items(wire::ReadCursor& c);
ParseResult<QuestOfferReward> read_questgiver_offer_reward(wire::ReadCursor& c);
ParseResult<QuestGiverQuestInvalid> read_questgiver_quest_invalid(wire::ReadCursor& c);
ParseResult<QuestComplete> read_questgiver_quest_complete(wire::ReadCursor& c);
ParseResult<QuestUpdateAddKill> read_quest_update_add_kill(wire::ReadCursor& c);
ParseResult<QuestUpdateAddItem> read_quest_update_add_item(wire::ReadCursor& c);
ParseResult<QuestConfirmAccept> read_quest_confirm_accept(wire::ReadCursor& c);
ParseResult<QuestPushResult> read_quest_push_result(wire::ReadCursor& c);

}  // namespace quarnel_protocol::messages::quest
