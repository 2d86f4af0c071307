// Auction entries into display rows.
#include "quarnel_app/interface/ui_auction/rows.hpp"

#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/ui_items/positions.hpp"

namespace quarnel_app::ui_auction {

namespace {

namespace bidder = quarnel_ui::script::auction::bidder;

// Milliseconds in unsigned 32-bit arithmetic; the largest product, seven days, is 604,800,000 and
// so fits well below the type's limit.
constexpr uint32_t kThirtyMinutesMs = 30u * 60u * 1000u;
constexpr uint32_t kTwoHoursMs = 2u * 60u * 60u * 1000u;
constexpr uint32_t kEightHoursMs = 8u * 60u * 60u * 1000u;
constexpr uint32_t kSevenDaysMs = 7u * 24u * 60u * 60u * 1000u;

// A zero GUID returns none before the cache is consulted, so an auction without a bidder causes no
// name request. Otherwise the command queue is passed along for names the cache still lacks.
std::optional<std::string> name_of(uint64_t guid, const RowSources& sources) {
    if (guid == 0 || sources.names == nullptr) return std::nullopt;
    return sources.names->resolve(guid, sources.commands);
}

// Who the interface shows as holding the highest bid. The owner of an auction sees the bidder's
// name; everyone else only learns whether the bid is their own.
AuctionHighBidder bidder_of(size_t list, const AuctionListEntry& entry, std::optional<uint64_t> own,
                            const RowSources& sources) {
    // Without the player's GUID neither comparison below can be made, so even a row of the owner
    // list shows nobody.
    if (!own) return bidder::Nobody{};
    if (list == kOwnerList && *own == entry.owner) {
        if (entry.bidder == 0) return bidder::Nobody{};
        // While the bidder's name is unresolved the row shows nobody, although a bid exists; a
        // later resolve of the same entry can fill the name in.
        if (auto name = name_of(entry.bidder, sources)) return bidder::Named{std::move(*name)};
        return bidder::Nobody{};
    }
    if (*own == entry.bidder) return bidder::Player{};
    return bidder::Nobody{};
}

}  // namespace

// The bounds are tested in rising order and each one belongs to the band above it: 1,799,999 ms
// gives 1, 1,800,000 gives 2, 7,200,000 gives 3 and 28,800,000 gives 4. The out-of-range test has
// to come first, since 604,800,000 would otherwise fall through to 4.
uint32_t time_left_band(uint32_t ms) noexcept {
    if (ms < kThirtyMinutesMs || ms >= kSevenDaysMs) return 1;
    if (ms < kTwoHoursMs) return 2;
    if (ms < kEightHoursMs) return 3;
    return 4;
}

// Fills the row in two stages. What the entry itself carries, plus seller and bidder, is set
// unconditionally; what needs the item template follows only once that template is found.
AuctionRow resolve_row(size_t list, const AuctionListEntry& entry, std::optional<uint64_t> own,
                       const RowSources& sources) {
    AuctionRow row;
    row.auction_id = entry.id;
    row.entry = entry.entry;
    row.random_property_id = entry.random_property;
    row.count = entry.count;
    row.min_bid = entry.start_bid;
    row.min_increment = entry.min_outbid;
    row.buyout = entry.buyout;
    row.bid = entry.current_bid;
    row.time_left = time_left_band(entry.time_left_ms);
    // Compared in the same way for all lists, unlike the bidder below, whose form depends on the
    // list. The status column sorts by this flag.
    row.high_bidder = own && *own == entry.bidder;
    row.seller = name_of(entry.owner, sources);
    row.bidder = bidder_of(list, entry, own, sources);

    const items::ItemInfo* info =
        sources.items ? sources.items->template_of(entry.entry, 0, sources.commands) : nullptr;
    // A row without a template is still returned, with its bids and ids usable, but with no name,
    // link or icon and `known` left false.
    if (info == nullptr) return row;
    row.known = true;
    row.quality = info->quality;
    row.required_level = info->required_level;
    row.name = sources.rolls.name(info->name, static_cast<int32_t>(entry.random_property));
    // The link is built from the finished name, so the name must be assigned before this call
    // dereferences it.
    row.link = ui_items::item_link_full(entry.entry, entry.enchantment, entry.random_property, entry.suffix_factor,
                                        *row.name, info->quality);
    // A missing display catalog, display row or icon leaves only the icon empty; the rest of the
    // row stands.
    if (sources.displays)
        if (const auto* display = sources.displays->catalog.get(info->display_info_id); display && display->icon)
            row.icon = display->icon;
    return row;
}

std::vector<AuctionRow> resolve_rows(size_t list, std::span<const AuctionListEntry> entries,
                                     std::optional<uint64_t> own, const RowSources& sources) {
    std::vector<AuctionRow> rows;
    rows.reserve(entries.size());
    // One row is made per entry and none is skipped, so until a sort is applied row i describes
    // entry i.
    for (const AuctionListEntry& entry : entries) rows.push_back(resolve_row(list, entry, own, sources));
    return rows;
}

quarnel_ui::script::auction::AuctionItemRow to_script_row(const AuctionRow& row) {
    quarnel_ui::script::auction::AuctionItemRow out;
    out.name = row.name;
    out.texture = row.icon;
    out.owner = row.seller;
    out.link = row.link;
    out.high_bidder = row.bidder;
    // Quality is handed over only for a known template, which keeps an unknown item apart from one
    // whose quality really is 0. The required level has no such guard and goes out as 0.
    if (row.known) out.quality = row.quality;
    out.auction_id = row.auction_id;
    out.item_id = row.entry;
    out.random_property = row.random_property_id;
    out.count = row.count;
    out.required_level = row.required_level;
    out.min_bid = row.min_bid;
    out.min_increment = row.min_increment;
    out.buyout = row.buyout;
    out.bid = row.bid;
    out.time_left = row.time_left;
    return out;
}

}  // namespace quarnel_app::ui_auction
