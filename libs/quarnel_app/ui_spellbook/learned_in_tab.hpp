// Spells learned this session in the order they were learned, for the spellbook's flashing tabs.
#pragma once

#include <cstdint>
#include <vector>

namespace quarnel_app::ui_spellbook {

struct LearnedInTab {
    std::vector<uint32_t> spells;
};

}  // namespace quarnel_app::ui_spellbook
