// Player-to-player trade, file by file:
//   state     the trade session, the "BlockTrades" setting and the trade's place among the NPC windows
//   net       the server's trade statuses and window contents
//   feed      the snapshot, lines and events pushed into the interface
//   requests  the interface's requests, the answer to another player's request, the purse trim
#pragma once

#include <string>

#include "engine/app/app.hpp"

namespace quarnel_app::ui_trade {

struct UiTradePlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_trade::UiTradePlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_trade
