// The player's control loop: once per frame it turns the key bindings and the mouse into movement
// of the body the player controls, applies the server's corrections, runs the mover (or holds the
// body while it is not the player's to drive), poses the body, seats the camera and hands the
// result to the movement stream. The steps run in one fixed order; each is a named function beside
// the system.
#pragma once

#include <cstdint>
#include <optional>

#include <glm/glm.hpp>

#include "engine/ecs/fwd.hpp"
#include "quarnel_app/game/player/camera.hpp"
#include "quarnel_app/game/player/input.hpp"
#include "quarnel_app/game/player/swim.hpp"

namespace quarnel_app::player::controller {

// Exclusive: the loop reads the server's move messages and writes the body, the camera, the command
// channel and the messages of the frame in one pass, in the order the protocol demands.
void control(engine::World& world);

// The drunk sway of one frame: none while sober or when the player cannot act.
float drunk_sway(std::optional<uint8_t> drunk, bool may_act, double elapsed);

// The horizontal wish direction of the move axes at a facing (zero when nothing is wished).
glm::vec3 wish_direction(const input::MoveAxes& axes, float facing);

// What moves a swimming player this frame: the breach, the swim drive with its input, or (neither)
// the land mover.
struct WaterChoice {
    bool breach = false;
    bool drive = false;
    swim::DriveInput input;
};
// A swimming player breaches on a jump (unless hovering) or a lift, is thrown onto the land mover by
// a knockback, and otherwise swims; the first two end the swim.
WaterChoice choose_water(Player& player, const input::MoveAxes& axes, swim::Surface surface, bool allowed,
                         bool jump_key, bool queued_launch, bool knockback, swim::SwimSpeeds speeds, float sway);

// Mouse pitch: while the turn keys strafe, the pitch the player sees (the camera's pitch plus the
// smart pivot's offset) becomes the swim pitch, clamped to the camera's pitch limit, whenever it
// differs from the one last taken.
void take_mouse_pitch(Player& player, bool turn_keys_strafe, const FlyCam& cam, const camera::CameraControl& control);

// The move speed of the frame from walk, run and backward speeds.
float move_speed(bool walking, int32_t forward, float walk, float run, float backward);

}  // namespace quarnel_app::player::controller
