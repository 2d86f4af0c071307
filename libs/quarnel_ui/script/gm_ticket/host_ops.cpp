// The game side's operations on the help request window: the categories it stores and the
// requests and stuck calls it takes.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/gm_ticket/state.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script {

void UiScript::set_gm_ticket_categories(std::vector<std::pair<uint32_t, std::string>> categories) {
    model_mut()->gm_ticket_categories = std::move(categories);
}

std::vector<gm_ticket::GmTicketIntent> UiScript::take_gm_ticket_intents() {
    return std::exchange(model_mut()->gm_ticket_intents, {});
}

uint32_t UiScript::take_stuck_casts() { return std::exchange(model_mut()->stuck_casts, 0); }

}  // namespace quarnel_ui::script
