// The state first: the rows it includes name the session's `net`, which this module's hides.
#include "quarnel_app/interface/ui_auction/state.hpp"
//
#include "quarnel_app/interface/ui_auction/net.hpp"

#include <string_view>
#include <utility>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/mail.hpp"

namespace quarnel_app::ui_auction::net {

namespace {

namespace ev = quarnel_protocol::events;
namespace msg = quarnel_protocol::messages::mail;
namespace qnet = ::quarnel_app::net;
using K = ev::SessionEventKind;
using Event = engine::In<ev::SessionEvent>;
using House = engine::ResMut<AuctionOpen>;

// The event's payload when the event is of the kind the handler takes; an event of another kind is
// dropped unread.
template <class T>
const T* payload(const ev::SessionEvent& e, K kind) {
    // The kind is checked before the payload is read because the type alone does not tell events
    // apart: browse, owner and bidder results all carry an AuctionListResult.
    return e.kind() == kind ? e.get<T>() : nullptr;
}

// The values of `action` in a command result, which choose the list to refresh and the line to
// show on success.
enum Action : uint32_t { kPost = 0, kCancel = 1, kBid = 2 };

// The greeting is what opens a house. The house id stored with the auctioneer later selects the
// deposit percentage in the feed's snapshot.
void on_hello(Event e, House house) {
    const auto* hello = payload<msg::AuctionHello>(*e, K::AuctionHello);
    if (!hello) return;
    engine::log::debug("net: auctioneer {:#x} greets for house {}", hello->auctioneer, hello->house);
    house.edit().open(hello->auctioneer, hello->house);
}

// Turns the server's verdict into at most one queued message and the matching list refresh. The
// handler has no command channel: drain_auction sends the list requests when it finds the refresh
// flags set, and feed_auction shows the line.
void on_command_result(Event e, House house) {
    const auto* result = payload<msg::AuctionCommandResult>(*e, K::AuctionCommandResult);
    if (!result) return;
    engine::log::debug("net: auction {} action {} error {}", result->auction, result->action, result->error);
    auto& h = house.edit();
    std::string_view key;
    switch (result->error) {
        case 0:
            if (result->action == kPost) {
                // Tells feed_auction to clear the interface's sell slot. It is set on success
                // alone, so after a failed posting the item stays in the slot.
                h.posted = true;
                h.refresh_owner();
                key = "ERR_AUCTION_STARTED";
            } else if (result->action == kCancel) {
                h.refresh_owner();
                key = "ERR_AUCTION_REMOVED";
            } else if (result->action == kBid) {
                h.refresh_bidder();
                key = "ERR_AUCTION_BID_PLACED";
            }
            break;
        case 3: key = "ERR_NOT_ENOUGH_MONEY"; break;
        // Refreshes the bidder list without a message: the key stays empty, as it does for a
        // successful result with an unlisted action.
        case 5: h.refresh_bidder(); break;
        case 7: key = "ERR_AUCTION_BID_INCREMENT"; break;
        case 10: key = "ERR_AUCTION_BID_OWN"; break;
        default: key = "ERR_AUCTION_DATABASE_ERROR"; break;
    }
    // A line without an item needs no template, so take_lines resolves it on the feed's next run
    // instead of keeping it queued.
    if (!key.empty()) h.lines.push_back({key, std::nullopt});
}

// Shared end of the three list handlers. `kept` is a copy because the event is read-only, and it
// may be shorter than what the server sent, while the total is passed on as received.
void take_list(House& house, size_t list, const msg::AuctionListResult& result, std::vector<AuctionListEntry> kept) {
    engine::log::debug("net: auction list {} with {} entries of {}", list, kept.size(), result.total);
    // An answer can arrive after the player has closed the house; it is dropped, so no rows are
    // stored without an auctioneer.
    if (!house->npc) return;
    house.edit().set_list(list, std::move(kept), result.total);
}

void on_list_result(Event e, House house) {
    const auto* result = payload<msg::AuctionListResult>(*e, K::AuctionListResult);
    if (result) take_list(house, kBrowseList, *result, result->auctions);
}

void on_owner_list_result(Event e, House house) {
    const auto* result = payload<msg::AuctionListResult>(*e, K::AuctionOwnerListResult);
    if (result) take_list(house, kOwnerList, *result, result->auctions);
}

void on_bidder_list_result(Event e, House house) {
    const auto* result = payload<msg::AuctionListResult>(*e, K::AuctionBidderListResult);
    // The bidder rows go through unique_auctions before they are stored; the browse and owner rows
    // are stored as sent.
    if (result) take_list(house, kBidderList, *result, unique_auctions(result->auctions));
}

// A nonzero bid means the player was outbid, zero that the auction was won: bid 500 queues the
// outbid line, bid 0 the won line. The house need not be open, since feed_auction shows queued
// lines with or without an auctioneer.
void on_bidder_notification(Event e, House house) {
    const auto* notice = payload<msg::AuctionBidderNotification>(*e, K::AuctionBidderNotification);
    if (!notice) return;
    engine::log::debug("net: bidder notice for auction {} (item {}, bid {})", notice->auction, notice->entry,
                       notice->bid);
    auto& h = house.edit();
    h.lines.push_back({notice->bid != 0 ? "ERR_AUCTION_OUTBID_S" : "ERR_AUCTION_WON_S", notice->entry});
    h.refresh_bidder();
}

// Only a notice without a GUID speaks of the player's own auction ending; every notice changes the
// owner list.
void on_owner_notification(Event e, House house) {
    const auto* notice = payload<msg::AuctionOwnerNotification>(*e, K::AuctionOwnerNotification);
    if (!notice) return;
    engine::log::debug("net: owner notice for auction {} (item {}, bid {})", notice->auction, notice->entry,
                       notice->bid);
    auto& h = house.edit();
    // With no bidder, a nonzero bid gives the sold line and bid 0 the expired line. A notice that
    // names a bidder queues nothing but still reaches the refresh below.
    if (notice->bidder == 0)
        h.lines.push_back({notice->bid != 0 ? "ERR_AUCTION_SOLD_S" : "ERR_AUCTION_EXPIRED_S", notice->entry});
    h.refresh_owner();
}

// Refreshes the bidder list and not the owner list. The player's own cancellation is reported by
// on_command_result, which refreshes the owner list instead.
void on_removed_notification(Event e, House house) {
    const auto* notice = payload<msg::AuctionRemovedNotification>(*e, K::AuctionRemovedNotification);
    if (!notice) return;
    engine::log::debug("net: auction {} removed (item {})", notice->auction, notice->entry);
    auto& h = house.edit();
    h.lines.push_back({"ERR_AUCTION_REMOVED_S", notice->entry});
    h.refresh_bidder();
}

// Checks the kind directly because no payload is needed. Clearing here keeps the auctioneer and
// lists of one session from carrying over into the next.
void on_session_end(Event e, House house) {
    if (e->kind() != K::Disconnected) return;
    house.edit().clear();
}

}  // namespace

// The kind given here must equal the kind the handler passes to payload(). If they differ,
// payload() returns null and the event is dropped without a log line.
void register_handlers(engine::App& app) {
    qnet::handlers::NetHandlerApp(app)
        .net_handler(K::AuctionHello, "quarnel_app::ui_auction::net::on_hello", &on_hello)
        .net_handler(K::AuctionCommandResult, "quarnel_app::ui_auction::net::on_command_result", &on_command_result)
        .net_handler(K::AuctionListResult, "quarnel_app::ui_auction::net::on_list_result", &on_list_result)
        .net_handler(K::AuctionOwnerListResult, "quarnel_app::ui_auction::net::on_owner_list_result",
                     &on_owner_list_result)
        .net_handler(K::AuctionBidderListResult, "quarnel_app::ui_auction::net::on_bidder_list_result",
                     &on_bidder_list_result)
        .net_handler(K::AuctionBidderNotification, "quarnel_app::ui_auction::net::on_bidder_notification",
                     &on_bidder_notification)
        .net_handler(K::AuctionOwnerNotification, "quarnel_app::ui_auction::net::on_owner_notification",
                     &on_owner_notification)
        .net_handler(K::AuctionRemovedNotification, "quarnel_app::ui_auction::net::on_removed_notification",
                     &on_removed_notification)
        .net_handler(K::Disconnected, "quarnel_app::ui_auction::net::on_session_end", &on_session_end);
}

}  // namespace quarnel_app::ui_auction::net
