// The cost of building an auction list's rows over the plainest sort of the same rows.
//
// The page holds 1,000 auctions of 200 item templates (qualities 0 to 5, required levels 0 to 60,
// names sharing prefixes) from 40 sellers, a third of them bid on, a tenth by the player, with
// buyouts on most. Every template and name is already cached, as after the first frames of a page.
// The stack is three clicks, "name", then "level", then "quality", so quality decides first and
// level and name break its many ties.
//
// Each iteration resolves every entry into a row and sorts the rows with `SortStack::apply` (both
// timed: the feed and the requests system do both every time they build a list), then shuffles a
// copy of the rows (untimed) and sorts it with std::stable_sort by one integer key per row,
// precomputed once as the row's place in the stack's order. Both end in the same order; the
// baseline neither resolves nor compares anything but integers.
//
// "ratio" is resolving and sorting over the baseline; "rows_us" and "baseline_us" are one of each.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench/shared/key_sort_baseline.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/interface/ui_auction/rows.hpp"
#include "quarnel_app/interface/ui_auction/sort.hpp"

namespace auction_rows_bench {

using quarnel_app::ui_auction::AuctionListEntry;
using quarnel_app::ui_auction::AuctionRow;
using quarnel_app::ui_auction::kBrowseList;
using quarnel_app::ui_auction::RowSources;
using quarnel_app::ui_auction::sort::SortStack;

constexpr size_t kAuctions = 1000;
constexpr uint32_t kTemplates = 200, kSellers = 40;
constexpr uint32_t kFirstEntry = 5000;
constexpr uint64_t kPlayer = 0x1, kFirstSeller = 0x100;

struct Market {
    quarnel_app::items::Items items;
    quarnel_app::names::NameCache names;
    quarnel_app::entities::ItemDisplays displays;
    std::vector<AuctionListEntry> entries;
};

Market market() {
    static const char* const kWords[] = {"Linen", "Wool", "Silk", "Iron", "Copper", "Runed", "Heavy", "Light"};
    static const char* const kKinds[] = {"Cloth", "Bar", "Ore", "Bracers", "Boots", "Belt", "Potion", "Scroll"};
    std::mt19937 random(60);
    Market m;
    for (uint32_t t = 0; t < kTemplates; ++t) {
        quarnel_app::items::ItemInfo info;
        info.name = std::string(kWords[random() % 8]) + " " + kKinds[random() % 8] + (t % 3 ? "" : " of Power");
        info.quality = uint32_t(random() % 6);
        info.required_level = uint32_t(random() % 61);
        info.display_info_id = 100 + t;
        m.items.insert_template(kFirstEntry + t, std::move(info));
    }
    m.names.insert_player(kPlayer, "Ayla", std::nullopt);
    for (uint32_t s = 0; s < kSellers; ++s) m.names.insert_player(kFirstSeller + s, "Seller" + std::to_string(s), std::nullopt);
    m.entries.reserve(kAuctions);
    for (uint32_t i = 0; i < kAuctions; ++i) {
        AuctionListEntry e;
        e.id = 1 + i;
        e.entry = kFirstEntry + uint32_t(random() % kTemplates);
        e.count = 1 + uint32_t(random() % 20);
        e.owner = kFirstSeller + random() % kSellers;
        e.start_bid = 100 + uint32_t(random() % 100000);
        e.min_outbid = e.start_bid / 20;
        e.buyout = random() % 5 ? e.start_bid * 2 : 0;
        e.time_left_ms = uint32_t(random() % 172'800'000);
        if (i % 3 == 0) {
            e.bidder = i % 10 == 0 ? kPlayer : kFirstSeller + random() % kSellers;
            e.current_bid = e.start_bid + e.min_outbid;
        }
        m.entries.push_back(e);
    }
    return m;
}

SortStack clicked_stack() {
    SortStack stack;
    for (const char* key : {"name", "level", "quality"}) stack.click(key);
    return stack;
}

void BM_ResolveAndSortAThreeClickListAgainstOneIntegerKey(benchmark::State& state) {
    const Market m = market();
    const RowSources sources{&m.items, &m.displays, &m.names, nullptr, {}};
    const SortStack stack = clicked_stack();

    // The baseline's key: each row's place in the stack's order.
    std::vector<AuctionRow> ordered = quarnel_app::ui_auction::resolve_rows(kBrowseList, m.entries, kPlayer, sources);
    stack.apply(ordered);
    std::vector<std::pair<uint32_t, AuctionRow>> keyed;
    keyed.reserve(kAuctions);
    for (size_t i = 0; i < ordered.size(); ++i) keyed.emplace_back(uint32_t(i), ordered[i]);

    std::vector<AuctionRow> rows;
    quarnel_bench::time_against_key_sort(
        state, keyed, [](std::mt19937&) {},
        [&] {
            rows = quarnel_app::ui_auction::resolve_rows(kBrowseList, m.entries, kPlayer, sources);
            stack.apply(rows);
            benchmark::DoNotOptimize(rows.data());
        },
        "rows_us");
    quarnel_bench::require_same_order("auction_rows", rows, keyed,
                                      [](const AuctionRow& a, const AuctionRow& b) { return a.auction_id == b.auction_id; });
    state.counters["auctions"] = double(kAuctions);
}

BENCHMARK(BM_ResolveAndSortAThreeClickListAgainstOneIntegerKey)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace auction_rows_bench

BENCHMARK_MAIN();
