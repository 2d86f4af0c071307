// The auction house's game side: the auctioneer's house with its browse, bidder and owner lists, the
// server's answers stored into it, the feed that shows it to the interface and the drain that turns
// the interface's requests into client messages.
//
// Files:
//   plugin            this plug-in
//   state             the open house (AuctionOpen), its lists and its place among the NPC windows
//   auction_houses    the houses' table
//   net               the server's auction events
//   rows, sort        the display rows of a list and the player's order of them
//   categories        the browse categories from the item-class tables
//   feed              feed_auction
//   requests          drain_auction with the browse throttle
// Systems, in order: Update the walk-away check (before feed_auction), feed_auction (UiFeed, after
// UnitFeed, while the in-game interface is up), drain_auction (after UiInput); one-shot handlers of net.
#pragma once

#include <string>

#include "engine/app/app.hpp"

namespace quarnel_app::ui_auction {

struct UiAuctionPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_auction::UiAuctionPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_auction
