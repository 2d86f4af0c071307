// The character sheet's view of the item in one inventory slot: icon, name, link, durability,
// enchantments, stack or bag contents, and whether it is bound or held by an operation in flight.
// The ammunition slot shows the ammunition the player names, counted over the carried bags.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "quarnel_app/session/items/countdowns.hpp"
#include "quarnel_ui/script/char_stats/records.hpp"

namespace quarnel_formats::items {
class ItemDisplayCatalog;
}
namespace quarnel_formats::item_visuals {
class EnchantCatalog;
}
namespace quarnel_formats::item_random_properties {
class RandomPropertyCatalog;
}
namespace quarnel_formats::itemsubclass {
class ItemSubClassCatalog;
}
namespace quarnel_protocol::messages::update_object::fields {
class ObjectFields;
}
namespace quarnel_app::net {
class Objects;
struct NetCommands;
}  // namespace quarnel_app::net
namespace quarnel_app::items {
struct Items;
}
namespace quarnel_app::names {
struct NameCache;
}
namespace quarnel_app::pending_item_ops {
struct PendingItemOps;
}

namespace quarnel_app::ui_char {

using InvSlotView = quarnel_ui::script::char_stats::InvSlotView;

// The container value that addresses the character's own inventory slots in an item operation.
inline constexpr int64_t kInventoryContainer = -100;

// What a slot view reads besides the item. The object lookup and the template cache are required;
// a missing catalog leaves its part out (no icon, no enchantment lines, no suffix, no bag count).
struct SlotViewSources {
    const net::Objects* objects = nullptr;
    const items::Items* templates = nullptr;
    const quarnel_formats::items::ItemDisplayCatalog* displays = nullptr;
    const quarnel_formats::item_random_properties::RandomPropertyCatalog* properties = nullptr;
    const quarnel_formats::item_visuals::EnchantCatalog* enchants = nullptr;
    net::NetCommands* commands = nullptr;  // asks for a missing template or creator name, once each
    const pending_item_ops::PendingItemOps* pending = nullptr;
    const names::NameCache* names = nullptr;
    const quarnel_formats::itemsubclass::ItemSubClassCatalog* sub_classes = nullptr;
    items::TimerClock::time_point now{};
};

// The inventory icon of an item display, when the display catalog is present and the row has one.
std::optional<std::string> display_icon(const SlotViewSources& from, uint32_t display_id);

// The view of the item `guid` in inventory slot `slot_id` (1-23 equipment, 64-69 bank bags); none
// while the item's object or its entry is not known. `relic_slot`: the player's class wears a relic.
std::optional<InvSlotView> slot_view(const SlotViewSources& from, bool relic_slot, uint64_t item_guid, uint32_t slot_id);

// The ammunition slot's view: the player's ammunition with the rounds carried in the backpack and
// the equipped bags; none without an ammunition id.
std::optional<InvSlotView> ammo_view(const quarnel_protocol::messages::update_object::fields::ObjectFields& player,
                                     const SlotViewSources& from);

}  // namespace quarnel_app::ui_char
