// The auction house as the game side stores it (the browse, bidder and owner lists, the browse
// categories), the item in the sell slot, and the requests the auction functions leave for the game
// side.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace quarnel_ui::script::auction {

// Who holds the highest bid on an auction.
namespace bidder {
struct Nobody {
    bool operator==(const Nobody&) const = default;
};
// The player (browse and bidder lists).
struct Player {
    bool operator==(const Player&) const = default;
};
// The bidder's name (owner list).
struct Named {
    std::string name{};
    bool operator==(const Named&) const = default;
};
}  // namespace bidder
using AuctionHighBidder = std::variant<bidder::Nobody, bidder::Player, bidder::Named>;

// One row of an auction list.
struct AuctionItemRow {
    std::optional<std::string> name{};  // with its random-property suffix; none while the template is unknown
    std::optional<std::string> texture{};
    std::optional<std::string> owner{};  // none while the seller's name is unknown
    std::optional<std::string> link{};
    AuctionHighBidder high_bidder{};
    std::optional<uint32_t> quality{};  // none while the template is unknown
    uint32_t auction_id = 0;            // the server's; selections and requests name the row by it
    uint32_t item_id = 0;
    uint32_t random_property = 0;
    uint32_t count = 0;
    uint32_t required_level = 0;
    uint32_t min_bid = 0;        // copper
    uint32_t min_increment = 0;  // copper
    uint32_t buyout = 0;         // copper
    uint32_t bid = 0;            // copper
    uint32_t time_left = 0;      // class 1-4
    bool operator==(const AuctionItemRow&) const = default;
};

// A sort key the game side applied, with its direction.
struct AuctionSort {
    std::string key{};
    bool reversed = false;
    bool operator==(const AuctionSort&) const = default;
};

// One auction list: the rows of the current page in display order (sorted by the game side), the
// sort keys applied, and the number of auctions of the whole query over all pages.
struct AuctionListState {
    std::vector<AuctionItemRow> rows{};
    std::vector<AuctionSort> sorts{};
    uint32_t total = 0;
    // The direction of the first sort entry whose key is `key` byte for byte; false when none is.
    [[nodiscard]] bool reversed(std::string_view key) const {
        for (const AuctionSort& sort : sorts)
            if (sort.key == key) return sort.reversed;
        return false;
    }
    bool operator==(const AuctionListState&) const = default;
};

// The three lists in the order browse, bidder, owner (see `list_index_of`).
inline constexpr size_t kAuctionLists = 3;

// The open auction house.
struct AuctionState {
    std::array<AuctionListState, kAuctionLists> lists{};
    uint32_t deposit_percent = 0;  // this house's deposit rate; 0 when unknown
    bool operator==(const AuctionState&) const = default;
};

// A browse sub-category (an item sub-class).
struct AuctionSubCategory {
    std::string name{};
    uint32_t subclass_id = 0;
    bool has_inventory_types = false;  // opens into the inventory-type filter
    bool operator==(const AuctionSubCategory&) const = default;
};

// A browse category (an item class).
struct AuctionCategory {
    std::string name{};
    std::vector<AuctionSubCategory> subclasses{};
    uint32_t class_id = 0;
    bool expandable = false;  // opens into sub-classes
    bool operator==(const AuctionCategory&) const = default;
};

// The pending browse query; the filters a script left out are none (the levels and page 0).
struct AuctionQuery {
    std::string name{};
    std::optional<uint32_t> inventory_type{};
    std::optional<uint32_t> class_id{};
    std::optional<uint32_t> subclass_id{};
    std::optional<uint32_t> quality{};
    uint32_t min_level = 0;
    uint32_t max_level = 0;
    uint32_t page = 0;
    bool usable_only = false;
    bool operator==(const AuctionQuery&) const = default;
};

// A script's wish to sort a list (0-2) by a key.
struct AuctionSortRequest {
    size_t list = 0;
    std::string key{};
    bool operator==(const AuctionSortRequest&) const = default;
};

// A bid on a row (1-based, as passed) of a list (0-2), with the auction that row showed at the call
// (0 when there was none): the rows may be re-sorted before the game side takes the bid.
struct AuctionBid {
    size_t list = 0;
    uint32_t index = 0;
    uint32_t amount = 0;  // copper
    uint32_t auction_id = 0;
    bool operator==(const AuctionBid&) const = default;
};

// A cancel of a row (1-based, as passed) of the owner list, with that row's auction at the call (0
// when there was none).
struct AuctionCancel {
    uint32_t index = 0;
    uint32_t auction_id = 0;
    bool operator==(const AuctionCancel&) const = default;
};

// A new auction of the sell slot's item, each value as passed.
struct AuctionStart {
    uint32_t min_bid = 0;   // copper
    uint32_t buyout = 0;    // copper
    uint32_t duration = 0;  // minutes
    bool operator==(const AuctionStart&) const = default;
};

// What the sell slot shows.
struct AuctionSellItemInfo {
    std::string name{};  // from the item's link; empty without one
    std::optional<std::string> texture{};
    int64_t quality = -1;  // -1 without one
    uint32_t count = 1;
    bool usable = false;
    uint32_t price = 0;  // the vendor price of the whole stack, saturated; 0 without the template
    bool operator==(const AuctionSellItemInfo&) const = default;
};

// Everything the auction functions ask of the game side until it takes them. The query, the page
// queries and the start are single slots (the latest call wins); sorts, bids and cancels queue up.
struct AuctionRequests {
    std::optional<AuctionQuery> query{};
    std::vector<AuctionSortRequest> sorts{};
    std::optional<uint32_t> owner_query{};   // page
    std::optional<uint32_t> bidder_query{};  // page
    std::vector<AuctionBid> bids{};
    std::vector<AuctionCancel> cancels{};
    std::optional<AuctionStart> start{};
    bool close = false;
};

// The inventory-type filter of the browse query: index 1-14, its inventory type and global string.
inline constexpr std::array<std::pair<uint32_t, std::string_view>, 14> kAuctionInvTypes{{
    {1, "INVTYPE_HEAD"},
    {2, "INVTYPE_NECK"},
    {3, "INVTYPE_SHOULDER"},
    {4, "INVTYPE_BODY"},
    {5, "INVTYPE_CHEST"},
    {6, "INVTYPE_WAIST"},
    {7, "INVTYPE_LEGS"},
    {8, "INVTYPE_FEET"},
    {9, "INVTYPE_WRIST"},
    {10, "INVTYPE_HAND"},
    {11, "INVTYPE_FINGER"},
    {12, "INVTYPE_TRINKET"},
    {16, "INVTYPE_CLOAK"},
    {23, "INVTYPE_HOLDABLE"},
}};

// The list a script's type word names: "list" 0 (browse), "bidder" 1, "owner" 2; the words are exact
// and case-sensitive, anything else names no list.
inline std::optional<size_t> list_index_of(std::string_view type) {
    if (type == "list") return 0;
    if (type == "bidder") return 1;
    if (type == "owner") return 2;
    return std::nullopt;
}

}  // namespace quarnel_ui::script::auction
