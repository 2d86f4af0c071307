// The tooltip's money hook: a vendor's sell price goes to the tooltip's own OnTooltipAddMoney
// handler, which draws the coins; its failure never spoils the item method that called it.
#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "quarnel_ui/script/event.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/tooltip_item/methods.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_ui::script::tooltip_item {

void fire_add_money(lua_State* L, widget::FrameHandle tooltip, uint64_t amount) {
    const ids::ScriptId id = model::borrow_mut(L)->frame_id(tooltip);
    const std::array<types::ScriptValue, 1> args{types::ScriptValue(double(amount))};
    auto fired = event::fire_widget_handler(L, id, "OnTooltipAddMoney", args);
    if (!fired) model::borrow_mut(L)->record_script_error(std::move(fired.error().message));
}

}  // namespace quarnel_ui::script::tooltip_item
