// The open auction house: the auctioneer it is open at, the three lists the interface shows with
// their sort orders, the browse throttle, the lines server answers leave for the feed, and the
// one-shot flags the feed and the requests system take; and its place among the NPC windows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "quarnel_app/interface/ui_auction/rows.hpp"
#include "quarnel_app/interface/ui_auction/sort.hpp"
#include "quarnel_app/interface/ui_session/session.hpp"
#include "quarnel_protocol/messages/mail.hpp"

namespace quarnel_app::ui_auction {

// One interface line waiting for the feed: a global-string key, and for the keys with a "%s" the
// item whose name fills it.
struct AuctionMessage {
    std::string_view key;
    std::optional<uint32_t> item;
    bool operator==(const AuctionMessage&) const = default;
};

// One of the three lists: the page the server sent last, in its order, and the player's order of it.
struct AuctionList {
    std::vector<AuctionListEntry> entries;
    sort::SortStack sort;  // kept across results of the same house
    uint32_t total = 0;    // never less than the entries held
    bool received = false;  // a result came since the house was opened
};

struct AuctionOpen {
    std::optional<uint64_t> npc;           // the auctioneer while the house is open
    std::optional<double> next_query_at;   // engine seconds before which no browse query goes out
    std::array<AuctionList, 3> lists;      // kBrowseList, kBidderList, kOwnerList
    std::vector<AuctionMessage> lines;     // in arrival order
    uint32_t house_id = 0;                 // the greeting's house; 0 while closed
    bool shown = false;                    // a greeting opened or re-opened the house
    std::array<bool, 3> list_changed{};    // a result arrived for the list, even an identical one
    bool posted = false;                   // the server started the player's new auction
    bool owner_refresh = false;            // the owner list wants asking again
    bool bidder_refresh = false;           // the bidder list wants asking again

    // A greeting. Another auctioneer (or none before) starts with empty lists and sort orders; the
    // same one keeps them. Either way the house is announced again and the throttle lifted.
    void open(uint64_t auctioneer, uint32_t house);
    // A result for `list` (0, 1 or 2).
    void set_list(size_t list, std::vector<AuctionListEntry> entries, uint32_t total);
    // Closes the house and lowers every flag; queued lines stay to be shown.
    void clear();
    void clear_session() { clear(); }

    // Raises `owner_refresh` / `bidder_refresh` when that list was received.
    void refresh_owner() noexcept;
    void refresh_bidder() noexcept;
};

// The rows of `list` as the interface shows them: resolved in the server's order, then stably sorted
// by the list's sort stack.
[[nodiscard]] std::vector<AuctionRow> rows_for(size_t list, const AuctionList& held, std::optional<uint64_t> own,
                                               const RowSources& sources);

// Several entries with one auction id keep the first; the order of the rest is unchanged.
[[nodiscard]] std::vector<AuctionListEntry> unique_auctions(std::span<const AuctionListEntry> entries);

}  // namespace quarnel_app::ui_auction

namespace quarnel_app::ui_session {

// Walking away from the auctioneer closes the house without telling the server.
template <>
struct NpcSession<ui_auction::AuctionOpen> {
    static std::optional<uint64_t> npc(const ui_auction::AuctionOpen& s) { return s.npc; }
    static void close(ui_auction::AuctionOpen& s) { s.clear(); }
};

}  // namespace quarnel_app::ui_session
