// The client-side order of an auction list: the column keys the player clicked, the latest click
// deciding first and earlier clicks breaking ties, the server's order last.
#pragma once

#include <compare>
#include <cstddef>
#include <string_view>
#include <vector>

#include "quarnel_app/interface/ui_auction/rows.hpp"
#include "quarnel_ui/script/auction/state.hpp"

namespace quarnel_app::ui_auction::sort {

using quarnel_ui::script::auction::AuctionSort;

// How two rows compare under one column key ("bid", "name", "level", "buyout", "status", "seller",
// "quality", "duration"; keys are case-sensitive). Any other key finds every pair equal.
[[nodiscard]] std::weak_ordering compare_by(std::string_view key, const AuctionRow& a, const AuctionRow& b) noexcept;

class SortStack {
public:
    // The stack holds this many keys; a new key past them pushes the oldest out.
    static constexpr size_t kMaxKeys = 8;

    // Clicking the front key reverses it; a key further down moves to the front with its direction;
    // a new key goes to the front, not reversed.
    void click(std::string_view key);
    // Sorts the rows in place, stably: the front key first, the server's order when all keys tie.
    void apply(std::vector<AuctionRow>& rows) const;
    // The keys with their directions, the latest click first.
    [[nodiscard]] std::vector<AuctionSort> pairs() const { return pairs_; }
    [[nodiscard]] bool empty() const noexcept { return pairs_.empty(); }

    bool operator==(const SortStack&) const = default;

private:
    std::vector<AuctionSort> pairs_;
};

}  // namespace quarnel_app::ui_auction::sort
