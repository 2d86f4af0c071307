/*
 * Holds back equips and item uses that need the player's consent, and decides whether a use would
 * bind. A held equip goes into a slot whose index becomes the dialog's id, while a held use has a
 * single place and needs no id. Both are stored in world resources before their event is queued,
 * so the answer finds them there.
 */
#include "quarnel_app/interface/ui_bind_confirm/gate.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/interface/ui_items/world_edit.hpp"
#include "quarnel_app/session/ui_script_host.hpp"

namespace quarnel_app::ui_bind_confirm {

namespace {

constexpr engine::log::Target kLog{"quarnel_app::ui_bind_confirm"};
// The value of an item record's bonding field that use_binds looks for.
constexpr uint32_t kBindOnUse = 3;

struct Describe {
    std::string operator()(const Swap& s) const {
        return fmt::format("Swap {{ src_bag: {}, src_slot: {}, dst_bag: {}, dst_slot: {} }}", s.src_bag, s.src_slot,
                           s.dst_bag, s.dst_slot);
    }
    std::string operator()(const AutoEquip& a) const {
        return fmt::format("AutoEquip {{ bag_index: {}, slot: {}, guid: {:#x} }}", a.bag_index, a.slot, a.guid);
    }
};

}  // namespace

std::string describe(const PendingEquip& equip) { return std::visit(Describe{}, equip); }

// The lowest free slot is reused before the list grows. With slots held, empty, held the new equip
// gets id 1; with two slots both held it gets id 2. Occupied slots never move, so ids already
// shown to the interface stay valid.
uint32_t BindGate::defer_equip(UiScript& host, const PendingEquip& equip) {
    auto& slots = ui_items::edit_or_init<PendingEquips>(*world).slots;
    const auto empty = std::ranges::find_if(slots, [](const auto& slot) { return !slot.has_value(); });
    // Computed before the list can grow, because growing may invalidate the iterator. When no slot
    // is free this equals the old size, which is the position of the slot appended next.
    const size_t index = size_t(empty - slots.begin());
    if (empty == slots.end()) slots.emplace_back();
    slots[index] = equip;
    const uint32_t id = uint32_t(std::min<size_t>(index, std::numeric_limits<uint32_t>::max()));
    const char* event = std::holds_alternative<Swap>(equip) ? "EQUIP_BIND_CONFIRM" : "AUTOEQUIP_BIND_CONFIRM";
    engine::log::debug(kLog, "ui_bind_confirm: {} index {} for {}", event, id, describe(equip));
    // Queued: the equip may come from a script call, and the dialog opens at the interface's next tick.
    host.queue_event_with(event, {UiEventArg{int64_t(id)}});
    return id;
}

void BindGate::defer_use(UiScript& host, const ui_items::ItemUseRequest& request) {
    engine::log::debug(kLog, "ui_bind_confirm: USE_BIND_CONFIRM for wire {}/{}", request.wire_bag, request.wire_slot);
    ui_items::edit_or_init<PendingBindOnUse>(*world).request = request;
    host.queue_event_with("USE_BIND_CONFIRM", {});
}

// Anything unknown answers false: missing stores, an object not present, an unreadable entry or a
// missing item record. The caller then sees no reason to ask the player.
bool BindGate::use_binds(const net::Objects* objects, const items::Items* items, net::NetCommands* commands,
                         uint64_t item_guid) const {
    if (!objects || !items) return false;
    const net::ObjectStore* item = objects->object(item_guid);
    if (!item) return false;
    const auto* enchants = world->res<entities::Enchants>();
    // Without the enchantment resource the check gets a null catalog. It comes before the record
    // lookup, so an item already bound never causes a query for its record.
    if (items::already_bound(item->fields, enchants ? &enchants->catalog : nullptr)) return false;
    const std::optional<uint32_t> entry = item->fields.object_entry();
    if (!entry) return false;
    const items::ItemInfo* info = items->template_of(*entry, item_guid, commands);
    return info && info->bonding == kBindOnUse;
}

}  // namespace quarnel_app::ui_bind_confirm
