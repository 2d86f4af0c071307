/*
 * Resets the trade state when a trade begins, when it ends and when its window closes, and mirrors
 * the block setting.
 */
#include "quarnel_app/interface/ui_trade/state.hpp"

#include <utility>

#include "quarnel_app/session/cvars/store.hpp"

namespace quarnel_app::ui_trade {

void TradeSession::begin(uint64_t partner_guid) {
    *this = TradeSession{};
    // Set after the reset, which would otherwise wipe it.
    partner = partner_guid;
}

void TradeSession::clear_session() { *this = TradeSession{}; }

void TradeSession::close_window() {
    partner.reset();
    request.reset();
    player = TradeSide{};
    target = TradeSide{};
    initiated = false;
    window_open = false;
    withdraw_acceptances();
}

void TradeSession::owe_named_line(OwedLine line) { owed_lines.push_back(line); }

void on_cvar(engine::Trigger<cvars::CvarChanged> change, engine::ResMut<BlockTrades> block) {
    const auto& c = change.event();
    // edit() is reached only for the matching setting.
    if (c.is("BlockTrades")) block.edit().on = c.flag();
}

}  // namespace quarnel_app::ui_trade
