// The market scene's feeder: it stands in for the game side's trade, auction and mail feeds and
// for its bid sender, which no part of the client has yet. Its own handlers keep the server's last
// trade windows (each side's SMSG_TRADE_STATUS_EXTENDED), auction list and inbox; after each frame
// it stores them (with the item names and qualities of the query cache, asked for once when
// missing) as the interface's open trade, auction house and mailbox, and sends each bid the
// interface queued as the served game's bid on the auction its row showed at the call.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/items/items.hpp"
#include "quarnel_app/net/handlers/registry.hpp"
#include "quarnel_app/net/io/command.hpp"
#include "quarnel_app/net/io/writer.hpp"
#include "quarnel_app/ui_script/installed_host.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/loot.hpp"
#include "quarnel_protocol/messages/mail.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/auction/state.hpp"
#include "quarnel_ui/script/item_stats/item_stats.hpp"
#include "quarnel_ui/script/mail/state.hpp"
#include "quarnel_ui/script/trade/state.hpp"

namespace quarnel_app::ui_market::scene_feeder {

namespace msg = quarnel_protocol::messages;
namespace script = quarnel_ui::script;

// The server's last answers, kept by the feeder's own handlers.
struct ServerMarket {
    // Each answer stays empty until its first message arrives, and a later message replaces it
    // whole. Nothing here clears them, so a closed trade or mailbox remains as last told.
    std::optional<msg::loot::TradeStatusExtended> own_window, their_window;
    std::optional<msg::mail::AuctionListResult> auctions;
    std::optional<msg::mail::MailListResult> inbox;
};

// The message's own flag selects the side, so the two windows may arrive in either order and an
// update of one leaves the other as it was.
inline void keep_trade_window(engine::In<quarnel_protocol::events::SessionEvent> e, engine::ResMut<ServerMarket> market) {
    if (const auto* window = e->get<msg::loot::TradeStatusExtended>())
        (window->their_window ? market.edit().their_window : market.edit().own_window) = *window;
}
// A new list takes the place of the old one; pages are not joined together.
inline void keep_auction_list(engine::In<quarnel_protocol::events::SessionEvent> e, engine::ResMut<ServerMarket> market) {
    if (const auto* list = e->get<msg::mail::AuctionListResult>()) market.edit().auctions = *list;
}
inline void keep_inbox(engine::In<quarnel_protocol::events::SessionEvent> e, engine::ResMut<ServerMarket> market) {
    if (const auto* inbox = e->get<msg::mail::MailListResult>()) market.edit().inbox = *inbox;
}

// The served game's time-left class of an auction's remaining milliseconds: 1 under half an hour,
// 2 under two hours, 3 under eight, 4 beyond.
inline uint32_t time_left_class(uint32_t ms) {
    // Each limit belongs to the class above it: exactly 30 minutes, 1,800,000 ms, is already class
    // 2. An auction with 90 minutes left is class 2 and one with 600 minutes is class 4.
    constexpr uint32_t kMinute = 60'000;
    if (ms < 30 * kMinute) return 1;
    if (ms < 120 * kMinute) return 2;
    if (ms < 480 * kMinute) return 3;
    return 4;
}

// Every call rebuilds the full trade, auction and mail states and hands one to the interpreter
// only when it differs from the last one given. A frame without news therefore sets nothing, while
// an item name that arrives late changes the state and feeds it again.
class MarketFeeder {
public:
    // The handlers write to the ServerMarket resource, so it is created before they are
    // registered. The given auctioneer is the one that all bids are addressed to.
    MarketFeeder(engine::App& app, uint64_t auctioneer) : auctioneer_(auctioneer) {
        auto& world = app.world();
        world.init_resource<ServerMarket>();
        using Kind = quarnel_protocol::events::SessionEventKind;
        net::handlers::net_handler(world, Kind::TradeStatusExtended, "quarnel_app::ui_market::scene_feeder::keep_trade_window",
                                   &keep_trade_window);
        net::handlers::net_handler(world, Kind::AuctionListResult, "quarnel_app::ui_market::scene_feeder::keep_auction_list",
                                   &keep_auction_list);
        net::handlers::net_handler(world, Kind::MailList, "quarnel_app::ui_market::scene_feeder::keep_inbox", &keep_inbox);
    }

    // Without an interpreter the call does nothing, yet no answer is lost, because the handlers
    // keep writing to the world and the next call with an interpreter reads the latest.
    void operator()(engine::World& world) {
        auto* vm = ui_script::installed_vm(world);
        if (vm == nullptr) return;
        // Forgetting the last states makes the next comparisons fail, so the new interpreter is
        // given everything again even though the server sent nothing new.
        if (vm != fed_to_) {
            // A new interpreter holds nothing of what the last one was given.
            fed_to_ = vm;
            trade_.reset();
            auction_.reset();
            mail_.reset();
        }
        const auto* server = world.res<ServerMarket>();
        if (server) {
            feed_trade(world, *vm, *server);
            feed_auction(world, *vm, *server);
            feed_mail(world, *vm, *server);
        }
        // Queued bids are handled even while no server answers are kept, since they need only the
        // command channel.
        send_bids(world, *vm);
    }

    // The bids sent (with the auction they named), and those naming no auction, in queue order.
    std::vector<script::auction::AuctionBid> sent, unsent;

private:
    // All three stay empty together until the item's template is known.
    struct Named {
        std::optional<std::string> name, link;
        std::optional<uint32_t> quality;
    };
    // Passing the commands lets the cache ask the server for a missing template. The caller still
    // gets a result, only an empty one, and a later frame fills it in once the answer has arrived.
    Named named(engine::World& world, uint32_t entry) {
        const auto* items = world.res<items::Items>();
        auto* commands = world.res_mut<net::NetCommands>();
        Named out;
        if (const auto* info = items ? items->template_of(entry, 0, commands) : nullptr) {
            out.name = info->name;
            out.quality = info->quality;
            out.link = script::item_stats::item_link(info->quality, entry, info->name);
        }
        return out;
    }

    // A side whose window has not arrived is returned in its default state, so a trade can be
    // shown with only one side known.
    script::trade::TradeSideState side_of(engine::World& world, const std::optional<msg::loot::TradeStatusExtended>& window) {
        script::trade::TradeSideState side;
        if (!window) return side;
        side.money = window->money;
        // The shorter of the two slot lists sets the bound. An empty slot is skipped but keeps its
        // position, so an item in the third slot stays there when the second is empty.
        for (size_t n = 0; n < side.slots.size() && n < window->slots.size(); ++n) {
            const auto& item = window->slots[n];
            if (!item) continue;
            Named name = named(world, item->entry);
            side.slots[n] = script::trade::TradeSlotItem{.name = std::move(name.name),
                                                         .link = std::move(name.link),
                                                         .quality = name.quality,
                                                         .item_id = item->entry,
                                                         .count = item->count};
        }
        return side;
    }

    void feed_trade(engine::World& world, script::UiScript& vm, const ServerMarket& server) {
        if (!server.own_window && !server.their_window) return;
        script::trade::TradeState state{side_of(world, server.own_window), side_of(world, server.their_window)};
        // An empty optional equals no state, so the first state is fed even when both sides are
        // blank.
        if (trade_ == state) return;
        vm.set_trade(state);
        // The state is moved into the memory only after the interpreter has been given it; the
        // other order would feed a moved-from value.
        trade_ = std::move(state);
    }

    void feed_auction(engine::World& world, script::UiScript& vm, const ServerMarket& server) {
        if (!server.auctions) return;
        script::auction::AuctionState state;
        // Only the first list is filled; the others stay as a new state leaves them.
        auto& browse = state.lists[0];
        // The total is the server's own count and may exceed the rows sent, as with a page of 2
        // rows out of 11.
        browse.total = server.auctions->total;
        for (const auto& entry : server.auctions->auctions) {
            Named name = named(world, entry.entry);
            script::auction::AuctionItemRow row;
            row.name = std::move(name.name);
            row.link = std::move(name.link);
            row.quality = name.quality;
            // A nonzero bidder marks that someone holds the high bid, but no name is looked up, so
            // the marker carries none.
            if (entry.bidder != 0) row.high_bidder = script::auction::bidder::Named{};
            row.auction_id = entry.id;
            row.item_id = entry.entry;
            row.random_property = entry.random_property;
            row.count = entry.count;
            row.min_bid = entry.start_bid;
            row.min_increment = entry.min_outbid;
            row.buyout = entry.buyout;
            row.bid = entry.current_bid;
            // The remaining time is not counted down here, so the class changes only when the
            // server sends another list.
            row.time_left = time_left_class(entry.time_left_ms);
            browse.rows.push_back(std::move(row));
        }
        if (auction_ == state) return;
        vm.set_auction(state);
        auction_ = std::move(state);
    }

    void feed_mail(engine::World& world, script::UiScript& vm, const ServerMarket& server) {
        if (!server.inbox) return;
        script::mail::MailState state;
        for (const auto& letter : server.inbox->mails) {
            script::mail::MailInboxRow row;
            row.subject = letter.subject;
            row.money = letter.money;
            row.cod = letter.cash_on_delivery;
            row.days_left = letter.expiry_days;
            // Only the lowest bit tells whether the letter was read: flags of 1 or 3 count as
            // read, 2 does not.
            row.was_read = (letter.flags & 1) != 0;
            // A letter without a sender's guid has nobody to answer, so it offers no reply.
            row.can_reply = letter.sender_guid.has_value();
            row.can_delete = true;
            if (letter.item) {
                Named name = named(world, letter.item->entry);
                row.item_id = letter.item->entry;
                // A stack of 0 is shown as one item, so an attached item never appears with a
                // count of none.
                row.item_count = letter.item->stack == 0 ? 1 : letter.item->stack;
                row.item_random_property = letter.item->random_property;
                row.item_name = std::move(name.name);
                row.item_quality = name.quality;
            }
            state.inbox.push_back(std::move(row));
        }
        if (mail_ == state) return;
        vm.set_mail(state);
        mail_ = std::move(state);
    }

    // Taking the bids empties the interpreter's queue, so each one is handled once. Its auction
    // was fixed when it was queued, so a list fed earlier in the same call cannot point it at
    // another row.
    void send_bids(engine::World& world, script::UiScript& vm) {
        auto* commands = world.res_mut<net::NetCommands>();
        for (auto& bid : vm.take_auction_bids()) {
            using K = net::ClientCommandKind;
            // The checks run left to right: without a channel, or with auction 0, no send is
            // tried. A send that reports failure also puts the bid among the unsent ones, which
            // are not tried again.
            const bool sent_now = commands && bid.auction_id != 0 &&
                                  commands->send(net::ClientCommand::make<K::AuctionPlaceBid>(auctioneer_, bid.auction_id, bid.amount));
            (sent_now ? sent : unsent).push_back(bid);
        }
    }

    uint64_t auctioneer_;
    // This pointer is neither owned nor followed; it only serves to notice that the interpreter
    // has changed, and the one to feed is looked up on every call.
    script::UiScript* fed_to_ = nullptr;
    // These hold what the current interpreter was last given, with item names included; empty
    // means it has been given nothing yet.
    std::optional<script::trade::TradeState> trade_;
    std::optional<script::auction::AuctionState> auction_;
    std::optional<script::mail::MailState> mail_;
};

}  // namespace quarnel_app::ui_market::scene_feeder
