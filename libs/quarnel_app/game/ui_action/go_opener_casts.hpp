// Openings of locked game objects chosen by a click: a spell cast at the object or the use of a key
// from the bags, carried out later in the frame by the action module (ui_action::drain_go_openers).
#pragma once

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace quarnel_app::ui_action {

struct SpellAtObject {
    uint64_t object = 0;
    uint32_t spell = 0;
    bool operator==(const SpellAtObject&) const = default;
};

struct KeyUse {
    uint64_t key = 0;
    uint8_t bag = 0;
    uint8_t slot = 0;
    uint32_t entry = 0;
    uint8_t use_spell_index = 0;
    uint64_t object = 0;
    std::optional<uint32_t> use_spell;
    uint32_t start_quest = 0;
    bool flag_2000 = false;
    bool operator==(const KeyUse&) const = default;
};

using GoOpener = std::variant<SpellAtObject, KeyUse>;

// One list in the order the clicks chose them: a cast and a key use queued in the same frame are
// carried out in that order, not grouped by kind.
struct GoOpenerCasts {
    std::vector<GoOpener> entries;
};

}  // namespace quarnel_app::ui_action
