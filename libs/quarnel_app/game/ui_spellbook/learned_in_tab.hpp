// Spells learned since the spellbook feed last rebuilt the book, in the order they were learned: the
// spell handlers append, and the feed takes the whole list on each rebuild to flash the tabs the
// spells landed in.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace quarnel_app::ui_spellbook {

struct LearnedInTab {
    std::vector<uint32_t> spells;

    // The whole list; the resource is left empty.
    [[nodiscard]] std::vector<uint32_t> take() { return std::exchange(spells, {}); }
};

}  // namespace quarnel_app::ui_spellbook
