// The auction house as the game side stores it: its browse, bidder and owner lists, and the item in
// the sell slot.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarnel_ui::script::auction {

// One row of an auction list.
struct AuctionItemRow {
    std::optional<std::string> name{};
    uint32_t item_id = 0;
    uint32_t random_property = 0;
    bool operator==(const AuctionItemRow&) const = default;
};

// One auction list; the first row is index 1.
struct AuctionListState {
    std::vector<AuctionItemRow> rows{};
    bool operator==(const AuctionListState&) const = default;
};

// The three lists in the order browse, bidder, owner (see `list_index_of`).
inline constexpr size_t kAuctionLists = 3;

// The open auction house.
struct AuctionState {
    std::array<AuctionListState, kAuctionLists> lists{};
    bool operator==(const AuctionState&) const = default;
};

// The item placed in the auction sell slot.
struct AuctionSellItem {
    uint32_t item_id = 0;  // 0: empty
    bool operator==(const AuctionSellItem&) const = default;
};

// The list a script's type word names: "list" 0 (browse), "bidder" 1, "owner" 2; the words are exact
// and case-sensitive, anything else names no list.
inline std::optional<size_t> list_index_of(std::string_view type) {
    if (type == "list") return 0;
    if (type == "bidder") return 1;
    if (type == "owner") return 2;
    return std::nullopt;
}

}  // namespace quarnel_ui::script::auction
