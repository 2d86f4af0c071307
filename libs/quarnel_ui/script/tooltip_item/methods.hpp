// The item methods of the tooltip method table, and the two item helpers they share with the
// other tooltip builders: the money hook of a vendor's sell price and the quest-dialog item view.
#pragma once

#include <cstdint>
#include <optional>

#include "quarnel_ui/script/step.hpp"
#include "quarnel_ui/widget/handles.hpp"

struct lua_State;

namespace quarnel_ui::script::quest {
struct QuestItemView;
}  // namespace quarnel_ui::script::quest

namespace quarnel_ui::script::tooltip_item {

// Creates the module's tooltip methods and sets them, in their order, into the method table at
// stack index `methods`; the first error ends it (the methods set before it stay).
Step install_methods(lua_State* L, int methods);

// Runs the tooltip's OnTooltipAddMoney handler with the amount (copper) as arg1. A handler error is
// recorded as a script error and never reaches the caller; a frame without the handler does nothing.
void fire_add_money(lua_State* L, widget::FrameHandle tooltip, uint64_t amount);

// Shows a quest-dialog item on the tooltip (the wrapper at `self`): with an item, its template or
// its name in its quality colour; without one the tooltip is emptied and hidden, and
// OnTooltipCleared does not run. The wrapper's error comes back before anything changes.
Step set_quest_item_view(lua_State* L, int self, const std::optional<quest::QuestItemView>& item);

}  // namespace quarnel_ui::script::tooltip_item
