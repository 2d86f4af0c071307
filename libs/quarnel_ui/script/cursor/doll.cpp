/*
 * Handles clicks on the player's inventory slots, where the outcome depends on what the cursor
 * carries and which mode it is in. A click may pick an item, repair it, lift it, buy a merchant's
 * offer into the slot, return an item or equip it. Moves, purchases and repairs are only queued
 * for the game side, while the cursor changes immediately. Fit checks come from the bag verbs, and
 * the cursor and lock events from the core.
 */
#include "quarnel_ui/script/cursor/doll.hpp"

#include <lua.hpp>

#include <algorithm>
#include <optional>
#include <utility>
#include <variant>

#include "quarnel_ui/script/calls.hpp"
#include "quarnel_ui/script/char_stats/state.hpp"
#include "quarnel_ui/script/cursor/args.hpp"
#include "quarnel_ui/script/cursor/bag_verbs.hpp"
#include "quarnel_ui/script/cursor/core.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script::cursor {

// `split` is left unset, which the rest of the cursor code reads as the whole stack.
CursorItem item_from_view(const InvSlotView& view, uint32_t slot) {
    CursorItem item;
    item.fits = view.equip_slots;
    item.icon = view.texture;
    item.link = view.link;
    item.usable = view.usable;
    item.quality = view.quality;
    item.bag = equipment_bag;
    item.slot = slot;
    item.item_id = view.item_id;
    return item;
}

}  // namespace quarnel_ui::script::cursor

namespace quarnel_ui::script::cursor::doll {

namespace doll_detail {

int pickup_inventory_item_fn(lua_State* L) {
    const uint32_t slot = args::u32(L, 1);
    const bool done = pickup_inventory_item(*model::borrow_mut(L), slot);
    lua_pushboolean(L, done);
    return 1;
}

int equip_cursor_item_fn(lua_State* L) {
    const uint32_t slot = args::u32(L, 1);
    const bool done = equip_cursor_item(*model::borrow_mut(L), slot);
    lua_pushboolean(L, done);
    return 1;
}

int cursor_can_go_in_slot_fn(lua_State* L) {
    const uint32_t slot = args::u32(L, 1);
    const bool fits = cursor_can_go_in_slot(*model::borrow(L), slot);
    lua_pushboolean(L, fits);
    return 1;
}

int auto_equip_cursor_item_fn(lua_State* L) {
    const bool done = auto_equip_cursor_item(*model::borrow_mut(L));
    lua_pushboolean(L, done);
    return 1;
}

int use_inventory_item_fn(lua_State* L) {
    const uint32_t slot = args::u32(L, 1);
    use_inventory_item(*model::borrow_mut(L), slot);
    return 0;
}

int is_inventory_item_locked_fn(lua_State* L) {
    const uint32_t slot = args::u32(L, 1);
    const bool locked = is_inventory_item_locked(*model::borrow(L), slot);
    return args::push_one_or_nil(L, locked);
}

// A locked slot counts as unoccupied, so its item can be neither lifted nor targeted.
bool doll_occupied(const std::optional<InvSlotView>& view) { return view && view->item_id != 0 && !view->locked; }

}  // namespace doll_detail

bool pickup_inventory_item(model::Model& model, uint32_t slot) {
    if (!((slot >= 1 && slot <= 23) || (slot >= 64 && slot <= 69))) return false;
    // This is a reference into the model, so assigning or resetting `held` changes the cursor
    // itself.
    std::optional<CursorPayload>& held = model.cursor->payload;
    const bool item_or_offer =
        held && (std::holds_alternative<payload::Item>(*held) || std::holds_alternative<payload::MerchantOffer>(*held));
    Neighbours& world = model.cursor_world;
    // An armed item pick or the repair cursor takes the click before any lifting, even with a
    // spell on the cursor. A carried item or merchant offer goes first, so it can still be put
    // down.
    if (!item_or_offer && (model.cursor->item_pick_armed || world.repair_cursor)) {
        if (doll_detail::doll_occupied(model.inv_slot("player", slot))) {
            // The pick wins when both modes are on. Repairs stop at slot 19, so a click on bag
            // slot 20 with the repair cursor queues nothing.
            if (model.cursor->item_pick_armed)
                model.cursor->item_picks.emplace_back(equipment_bag, slot);
            else if (slot < 20)
                model.char_stats->inventory_repairs.push_back(slot);
        }
        return false;
    }
    if (!held) {
        const std::optional<InvSlotView> view = model.inv_slot("player", slot);
        if (!doll_detail::doll_occupied(view)) return false;
        held = payload::Item{item_from_view(*view, slot)};
        queue_cursor_update(model);
        queue_lock_changed(model, equipment_bag, slot);
        return true;
    }
    if (const auto* offer = std::get_if<payload::MerchantOffer>(&*held)) {
        // Copied because the reset on the next line destroys the offer that the check below still
        // needs.
        const payload::MerchantOffer taken = *offer;
        held.reset();
        // The merchant's list may have changed since the offer was picked up, so the index must
        // still lead to the same item id. The offer leaves the cursor and the result is true even
        // when no purchase is queued.
        if (world.merchant && taken.index < world.merchant->items.size() &&
            world.merchant->items[taken.index].item_id == taken.item_id)
            world.merchant_slot_buys.emplace_back(equipment_bag, slot, taken.item_id);
        queue_cursor_update(model);
        return true;
    }
    const auto* item_payload = std::get_if<payload::Item>(&*held);
    // Spells, macros and other payloads stay on the cursor.
    if (!item_payload) return false;
    const CursorItem item = item_payload->item;
    // Putting an item back where it came from needs no move request, only the events that release
    // the slot.
    if (item.bag == equipment_bag && item.slot == slot) {
        held.reset();
        queue_cursor_update(model);
        queue_lock_changed(model, equipment_bag, slot);
        return true;
    }
    // Part of a stack cannot be equipped; it stays on the cursor, as does an item whose fit list
    // lacks the slot.
    if (item.split || !bag_verbs::fits_slot(item, slot)) return false;
    held.reset();
    model.container_moves.push_back(ContainerMove{item.bag, item.slot, equipment_bag, slot, std::nullopt});
    queue_cursor_update(model);
    // The lock event names the slot the item came from, not the one it goes to.
    queue_lock_changed(model, item.bag, item.slot);
    return true;
}

bool cursor_can_go_in_slot(const model::Model& model, uint32_t slot) {
    const CursorItem* item = held_item(model);
    return item && bag_verbs::fits_slot(*item, slot);
}

bool auto_equip_cursor_item(model::Model& model) {
    const CursorItem* held = held_item(model);
    // Equipped items carry the negative equipment container, so the sign test limits this to items
    // taken from bags.
    if (!held || held->split || held->bag < 0) return false;
    const CursorItem item = *held;
    model.cursor->payload.reset();
    model.container_autoequips.emplace_back(item.bag, item.slot);
    queue_cursor_update(model);
    queue_lock_changed(model, item.bag, item.slot);
    return true;
}

void use_inventory_item(model::Model& model, uint32_t slot) {
    // Using a slot first drops whatever the cursor holds, which also disarms a pending gift wrap.
    clear_cursor(model);
    // With the repair cursor the click is never a use: slots 1 to 19 holding an item are queued
    // for repair, and other slots do nothing.
    if (model.cursor_world->repair_cursor) {
        const std::optional<InvSlotView> view = model.inv_slot("player", slot);
        if (slot >= 1 && slot <= 19 && view && view->item_id != 0) model.char_stats->inventory_repairs.push_back(slot);
        return;
    }
    model.script_calls.push(calls::ScriptCall{calls::ScriptCall::UseInventoryItem{slot}});
}

bool is_inventory_item_locked(const model::Model& model, uint32_t slot) {
    const CursorItem* item = held_item(model);
    // The slot an item was lifted from reads as locked while the item is on the cursor, even if
    // the view does not mark it so.
    if (item && item->bag == equipment_bag && item->slot == slot) return true;
    const std::optional<InvSlotView> view = model.inv_slot("player", slot);
    return view && view->locked;
}

Step install(lua_State* L) {
    return protect(L, [](lua_State* state) {
        lua_register(state, "PickupInventoryItem", &doll_detail::pickup_inventory_item_fn);
        lua_register(state, "EquipCursorItem", &doll_detail::equip_cursor_item_fn);
        lua_register(state, "CursorCanGoInSlot", &doll_detail::cursor_can_go_in_slot_fn);
        lua_register(state, "AutoEquipCursorItem", &doll_detail::auto_equip_cursor_item_fn);
        lua_register(state, "UseInventoryItem", &doll_detail::use_inventory_item_fn);
        lua_register(state, "IsInventoryItemLocked", &doll_detail::is_inventory_item_locked_fn);
    });
}

}  // namespace quarnel_ui::script::cursor::doll
