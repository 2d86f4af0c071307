// The game side's setters and takes of the vendor state the cursor keeps beside its neighbours
// (cursor/neighbours.hpp): the repair cursor, the open vendor and the vendor-slot buys.
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/cursor/neighbours.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script {

void UiScript::set_repair_cursor(bool shown) { model_mut()->cursor_world->repair_cursor = shown; }

void UiScript::set_merchant(std::optional<merchant::MerchantState> merchant) {
    auto model = model_mut();
    // The repair cursor is the vendor's: closing the vendor disarms it.
    if (!merchant) model->cursor_world->repair_cursor = false;
    model->cursor_world->merchant = std::move(merchant);
}

// set_money lives with the unit module's player values (script/unit/store.cpp); set_player_control,
// set_pet_actions and take_pet_set_actions with the pet module (script/pet/host_ops.cpp).

std::vector<std::tuple<int64_t, uint32_t, uint32_t>> UiScript::take_merchant_slot_buys() {
    return std::exchange(model_mut()->cursor_world->merchant_slot_buys, {});
}

}  // namespace quarnel_ui::script
