/*
 * Walks the player's slots into one list, counts an entry over that list, and resolves a single
 * interface position to a GUID. The list and the position lookup share the two bag helpers, so
 * both apply the same limit to a bag's slots.
 */
#include "quarnel_app/ui_items/inventory.hpp"

#include <algorithm>

#include "quarnel_app/net/types.hpp"

namespace quarnel_app::ui_items {

namespace inventory_detail {

// A worn bag's store, or none for an empty bag slot or an unknown bag.
const net::ObjectStore* bag_store(const ObjectFields& player, const net::Objects& objects, uint8_t bag) {
    // Takes a zero-based bag, 0 to 3, which maps to equipment slots 19 to 22.
    const auto guid = player.player_inv_slot(uint8_t(kFirstBagSlot + bag));
    return guid && *guid ? objects.object(*guid) : nullptr;
}

// A bag names at most kMaxBagSlots slots, whatever its slot count says.
uint32_t bag_slots(const net::ObjectStore& bag) {
    // A bag whose slot count was never sent has 0 slots, so its contents are passed over.
    return std::min<uint32_t>(bag.fields.container_num_slots().value_or(0), kMaxBagSlots);
}

}  // namespace inventory_detail

// Must keep the order of find_item, so that the first listed item of an entry is the one found
// there.
std::vector<CarriedItem> collect_inventory(const ObjectFields& player, const net::Objects& objects) {
    std::vector<CarriedItem> out;
    const auto keep = [&](uint8_t bag, uint8_t slot, std::optional<uint64_t> guid) {
        if (guid && *guid) out.push_back({bag, slot, *guid});
    };
    for (uint8_t s = 0; s < kFirstBagSlot + kBagSlots; ++s) keep(kPlayerBag, s, player.player_inv_slot(s));
    for (uint8_t b = 0; b < kBagSlots; ++b) {
        const auto* bag = inventory_detail::bag_store(player, objects, b);
        if (!bag) continue;
        const uint32_t slots = inventory_detail::bag_slots(*bag);
        for (uint8_t s = 0; s < slots; ++s) keep(uint8_t(kFirstBagSlot + b), s, bag->fields.container_slot(s));
    }
    for (uint8_t s = 0; s < kBackpackSlots; ++s) keep(kPlayerBag, uint8_t(kBackpackFirst + s), player.player_pack_slot(s));
    return out;
}

uint32_t count_of(const ObjectFields& player, const net::Objects& objects, uint32_t entry) {
    uint32_t total = 0;
    for (const CarriedItem& item : collect_inventory(player, objects)) {
        const net::ObjectStore* store = objects.object(item.guid);
        // An item listed by its GUID but without a known object has no entry to compare and is not
        // counted.
        if (!store || store->fields.object_entry() != entry) continue;
        // A stack count of 0 is raised to 1 as well.
        const uint32_t stack = std::max<uint32_t>(store->fields.item_stack_count().value_or(1), 1);
        // The sum stops at UINT32_MAX instead of wrapping: the room left is compared before
        // adding, so with 5 left a stack of 20 gives the maximum.
        total = total > UINT32_MAX - stack ? UINT32_MAX : total + stack;
    }
    return total;
}

std::optional<uint64_t> slot_guid(const ObjectFields& player, const net::Objects& objects, int32_t bag, uint32_t slot) {
    std::optional<uint64_t> guid;
    if (bag == kBackpackBag) {
        if (slot < kBackpackSlots) guid = player.player_pack_slot(uint8_t(slot));
    } else if (bag >= 1 && bag <= kBagSlots) {
        // Interface bags count from 1 and the helper from 0: bag 1 is the one worn in slot 19.
        const auto* store = inventory_detail::bag_store(player, objects, uint8_t(bag - 1));
        // The bound must come before the narrowing to uint8_t, which would turn slot 256 into slot
        // 0.
        if (store && slot < inventory_detail::bag_slots(*store)) guid = store->fields.container_slot(uint8_t(slot));
    } else if (bag == kEquippedBag) {
        if (slot < kFirstBagSlot + kBagSlots) guid = player.player_inv_slot(uint8_t(slot));
    }
    // An empty slot can read as a zero GUID; callers get none for it, as for a position out of
    // range.
    if (guid && *guid == 0) return std::nullopt;
    return guid;
}

}  // namespace quarnel_app::ui_items
