// The game side's vendor operations: the repair-all cost, the repair cursor and the vendor
// requests it turns into messages once per frame.
#include <cstdint>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/cursor/neighbours.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/model/slot_name.hpp"

namespace quarnel_ui::script {

void UiScript::set_repair_all_cost(uint32_t copper) { model_mut()->repair_all_cost = copper; }

bool UiScript::repair_mode() const { return model::host_borrow(lua())->cursor_world->repair_cursor; }

void UiScript::end_repair_mode() { model_mut()->cursor_world->repair_cursor = false; }

std::vector<merchant::MerchantBuy> UiScript::take_merchant_buys() {
    return std::exchange(model_mut()->merchant_buys, {});
}

std::vector<uint32_t> UiScript::take_merchant_buybacks() {
    return std::exchange(model_mut()->merchant_buybacks, {});
}

std::vector<std::pair<int64_t, uint32_t>> UiScript::take_merchant_cursor_sells() {
    return std::exchange(model_mut()->merchant_cursor_sells, {});
}

bool UiScript::take_repair_all() { return std::exchange(model_mut()->repair_all, false); }

bool UiScript::take_merchant_close() { return std::exchange(model_mut()->merchant_close, false); }

}  // namespace quarnel_ui::script
