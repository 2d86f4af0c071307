// The sort order of the who results: seven keys, most significant first, each ascending or
// descending. The interface promotes a key when a column header is clicked and re-sorts its copy of
// the rows at once; the game-side social module keeps its own chain the same way and sends it back
// with every list.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <string_view>
#include <vector>

namespace quarnel_ui::script::social {
struct WhoInfo;
}  // namespace quarnel_ui::script::social

namespace quarnel_ui::script::who_sort {

enum class WhoSortKey : uint8_t { Zone = 0, Level = 1, Class = 2, Group = 3, Name = 4, Race = 5, Guild = 6 };

// The key whose sort-type word ("zone", "level", "class", "group", "name", "race", "guild") is the
// whole text, letters A-Z compared without case; any other text names the Name key.
[[nodiscard]] WhoSortKey from_sort_type(std::string_view text) noexcept;
[[nodiscard]] std::string_view sort_type_word(WhoSortKey key) noexcept;

struct WhoSortPair {
    WhoSortKey key = WhoSortKey::Zone;
    bool descending = false;
    bool operator==(const WhoSortPair&) const = default;
};

// Every key exactly once; a default chain is zone, level, class, group, name, race, guild, all
// ascending.
class WhoSortChain {
public:
    WhoSortChain() = default;

    [[nodiscard]] const std::array<WhoSortPair, 7>& pairs() const noexcept { return pairs_; }

    // The key of the text goes first: when it is first already its direction flips; otherwise it
    // keeps its direction and the keys it passes move one place back.
    void promote(std::string_view sort_type) noexcept;

    // The first key under which the rows differ decides, reversed when that key is descending.
    // Zone, class and race put an empty text after every other; name and guild have no such rule;
    // texts are compared by bytes with A-Z folded, a prefix first; group never decides.
    [[nodiscard]] std::weak_ordering compare(const social::WhoInfo& a, const social::WhoInfo& b) const noexcept;

    // A stable sort by `compare`.
    void sort(std::vector<social::WhoInfo>& rows) const;

    bool operator==(const WhoSortChain&) const = default;

private:
    std::array<WhoSortPair, 7> pairs_{{
        {WhoSortKey::Zone, false},
        {WhoSortKey::Level, false},
        {WhoSortKey::Class, false},
        {WhoSortKey::Group, false},
        {WhoSortKey::Name, false},
        {WhoSortKey::Race, false},
        {WhoSortKey::Guild, false},
    }};
};

}  // namespace quarnel_ui::script::who_sort
