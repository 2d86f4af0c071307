// Money on the cursor: picking it up from the purse or the own trade offer, dropping it, offering it
// in trade, and the coin icon for an amount. The purse itself is never changed here.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::cursor::money {

// Sets GetCursorMoney, CursorHasMoney, PickupPlayerMoney, DropCursorMoney, AddTradeMoney,
// PickupTradeMoney and GetCoinIcon.
Step install(lua_State* L);

void queue_player_money(model::Model& model);
bool pickup_player_money(model::Model& model, uint32_t amount);
bool pickup_trade_money(model::Model& model, uint32_t amount);
bool drop_cursor_money(model::Model& model);
bool add_trade_money(model::Model& model);
// AddTradeMoney for the game side: the new offer (0 without a trade open), nothing when refused.
std::optional<uint32_t> fold_cursor_money_into_trade(model::Model& model);
// The coin texture for the amount read as a signed 32-bit number.
std::string_view coin_icon(uint32_t amount);

}  // namespace quarnel_ui::script::cursor::money
