// The two input readers the control loop calls first: the look bits the camera reads (which mouse
// latches and movement keys are in play) and the move axes (forward, strafe and turning from the key
// bindings and the mouse), with the autorun toggle and its cancels.
#pragma once

#include <cstdint>
#include <span>

#include "quarnel_app/game/bindings/script_input.hpp"
#include "quarnel_app/game/player/camera.hpp"
#include "quarnel_app/game/player/player.hpp"

namespace quarnel_app::player::input {

using bindings::BindingsState;

namespace look_bits {
inline constexpr uint32_t Right = 0x1, Left = 0x2, Forward = 0x10, Backward = 0x20, StrafeLeft = 0x40,
                          StrafeRight = 0x80, TurnLeft = 0x100, TurnRight = 0x200, Autorun = 0x1000,
                          ServerRide = 0x100000, ControlLost = 1u << 29;
}

struct LookInput {
    uint32_t bits = 0;
    bool mouse_steer = false;
};

struct MoveAxes {
    int32_t forward = 0;
    int32_t strafe = 0;  // positive right
    bool turn_keys_strafe = false;
    bool key_turning = false;
    bool moving = false;
    bool autorun_switched_on = false;
    bool strafe_left_held = false, strafe_right_held = false;
    bool turn_left_held = false, turn_right_held = false;
    bool operator==(const MoveAxes&) const = default;
};

// The mouse buttons as the move axes see them: the platform codes of held buttons beyond the five
// named ones, logged as unmapped.
struct MouseButtons {
    std::span<const uint16_t> other_held = {};
};

LookInput look_input(const BindingsState& bindings, const Player& player, const camera::CameraControl& control);

// Toggles and cancels `autorun` on the player.
MoveAxes move_axes(const BindingsState& bindings, const MouseButtons& mouse, Player& player,
                   const camera::CameraControl& control, bool mouse_steer, bool allowed, bool may_act);

}  // namespace quarnel_app::player::input

namespace quarnel_app::player::input {

// The keyboard turn of one frame: +1 for TurnLeft alone, −1 for TurnRight alone, 0 for both, times
// the turn rate and the frame time, at 0.75 of the rate while moving, jumping or falling.
float key_turn(const MoveAxes& axes, float turn_rate, float dt, bool moving_or_airborne);

}  // namespace quarnel_app::player::input
