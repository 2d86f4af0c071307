// The roster's key stack: key words, selection and the row order it gives.
#include "quarnel_app/game/ui_guild/sort.hpp"

#include <algorithm>
#include <utility>

#include "quarnel_bytes/ascii_case.hpp"
#include "quarnel_bytes/ascii_order.hpp"

namespace quarnel_app::ui_guild::sort {

namespace {

// Seven words for eight keys: "name" is left out because parse_sort_field falls back to Name for
// every word it does not find here.
constexpr std::array<std::pair<std::string_view, SortField>, 7> kWords{{
    {"rank", SortField::Rank},
    {"level", SortField::Level},
    {"zone", SortField::Zone},
    {"class", SortField::Class},
    {"group", SortField::Group},
    {"online", SortField::Online},
    {"note", SortField::Note},
}};

// A named zone or class before an unnamed one.
std::weak_ordering named_first(std::string_view a, std::string_view b) noexcept {
    // Without this test an empty name would sort first, being a prefix of every other. Two empty
    // names go on to icmp and tie.
    if (a.empty() != b.empty()) return a.empty() ? std::weak_ordering::greater : std::weak_ordering::less;
    return icmp(a, b);
}

std::weak_ordering online_first(bool a, bool b) noexcept {
    if (a == b) return std::weak_ordering::equivalent;
    return a ? std::weak_ordering::less : std::weak_ordering::greater;
}

std::weak_ordering by_field(SortField field, const RosterRow& a, const RosterRow& b) noexcept {
    switch (field) {
    // The operands are swapped to get the descending order: for ranks 9 and 0 this compares 0 with
    // 9, which is less, so the row of rank 9 comes first.
    case SortField::Rank: return b.rank <=> a.rank;  // the lowest rank first, the guild master last
    case SortField::Level: return a.level <=> b.level;
    case SortField::Name: return icmp(a.name, b.name);
    case SortField::Zone: return named_first(a.zone_name, b.zone_name);
    case SortField::Class: return named_first(a.class_name, b.class_name);
    // Rows always tie here, so compare goes on to the next key.
    case SortField::Group: return std::weak_ordering::equivalent;
    case SortField::Online:
        // `offline_days` is read only when both rows are offline; two online rows tie and the next
        // key decides.
        if (a.online || b.online) return online_first(a.online, b.online);
        // The most recently online first; the total order keeps odd values (NaN) in one place.
        return std::strong_order(a.offline_days, b.offline_days);
    case SortField::Note: return icmp(a.public_note, b.public_note);
    }
    return std::weak_ordering::equivalent;
}

}  // namespace

SortField parse_sort_field(std::string_view word) noexcept {
    for (const auto& [text, field] : kWords)
        if (quarnel_bytes::ascii_iequals(word, text)) return field;
    return SortField::Name;
}

void SortStack::select(SortField field) noexcept {
    const auto found = std::ranges::find(keys, field, &SortKey::field);
    if (found == keys.end()) return;  // every key is on the stack
    if (found == keys.begin()) {
        // Stays 0 or 1, because compare reverses only on exactly 1.
        found->reversed = found->reversed == 0 ? 1 : 0;
        return;
    }
    // Rotates only the range up to the found key: choosing Zone in rank, level, name, zone, class
    // gives zone, rank, level, name, class. The whole SortKey moves, so a reversed key is still
    // reversed on top, and no key is lost or doubled.
    std::rotate(keys.begin(), found, found + 1);
}

std::weak_ordering SortStack::compare(const RosterRow& a, const RosterRow& b, bool show_offline) const noexcept {
    // Tested outside the key loop, so that reversing a key, Online included, cannot bring offline
    // rows to the front.
    if (!show_offline && a.online != b.online) return online_first(a.online, b.online);
    for (const SortKey& key : keys) {
        const std::weak_ordering order = by_field(key.field, a, b);
        // Comparing 0 with the result swaps less and greater. Only the deciding key's flag
        // matters; the flags of tied keys before it have no effect.
        if (order != 0) return key.reversed == 1 ? 0 <=> order : order;
    }
    return std::weak_ordering::equivalent;
}

void SortStack::order(std::vector<RosterRow>& rows, bool show_offline) const {
    // std::sort requires a strict order, so equal rows must yield false: `< 0`, not `<= 0`. The
    // NaN-proof comparison in by_field is needed for the same reason.
    std::sort(rows.begin(), rows.end(),
              [this, show_offline](const RosterRow& a, const RosterRow& b) { return compare(a, b, show_offline) < 0; });
}

std::weak_ordering icmp(std::string_view a, std::string_view b) noexcept { return quarnel_bytes::ascii_compare_ci(a, b); }

}  // namespace quarnel_app::ui_guild::sort
