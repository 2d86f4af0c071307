// What the tutorial feed learns of the player's own input: that he moved, that he used mouse look.
// The control loop calls the hooks; the feed takes what they gathered.
#pragma once

#include <cstdint>

namespace quarnel_app::nameplates {

struct InputHooks {
    uint32_t moves = 0;
    uint32_t mouselooks = 0;
    void moved() { ++moves; }
    void mouselooked() { ++mouselooks; }
};

}  // namespace quarnel_app::nameplates
