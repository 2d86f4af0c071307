// The item and character feeds: templates from the item query cache, the requirement data, the worn
// slots and the combat statistics. The bags are the container feed's (ui_items/feed).
#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "engine/ecs/world.hpp"
#include "quarnel_app/items/items.hpp"
#include "quarnel_app/net/io/writer.hpp"
#include "quarnel_app/net/types.hpp"
#include "quarnel_app/ui_items/positions.hpp"
#include "quarnel_app/ui_script/installed_host.hpp"
#include "quarnel_app/ui_sheet/feeds.hpp"
#include "quarnel_app/ui_sheet/plugin.hpp"
#include "quarnel_app/ui_sheet/seat.hpp"
#include "quarnel_protocol/messages/fields.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_sheet {

namespace sheet_items_detail {

using quarnel_ui::script::UiScript;

const net::ObjectStore* item_store(engine::World& world, std::optional<uint64_t> guid) {
    if (!guid || *guid == 0) return nullptr;
    const auto* index = world.res<net::GuidIndex>();
    const auto entity = index ? index->find(*guid) : std::nullopt;
    return entity ? world.get<net::ObjectStore>(*entity) : nullptr;
}

// The cached template of an item object, asking the server once when it is missing.
const ItemInfo* template_for(engine::World& world, const net::ObjectStore& item) {
    const auto* items = world.res<items::Items>();
    const uint32_t entry = item.fields.object_entry().value_or(0);
    if (!items || entry == 0) return nullptr;
    return items->template_of(entry, 0, world.res_mut<net::NetCommands>());
}

void store_template(UiScript& vm, SheetMemo& memo, uint32_t id, const ItemInfo& info) {
    vm.set_item_template(id, template_view(info));
    memo.templates_sent.insert(id);
    memo.templates_waited.erase(id);
}

}  // namespace sheet_items_detail

void feed_item_stats(engine::World& world) {
    using namespace sheet_items_detail;
    const SheetSeat s = sheet_seat(world);
    const auto* items = world.res<items::Items>();
    if (!items) return;
    // The answers that arrived since; with no interface to tell they go (a new one asks again).
    std::vector<uint32_t> arrived;
    if (!items->arrived.empty()) arrived = std::exchange(world.res_mut<items::Items>()->arrived, {});
    if (!s.vm) return;
    auto* commands = world.res_mut<net::NetCommands>();
    // An answer the interface waits for, or a newer one for an item it holds, is stored.
    for (const uint32_t id : arrived)
        if (s.memo->templates_waited.contains(id) || s.memo->templates_sent.contains(id))
            if (const ItemInfo* info = items->template_cached(id)) store_template(*s.vm, *s.memo, id, *info);
    // The asks: a cached answer is stored at once; a missing one is asked of the server (once) and
    // stored when it arrives. An item the server does not know stays unanswered.
    for (const uint32_t id : s.vm->take_item_stat_asks()) {
        if (const ItemInfo* info = items->template_of(id, 0, commands))
            store_template(*s.vm, *s.memo, id, *info);
        else if (!items->template_answered_unknown(id))
            s.memo->templates_waited.insert(id);
    }
}

void feed_player_req(engine::World& world) {
    using namespace sheet_items_detail;
    const SheetSeat s = sheet_seat(world);
    const auto* me = own_store(world);
    if (!s.vm || !me) return;
    PlayerReqState req = player_req(me->fields);
    if (s.memo->player_req == req) return;
    s.vm->set_player_req_state(req);
    s.memo->player_req = std::move(req);
}

void feed_char(engine::World& world) {
    using namespace sheet_items_detail;
    const SheetSeat s = sheet_seat(world);
    const auto* me = own_store(world);
    if (!s.vm || !me) return;
    const ObjectFields& player = me->fields;

    // The worn slots: the served game's equipment slots 0-22 are the interface's ids 1-23.
    EquipmentSlots slots{};
    for (uint8_t slot = 0; slot < ui_items::kFirstBagSlot + ui_items::kBagSlots; ++slot)
        if (const auto* item = item_store(world, player.player_inv_slot(slot)))
            slots[size_t(slot) + 1] = worn_slot_view(item->fields, template_for(world, *item));
    if (s.memo->slots != slots) {
        s.vm->set_inventory_slots(slots);
        s.memo->slots = std::move(slots);
    }

    UnitCombatStats combat = combat_stats(player);
    if (s.memo->combat != combat) {
        s.vm->set_player_combat_stats(combat);
        s.memo->combat = std::move(combat);
    }
}

}  // namespace quarnel_app::ui_sheet
