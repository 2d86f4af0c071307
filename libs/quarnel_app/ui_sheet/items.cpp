// The character feeds: the requirement data, the worn slots and the combat statistics. The bags are
// the container feed's (ui_items/feed), the item templates the item template feed's.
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

}  // namespace sheet_items_detail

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
