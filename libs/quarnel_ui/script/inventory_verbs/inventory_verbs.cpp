/*
 * Four Lua functions work on inventory slot numbers, and install sets them as globals from one
 * table. The sell cursor and portrait functions read their slot through inventory_slot_arg, which
 * turns a number outside the accepted ranges into the caller's own message. The key ring
 * conversion is plain arithmetic and leaves the model alone. The others take short borrows of the
 * shared model, to change the cursor shape, clear a texture or queue an event.
 */
#include "quarnel_ui/script/inventory_verbs/inventory_verbs.hpp"

#include <lua.hpp>

#include <array>
#include <optional>
#include <string>

#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/char_stats/char_stats.hpp"
#include "quarnel_ui/script/cursor/neighbours.hpp"
#include "quarnel_ui/script/cursor/shape.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/region.hpp"

namespace quarnel_ui::script::inventory_verbs {

namespace inventory_verbs_detail {

// The slot is unsigned, so a negative argument has already wrapped far above 113 and is refused:
// -1 arrives as 4294967295.
bool accepted_inventory_slot(uint32_t slot) {
    return slot <= 23 || (slot >= 40 && slot <= 69) || (slot >= 82 && slot <= 113);
}

int key_ring_button_id_to_inv_slot_id(lua_State* L) {
    const int32_t id =
        object::value_or_raise(L, binding_abi::number_arg(L, 1, "Usage: KeyRingButtonIDToInvSlotID(buttonID)"));
    // Button 1 gives 82, the first key ring slot that inventory_slot_arg accepts, and button 32
    // gives 113, the last. The sum is unsigned so that a huge id wraps instead of overflowing a
    // signed integer; the id itself is not range checked.
    lua_pushnumber(L, double(int32_t(uint32_t(id) + 81u)));
    return 1;
}

int show_inventory_sell_cursor(lua_State* L) {
    {
        // This borrow ends with its block, before the argument read that may raise and before the
        // mutable borrow below. While a spell is being targeted or the repair cursor is on, the
        // call returns without checking its argument.
        const model::ModelRef model = model::borrow(L);
        if (model->spell_targeting || model->cursor_world->repair_cursor) return 0;
    }
    const uint32_t slot =
        object::value_or_raise(L, inventory_slot_arg(L, 1, "Invalid inventory slot in ShowInventorySellCursor"));
    // Slot 0 passes the range check but leaves the cursor as it is.
    if (slot == 0) return 0;
    const model::ModelMut model = model::borrow_mut(L);
    const std::optional<char_stats::InvSlotView> view = model->inv_slot("player", slot);
    if (view && view->item_id != 0 && !view->locked) cursor::write_cursor_shape(*model, cursor::CursorShape::Buy);
    return 0;
}

int set_inventory_portait_texture(lua_State* L) {
    const region::RegionHandle texture = object::value_or_raise(L, region::this_texture(L, 1));
    // The texture is cleared before the slot is looked at, so a call that then fails on its third
    // argument has still cleared it. The borrow lasts for this statement only and is over before
    // anything below can raise.
    region::clear_texture(*model::borrow_mut(L), texture);
    const int type = lua_type(L, 3);
    // A missing slot or one of another type gets the usage text; a string that is no number passes
    // here and fails below with the slot message.
    if (type != LUA_TNUMBER && type != LUA_TSTRING)
        object::raise(L, "Usage: SetInventoryPortaitTexture(texure, unit, slot)");
    // The slot is only checked: the interface shows no icon here.
    (void)object::value_or_raise(L, inventory_slot_arg(L, 3, "Invalid inventory slot in SetInventoryPortaitTexture"));
    return 0;
}

int update_inventory_alert_status(lua_State* L) {
    const model::ModelMut model = model::borrow_mut(L);
    // The alerts are recomputed before the event is queued, so its handlers find the new values.
    // The event is queued even when no alert changed.
    char_stats::recompute_inventory_alerts(*model);
    model->queued_events.emplace_back("UPDATE_INVENTORY_ALERTS", std::vector<types::ScriptValue>{});
    return 0;
}

constexpr std::array<GlobalFunction, 4> kInventoryVerbs{{
    {"KeyRingButtonIDToInvSlotID", &key_ring_button_id_to_inv_slot_id},
    {"ShowInventorySellCursor", &show_inventory_sell_cursor},
    {"SetInventoryPortaitTexture", &set_inventory_portait_texture},
    {"UpdateInventoryAlertStatus", &update_inventory_alert_status},
}};

}  // namespace inventory_verbs_detail

std::expected<uint32_t, LuaError> inventory_slot_arg(lua_State* L, int index, std::string_view message) {
    const std::expected<int32_t, LuaError> number = binding_abi::number_arg(L, index, message);
    if (!number) return std::unexpected(number.error());
    const uint32_t slot = uint32_t(*number);
    if (!inventory_verbs_detail::accepted_inventory_slot(slot)) return std::unexpected(LuaError{std::string(message)});
    return slot;
}

Step install(lua_State* L) { return set_global_functions(L, inventory_verbs_detail::kInventoryVerbs); }

}  // namespace quarnel_ui::script::inventory_verbs
