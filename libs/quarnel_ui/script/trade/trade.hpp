// The trade window's functions of the interface: what each side offers, the money offer, and the
// clicks that put the cursor's item or money into the trade.
#pragma once

#include <cstdint>
#include <optional>

#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/script/step.hpp"
#include "quarnel_ui/script/trade/state.hpp"

struct lua_State;

namespace quarnel_ui::script::trade {

enum class TradeSide : uint8_t { Player, Target };

// Sets GetTradePlayerItemInfo, GetTradePlayerItemLink, GetTradeTargetItemLink,
// GetTradeTargetItemInfo, GetPlayerTradeMoney, GetTargetTradeMoney, InitiateTrade, AcceptTrade,
// CancelTradeAccept, CloseTrade, BeginTrade, CancelTrade, SetTradeMoney, ClickTradeButton and
// ClickTargetTradeButton in that order; the first failure ends it.
Step install(lua_State* L);

// A copy of the item in a side's trade slot (1-7); none without a trade, outside 1-7 or for an
// empty slot.
std::optional<TradeSlotItem> slot_at(const model::Model& model, TradeSide side, uint64_t slot);
// The side's money offer; 0 without a trade.
uint32_t gold(const model::Model& model, TradeSide side);
// ClickTradeButton: the cursor's money joins the offer; else the cursor's item is placed in the
// slot, or with an empty cursor the player's item in the slot is taken out of the trade.
void click_trade_button(model::Model& model, uint32_t slot);

}  // namespace quarnel_ui::script::trade
