// The camera shake's law: the running shakes started by kits, footsteps, death thuds and game
// objects, and the offset they add to the world camera at a point and time.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "quarnel_formats/ground_sounds.hpp"

namespace quarnel_app::camera_shake {

using Preset = quarnel_formats::camera_shakes::CameraShake;

// The camera-shake tables (resource, present once they loaded).
struct Shakes {
    quarnel_formats::camera_shakes::CameraShakeCatalog catalog;
};

struct LiveShake {
    Preset preset;
    glm::vec3 source{0.0f};  // engine world axes
    float start = 0;         // frame-clock seconds
};

// Beyond this squared distance (80 yards) a shake adds nothing; a footstep starts one only within 50.
inline constexpr float kReachSq = 6400.0f;
inline constexpr double kFootstepReachSq = 2500.0001220703125;

// The running shakes (resource), in the order they started.
struct CameraShakes {
    std::vector<LiveShake> live;

    void add(const Preset& preset, glm::vec3 source, float start) { live.push_back({preset, source, start}); }
    // Drops the shakes whose time ran out: one lives while (now − start) + phase < duration.
    void evaluate(float now);
};

// The value of one shake heard at `camera` (its amplitude after the distance falloff in `weight`);
// none beyond 80 yards.
struct ShakeValue {
    float value = 0;
    float weight = 0;
};
[[nodiscard]] std::optional<ShakeValue> shake_value(const LiveShake& s, glm::vec3 camera, float now);

// The camera offset of the live shakes: per direction (forward, left, up) the value of the strongest
// shake (the first of equal ones), turned by the subject's yaw θ so forward follows its facing.
[[nodiscard]] glm::vec3 shake_offset(const CameraShakes& shakes, glm::vec3 camera, float now, float yaw);

}  // namespace quarnel_app::camera_shake
