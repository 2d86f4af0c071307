/*
 * Decides whether a click on the world is used up by the payload on the cursor, either by queuing
 * a confirmation event or by emptying the cursor.
 */
#include "quarnel_ui/script/pointer/world_drop.hpp"

#include <cstdint>
#include <variant>

#include "quarnel_ui/script/cursor/core.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_ui::script::cursor {

bool world_drop_click(model::Model& model) {
    if (!model.cursor->payload || !model.cursor->world_pick) return false;
    const CursorPayload& held = *model.cursor->payload;
    if (const auto* item = std::get_if<payload::Item>(&held)) {
        // The item stays on the cursor here; the event carries its link name and its quality, 0
        // when that is unknown.
        model.queued_events.emplace_back(
            "DELETE_ITEM_CONFIRM",
            std::vector<types::ScriptValue>{item_link_name(item->item.link), int64_t(item->item.quality.value_or(0))});
        return true;
    }
    if (std::holds_alternative<payload::Spell>(held) || std::holds_alternative<payload::Action>(held) ||
        std::holds_alternative<payload::Macro>(held) || std::holds_alternative<payload::PetAction>(held)) {
        clear_cursor(model);
        return true;
    }
    return false;
}

}  // namespace quarnel_ui::script::cursor
