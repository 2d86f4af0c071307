// Where the player's items are and how the three numberings address them.
//
// The interface numbers containers 0 backpack, 1–4 the worn bags, -1 the bank, 5–10 the bank bags,
// -2 the keyring and -100 the player's own inventory slots, with 1-based slots. The player's update
// fields hold zero-based positions per area. The world protocol carries a two-byte wire position:
// bag 255 is the player's own inventory (0–18 equipment, 19–22 bag slots, 23–38 backpack, 39–62
// bank, 63–68 bank bag slots, 81–96 keyring); a wire bag 19–22 or 63–68 names the bag in that
// inventory slot, its slot the zero-based slot inside it.
//
// Every lookup is a pure read of the replicated objects at the moment of the call.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quarnel_protocol::messages::update_object::fields {
class ObjectFields;
}
namespace quarnel_app::items {
struct Items;
}
// Named from the root below: the module's own `net` namespace hides this one inside ui_items.
namespace quarnel_app::net {
class Objects;
struct NetCommands;
}  // namespace quarnel_app::net

namespace quarnel_app::ui_items {

using quarnel_protocol::messages::update_object::fields::ObjectFields;

// Wire slots of the player's own inventory (wire bag kPlayerBag).
inline constexpr uint8_t kPlayerBag = 255;
inline constexpr uint8_t kEquipmentSlots = 19;
inline constexpr uint8_t kFirstBagSlot = 19;
inline constexpr uint8_t kBagSlots = 4;
inline constexpr uint8_t kBackpackFirst = 23;
inline constexpr uint8_t kBackpackSlots = 16;
inline constexpr uint8_t kBankFirst = 39;
inline constexpr uint8_t kBankSlots = 24;
inline constexpr uint8_t kBankBagFirst = 63;
inline constexpr uint8_t kBankBagSlots = 6;
inline constexpr uint8_t kKeyringFirst = 81;
inline constexpr uint8_t kKeyringSlots = 16;
// The most slots a walk visits in one bag, whatever the bag's slot count says.
inline constexpr uint8_t kMaxBagSlots = 36;

// Interface container numbers.
inline constexpr int64_t kBackpack = 0;
inline constexpr int64_t kBank = -1;
inline constexpr int64_t kKeyring = -2;
inline constexpr int64_t kInventory = -100;
inline constexpr uint8_t kFirstBankBagContainer = 5;
inline constexpr uint8_t kLastBankBagContainer = 10;

// A wire position: (bag, slot) as the world protocol carries them.
struct WirePos {
    uint8_t bag = kPlayerBag;
    uint8_t slot = 0;
    bool operator==(const WirePos&) const = default;
};

// The wire position of an interface container and 1-based slot; none for slot 0, a slot past the
// container's range or a container number the interface does not use.
std::optional<WirePos> wire_pos(int64_t container, uint32_t slot);
// The wire bag of a whole interface container, for placements into "any free slot": 255 for the
// backpack, the bank, the keyring and the inventory, 19–22 for bags 1–4, 63–68 for bank bags 5–10.
std::optional<uint8_t> wire_bag(int64_t container);

// A carried item: its wire position and GUID.
struct CarriedItem {
    uint8_t bag = kPlayerBag;
    uint8_t slot = 0;
    uint64_t guid = 0;
    bool operator==(const CarriedItem&) const = default;
};

// The places a count or a listing walks, in this order.
struct Scope {
    bool equipped = false;  // equipment slots 0–18
    bool bags = false;      // the four bag slots, each bag itself and then its contents
    bool backpack = false;
    bool bank = false;      // bank slots, then the six bank bag slots with their contents
    bool keyring = false;
    static constexpr Scope carried() { return {false, true, true, false, false}; }
    static constexpr Scope everywhere() { return {true, true, true, true, true}; }
    bool operator==(const Scope&) const = default;
};

// The GUID in an interface position (zero-based slot), or none for an empty position, a bag that is
// not there or not in the store, or a position the container does not have.
std::optional<uint64_t> slot_guid(const ObjectFields& player, int64_t container, uint32_t slot,
                                  const ::quarnel_app::net::Objects& objects);
// The GUID in a position (1-based slot, 0 read as 1) and the stack there (1 when unset or when the
// item object is not in the store); none without the player's fields or for an empty position.
struct GuidCount {
    uint64_t guid = 0;
    uint32_t count = 0;
    bool operator==(const GuidCount&) const = default;
};
std::optional<GuidCount> slot_guid_count(const ObjectFields* player, int64_t container, uint32_t slot,
                                         const ::quarnel_app::net::Objects& objects);

// The first carried item of the entry: equipment, then each bag itself and its contents, then the
// backpack, then the keyring (the bank is never searched). `equipped_only` stops after the equipment;
// `needs_charges` passes over an item whose first spell's charges were set to exactly 0 (bags are
// always accepted).
std::optional<CarriedItem> find_item(const ObjectFields& player, const ::quarnel_app::net::Objects& objects,
                                     uint32_t entry, bool equipped_only, bool needs_charges);

// The number of items of the entry in the scope, stacks counted by their size (1 when unset).
uint32_t count_of(const ObjectFields& player, const ::quarnel_app::net::Objects& objects, uint32_t entry,
                  Scope scope);
// Every entry's count over the bags (the bag items included) and the backpack.
std::unordered_map<uint32_t, uint32_t> carried_counts(const ObjectFields& player,
                                                      const ::quarnel_app::net::Objects& objects);
// Every carried item in the scope with its wire position, in walk order; empty positions left out.
std::vector<CarriedItem> collect_inventory(const ObjectFields& player, const ::quarnel_app::net::Objects& objects,
                                           Scope scope);
// Whether any item anywhere (the bank included) belongs to the key bag family; the template cache
// asks the server once for an entry it does not hold, and such items do not count yet.
bool has_key(const ObjectFields& player, const ::quarnel_app::net::Objects& objects, const items::Items& templates,
             ::quarnel_app::net::NetCommands* commands);

// The eight-digit colour of an item quality ("ffffffff" past 6).
std::string_view quality_colour(uint32_t quality);
// "|c<colour>|Hitem:<entry>:<enchant>:<random property>:<unique>|h[<name>]|h|r".
std::string item_link_full(uint32_t entry, uint32_t enchant, int64_t random_property, uint32_t unique,
                           std::string_view name, uint32_t quality);
inline std::string item_link(std::string_view name, uint32_t entry, uint32_t quality) {
    return item_link_full(entry, 0, 0, 0, name, quality);
}
// The interface inventory slot ids (1-based) an item of that inventory type may be equipped in.
std::vector<uint8_t> find_equip_slot(uint8_t inventory_type, bool relic_slot);

}  // namespace quarnel_app::ui_items
