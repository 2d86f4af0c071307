// The trade-skill window's resources: the open skill line, the recipe being cast again and again,
// and the names of the spell focus objects recipes require.
#pragma once

#include <cstdint>
#include <optional>

#include "quarnel_formats/spell_focus.hpp"

namespace quarnel_app::ui_tradeskill {

struct TradeSkillOpen {
    std::optional<uint32_t> line;  // none: closed
};

// The recipe being repeated and how many casts are still wanted; (0, 0): nothing repeats.
struct TradeSkillRepeat {
    uint32_t spell = 0;
    uint32_t remaining = 0;
    void clear() { *this = {}; }
    bool operator==(const TradeSkillRepeat&) const = default;
};

// Present only when SpellFocusObject.dbc could be read.
struct SpellFocus {
    quarnel_formats::spell_focus::SpellFocusCatalog catalog;
};

}  // namespace quarnel_app::ui_tradeskill
