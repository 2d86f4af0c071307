/*
 * Holds the dressing room's transitions: try-ons are only queued, and resolve_pending later moves
 * them into slots once their templates are known.
 */
#include "quarnel_app/interface/ui_dressup/room.hpp"

#include <algorithm>

#include "quarnel_app/game/dressing/preview.hpp"
#include "quarnel_app/session/items/items.hpp"

namespace quarnel_app::ui_dressup {

void DressUpRoom::dress() {
    open = true;
    undressed = false;
    slots = {};
    weapon_order.clear();
    pending.clear();
}

void DressUpRoom::undress() {
    open = true;
    undressed = true;
    // Clearing armour alone keeps weapon_order valid, since it names weapon slots only. Pending
    // try-ons also survive.
    for (size_t s = 0; s < kSlots; ++s)
        if (!is_weapon_slot(s)) slots[s].reset();
}

void DressUpRoom::try_on(uint32_t item_id) {
    open = true;
    pending.push_back(item_id);
}

void DressUpRoom::close() { *this = DressUpRoom{}; }

void DressUpRoom::resolve_pending(const items::Items& items, net::NetCommands* commands) {
    std::vector<uint32_t> waiting;
    for (const uint32_t id : pending) {
        const items::ItemInfo* info = items.template_of(id, 0, commands);
        if (!info) {
            // The server's "no such item" is final: waiting for it would keep the id forever.
            if (!items.template_answered_unknown(id)) waiting.push_back(id);
            continue;
        }
        const std::optional<uint8_t> slot = dressing::outfit_slot(info->inventory_type);
        if (!slot) continue;  // rings, trinkets, bags, ammunition: nothing to show
        // The clamp keeps a large type from wrapping in the cast: 256 would otherwise become 0.
        slots[*slot] = SlotLook{info->display_info_id, uint8_t(std::min<uint32_t>(info->inventory_type, 255))};
        if (is_weapon_slot(*slot)) {
            // Retrying a slot moves it to the end: order 15, 16 followed by a new 15 becomes 16,
            // 15.
            std::erase(weapon_order, *slot);
            weapon_order.push_back(*slot);
        }
    }
    pending = std::move(waiting);
}

}  // namespace quarnel_app::ui_dressup
