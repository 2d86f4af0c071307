// What the player carries, walked in one order: equipped (the worn bags included), then the bags'
// contents, then the backpack; how many items of an entry that is; and the item at an interface
// position.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "quarnel_app/ui_items/find_item.hpp"

namespace quarnel_app::ui_items {

// The interface's container numbering: 0 the backpack, 1–4 the worn bags; kEquippedBag addresses
// the equipment slots (0–18, the worn bags 19–22) directly.
inline constexpr int32_t kBackpackBag = 0;
inline constexpr int32_t kEquippedBag = 255;

// Every carried item with its position, in the walk's order; empty slots are left out.
std::vector<CarriedItem> collect_inventory(const ObjectFields& player, const net::Objects& objects);
// The number of items of the entry the player carries, stacks counted by their size (an item
// whose stack count was never sent counts once).
uint32_t count_of(const ObjectFields& player, const net::Objects& objects, uint32_t entry);
// The GUID of the item at an interface position (bag, zero-based slot), or none; positions the
// player's fields do not name (the bank, the keyring) hold none.
std::optional<uint64_t> slot_guid(const ObjectFields& player, const net::Objects& objects, int32_t bag, uint32_t slot);

}  // namespace quarnel_app::ui_items
