/*
 * Tracks what is left in the open loot window and maps loot error codes to a message key and a
 * release flag. open fills the state, clear_money and remove_slot take loot away until `emptied`
 * turns true, and close resets it. Taken rows stay in `items` and are noted in `removed` instead.
 * Two things cross from one window to another: a candidate list set beforehand, which open
 * consumes, and the queued receives, which close carries over.
 */
#include "quarnel_app/game/ui_loot/state.hpp"

#include <algorithm>

namespace quarnel_app::ui_loot {

namespace {

bool taken(const LootState& s, uint8_t slot) { return std::ranges::find(s.removed, slot) != s.removed.end(); }

// True for an empty list too, so a coins-only loot counts as emptied once clear_money runs.
bool every_slot_taken(const LootState& s) {
    return std::ranges::all_of(s.items, [&](const auto& item) { return taken(s, item.slot); });
}

}  // namespace

void LootState::open(uint64_t guid, uint8_t type, uint32_t coins,
                     std::vector<quarnel_protocol::messages::loot::LootItem> loot) {
    looted = guid;
    money = coins;
    had_money = coins != 0;
    items = std::move(loot);
    removed.clear();
    emptied = false;
    pending_bind_confirm.reset();
    loot_type = type;
    fishing = type == 3;
    candidates = std::move(last_master_list);
    // A moved-from vector has no promised contents; the clear makes sure the next window does not
    // inherit these candidates.
    last_master_list.clear();
}

void LootState::clear_money() {
    money = 0;
    if (looted && every_slot_taken(*this)) emptied = true;
}

void LootState::remove_slot(uint8_t slot) {
    const bool held = std::ranges::any_of(items, [&](const auto& item) { return item.slot == slot; });
    if (held && !taken(*this, slot)) removed.push_back(slot);
    // With the coins gone and items in slots 0 and 2, removing 0 leaves `emptied` false; removing
    // 2 then sets it.
    if (looted && money == 0 && every_slot_taken(*this)) emptied = true;
}

void LootState::set_master_candidates(std::vector<uint64_t> list) {
    // Copied first, since the next line moves `list` away.
    if (looted) candidates = list;
    last_master_list = std::move(list);
}

void LootState::push_receive(const quarnel_protocol::messages::items::ItemPushResult& push) {
    if (receives.size() >= kMaxReceives) receives.erase(receives.begin());
    receives.push_back(PendingReceive{.container = receive_container(push.bag_slot, push.item_slot),
                                      .item_id = push.entry,
                                      .count = push.count,
                                      .random_property_id = push.random_property,
                                      .suffix_factor = push.suffix_factor,
                                      .waited = 0,
                                      .created = push.created,
                                      .from_npc = push.from_creature,
                                      .show_in_chat = push.show_in_chat});
}

void LootState::close() {
    auto kept = std::move(receives);
    *this = LootState{};
    receives = std::move(kept);
}

LootErrorVerdict loot_error_verdict(uint8_t code) {
    switch (code) {
        case 4: return {"ERR_LOOT_TOO_FAR", true};
        case 5: return {"ERR_LOOT_BAD_FACING", true};
        case 6: return {"ERR_LOOT_LOCKED", true};
        case 8: return {"ERR_LOOT_NOTSTANDING", true};
        case 9: return {"ERR_LOOT_STUNNED", true};
        case 10: return {"ERR_LOOT_PLAYER_NOT_FOUND", false};
        case 11: return {"ERR_PLAY_TIME_EXCEEDED", true};
        case 12: return {"ERR_LOOT_MASTER_INV_FULL", false};
        case 13: return {"ERR_LOOT_MASTER_UNIQUE_ITEM", false};
        case 14: return {"ERR_LOOT_MASTER_OTHER", false};
        default: return {"ERR_LOOT_DIDNT_KILL", true};
    }
}

}  // namespace quarnel_app::ui_loot
