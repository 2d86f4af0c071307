// The arena's hero once it stands in the world: movement, facing and jumps from the frame's
// actions, the leash that keeps it inside the zone, the ground point under the cursor, the one
// world camera, and the vitals (the run's clock, timers, regeneration, marks, death and victory).
// `hurt_hero` is the one rule by which anything damages the hero.
#pragma once

#include <optional>

#include <glm/glm.hpp>

#include "quarnel_app/skarrow/run.hpp"

namespace quarnel_app::skarrow::hero {

// Component of the hero entity; both fields 0 while it stands on the ground.
struct Hero {
    float jump_speed = 0.0f;   // upward speed of the jump in progress, yards per second
    float jump_height = 0.0f;  // height of the feet above the ground during a jump, yards
};

// The camera rig (resource); the free-camera choice and the zoom survive runs.
struct CamRig {
    static constexpr float kPitch = 1.0646509f;

    float distance = 30.0f;   // play camera's distance from its focus, 1.5 to 70 yards
    float menu_angle = 0.6f;  // the menu's orbiting camera, radians
    float yaw = 0.0f;         // free camera's turn about the vertical, radians
    float pitch = kPitch;     // free camera's elevation, radians
    bool free = false;        // movement follows the camera's yaw and the hero stops facing the cursor
};

// The ground point under the mouse cursor (resource); none whenever it cannot be found.
struct AimPoint {
    std::optional<glm::vec3> point;
};

// One blow of `amount` on the hero: nothing while immune, within the grace time after the last
// blow or fallen; else armour first (at least 1 gets through), then the shield, then health, and a
// new grace time. Returns what reached health.
float hurt_hero(Run& run, float amount);

}  // namespace quarnel_app::skarrow::hero

namespace quarnel_app::skarrow {
using hero::AimPoint;
using hero::CamRig;
using hero::Hero;
}  // namespace quarnel_app::skarrow
