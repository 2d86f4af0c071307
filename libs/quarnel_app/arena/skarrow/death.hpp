// What a foe's death hands to the loot: the mark on the corpse and the drop message. The foes and
// the blows that kill them write both and the loot reads them, so they stand apart from either.
#pragma once

#include <cstdint>

#include <glm/vec3.hpp>

namespace quarnel_app::skarrow::loot {

// One death's drop (message): where the foe died, its gem value and whether it was a boss.
struct Loot {
    glm::vec3 position{0.0f};
    std::uint32_t experience = 0;
    bool boss = false;
};

// Put on a killed foe: seconds since its death.
struct Dying {
    float time = 0.0f;
};

}  // namespace quarnel_app::skarrow::loot

namespace quarnel_app::skarrow {
using loot::Dying;
using loot::Loot;
}
