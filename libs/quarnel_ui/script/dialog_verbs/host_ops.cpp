// The game side's operations on the confirmation dialogs: the states it stores when they change and
// the answers it takes once per frame.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script {

// IsInMeetingStoneQueue tests only whether `status` is nonzero; the text is stored apart and does
// not affect it.
void UiScript::set_meeting_stone(uint32_t status, std::optional<std::string> text) {
    const model::ModelMut model = model_mut();
    model->meeting_stone_status = status;
    model->meeting_stone_text = std::move(text);
}

// Reads and zeroes the counter in one step, so a cancel is reported once.
uint32_t UiScript::take_meeting_stone_cancels() { return std::exchange(model_mut()->meeting_stone_cancels, 0); }

// `in_range` decides whether AcceptAreaSpiritHeal counts a call. Leaving range keeps the accepts
// already counted.
void UiScript::set_area_spirit_healer(bool in_range, uint32_t seconds) {
    const model::ModelMut model = model_mut();
    model->area_spirit_healer_in_range = in_range;
    model->area_spirit_healer_secs = seconds;
}

uint32_t UiScript::take_area_spirit_accepts() { return std::exchange(model_mut()->area_spirit_accepts, 0); }

void UiScript::set_instance_boot_secs(uint32_t seconds) { model_mut()->instance_boot_secs = seconds; }

void UiScript::set_pet_untrainer_pending(bool pending) { model_mut()->pet_untrainer_pending = pending; }

// A confirm counts even when no offer was pending, so the result can be nonzero then.
uint32_t UiScript::take_pet_unlearn_confirms() { return std::exchange(model_mut()->pet_unlearn_confirms, 0); }

std::vector<std::pair<uint8_t, bool>> UiScript::take_battlefield_port_requests() {
    return std::exchange(model_mut()->battlefield_port_requests, {});
}

}  // namespace quarnel_ui::script
