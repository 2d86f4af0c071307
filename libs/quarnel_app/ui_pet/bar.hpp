// The pet action bar's state, so far only what the spell messages touch: the pet's GUID and the
// pet's own cooldown records. The bar's spell list, action words and mode join it with the pet
// panels.
#pragma once

#include <cstdint>

#include "quarnel_app/spell/cooldowns.hpp"

namespace quarnel_app::ui_pet {

struct PetBar {
    uint64_t pet_guid = 0;  // 0: no pet
    spell::cooldowns::Cooldowns pet_cooldowns;

    // Empties the bar; the cooldown counters keep their values.
    void clear() {
        pet_guid = 0;
        pet_cooldowns.records.clear();
    }
};

}  // namespace quarnel_app::ui_pet
