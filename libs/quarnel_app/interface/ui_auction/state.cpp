/*
 * Holds the state of an open auction house and turns a held list into display rows. A greeting
 * opens the house, results replace lists and raise flags, and clearing resets everything but the
 * queued lines.
 */
#include "quarnel_app/interface/ui_auction/state.hpp"

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace quarnel_app::ui_auction {

void AuctionOpen::open(uint64_t auctioneer, uint32_t house) {
    if (npc != auctioneer) {
        npc = auctioneer;
        lists = {};
    }
    house_id = house;
    next_query_at.reset();
    shown = true;
}

void AuctionOpen::set_list(size_t list, std::vector<AuctionListEntry> entries, uint32_t total) {
    auto& held = lists.at(list);
    const uint64_t held_count = entries.size();
    // The count is read before the entries are moved away. A reported total of 3 with 50 entries
    // is stored as 50.
    held.total = static_cast<uint32_t>(std::min<uint64_t>(std::max<uint64_t>(total, held_count), UINT32_MAX));
    held.entries = std::move(entries);
    held.received = true;
    list_changed.at(list) = true;
}

void AuctionOpen::clear() {
    // The reset below replaces the whole object, so the lines are moved out first and put back
    // afterwards.
    auto kept = std::move(lines);
    *this = AuctionOpen{};
    lines = std::move(kept);
}

void AuctionOpen::refresh_owner() noexcept {
    if (lists[kOwnerList].received) owner_refresh = true;
}

void AuctionOpen::refresh_bidder() noexcept {
    if (lists[kBidderList].received) bidder_refresh = true;
}

std::vector<AuctionRow> rows_for(size_t list, const AuctionList& held, std::optional<uint64_t> own,
                                 const RowSources& sources) {
    auto rows = resolve_rows(list, held.entries, own, sources);
    // Sorting comes after resolving because the columns compare resolved values such as name and
    // quality.
    held.sort.apply(rows);
    return rows;
}

std::vector<AuctionListEntry> unique_auctions(std::span<const AuctionListEntry> entries) {
    std::vector<AuctionListEntry> kept;
    kept.reserve(entries.size());
    std::unordered_set<uint32_t> seen;
    // The insert reports false for an id already seen, which skips the later duplicate.
    for (const auto& e : entries)
        if (seen.insert(e.id).second) kept.push_back(e);
    return kept;
}

}  // namespace quarnel_app::ui_auction
