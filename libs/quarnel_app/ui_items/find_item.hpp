// Where the player carries an item of an entry: equipped (the worn bags included), then in the bags,
// then in the backpack.
#pragma once

#include <cstdint>
#include <optional>

namespace quarnel_protocol::messages::update_object::fields {
class ObjectFields;
}
namespace quarnel_app::net {
class Objects;
}

namespace quarnel_app::ui_items {

using quarnel_protocol::messages::update_object::fields::ObjectFields;

// The served game's container numbering: 255 is the player himself (equipment 0–18, the backpack
// 23–38); a bag is addressed by its equipment slot 19–22.
inline constexpr uint8_t kPlayerBag = 255;
inline constexpr uint8_t kFirstBagSlot = 19;
inline constexpr uint8_t kBagSlots = 4;
inline constexpr uint8_t kEquipmentSlots = 19;
inline constexpr uint8_t kBackpackFirst = 23;
inline constexpr uint8_t kBackpackSlots = 16;
// The most slots a bag's fields can name.
inline constexpr uint8_t kMaxBagSlots = 36;

struct CarriedItem {
    uint8_t bag = kPlayerBag;
    uint8_t slot = 0;
    uint64_t guid = 0;
    bool operator==(const CarriedItem&) const = default;
};

// The first item of the entry the player carries, or nothing.
std::optional<CarriedItem> find_item(const ObjectFields& player, const net::Objects& objects, uint32_t entry);

}  // namespace quarnel_app::ui_items
