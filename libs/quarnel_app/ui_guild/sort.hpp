// The roster's sort order: a stack of the eight keys, the most recently chosen first; choosing the
// leading key again reverses it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace quarnel_app::ui_guild::sort {

enum class SortField : uint8_t { Rank = 0, Level = 1, Name = 2, Zone = 3, Class = 4, Group = 5, Online = 6, Note = 7 };

// The key a column name asks for, ignoring ASCII case; any other name sorts by name.
SortField parse_sort_field(std::string_view text);

struct SortKey {
    SortField field = SortField::Name;
    uint8_t reversed = 0;
    bool operator==(const SortKey&) const = default;
};

struct SortStack {
    // Every key exactly once, the primary key first.
    std::array<SortKey, 8> keys{{{SortField::Rank, 0},
                                 {SortField::Level, 0},
                                 {SortField::Name, 0},
                                 {SortField::Zone, 0},
                                 {SortField::Class, 0},
                                 {SortField::Group, 0},
                                 {SortField::Online, 0},
                                 {SortField::Note, 0}}};

    // The leading key flips its direction; another key moves to the front keeping its direction.
    void select(SortField field);
    bool operator==(const SortStack&) const = default;
};

}  // namespace quarnel_app::ui_guild::sort
