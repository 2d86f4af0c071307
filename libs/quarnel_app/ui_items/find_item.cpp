/*
 * Looks for the first carried item of an entry in three passes: the player's equipment and bag
 * slots, the contents of each worn bag, then the backpack. Every slot goes through the same test,
 * and the first match ends the search.
 */
#include "quarnel_app/ui_items/find_item.hpp"

#include <algorithm>

#include "quarnel_app/net/types.hpp"

namespace quarnel_app::ui_items {

namespace detail {

// An absent GUID, a zero GUID and an item whose object is not known all count as no match, so an
// item can be found only once its object is in the store.
bool is_entry(const net::Objects& objects, std::optional<uint64_t> guid, uint32_t entry) {
    if (!guid || *guid == 0) return false;
    const net::ObjectStore* store = objects.object(*guid);
    return store && store->fields.object_entry() == entry;
}

}  // namespace detail

std::optional<CarriedItem> find_item(const ObjectFields& player, const net::Objects& objects, uint32_t entry) {
    // The worn bags count as equipped items themselves.
    for (uint8_t s = 0; s < kFirstBagSlot + kBagSlots; ++s)
        if (const auto g = player.player_inv_slot(s); detail::is_entry(objects, g, entry))
            return CarriedItem{kPlayerBag, s, *g};
    // The bags themselves were tested above; this pass looks inside them. Bag index 1 is the one
    // worn in slot 20, and 20 is also the bag number returned.
    for (uint8_t b = 0; b < kBagSlots; ++b) {
        const auto bag_guid = player.player_inv_slot(uint8_t(kFirstBagSlot + b));
        const net::ObjectStore* bag = bag_guid && *bag_guid ? objects.object(*bag_guid) : nullptr;
        if (!bag) continue;
        // A bag names at most kMaxBagSlots slots, whatever its slot count says.
        const uint32_t slots = std::min<uint32_t>(bag->fields.container_num_slots().value_or(0), kMaxBagSlots);
        for (uint8_t s = 0; s < slots; ++s)
            if (const auto g = bag->fields.container_slot(s); detail::is_entry(objects, g, entry))
                return CarriedItem{uint8_t(kFirstBagSlot + b), s, *g};
    }
    // Backpack fields count from 0 but the result uses the player's own numbering: index 3 is
    // returned as slot 26.
    for (uint8_t s = 0; s < kBackpackSlots; ++s)
        if (const auto g = player.player_pack_slot(s); detail::is_entry(objects, g, entry))
            return CarriedItem{kPlayerBag, uint8_t(kBackpackFirst + s), *g};
    return std::nullopt;
}

}  // namespace quarnel_app::ui_items
