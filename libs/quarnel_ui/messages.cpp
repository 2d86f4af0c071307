/*
 * Maps a message key to the sound that goes with it, through one constant table and one look-up
 * over it. A row carries either a named sound kit or a numbered vocal slot, never both: the kit
 * rows hold kNoVocalSlot, and the spoken rows hold an empty kit. The look-up hands out a pointer
 * into the table, so nothing is copied or allocated, and the table is never changed, so no order
 * of calls matters. A key without a row is an ordinary outcome that the caller must handle.
 */
#include "quarnel_ui/messages.hpp"

#include <algorithm>
#include <array>

namespace quarnel_ui::messages {

namespace {

// The keys with a kit (none of them spoken), then the spoken keys with their vocal slot.
constexpr std::array<MessageRow, 86> kSoundRows{{
    {"ERR_RECEIVE_ITEM_S", "ITEMGENERICSOUND", kNoVocalSlot},
    {"ERR_DECLINE_GROUP_S", "igPlayerInviteDecline", kNoVocalSlot},
    {"ERR_GUILD_CREATE_S", "LEVELUP", kNoVocalSlot},
    {"ERR_INVITED_TO_GUILD_SS", "LEVELUP", kNoVocalSlot},
    {"ERR_QUEST_ACCEPTED_S", "QUESTADDED", kNoVocalSlot},
    {"ERR_QUEST_COMPLETE_S", "igQuestListComplete", kNoVocalSlot},
    {"ERR_QUEST_FAILED_S", "igQuestFailed", kNoVocalSlot},
    {"ERR_QUEST_FAILED_BAG_FULL_S", "igQuestFailed", kNoVocalSlot},
    {"ERR_QUEST_FAILED_MAX_COUNT_S", "igQuestFailed", kNoVocalSlot},
    {"ERR_QUEST_FAILED_LOW_LEVEL", "igQuestFailed", kNoVocalSlot},
    {"ERR_QUEST_FAILED_MISSING_ITEMS", "igQuestFailed", kNoVocalSlot},
    {"ERR_QUEST_FAILED_WRONG_RACE", "igQuestFailed", kNoVocalSlot},
    {"ERR_QUEST_FAILED_NOT_ENOUGH_MONEY", "igQuestFailed", kNoVocalSlot},
    {"ERR_QUEST_ONLY_ONE_TIMED", "igQuestFailed", kNoVocalSlot},
    {"ERR_QUEST_NEED_PREREQS", "igQuestFailed", kNoVocalSlot},
    {"ERR_QUEST_ALREADY_ON", "igQuestFailed", kNoVocalSlot},
    {"ERR_QUEST_MUST_CHOOSE", "igQuestFailed", kNoVocalSlot},
    {"ERR_QUEST_LOG_FULL", "igQuestFailed", kNoVocalSlot},
    {"ERR_TRADE_REQUEST_S", "LEVELUP", kNoVocalSlot},
    {"ERR_NEWTAXIPATH", "TaxiNodeDiscovered", kNoVocalSlot},
    {"ERR_FRIEND_ONLINE_SS", "FRIENDJOINGAME", kNoVocalSlot},
    {"ERR_DUEL_REQUESTED", "LEVELUP", kNoVocalSlot},
    {"ERR_PETITION_SIGNED", "igPlayerInviteAccept", kNoVocalSlot},
    {"ERR_PETITION_SIGNED_S", "igPlayerInviteAccept", kNoVocalSlot},
    {"ERR_PETITION_DECLINED_S", "igPlayerInviteDecline", kNoVocalSlot},
    {"ERR_PETITION_ALREADY_SIGNED", "igPlayerInviteDecline", kNoVocalSlot},
    {"ERR_PETITION_IN_GUILD", "igPlayerInviteDecline", kNoVocalSlot},
    {"ERR_PETITION_CREATOR", "igPlayerInviteDecline", kNoVocalSlot},
    {"ERR_PETITION_NOT_ENOUGH_SIGNATURES", "igPlayerInviteDecline", kNoVocalSlot},
    {"ERR_PETITION_NOT_SAME_SERVER", "igPlayerInviteDecline", kNoVocalSlot},
    {"ERR_INV_FULL", std::nullopt, 0},
    {"ERR_NOAMMO_S", std::nullopt, 1},
    {"ERR_CANT_EQUIP_LEVEL_I", std::nullopt, 2},
    {"ERR_CANT_EQUIP_EVER", std::nullopt, 3},
    {"ERR_DROP_BOUND_ITEM", std::nullopt, 4},
    {"ERR_ITEM_COOLDOWN", std::nullopt, 5},
    {"ERR_FOOD_COOLDOWN", std::nullopt, 7},
    {"ERR_GROUP_FULL", std::nullopt, 8},
    {"ERR_OUT_OF_RANGE", std::nullopt, 10},
    {"ERR_INVALID_ATTACK_TARGET", std::nullopt, 11},
    {"ERR_SPELL_COOLDOWN", std::nullopt, 12},
    {"ERR_SPELL_ALREADY_KNOWN_S", std::nullopt, 13},
    {"ERR_OUT_OF_MANA", std::nullopt, 15},
    {"ERR_ALREADY_IN_GROUP_S", std::nullopt, 20},
    {"ERR_BANKSLOT_INSUFFICIENT_FUNDS", std::nullopt, 22},
    {"ERR_NOT_A_BAG", std::nullopt, 25},
    {"ERR_BAG_IN_BAG", std::nullopt, 26},
    {"ERR_WRONG_SLOT", std::nullopt, 27},
    {"ERR_AMMO_ONLY", std::nullopt, 28},
    {"ERR_WRONG_BAG_TYPE_SUBCLASS", std::nullopt, 28},
    {"ERR_BAG_FULL", std::nullopt, 29},
    {"ERR_ITEM_MAX_COUNT", std::nullopt, 30},
    {"ERR_LOOT_DIDNT_KILL", std::nullopt, 31},
    {"ERR_LOOT_BAD_FACING", std::nullopt, 32},
    {"ERR_LOOT_LOCKED", std::nullopt, 33},
    {"ERR_LOOT_TOO_FAR", std::nullopt, 35},
    {"ERR_NO_ATTACK_TARGET", std::nullopt, 38},
    {"ERR_NOT_ENOUGH_MONEY", std::nullopt, 40},
    {"ERR_GUILDEMBLEM_NOTENOUGHMONEY", std::nullopt, 40},
    {"ERR_CANT_EQUIP_SKILL", std::nullopt, 41},
    {"ERR_2HANDED_EQUIPPED", std::nullopt, 42},
    {"ERR_NOT_EQUIPPABLE", std::nullopt, 44},
    {"ERR_GENERIC_NO_TARGET", std::nullopt, 45},
    {"ERR_SPELL_OUT_OF_RANGE", std::nullopt, 46},
    {"ERR_POTION_COOLDOWN", std::nullopt, 47},
    {"ERR_PROFICIENCY_NEEDED", std::nullopt, 48},
    {"ERR_MUST_EQUIP_ITEM", std::nullopt, 49},
    {"ERR_ABILITY_COOLDOWN", std::nullopt, 50},
    {"ERR_CANT_USE_ITEM", std::nullopt, 51},
    {"ERR_INVALID_ITEM_TARGET", std::nullopt, 51},
    {"ERR_CHEST_IN_USE", std::nullopt, 52},
    {"ERR_TAXINOTENOUGHMONEY", std::nullopt, 54},
    {"ERR_USE_TOO_FAR", std::nullopt, 57},
    {"ERR_TRADE_BOUND_ITEM", std::nullopt, 59},
    {"ERR_TRADE_QUEST_ITEM", std::nullopt, 59},
    {"ERR_MAIL_BOUND_ITEM", std::nullopt, 59},
    {"ERR_MAIL_QUEST_ITEM", std::nullopt, 59},
    {"ERR_AUCTION_BOUND_ITEM", std::nullopt, 59},
    {"ERR_AUCTION_QUEST_ITEM", std::nullopt, 59},
    {"ERR_ITEM_LOCKED", std::nullopt, 61},
    {"ERR_USE_LOCKED", std::nullopt, 61},
    {"ERR_DOOR_LOCKED", std::nullopt, 61},
    {"ERR_BUTTON_LOCKED", std::nullopt, 61},
    {"ERR_GUILD_PERMISSIONS", std::nullopt, 62},
    {"ERR_OUT_OF_RAGE", std::nullopt, 63},
    {"ERR_OUT_OF_ENERGY", std::nullopt, 64},
}};

}  // namespace

// Returns the row for a key, or null when the table has none, so the result must be tested before
// use. "ERR_BAG_FULL" gives a row with no kit and slot 29; "ERR_QUEST_LOG_FULL" gives the kit
// "igQuestFailed" and kNoVocalSlot. Test the slot against kNoVocalSlot and not against zero,
// because 0 is a real slot, used by "ERR_INV_FULL".
const MessageRow* by_key(std::string_view key) {
    // A linear scan that compares the key member of each row, so the table needs no sorting and a
    // new row can go next to its relatives. The match is on the whole key and is case-sensitive.
    // If a key were entered twice, the earlier row would win and the later one would never be
    // returned.
    const auto it = std::ranges::find(kSoundRows, key, &MessageRow::key);
    // The end check must come before the dereference, since the end iterator names no row. The
    // pointer stays valid for the whole run of the program, because the table is a namespace-scope
    // constant; the caller may keep it and must not free it.
    return it == kSoundRows.end() ? nullptr : &*it;
}

}  // namespace quarnel_ui::messages
