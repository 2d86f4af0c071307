// The who results' sort chain: key words, promotion and the row order it gives.
#include "quarnel_ui/script/who_sort/who_sort.hpp"

#include <algorithm>
#include <string>

#include "quarnel_bytes/ascii_case.hpp"
#include "quarnel_bytes/ascii_order.hpp"
#include "quarnel_ui/script/social/state.hpp"

namespace quarnel_ui::script::who_sort {

namespace who_sort_detail {

// Indexed by the numeric value of WhoSortKey: from_sort_type casts an index to a key and
// sort_type_word does the reverse, so the words must stay in the enum's order.
constexpr std::array<std::string_view, 7> kWords{"zone", "level", "class", "group", "name", "race", "guild"};

// An empty text sorts after every other one (blank zones, classes and races go last).
std::weak_ordering empty_last(std::string_view a, std::string_view b) noexcept {
    // Exactly one text is empty here, so testing `a` is enough: "" against "Mage" gives greater.
    if (a.empty() != b.empty()) return a.empty() ? std::weak_ordering::greater : std::weak_ordering::less;
    if (a.empty()) return std::weak_ordering::equivalent;
    return quarnel_bytes::ascii_compare_ci(a, b);
}

std::weak_ordering by_key(WhoSortKey key, const social::WhoInfo& a, const social::WhoInfo& b) noexcept {
    switch (key) {
    case WhoSortKey::Zone: return empty_last(a.zone, b.zone);
    case WhoSortKey::Level: return a.level <=> b.level;
    case WhoSortKey::Class: return empty_last(a.class_name, b.class_name);
    // A tie hands the decision to the next pair, so a promoted group key leaves the order to the
    // keys behind it.
    case WhoSortKey::Group: return std::weak_ordering::equivalent;
    case WhoSortKey::Name: return quarnel_bytes::ascii_compare_ci(a.name, b.name);
    case WhoSortKey::Race: return empty_last(a.race, b.race);
    case WhoSortKey::Guild: return quarnel_bytes::ascii_compare_ci(a.guild, b.guild);
    }
    return std::weak_ordering::equivalent;
}

}  // namespace who_sort_detail

WhoSortKey from_sort_type(std::string_view text) noexcept {
    for (size_t i = 0; i < who_sort_detail::kWords.size(); ++i) {
        if (quarnel_bytes::ascii_iequals(text, who_sort_detail::kWords[i])) return WhoSortKey(i);
    }
    return WhoSortKey::Name;
}

std::string_view sort_type_word(WhoSortKey key) noexcept {
    const auto index = static_cast<size_t>(key);
    // A value cast from outside the enum gives an empty view instead of reading past the table.
    return index < who_sort_detail::kWords.size() ? who_sort_detail::kWords[index] : std::string_view{};
}

void WhoSortChain::promote(std::string_view sort_type) noexcept {
    const WhoSortKey key = from_sort_type(sort_type);
    const auto found = std::find_if(pairs_.begin(), pairs_.end(), [key](const WhoSortPair& p) { return p.key == key; });
    if (found == pairs_.end()) return;  // every key is in the chain; kept for safety
    if (found == pairs_.begin()) {
        found->descending = !found->descending;
        return;
    }
    // Only the range up to `found` rotates, so the passed keys keep their relative order as
    // tie-breakers: promoting "class" on a default chain gives class, zone, level, group and the
    // rest unchanged.
    std::rotate(pairs_.begin(), found, found + 1);
}

std::weak_ordering WhoSortChain::compare(const social::WhoInfo& a, const social::WhoInfo& b) const noexcept {
    for (const WhoSortPair& pair : pairs_) {
        const std::weak_ordering order = who_sort_detail::by_key(pair.key, a, b);
        // `0 <=> order` swaps less and greater. The empty-text rule is reversed with it, so a
        // descending zone key puts blank zones first.
        if (order != 0) return pair.descending ? 0 <=> order : order;
    }
    return std::weak_ordering::equivalent;
}

void WhoSortChain::sort(std::vector<social::WhoInfo>& rows) const {
    if (rows.size() < 2) return;
    // Stability keeps rows that tie under all seven keys in their incoming order. The strict `< 0`
    // makes equivalent rows compare false both ways, as the algorithm requires.
    std::stable_sort(rows.begin(), rows.end(),
                     [this](const social::WhoInfo& a, const social::WhoInfo& b) { return compare(a, b) < 0; });
}

}  // namespace quarnel_ui::script::who_sort
