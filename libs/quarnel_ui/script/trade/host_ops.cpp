// The game side's operations on the trade window: the snapshot it stores and the requests it takes.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/trade/state.hpp"

namespace quarnel_ui::script {

// Replaces the whole snapshot; none means no trade, and the readers then find empty slots and no
// money. Requests still waiting are not touched.
void UiScript::set_trade(std::optional<trade::TradeState> trade) { model_mut()->trade = std::move(trade); }

// Reading and clearing are one step, so a request is handed over once. None means no new offer,
// which differs from an offer of 0.
std::optional<uint32_t> UiScript::take_trade_money() { return std::exchange(model_mut()->trade_money, std::nullopt); }

// The units come out in the order the scripts asked for them.
std::vector<std::string> UiScript::take_trade_initiates() { return std::exchange(model_mut()->trade_initiates, {}); }

std::vector<trade::TradeItemPlacement> UiScript::take_trade_set_items() {
    return std::exchange(model_mut()->trade_item_placements, {});
}

std::vector<uint32_t> UiScript::take_trade_clear_items() { return std::exchange(model_mut()->trade_item_removals, {}); }

// Several AcceptTrade calls between two takes count as one.
bool UiScript::take_trade_accept() { return std::exchange(model_mut()->trade_accept, false); }

bool UiScript::take_trade_unaccept() { return std::exchange(model_mut()->trade_unaccept, false); }

bool UiScript::take_trade_close() { return std::exchange(model_mut()->trade_close, false); }

bool UiScript::take_trade_begin() { return std::exchange(model_mut()->trade_begin, false); }

bool UiScript::take_trade_cancel() { return std::exchange(model_mut()->trade_cancel, false); }

}  // namespace quarnel_ui::script
