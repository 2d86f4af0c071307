// What the item tooltip builders share: a template copied out of the model (asked for when it is
// missing), the enchantments of a random property, the tooltip's money hook, and the search for
// the worn item a compare tooltip shows.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "quarnel_ui/script/container/state.hpp"
#include "quarnel_ui/script/item_stats/state.hpp"
#include "quarnel_ui/script/step.hpp"
#include "quarnel_ui/widget/handles.hpp"

struct lua_State;

namespace quarnel_ui::script::tooltip_item {

using item_stats::ItemTemplateView;

// A copy of the template stored under the id; none when missing, and then the id (never 0) is asked
// for. The model is borrowed for the look-up only.
std::optional<ItemTemplateView> view_of(lua_State* L, uint32_t item_id);

// A copy of the enchantment list of the random property; empty when the property is unknown.
std::vector<container::EnchantView> roll_enchants(lua_State* L, uint32_t property_id);

// Runs the tooltip's OnTooltipAddMoney handler with the amount; a handler error is recorded as a
// script error and goes no further.
void fire_add_money(lua_State* L, widget::FrameHandle tooltip, uint64_t amount);

// The player's inventory slots that hold an item of the inventory type, in search order; empty for
// the types without a row (0, bags, ammunition, quivers, above 28).
std::span<const uint32_t> compare_slots(uint32_t inventory_type);

// Shows on the tooltip (the table at stack index `self`, and its frame) the `skip`-th worn item of
// the player that `view` compares with, through the tooltip's SetInventoryItem: true when one was
// shown, false when none was found. Errors: a SetInventoryItem that is not a function, or its error.
std::expected<bool, LuaError> compare_against_worn(lua_State* L, int self, widget::FrameHandle tooltip,
                                                   const ItemTemplateView& view, double skip);

}  // namespace quarnel_ui::script::tooltip_item
