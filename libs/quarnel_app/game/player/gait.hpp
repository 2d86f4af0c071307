// How the model turns under the player: toward the facing, toward the strafe direction (45° or 90°
// off it), and while standing still lagging at most a quarter turn behind and catching up at eight
// times the turn rate, with the turn-in-place bits the animation reads.
#pragma once

#include <cstdint>

#include "quarnel_app/game/player/player.hpp"

namespace quarnel_app::player::gait {

struct Heading {
    uint32_t flags = 0;  // the frame's movement flags
    float dt = 0;
    bool swim_drive = false;
    bool wishing = false;
    bool airborne = false;
    bool turning = false;  // key turning or turn keys strafe
    float turn_rate = 0;
};

// Eases `body_yaw` and returns the flags with the turn-in-place bits.
uint32_t drive_body_heading(Player& player, const Heading& frame);

}  // namespace quarnel_app::player::gait
