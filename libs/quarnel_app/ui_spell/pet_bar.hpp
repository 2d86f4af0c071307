// The pet action bar's state as the spell messages reach it: the pet's GUID and the pet's own
// cooldowns. Least form: the bar's slots and its feed are not built yet.
#pragma once

#include <cstdint>
#include <optional>

#include "quarnel_app/spell/cooldowns.hpp"

namespace quarnel_app::ui_spell {

struct PetBar {
    std::optional<uint64_t> pet;
    spell::cooldowns::Cooldowns cooldowns;
};

}  // namespace quarnel_app::ui_spell
