/*
 * Turns key bindings and mouse latches into look bits, movement axes and a keyboard turn angle.
 * `look_input` leaves the player unchanged, and its `mouse_steer` is meant as the argument of the
 * same name to `move_axes`, which does write `autorun`. `key_turn` then works from the held turn
 * keys recorded in those axes.
 */
#include "quarnel_app/game/player/input.hpp"

#include "engine/core/log.hpp"

namespace quarnel_app::player::input {

using bindings::Input;

LookInput look_input(const BindingsState& b, const Player& p, const camera::CameraControl& c) {
    const bool steering = b.steering();
    LookInput out;
    uint32_t bits = 0;
    if ((c.right_latched || c.script_mouselook) || steering) bits |= look_bits::Right;
    if (c.left_latched || steering) bits |= look_bits::Left;
    if (b.pressed(Input::MoveForward) || p.auto_forward) bits |= look_bits::Forward;
    if (b.pressed(Input::MoveBackward)) bits |= look_bits::Backward;
    if (b.pressed(Input::StrafeLeft)) bits |= look_bits::StrafeLeft;
    if (b.pressed(Input::StrafeRight)) bits |= look_bits::StrafeRight;
    if (b.pressed(Input::TurnLeft)) bits |= look_bits::TurnLeft;
    if (b.pressed(Input::TurnRight)) bits |= look_bits::TurnRight;
    // Run before `move_axes`, this reports autorun as it stood before the current frame's toggle
    // and cancels.
    if (p.autorun) bits |= look_bits::Autorun;
    if (p.server_ride) bits |= look_bits::ServerRide;
    if (p.control_lost) bits |= look_bits::ControlLost;
    out.bits = bits;
    // With the right latch the left latch steers alone; without it the left latch needs the look flag.
    const bool latched = c.right_latched ? c.left_latched : (c.left_latched && c.script_mouselook);
    out.mouse_steer = latched || steering;
    return out;
}

MoveAxes move_axes(const BindingsState& b, const MouseButtons& mouse, Player& p, const camera::CameraControl& c,
                   bool mouse_steer, bool allowed, bool may_act) {
    MoveAxes out;
    // The toggle comes before the cancels below, so `autorun_switched_on` can be true in a frame
    // that ends with autorun off.
    if (b.fired(Input::ToggleAutoRun)) {
        p.autorun = !p.autorun;
        out.autorun_switched_on = p.autorun;
    }
    for (const uint16_t code : mouse.other_held) engine::log::info("mouse: unmapped button Other({})", code);
    const bool steering = b.steering();
    const bool press_flag = c.right_pressed_world || c.left_pressed_world || c.mouselook_started;
    // Looks for the start of steering, not its continuation: autorun switched on while the mouse
    // already steers is kept.
    const bool steer_began = (mouse_steer && press_flag) ||
                             (steering && (b.just_pressed(Input::TurnOrAction) ||
                                           b.just_pressed(Input::CameraOrSelectOrMove)));
    // Forward and backward cancel on a new press, so a key that was already down does not stop
    // autorun from being switched on.
    if (b.just_pressed(Input::MoveBackward) || !allowed || steer_began || b.just_pressed(Input::MoveForward) ||
        p.server_ride)
        p.autorun = false;
    out.turn_keys_strafe = mouse_steer || c.look == camera::LookButton::Right;
    out.strafe_left_held = b.pressed(Input::StrafeLeft);
    out.strafe_right_held = b.pressed(Input::StrafeRight);
    out.turn_left_held = b.pressed(Input::TurnLeft);
    out.turn_right_held = b.pressed(Input::TurnRight);
    // The sum is not clamped: a held forward key with autorun gives 2, and mouse steering against
    // a held backward key gives 0. It ranges from −1 to 3, so its sign is the direction.
    out.forward = ((b.pressed(Input::MoveForward) || p.auto_forward) ? 1 : 0) + (p.autorun ? 1 : 0) +
                  (mouse_steer ? 1 : 0) - (b.pressed(Input::MoveBackward) ? 1 : 0);
    out.strafe = int32_t(out.strafe_right_held) - int32_t(out.strafe_left_held);
    // Strafe right and turn right held together give 2 here, so this axis ranges from −2 to 2.
    if (out.turn_keys_strafe) out.strafe += int32_t(out.turn_right_held) - int32_t(out.turn_left_held);
    out.key_turning = (out.turn_left_held || out.turn_right_held) && may_act && !out.turn_keys_strafe;
    out.moving = out.forward != 0 || out.strafe != 0;
    return out;
}

}  // namespace quarnel_app::player::input

namespace quarnel_app::player::input {

float key_turn(const MoveAxes& a, float rate, float dt, bool slowed) {
    // Does not look at `key_turning`, so the caller has to test it first. TurnLeft alone at a rate
    // of 3.0 and dt = 0.02 gives 0.06, or 0.045 when slowed.
    const float direction = float(a.turn_left_held) - float(a.turn_right_held);
    return direction * rate * dt * (slowed ? 0.75f : 1.0f);
}

}  // namespace quarnel_app::player::input
