// Auction display rows: an auction list as the server sends it holds ids and GUIDs only; a row adds
// the item's template, its name with the random-property suffix, icon and link, the time-left band
// and who sold and who holds the highest bid. The feed and the requests system both build rows this
// way, so that a row number the interface names is the row the player saw.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "quarnel_app/session/items/enchant_lines.hpp"
#include "quarnel_protocol/messages/mail.hpp"
#include "quarnel_ui/script/auction/state.hpp"

namespace quarnel_app::entities {
struct ItemDisplays;
}
namespace quarnel_app::items {
struct Items;
}
namespace quarnel_app::names {
struct NameCache;
}
namespace quarnel_app::net {
struct NetCommands;
}

namespace quarnel_app::ui_auction {

using quarnel_protocol::messages::mail::AuctionListEntry;
using quarnel_ui::script::auction::AuctionHighBidder;

// The list numbers the interface uses: browse, the player's bids, the player's own auctions.
inline constexpr size_t kBrowseList = 0, kBidderList = 1, kOwnerList = 2;

// One display row of an auction list.
struct AuctionRow {
    std::optional<std::string> name;    // with its random-property suffix; none while the template is unknown
    std::optional<std::string> icon;    // the template's inventory icon
    std::optional<std::string> seller;  // none until the name cache knows the owner
    std::optional<std::string> link;    // none while the name is unknown
    AuctionHighBidder bidder;           // as far as the interface shows it
    bool known = false;                 // the item template is known
    uint32_t quality = 0;               // 0 while unknown
    uint32_t auction_id = 0;
    uint32_t entry = 0;
    uint32_t random_property_id = 0;
    uint32_t count = 0;
    uint32_t required_level = 0;  // 0 while unknown
    uint32_t min_bid = 0;         // copper
    uint32_t min_increment = 0;   // copper
    uint32_t buyout = 0;          // copper; 0 for no buyout
    uint32_t bid = 0;             // copper; 0 while nobody bid
    uint32_t time_left = 0;       // band 1 (short) to 4 (very long)
    bool high_bidder = false;     // the player's GUID is known and holds the highest bid
    bool operator==(const AuctionRow&) const = default;
};

// What a row is resolved against; every pointer may be null except `items` and `names`.
struct RowSources {
    const items::Items* items = nullptr;
    const entities::ItemDisplays* displays = nullptr;
    const names::NameCache* names = nullptr;
    net::NetCommands* commands = nullptr;  // unknown templates and names are asked through it
    items::RollCatalogs rolls;
};

// The time-left band of a time left in milliseconds: 1 under 30 minutes, 2 under 2 hours, 3 under
// 8 hours, 4 up to 7 days; 7 days and more is out of range and counted as short.
[[nodiscard]] uint32_t time_left_band(uint32_t ms) noexcept;

// One entry of list `list` as a row; `own` is the player's GUID when known. Asks the server once
// for an unknown template and once for an unknown name.
[[nodiscard]] AuctionRow resolve_row(size_t list, const AuctionListEntry& entry, std::optional<uint64_t> own,
                                     const RowSources& sources);
// Every entry of a list resolved, in the server's order.
[[nodiscard]] std::vector<AuctionRow> resolve_rows(size_t list, std::span<const AuctionListEntry> entries,
                                                   std::optional<uint64_t> own, const RowSources& sources);

// The row as the script host holds it.
[[nodiscard]] quarnel_ui::script::auction::AuctionItemRow to_script_row(const AuctionRow& row);

}  // namespace quarnel_app::ui_auction
