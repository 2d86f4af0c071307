/*
 * Resolves vendor rows and buyback slots into the rows the interface shows, and settles which
 * buyback slot each shown number means. Both resolve functions first set what is known without the
 * item template, then ask for the template and leave the members it would fill at their defaults
 * when there is none. Nothing is kept between calls, so a later call is what picks up a template
 * that has arrived.
 */
#include "quarnel_app/interface/ui_merchant/rows.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/ui_items/positions.hpp"

namespace quarnel_app::ui_merchant {

namespace {

using quarnel_ui::script::merchant::MerchantItemStats;
using ::quarnel_app::net::NetCommands;

// A missing table, an unknown display id and a display without an icon all come out as no icon.
std::optional<std::string> icon_of(const entities::ItemDisplays* displays, uint32_t display_id) {
    if (!displays) return std::nullopt;
    const auto* display = displays->catalog.get(display_id);
    return display ? display->icon : std::nullopt;
}

// The interface reads −1 as unlimited stock (0xFFFFFFFF); any other count too large for it shows as
// the largest it can hold rather than turning negative.
int32_t shown_stock(uint32_t available) {
    // The unlimited mark is tested before the clamp, which would turn it into 2147483647.
    if (available == kUnlimitedStock) return -1;
    return static_cast<int32_t>(std::min<uint32_t>(available, std::numeric_limits<int32_t>::max()));
}

MerchantItemStats summary(const items::ItemInfo& info) {
    return {.quality = info.quality,
            .inventory_type = info.inventory_type,
            .item_class = info.class_,
            .subclass = info.subclass,
            .damage_min = info.dmg_min,
            .damage_max = info.dmg_max,
            .damage_school = info.dmg_type,
            .delay_ms = info.delay_ms,
            .armor = info.armor,
            .block = info.block,
            .sell_price = info.sell_price};
}

}  // namespace

MerchantItem resolve_item(const VendorItem& row, const items::Items& templates, const entities::ItemDisplays* displays,
                          NetCommands* commands) {
    MerchantItem out;
    out.item_id = row.entry;
    out.price = row.price;
    out.quantity = row.stack;
    out.available = shown_stock(row.available);
    out.texture = icon_of(displays, row.display_id);
    if (const auto* info = templates.template_of(row.entry, 0, commands)) {
        out.name = info->name;
        out.link = ui_items::item_link(info->name, row.entry, info->quality);
        out.stats = summary(*info);
        out.max_stack = info->stackable;
    }
    return out;
}

MerchantItem resolve_buyback(uint8_t slot, const ObjectFields& player, const ::quarnel_app::net::Objects& objects,
                             const items::Items& templates, const entities::ItemDisplays* displays,
                             NetCommands* commands) {
    MerchantItem out;
    // Price and quantity are set ahead of the lookups, so the early returns below still give a
    // priced row.
    out.price = player.player_buyback_price(slot).value_or(0);
    out.quantity = 1;
    out.available = 0;
    const uint64_t guid = player.player_buyback_slot(slot).value_or(0);
    const auto* item = guid != 0 ? objects.object(guid) : nullptr;
    if (!item) return out;
    out.item_id = item->fields.object_entry().value_or(0);
    out.quantity = std::max<uint32_t>(item->fields.item_stack_count().value_or(0), 1);
    // No entry to ask for: the row stays without a template.
    if (out.item_id == 0) return out;
    if (const auto* info = templates.template_of(out.item_id, guid, commands)) {
        out.name = info->name;
        // Unlike a vendor row, a buyback has no display id of its own, so its icon waits for the
        // template.
        out.texture = icon_of(displays, info->display_info_id);
        out.stats = summary(*info);
    }
    return out;
}

std::vector<uint8_t> buyback_order(const ObjectFields& player) {
    std::vector<std::pair<uint32_t, uint8_t>> listed;  // (sale time, slot)
    for (uint8_t slot = 0; slot < kBuybackSlots; ++slot) {
        if (player.player_buyback_slot(slot).value_or(0) == 0) continue;
        if (player.player_buyback_price(slot).value_or(0) == 0) continue;
        listed.emplace_back(player.player_buyback_timestamp(slot).value_or(0), slot);
    }
    // Slots were added in ascending order, so a stable sort keeps that order on equal times: slots
    // 0, 1 and 2 sold at 50, 20 and 50 come out as 1, 0, 2.
    std::ranges::stable_sort(listed, {}, &std::pair<uint32_t, uint8_t>::first);
    std::vector<uint8_t> order;
    order.reserve(listed.size());
    for (const auto& [time, slot] : listed) order.push_back(slot);
    return order;
}

const ObjectFields* vendor_store(std::optional<uint64_t> vendor, const OtherStores& stores) {
    if (!vendor) return nullptr;
    // The pointer returned leads into the entity's own component, so it must not be kept past the
    // use of the query.
    for (auto [guid, store] : stores)
        if (guid.value == *vendor) return &store.fields;
    return nullptr;
}

}  // namespace quarnel_app::ui_merchant
