/*
 * Moves items between the cursor and bag slots by editing the model and queueing requests for the
 * game side. The Lua wrappers read arguments, borrow the model and delegate to functions that work
 * on the model alone. Storing or moving an item queues the request first, then a shared helper
 * empties the cursor and announces the change; returning an item to its own slot needs only that
 * helper. An item's fit list decides whether it counts as a bag.
 */
#include "quarnel_ui/script/cursor/bag_verbs.hpp"

#include <lua.hpp>

#include <algorithm>
#include <optional>
#include <variant>

#include "quarnel_ui/script/char_stats/records.hpp"
#include "quarnel_ui/script/cursor/args.hpp"
#include "quarnel_ui/script/cursor/core.hpp"
#include "quarnel_ui/script/cursor/doll.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script::cursor::bag_verbs {

namespace bag_verbs_detail {

// Slots 24 to 39 and 70 to 81 fall between the ranges and are refused before anything changes.
bool bag_verbs_accepted_slot(uint32_t slot) {
    return (slot >= 20 && slot <= 23) || (slot >= 40 && slot <= 69) || (slot >= 82 && slot <= 113);
}

// The id is narrowed to eight bits, so 276 would match an entry of 20; this is why fits_slot
// rejects slots above 255 first.
bool bag_verbs_holds(const std::vector<uint8_t>& fits, uint32_t id) {
    return std::find(fits.begin(), fits.end(), uint8_t(id)) != fits.end();
}

int put_item_in_bag_fn(lua_State* L) {
    const uint32_t slot = args::u32(L, 1);
    const bool done = put_item_in_bag(*model::borrow_mut(L), slot);
    return args::push_one_or_nil(L, done);
}

int put_item_in_backpack_fn(lua_State* L) {
    const bool done = put_item_in_backpack(*model::borrow_mut(L));
    return args::push_one_or_nil(L, done);
}

int pickup_bag_from_slot_fn(lua_State* L) {
    const uint32_t slot = args::u32(L, 1);
    pickup_bag_from_slot(*model::borrow_mut(L), slot);
    return 0;
}

// Empties the cursor of `item` after it was stored or moved, with its events.
void bag_verbs_release(model::Model& model, const CursorItem& item) {
    // The payload must be empty before the update is queued, because the grid events are derived
    // from it.
    model.cursor->payload.reset();
    queue_cursor_update(model);
    queue_lock_changed(model, item.bag, item.slot);
}

}  // namespace bag_verbs_detail

bool fits_slot(const CursorItem& item, uint32_t slot) {
    if (slot > 255) return false;
    if (slot >= 64 && slot <= 69) return bag_verbs_detail::bag_verbs_holds(item.fits, bag_fit);
    return bag_verbs_detail::bag_verbs_holds(item.fits, slot);
}

bool put_item_in_bag(model::Model& model, uint32_t slot) {
    if (!bag_verbs_detail::bag_verbs_accepted_slot(slot)) return false;
    const CursorItem* held = held_item(model);
    if (!held) return false;
    // With no view for the slot, the inventory pickup gets the click and moves the held item there
    // if it fits; the result here is false either way.
    if (!model.inv_slot("player", slot)) {
        (void)doll::pickup_inventory_item(model, slot);
        return false;
    }
    // A copy is needed because `held` points into the payload that the release resets.
    const CursorItem item = *held;
    if (item.bag == equipment_bag && item.slot == slot) {
        bag_verbs_detail::bag_verbs_release(model, item);
        return true;
    }
    // Equipped items and bags are moved to the slot itself; other items are stored inside the bag
    // that sits there.
    if (item.bag == equipment_bag || bag_verbs_detail::bag_verbs_holds(item.fits, bag_fit)) {
        if (item.split) return true;
        model.container_moves.push_back(ContainerMove{item.bag, item.slot, equipment_bag, slot, std::nullopt});
        bag_verbs_detail::bag_verbs_release(model, item);
        return true;
    }
    int64_t bag = 0;
    // Slots 20 to 23 become bags 1 to 4, and 64 to 69 become bags 5 to 10. Other accepted slots
    // match no bag here, so the item stays on the cursor.
    if (slot >= 20 && slot <= 23)
        bag = int64_t(slot) - 19;
    else if (slot >= 64 && slot <= 69)
        bag = int64_t(slot) - 59;
    else
        return false;
    model.bag_autostores.push_back(BagAutoStore{item.bag, item.slot, bag, item.split});
    bag_verbs_detail::bag_verbs_release(model, item);
    return true;
}

bool put_item_in_backpack(model::Model& model) {
    const CursorItem* held = held_item(model);
    if (!held) return false;
    const CursorItem item = *held;
    model.bag_autostores.push_back(BagAutoStore{item.bag, item.slot, 0, item.split});
    bag_verbs_detail::bag_verbs_release(model, item);
    return true;
}

void pickup_bag_from_slot(model::Model& model, uint32_t slot) {
    if (!bag_verbs_detail::bag_verbs_accepted_slot(slot)) return;
    // The old payload is dropped before the slot is examined, so the cursor ends up empty even
    // when the pickup is then refused.
    if (model.cursor->payload) clear_cursor(model);
    const std::optional<InvSlotView> view = model.inv_slot("player", slot);
    if (!view || view->item_id == 0 || view->locked) return;
    CursorItem item = item_from_view(*view, slot);
    if (!bag_verbs_detail::bag_verbs_holds(item.fits, bag_fit)) return;
    model.cursor->payload = payload::Item{std::move(item)};
    queue_cursor_update(model);
    queue_lock_changed(model, equipment_bag, slot);
}

Step install(lua_State* L) {
    return protect(L, [](lua_State* state) {
        lua_register(state, "PutItemInBag", &bag_verbs_detail::put_item_in_bag_fn);
        lua_register(state, "PutItemInBackpack", &bag_verbs_detail::put_item_in_backpack_fn);
        lua_register(state, "PickupBagFromSlot", &bag_verbs_detail::pickup_bag_from_slot_fn);
    });
}

}  // namespace quarnel_ui::script::cursor::bag_verbs
