/*
 * Translates between the interface's container and slot numbers, the wire's bag and slot bytes,
 * and the GUIDs in the player's fields, and searches the items found there. The single lookups
 * compute one position directly. The searches and counts share walk, handing it a visitor that
 * returns true to stop or false to go on. Nothing is cached: each call reads the player's fields
 * and the object store afresh, so an item whose object is not in the store has a GUID but no entry
 * or stack. The last functions build item links and map inventory types to equipment slots.
 */
#include "quarnel_app/session/ui_items/positions.hpp"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/net/types.hpp"

namespace quarnel_app::ui_items {

namespace positions_detail {

// has_key compares this with the whole bag_family value, not as a bit in a mask.
constexpr uint32_t kBagFamilyKeys = 9;

// A usable GUID: set and not 0.
std::optional<uint64_t> live(std::optional<uint64_t> guid) {
    // Folds an unset field and a 0 into the same empty value, so visitors need one test for an
    // empty position.
    return guid && *guid ? guid : std::nullopt;
}

const ::quarnel_app::net::ObjectStore* store_of(const ::quarnel_app::net::Objects& objects, std::optional<uint64_t> guid) {
    return guid && *guid ? objects.object(*guid) : nullptr;
}

// How many slots of a bag a walk visits: its slot count, never past kMaxBagSlots.
uint32_t walked_slots(const ::quarnel_app::net::ObjectStore& bag) {
    // An object without a slot count has 0 slots, so walk visits nothing inside it.
    return std::min<uint32_t>(bag.fields.container_num_slots().value_or(0), kMaxBagSlots);
}

// An item without a stack field counts as a single one.
uint32_t stack_of(const ::quarnel_app::net::ObjectStore& item) { return item.fields.item_stack_count().value_or(1); }

// Counts stop at the largest count rather than wrap on stacks the server overstates.
void add_stack(uint32_t& total, uint32_t stack) { total = total > UINT32_MAX - stack ? UINT32_MAX : total + stack; }

// Calls `visit(wire bag, wire slot, guid)` for every position of the scope in walk order, empty
// positions included (guid none), until it returns true; whether one did.
template <class Visit>
bool walk(const ObjectFields& player, const ::quarnel_app::net::Objects& objects, Scope scope, Visit&& visit) {
    // Visits the inside of one bag. An empty bag position or a bag whose object is not in the
    // store gives false, which lets the walk go on to the next position.
    const auto bag_contents = [&](uint8_t wire_bag, std::optional<uint64_t> bag_guid) {
        const ::quarnel_app::net::ObjectStore* bag = store_of(objects, bag_guid);
        if (!bag) return false;
        const uint32_t n = walked_slots(*bag);
        for (uint32_t s = 0; s < n; ++s)
            if (visit(wire_bag, uint8_t(s), live(bag->fields.container_slot(uint8_t(s))))) return true;
        return false;
    };
    // The order of these blocks decides which item a stopping visitor gets: equipment first, then
    // bags, backpack, bank and keyring.
    if (scope.equipped)
        for (uint8_t s = 0; s < kEquipmentSlots; ++s)
            if (visit(kPlayerBag, s, live(player.player_inv_slot(s)))) return true;
    if (scope.bags)
        for (uint8_t b = 0; b < kBagSlots; ++b) {
            const uint8_t slot = uint8_t(kFirstBagSlot + b);
            const auto bag = live(player.player_inv_slot(slot));
            // The bag itself is visited as an item in the player's own slots, then its contents,
            // for which the bag's slot number serves as the wire bag.
            if (visit(kPlayerBag, slot, bag) || bag_contents(slot, bag)) return true;
        }
    if (scope.backpack)
        for (uint8_t s = 0; s < kBackpackSlots; ++s)
            if (visit(kPlayerBag, uint8_t(kBackpackFirst + s), live(player.player_pack_slot(s)))) return true;
    if (scope.bank) {
        for (uint8_t s = 0; s < kBankSlots; ++s)
            if (visit(kPlayerBag, uint8_t(kBankFirst + s), live(player.player_bank_slot(s)))) return true;
        for (uint8_t b = 0; b < kBankBagSlots; ++b) {
            const uint8_t slot = uint8_t(kBankBagFirst + b);
            const auto bag = live(player.player_bank_bag_slot(b));
            // Bank bags follow the same pattern as carried bags: first the bag, then what it
            // holds.
            if (visit(kPlayerBag, slot, bag) || bag_contents(slot, bag)) return true;
        }
    }
    if (scope.keyring)
        for (uint8_t s = 0; s < kKeyringSlots; ++s)
            if (visit(kPlayerBag, uint8_t(kKeyringFirst + s), live(player.player_keyring_slot(s)))) return true;
    return false;
}

}  // namespace positions_detail

using namespace positions_detail;

// Slots count from 1 here, so slot 0 is refused. Each container then checks its own upper limit
// before the number is narrowed to a byte.
std::optional<WirePos> wire_pos(int64_t container, uint32_t slot) {
    if (slot == 0 || slot > 256) return std::nullopt;
    const auto in = [&](uint32_t last) { return slot <= last; };
    // The first backpack slot is 22 + 1 = 23 on the wire.
    if (container == kBackpack) return in(kBackpackSlots) ? std::optional(WirePos{kPlayerBag, uint8_t(22 + slot)}) : std::nullopt;
    // Container 1, slot 1 becomes wire bag 19, slot 0: inside a bag the wire counts from 0, and
    // the bag is named by the player slot it sits in.
    if (container >= 1 && container <= kBagSlots)
        return in(kMaxBagSlots) ? std::optional(WirePos{uint8_t(container + 18), uint8_t(slot - 1)}) : std::nullopt;
    if (container == kBank) return in(kBankSlots) ? std::optional(WirePos{kPlayerBag, uint8_t(38 + slot)}) : std::nullopt;
    if (container >= kFirstBankBagContainer && container <= kLastBankBagContainer)
        return in(kMaxBagSlots) ? std::optional(WirePos{uint8_t(container + 58), uint8_t(slot - 1)}) : std::nullopt;
    if (container == kKeyring) return in(kKeyringSlots) ? std::optional(WirePos{kPlayerBag, uint8_t(80 + slot)}) : std::nullopt;
    if (container == kInventory) {
        // Slots 1 to 23 become 0 to 22, and 64 to 69 become 63 to 68. The numbers between are
        // refused here, since the backpack and bank have containers of their own.
        const bool worn = slot <= 23;
        const bool bank_bag = slot >= 64 && slot <= 69;
        return worn || bank_bag ? std::optional(WirePos{kPlayerBag, uint8_t(slot - 1)}) : std::nullopt;
    }
    return std::nullopt;
}

// Uses the same offsets as wire_pos, so the two must change together. Container 2 gives 20 in
// both.
std::optional<uint8_t> wire_bag(int64_t container) {
    if (container == kKeyring || container == kBank || container == kBackpack || container == kInventory)
        return kPlayerBag;
    if (container >= 1 && container <= kBagSlots) return uint8_t(container + 18);
    if (container >= kFirstBankBagContainer && container <= kLastBankBagContainer) return uint8_t(container + 58);
    return std::nullopt;
}

// Slots count from 0 here, unlike in wire_pos.
std::optional<uint64_t> slot_guid(const ObjectFields& player, int64_t container, uint32_t slot,
                                  const ::quarnel_app::net::Objects& objects) {
    // Must come before the cast, which would turn 256 into slot 0.
    if (slot > 255) return std::nullopt;
    const auto s = uint8_t(slot);
    const auto in_bag = [&](std::optional<uint64_t> bag_guid) -> std::optional<uint64_t> {
        const ::quarnel_app::net::ObjectStore* bag = store_of(objects, bag_guid);
        if (!bag) return std::nullopt;
        // The slot is not compared with the bag's slot count, as walk does through walked_slots.
        return live(bag->fields.container_slot(s));
    };
    if (container == kBackpack) return live(player.player_pack_slot(s));
    if (container == kBank) return live(player.player_bank_slot(s));
    if (container == kKeyring) return live(player.player_keyring_slot(s));
    if (container == kInventory) {
        // Bank bags have a field accessor of their own that counts from 0, so this range is
        // shifted before the general inventory read.
        if (slot >= kBankBagFirst && slot < kBankBagFirst + kBankBagSlots)
            return live(player.player_bank_bag_slot(uint8_t(slot - kBankBagFirst)));
        return live(player.player_inv_slot(s));
    }
    if (container >= 1 && container <= kBagSlots) return in_bag(player.player_inv_slot(uint8_t(container + 18)));
    if (container >= kFirstBankBagContainer && container <= kLastBankBagContainer)
        return in_bag(player.player_bank_bag_slot(uint8_t(container - kFirstBankBagContainer)));
    return std::nullopt;
}

std::optional<GuidCount> slot_guid_count(const ObjectFields* player, int64_t container, uint32_t slot,
                                         const ::quarnel_app::net::Objects& objects) {
    if (!player) return std::nullopt;
    // Turns a slot counted from 1 into one counted from 0. The test for 0 keeps the unsigned
    // subtraction from wrapping, so 0 and 1 both read the first position.
    const auto guid = slot_guid(*player, container, slot == 0 ? 0 : slot - 1, objects);
    if (!guid) return std::nullopt;
    const ::quarnel_app::net::ObjectStore* item = objects.object(*guid);
    // The GUID alone proves the slot is filled, so an item whose object is not in the store still
    // counts as 1.
    return GuidCount{*guid, item ? stack_of(*item) : 1};
}

// Gives the first match in walk order, not the largest stack or the one with the most charges.
std::optional<CarriedItem> find_item(const ObjectFields& player, const ::quarnel_app::net::Objects& objects, uint32_t entry,
                                     bool equipped_only, bool needs_charges) {
    std::optional<CarriedItem> found;
    const auto accept = [&](uint8_t bag, uint8_t slot, std::optional<uint64_t> guid) {
        const ::quarnel_app::net::ObjectStore* item = store_of(objects, guid);
        // An unset entry compares unequal to every number, so an object without one is rejected
        // too.
        if (!item || item->fields.object_entry() != entry) return false;
        if (needs_charges) {
            const bool is_bag = item->fields.container_num_slots().value_or(0) != 0;
            const auto charges = item->fields.item_spell_charges(0);
            // Only a charge count that is present and exactly 0 rules an item out. Bags and items
            // without the field pass.
            if (!is_bag && charges && *charges == 0) return false;
        }
        // The GUID can be dereferenced because store_of returns an object only for one that is
        // set.
        found = CarriedItem{bag, slot, *guid};
        return true;
    };
    // With equipped_only just the first flag stays set; the fourth is off either way.
    Scope scope{true, !equipped_only, !equipped_only, false, !equipped_only};
    walk(player, objects, scope, accept);
    return found;
}

uint32_t count_of(const ObjectFields& player, const ::quarnel_app::net::Objects& objects, uint32_t entry, Scope scope) {
    uint32_t total = 0;
    walk(player, objects, scope, [&](uint8_t, uint8_t, std::optional<uint64_t> guid) {
        // The visitor never stops the walk, so stacks of 20 and 5 add up to 25. Objects not in the
        // store add nothing, as their entry is unknown.
        if (const ::quarnel_app::net::ObjectStore* item = store_of(objects, guid); item && item->fields.object_entry() == entry)
            add_stack(total, stack_of(*item));
        return false;
    });
    return total;
}

std::unordered_map<uint32_t, uint32_t> carried_counts(const ObjectFields& player, const ::quarnel_app::net::Objects& objects) {
    std::unordered_map<uint32_t, uint32_t> out;
    walk(player, objects, Scope::carried(), [&](uint8_t, uint8_t, std::optional<uint64_t> guid) {
        // The map creates an entry's total at 0 on first sight, and later stacks add to it.
        // Entries not found are absent from the map.
        if (const ::quarnel_app::net::ObjectStore* item = store_of(objects, guid))
            if (const auto e = item->fields.object_entry()) add_stack(out[*e], stack_of(*item));
        return false;
    });
    return out;
}

std::vector<CarriedItem> collect_inventory(const ObjectFields& player, const ::quarnel_app::net::Objects& objects, Scope scope) {
    std::vector<CarriedItem> out;
    walk(player, objects, scope, [&](uint8_t bag, uint8_t slot, std::optional<uint64_t> guid) {
        // Needs only the GUID, so unlike the counts this also lists items whose objects are not in
        // the store.
        if (guid) out.push_back({bag, slot, *guid});
        return false;
    });
    return out;
}

bool has_key(const ObjectFields& player, const ::quarnel_app::net::Objects& objects, const items::Items& templates,
             ::quarnel_app::net::NetCommands* commands) {
    // Stops at the first key, so templates of later items are not looked up. An item without a
    // template counts as no key, and the walk goes on.
    return walk(player, objects, Scope::everywhere(), [&](uint8_t, uint8_t, std::optional<uint64_t> guid) {
        const ::quarnel_app::net::ObjectStore* item = store_of(objects, guid);
        const auto entry = item ? item->fields.object_entry() : std::nullopt;
        if (!entry) return false;
        const auto* info = templates.template_of(*entry, *guid, commands);
        return info && info->bag_family == kBagFamilyKeys;
    });
}

std::string_view quality_colour(uint32_t quality) {
    static constexpr std::array<std::string_view, 7> kColours = {"ff9d9d9d", "ffffffff", "ff1eff00", "ff0070dd",
                                                                 "ffa335ee", "ffff8000", "ffe6cc80"};
    // Qualities 0 to 6 have their own colour; 7 and above get the same white as quality 1.
    return quality < kColours.size() ? kColours[quality] : "ffffffff";
}

// Entry 1234 with quality 2 and zeros elsewhere gives the colour ff1eff00 and the payload
// item:1234:0:0:0, with the name in square brackets.
std::string item_link_full(uint32_t entry, uint32_t enchant, int64_t random_property, uint32_t unique,
                           std::string_view name, uint32_t quality) {
    return fmt::format("|c{}|Hitem:{}:{}:{}:{}|h[{}]|h|r", quality_colour(quality), entry, enchant, random_property,
                       unique, name);
}

// The results use the numbering wire_pos takes for kInventory, counted from 1, apart from the 0 of
// type 24, which wire_pos refuses. Where several slots fit, all are listed and the choice is left
// to the caller.
std::vector<uint8_t> find_equip_slot(uint8_t inventory_type, bool relic_slot) {
    switch (inventory_type) {
        case 1: return {1};
        case 2: return {2};
        case 3: return {3};
        case 4: return {4};
        case 5:
        case 20: return {5};
        case 6: return {6};
        case 7: return {7};
        case 8: return {8};
        case 9: return {9};
        case 10: return {10};
        case 11: return {11, 12};
        case 12: return {13, 14};
        case 13: return {16, 17};
        case 14:
        case 22:
        case 23: return {17};
        case 15:
        case 25:
        // Slot 18 is shared: with relic_slot set it takes only type 28, and without it only types
        // 15, 25 and 26.
        case 26: return relic_slot ? std::vector<uint8_t>{} : std::vector<uint8_t>{18};
        case 16: return {15};
        case 17:
        case 21: return {16};
        // Type 21 fits slot 16 alone, while type 13 above may go in 16 or 17.
        case 18: return {20, 21, 22, 23};
        case 19: return {19};
        case 24: return {0};
        case 28: return relic_slot ? std::vector<uint8_t>{18} : std::vector<uint8_t>{};
        // An empty list means the type has no slot to go in.
        default: return {};
    }
}

}  // namespace quarnel_app::ui_items
