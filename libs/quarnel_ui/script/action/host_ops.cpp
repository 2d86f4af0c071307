// The game side's feeds of the action bars and its takes of the placements.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/action/state.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script {

// New contents replace the old ones whole, and an absent value removes the entry, so HasAction
// then answers nil. State lives in a separate map: clearing a slot here leaves its fed cooldown
// and flags answering.
void UiScript::set_action(uint32_t slot, std::optional<action::ActionSlot> contents) {
    auto m = model_mut();
    if (contents) {
        m->action_slots[slot] = std::move(*contents);
    } else {
        m->action_slots->erase(slot);
    }
}

void UiScript::set_action_state(uint32_t slot, std::optional<action::ActionState> state) {
    auto m = model_mut();
    if (state) {
        m->action_states[slot] = std::move(*state);
    } else {
        m->action_states->erase(slot);
    }
}

void UiScript::set_bonus_bar_offset(uint8_t offset) { model_mut()->bonus_bar_offset = offset; }

// Leaves the list empty, so each queued placement is handed over once.
std::vector<std::pair<uint32_t, uint32_t>> UiScript::take_action_sets() {
    return std::exchange(model_mut()->action_sets, {});
}

}  // namespace quarnel_ui::script
