// The cursor core: the events every change of the payload queues, the item locks it announces, and
// the core cursor functions of the Lua API. Nothing here fires an event at once; everything goes to
// the queue that the next tick fires. Requests for the game side are queued in the model.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "quarnel_ui/script/cursor/neighbours.hpp"
#include "quarnel_ui/script/cursor/payload.hpp"
#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::cursor {

// Sets BindEnchant, ReplaceEnchant, CursorHasItem, CursorHasSpell, ClearCursor,
// SplitContainerItem and DeleteCursorItem, then runs the doll, bag, action-bar, pet-bar and money
// installers in that order.
Step install(lua_State* L);

// The item on the cursor, or null.
[[nodiscard]] const CursorItem* held_item(const model::Model& model);

// Queues "CURSOR_UPDATE" and the action-grid and pet-grid events the payload (already in its new
// state) calls for.
void queue_cursor_update(model::Model& model);
// Queues "ITEM_LOCK_CHANGED" with the bag and slot as integers.
void queue_lock_changed(model::Model& model, int64_t bag, uint32_t slot);
// Disarms a gift-wrap item, empties the cursor and announces it; a held item's slot is unlocked.
void clear_cursor(model::Model& model);
// Queues the destruction of the item on the cursor and empties it; nothing for other payloads.
void delete_cursor_item(model::Model& model);
// Picks up `count` of a bag stack (the whole stack when count covers it); false, nothing changed,
// when refused.
bool split_container_item(model::Model& model, int64_t bag, uint32_t slot, int64_t count);
// A left click on the world while the cursor may carry something; whether the click was consumed.
// (Defined with the pointer routing's world-drop hook.)
bool world_drop_click(model::Model& model);
// Takes an item off the cursor for selling; nothing for any other payload.
std::optional<CursorItem> take_cursor_item_for_sale(model::Model& model);
// How many items the cursor holds: the split count, else the stack in the slot it came from (1 when
// that slot no longer holds it); at least 1.
uint32_t held_count(const model::Model& model, const CursorItem& item);
// The text between the first "[" and the first "]" after it; empty when either is missing.
std::string item_link_name(const std::optional<std::string>& link);

// The item a view of one of the player's inventory slots puts on the cursor: whole stack, from
// container -100.
CursorItem item_from_view(const InvSlotView& view, uint32_t slot);

}  // namespace quarnel_ui::script::cursor
