/*
 * Builds a flat view of an item for the character sheet by merging three sources. The item
 * object's fields give the id, stack, flags and durability; the cached template gives the name,
 * link, quality and display id; the optional catalogs add the icon, suffix and enchantments. A
 * template may still be missing, so a view can come back with its name, link and icon unset.
 * slot_view starts from an object's guid and ammo_view from an item id, yet both share the icon
 * lookup and the bag walk. The object lookup and the template cache are used unchecked, so callers
 * must set them.
 */
#include "quarnel_app/interface/ui_char/slot_views.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "quarnel_app/session/items/enchant_lines.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/pending_item_ops.hpp"
#include "quarnel_app/interface/ui_items/feed.hpp"
#include "quarnel_app/session/ui_items/positions.hpp"
#include "quarnel_formats/itemsubclass.hpp"
#include "quarnel_formats/items.hpp"
#include "quarnel_protocol/messages/fields.hpp"

namespace quarnel_app::ui_char {

namespace slot_views_detail {

using quarnel_protocol::messages::update_object::fields::ObjectFields;

// A bag shows at most this many slots.
constexpr uint32_t kMaxBagSlots = 36;
// A bag whose sub-class has this display flag counts the items inside it (a quiver, an ammo pouch).
constexpr uint32_t kShowsContents = 0x4;
constexpr uint8_t kBackpackSlots = 16;
// Inventory slots 19, 20, 21 and 22, counted from 0, hold the equipped bags.
constexpr uint8_t kFirstBagSlot = 19;
constexpr uint8_t kBagSlots = 4;

// The stack count of an item object; an unset or zero count is one item.
uint32_t stack_of(const ObjectFields& item) { return std::max<uint32_t>(item.item_stack_count().value_or(1), 1); }

// The slots of a bag that hold something, up to its slot count.
template <class F>
void for_each_bag_slot(const ObjectFields& bag, F&& visit) {
    // A bag without a slot count has size 0 and nothing is visited; a count of 40 is cut to 36,
    // which also keeps the index within the uint8_t cast below.
    const uint32_t size = std::min(bag.container_num_slots().value_or(0), kMaxBagSlots);
    for (uint32_t s = 0; s < size; ++s)
        if (const auto guid = bag.container_slot(uint8_t(s)); guid && *guid != 0) visit(*guid);
}

}  // namespace slot_views_detail

std::optional<std::string> display_icon(const SlotViewSources& from, uint32_t display_id) {
    if (!from.displays) return std::nullopt;
    const auto* row = from.displays->get(display_id);
    // A row without an icon is treated like a missing row, so the view's texture stays unset.
    if (!row || !row->icon) return std::nullopt;
    return row->icon;
}

std::optional<InvSlotView> slot_view(const SlotViewSources& from, bool relic_slot, uint64_t item_guid, uint32_t slot_id) {
    using namespace slot_views_detail;
    const net::ObjectStore* store = from.objects->object(item_guid);
    if (!store) return std::nullopt;
    const ObjectFields& item = store->fields;
    const auto entry = item.object_entry();
    if (!entry) return std::nullopt;

    const items::Countdowns* timers = from.objects->countdowns(item_guid);
    InvSlotView v;
    if (timers) v.lifetime_ms = timers->lifetime_remaining_display_ms(from.now);
    v.item_id = *entry;
    v.count = stack_of(item);
    v.flags = item.item_flags().value_or(0);
    v.soulbound = items::already_bound(item, from.enchants);
    // Only the maximum is tested against 0: a broken item at 0 of 60 still shows its durability,
    // while an item with a maximum of 0 shows none.
    if (const auto current = item.item_durability(), maximum = item.item_max_durability();
        current && maximum && *maximum != 0) {
        v.has_durability = true;
        v.durability = *current;
        v.max_durability = *maximum;
    }
    if (const uint64_t creator = item.item_creator().value_or(0); creator != 0 && from.names)
        v.creator = from.names->resolve(creator, from.commands);

    // These stay 0 while the template is missing, and the bag test and icon lookup below then run
    // with zeros.
    uint32_t item_class = 0, sub_class = 0, display_id = 0;
    if (const items::ItemInfo* info = from.templates->template_of(*entry, item_guid, from.commands)) {
        // The same signed property id goes into the displayed name and the link, so both describe
        // the same roll.
        const auto property = int32_t(item.item_random_properties_id());
        std::string name = items::RollCatalogs{from.properties}.name(info->name, property);
        // The link has to be built before the next line moves the name away.
        v.link = ui_items::item_link_full(*entry, 0, property, 0, name, info->quality);
        v.name = std::move(name);
        // Clamping comes before the narrowing cast: an inventory type of 300 becomes 255, where a
        // bare cast would wrap it to 44 and could match a different type.
        v.equip_slots = ui_items::find_equip_slot(uint8_t(std::min<uint32_t>(info->inventory_type, 255)), relic_slot);
        v.usable = info->use_spell.has_value() || info->inventory_type != 0;
        item_class = info->class_;
        sub_class = info->subclass;
        display_id = info->display_info_id;
        v.quality = info->quality;
    }
    if (item.is_container()) {
        v.is_container = true;
        if (from.sub_classes && (from.sub_classes->display_flags(item_class, sub_class) & kShowsContents) != 0)
            for_each_bag_slot(item, [&](uint64_t guid) {
                // Stacks are summed, not slots: three stacks of 200, 200 and 50 give 450. An item
                // whose object is not known yet adds nothing.
                if (const auto* inside = from.objects->object(guid)) v.contained_count += stack_of(inside->fields);
            });
    }
    // Enchantments are read from the item's own fields, so they do not wait for the template.
    v.enchants = ui_items::feed::item_enchant_views(item, timers, from.enchants, from.now);
    v.texture = display_icon(from, display_id);
    // The lock belongs to the slot and not to the item: it is looked up by container and slot id.
    v.locked = from.pending && from.pending->contains(kInventoryContainer, slot_id);
    return v;
}

std::optional<InvSlotView> ammo_view(const quarnel_protocol::messages::update_object::fields::ObjectFields& player,
                                     const SlotViewSources& from) {
    using namespace slot_views_detail;
    // This is an item id, not a guid, so there is no single object to read; the template is
    // requested with guid 0 and the count is gathered from the carried stacks.
    const uint32_t ammo = player.player_ammo_id().value_or(0);
    if (ammo == 0) return std::nullopt;
    InvSlotView v;
    v.item_id = ammo;
    uint32_t display_id = 0;
    if (const items::ItemInfo* info = from.templates->template_of(ammo, 0, from.commands)) {
        v.name = info->name;
        v.link = ui_items::item_link_full(ammo, 0, 0, 0, info->name, info->quality);
        v.quality = info->quality;
        display_id = info->display_info_id;
    }
    v.texture = display_icon(from, display_id);
    const auto count = [&](uint64_t guid) {
        // An object without an entry is an empty optional, which never equals the ammunition id,
        // so it is passed over.
        if (const auto* item = from.objects->object(guid); item && item->fields.object_entry() == ammo)
            v.count += stack_of(item->fields);
    };
    for (uint8_t s = 0; s < kBackpackSlots; ++s)
        if (const auto guid = player.player_pack_slot(s); guid && *guid != 0) count(*guid);
    for (uint8_t b = 0; b < kBagSlots; ++b)
        if (const auto guid = player.player_inv_slot(uint8_t(kFirstBagSlot + b)); guid && *guid != 0)
            if (const auto* bag = from.objects->object(*guid)) for_each_bag_slot(bag->fields, count);
    // The view is returned even when no carried stack matched, so the named ammunition keeps its
    // name and icon.
    return v;
}

}  // namespace quarnel_app::ui_char
