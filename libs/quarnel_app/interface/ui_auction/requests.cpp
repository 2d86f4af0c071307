/*
 * Takes the requests the interface queued since the last run and sends them to the server as
 * client commands for the open auctioneer. Row numbers are resolved through the same rows_for and
 * sources the feed uses, so a bid or cancel reaches the auction the player saw. The order inside
 * drain_auction matters: bids and cancels are resolved before sort clicks reorder the lists, and a
 * close is handled last. The refresh flags set by the server event handlers are also served here.
 */
#include "quarnel_app/interface/ui_auction/requests.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/interface/ui_chat/host_commands.hpp"
#include "quarnel_app/session/ui_items/positions.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_auction {

namespace {

namespace qnet = ::quarnel_app::net;
using qnet::ClientCommand;
using qnet::ClientCommandKind;
using quarnel_ui::script::UiScript;

// Sent for a filter the player did not set. Zero could not serve, because 0 is a real class id
// among the browse categories.
constexpr uint32_t kAbsent = UINT32_MAX;

// Clamps instead of truncating: level 300 becomes 255, where a bare cast would give 44.
uint8_t level_byte(uint32_t level) { return static_cast<uint8_t>(std::min<uint32_t>(level, 255)); }

void send(qnet::NetCommands* commands, ClientCommand command) {
    (void)ui_chat::host_commands::send(commands, std::move(command));
}

// Drops every request the interface queued while no house was open.
void discard_all(UiScript& ui) {
    (void)ui.take_auction_query();
    (void)ui.take_auction_owner_query();
    (void)ui.take_auction_bidder_query();
    (void)ui.take_auction_bids();
    (void)ui.take_auction_cancels();
    (void)ui.take_auction_start();
    (void)ui.take_auction_sorts();
}

void browse(UiScript& ui, AuctionOpen& open, uint64_t npc, double now, qnet::NetCommands* commands) {
    const auto query = ui.take_auction_query();
    if (!query) return;
    if (!may_query(open, now)) return;  // held back: dropped, not kept
    // feed_auction tests the same field through may_query, so the interface learns of the wait
    // from the moment set here.
    open.next_query_at = now + kBrowseThrottleSeconds;
    send(commands, ClientCommand::make<ClientCommandKind::AuctionListItems>(
                       npc, list_from(query->page), query->name, level_byte(query->min_level),
                       level_byte(query->max_level), query->inventory_type.value_or(kAbsent),
                       query->class_id.value_or(kAbsent), query->subclass_id.value_or(kAbsent),
                       query->quality.value_or(kAbsent), uint8_t{query->usable_only}));
}

void owner_page(uint64_t npc, uint32_t from, qnet::NetCommands* commands) {
    send(commands, ClientCommand::make<ClientCommandKind::AuctionListOwnerItems>(npc, from));
}

void bidder_page(uint64_t npc, uint32_t from, qnet::NetCommands* commands) {
    send(commands, ClientCommand::make<ClientCommandKind::AuctionListBidderItems>(npc, from, std::vector<uint32_t>{}));
}

// The auction a 1-based row of a list shows now. The interface names the auction its row showed when
// the player acted; when the row now shows another one, the request is not carried out, so that no
// money goes to an auction the player did not pick.
std::optional<uint32_t> row_auction(const std::vector<AuctionRow>& rows, uint32_t row, uint32_t shown) {
    // Rows count from 1. Rejecting 0 first keeps `row - 1` from wrapping around.
    if (row == 0 || row > rows.size()) return std::nullopt;
    const uint32_t now = rows[row - 1].auction_id;
    // A shown id of 0 means the interface named no auction, and the row's current one is accepted.
    // If row 2 showed auction 70 and now holds 81, the request is dropped.
    if (shown != 0 && shown != now) {
        engine::log::debug("ui_auction: row {} shows auction {} now, not {}; request dropped", row, now, shown);
        return std::nullopt;
    }
    return now;
}

}  // namespace

// Turns a page number counted from 0 into the index of its first row: page 0 gives 0, page 2 gives
// twice kPageSize. The product is formed in 64 bits and saturates, so a huge page cannot wrap
// round to an early row.
uint32_t list_from(uint32_t page) noexcept {
    const uint64_t from = uint64_t{page} * kPageSize;
    return from > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(from);
}

std::optional<uint64_t> AuctionItemObjects::item_at(int64_t bag, uint32_t slot) {
    if (!index) return std::nullopt;
    const qnet::ObjectFields* fields = nullptr;
    for (auto [store] : player) {
        fields = &store.fields;
        break;
    }
    if (!fields) return std::nullopt;
    const qnet::Objects objects(**index, stores, self_entity);
    // The interface counts slots from 1 and slot_guid gets them from 0: slot 1 becomes 0, slot 5
    // becomes 4. The test keeps slot 0 from wrapping.
    return ui_items::slot_guid(*fields, bag, slot == 0 ? 0 : slot - 1, objects);
}

void drain_auction(ScriptHost host, engine::ResMut<AuctionOpen> open, AuctionRowWorld rows, EngineTime time,
                   AuctionItemObjects objects) {
    if (!host) return;
    auto& ui = (*host).bypass_change_detection();
    // Without a house the queues are still emptied, so that an old bid or posting is not sent to
    // the next auctioneer.
    if (!open->npc) {
        if (ui.take_auction_close()) open.edit().clear();
        discard_all(ui);
        return;
    }
    auto& house = open.edit();
    const uint64_t npc = *house.npc;
    auto* commands = rows.channel();

    browse(ui, house, npc, engine_seconds(time), commands);
    // Each flag is reset as it is read, giving one request from row 0 per run however many events
    // asked for it. A page the interface asked for itself is requested afterwards.
    if (std::exchange(house.owner_refresh, false)) owner_page(npc, 0, commands);
    if (std::exchange(house.bidder_refresh, false)) bidder_page(npc, 0, commands);
    if (const auto page = ui.take_auction_owner_query()) owner_page(npc, list_from(*page), commands);
    if (const auto page = ui.take_auction_bidder_query()) bidder_page(npc, list_from(*page), commands);

    const auto bids = ui.take_auction_bids();
    const auto cancels = ui.take_auction_cancels();
    if (!bids.empty() || !cancels.empty()) {
        const auto own = rows.own();
        const auto sources = rows.sources();
        std::array<std::optional<std::vector<AuctionRow>>, 3> built;
        // Builds a list's rows on first use and keeps them for this run, so several bids on one
        // list share one build and one numbering.
        const auto rows_of = [&](size_t list) -> const std::vector<AuctionRow>& {
            if (!built[list]) built[list] = rows_for(list, house.lists[list], own, sources);
            return *built[list];
        };
        for (const auto& bid : bids) {
            // The list number comes from the interface and indexes both arrays, so it is checked
            // before rows_of.
            if (bid.list >= house.lists.size()) continue;
            if (const auto id = row_auction(rows_of(bid.list), bid.index, bid.auction_id))
                send(commands, ClientCommand::make<ClientCommandKind::AuctionPlaceBid>(npc, *id, bid.amount));
        }
        for (const auto& cancel : cancels)
            if (const auto id = row_auction(rows_of(kOwnerList), cancel.index, cancel.auction_id))
                send(commands, ClientCommand::make<ClientCommandKind::AuctionRemoveItem>(npc, *id));
    }

    if (const auto start = ui.take_auction_start()) {
        const auto slot = ui.auction_sell_item();
        const auto item = slot ? objects.item_at(slot->first, slot->second) : std::nullopt;
        // A start request with an empty sell slot, or a slot whose item GUID is 0, is consumed
        // without sending anything. The slot is not cleared here; that waits for the server's
        // success answer.
        if (item && *item != 0)
            send(commands, ClientCommand::make<ClientCommandKind::AuctionSellItem>(npc, *item, start->min_bid,
                                                                                  start->buyout, start->duration));
    }

    // Applied after the bids and cancels, whose row numbers refer to the order shown before the
    // click.
    for (const auto& click : ui.take_auction_sorts())
        if (click.list < house.lists.size()) house.lists[click.list].sort.click(click.key);

    // Comes last so that requests queued together with the close still go out while the auctioneer
    // is known.
    if (ui.take_auction_close()) house.clear();
}

}  // namespace quarnel_app::ui_auction
