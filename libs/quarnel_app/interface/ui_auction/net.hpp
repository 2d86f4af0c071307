// The auction house's server events: the auctioneer's greeting, command results, the three list
// results, the bid, sale and removal notices, and the session's end.
//
// This namespace hides the session's `net` from the sources parsed after it: include this header
// last, and qualify the session's names as ::quarnel_app::net.
#pragma once

namespace engine {
class App;
}

namespace quarnel_app::ui_auction::net {

// AuctionHello on_hello, AuctionCommandResult on_command_result, AuctionListResult on_list_result,
// AuctionOwnerListResult on_owner_list_result, AuctionBidderListResult on_bidder_list_result,
// AuctionBidderNotification on_bidder_notification, AuctionOwnerNotification on_owner_notification,
// AuctionRemovedNotification on_removed_notification, Disconnected on_session_end; in that order.
void register_handlers(engine::App& app);

}  // namespace quarnel_app::ui_auction::net
