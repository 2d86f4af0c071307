// The player's learned gathering abilities the clicks and the world cursor ask about. Least form:
// the values only; the spellbook feed that fills them is not built yet.
#pragma once

#include <cstdint>
#include <optional>

namespace quarnel_app::ui_action {

struct LearnedAbilities {
    std::optional<uint32_t> skinning;
    std::optional<uint32_t> insignia;  // taking a corpse's insignia
};

}  // namespace quarnel_app::ui_action
