// The click stack of an auction list and the column comparisons it sorts by.
#include "quarnel_app/interface/ui_auction/sort.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <utility>

namespace quarnel_app::ui_auction::sort {

namespace {

// `None` stands for a key that names no column; it compares all rows as equal.
enum class Column : uint8_t { Bid, Name, Level, Buyout, Status, Seller, Quality, Duration, None };

constexpr std::array<std::pair<std::string_view, Column>, 8> kColumns{{
    {"bid", Column::Bid},
    {"name", Column::Name},
    {"level", Column::Level},
    {"buyout", Column::Buyout},
    {"status", Column::Status},
    {"seller", Column::Seller},
    {"quality", Column::Quality},
    {"duration", Column::Duration},
}};

Column column_of(std::string_view key) noexcept {
    for (const auto& [text, column] : kColumns)
        if (text == key) return column;
    return Column::None;
}

// The bid a row stands at: the current bid, or the start bid while nobody bid.
uint32_t standing_bid(const AuctionRow& row) noexcept { return row.bid != 0 ? row.bid : row.min_bid; }

// A missing text compares as an empty one, so rows whose name or seller is still unknown come
// first in the unreversed order. The comparison goes by character code: "Zinc" sorts before
// "apple".
std::weak_ordering texts(const std::optional<std::string>& a, const std::optional<std::string>& b) noexcept {
    const std::string_view x = a ? std::string_view(*a) : std::string_view();
    const std::string_view y = b ? std::string_view(*b) : std::string_view();
    return x <=> y;
}

// The operands are swapped because false orders before true: with a true and b false, b <=> a is
// less, which puts a in front.
std::weak_ordering true_first(bool a, bool b) noexcept { return b <=> a; }

std::weak_ordering compare_column(Column column, const AuctionRow& a, const AuctionRow& b) noexcept {
    switch (column) {
    // A row without bids and a start bid of 500 ties with a row whose current bid is 500.
    case Column::Bid: return standing_bid(a) <=> standing_bid(b);
    case Column::Name: return texts(a.name, b.name);
    case Column::Level: return a.required_level <=> b.required_level;
    case Column::Buyout: return b.buyout <=> a.buyout;  // the highest buyout first
    case Column::Status: return true_first(a.high_bidder, b.high_bidder);
    case Column::Seller: return texts(a.seller, b.seller);
    case Column::Quality:
        // Known items go ahead of unknown ones. Two unknown rows must tie here, because their
        // quality of 0 is only a placeholder.
        if (a.known != b.known) return true_first(a.known, b.known);
        if (!a.known) return std::weak_ordering::equivalent;
        return b.quality <=> a.quality;  // the best quality first
    case Column::Duration: return a.time_left <=> b.time_left;
    case Column::None: break;
    }
    return std::weak_ordering::equivalent;
}

}  // namespace

std::weak_ordering compare_by(std::string_view key, const AuctionRow& a, const AuctionRow& b) noexcept {
    return compare_column(column_of(key), a, b);
}

void SortStack::click(std::string_view key) {
    const auto found = std::ranges::find(pairs_, key, &AuctionSort::key);
    // On an empty stack begin and end are the same iterator, so the second test keeps the first
    // click from dereferencing end.
    if (found == pairs_.begin() && found != pairs_.end()) {
        found->reversed = !found->reversed;
        return;
    }
    if (found != pairs_.end()) {
        // Rotating just this range moves the key to the front and shifts the ones ahead of it back
        // by one: with keys a, b, c a click on c gives c, a, b.
        std::rotate(pairs_.begin(), found, found + 1);
        return;
    }
    pairs_.insert(pairs_.begin(), AuctionSort{std::string(key), false});
    // The insert may leave nine keys for a moment; the cut drops the last one, which is the least
    // recently clicked.
    if (pairs_.size() > kMaxKeys) pairs_.resize(kMaxKeys);
}

void SortStack::apply(std::vector<AuctionRow>& rows) const {
    if (pairs_.empty() || rows.size() < 2) return;
    // The key texts are looked up once; keys no column knows never decide, so they are left out.
    struct Step {
        Column column;
        bool reversed;
    };
    std::vector<Step> steps;
    steps.reserve(pairs_.size());
    for (const AuctionSort& pair : pairs_)
        if (const Column column = column_of(pair.key); column != Column::None) steps.push_back({column, pair.reversed});
    if (steps.empty()) return;
    // The sort must be stable: rows that tie under all the steps keep the order they came in.
    std::ranges::stable_sort(rows, [&steps](const AuctionRow& a, const AuctionRow& b) {
        for (const Step& step : steps) {
            const std::weak_ordering order = compare_column(step.column, a, b);
            // The direction is applied to each key separately, not to the finished list, so
            // reversing one key leaves tied rows in place. Both tests are strict, as the sort
            // requires: equal rows are never reported as less.
            if (order != 0) return step.reversed ? order > 0 : order < 0;
        }
        return false;
    });
}

}  // namespace quarnel_app::ui_auction::sort
