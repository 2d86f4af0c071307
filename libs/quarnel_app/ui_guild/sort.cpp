/*
 * Turns a column name into a sort key and keeps the stack of keys in order of choice, moving keys
 * about without adding or dropping one.
 */
#include "quarnel_app/ui_guild/sort.hpp"

#include <algorithm>

#include "quarnel_bytes/ascii_case.hpp"

namespace quarnel_app::ui_guild::sort {

SortField parse_sort_field(std::string_view text) {
    using quarnel_bytes::ascii_iequals;
    static constexpr std::pair<std::string_view, SortField> kNames[] = {
        {"rank", SortField::Rank},   {"level", SortField::Level},   {"zone", SortField::Zone},
        {"class", SortField::Class}, {"group", SortField::Group},   {"online", SortField::Online},
        {"note", SortField::Note},
    };
    for (const auto& [name, field] : kNames)
        if (ascii_iequals(text, name)) return field;
    return SortField::Name;
}

void SortStack::select(SortField field) {
    if (keys.front().field == field) {
        keys.front().reversed ^= 1;
        return;
    }
    auto it = std::ranges::find(keys, field, &SortKey::field);
    if (it == keys.end()) return;
    // Only the keys up to the chosen one shift: from Rank, Level, Name, Zone, choosing Zone gives
    // Zone, Rank, Level, Name, so the earlier choices keep breaking ties in their old order.
    std::rotate(keys.begin(), it, it + 1);
}

}  // namespace quarnel_app::ui_guild::sort
