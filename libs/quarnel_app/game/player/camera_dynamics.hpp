// What moves the camera beyond the orbit, called by the placement each frame: the terrain tilt that pitches
// the view with the slope ahead, the smart pivot that turns the view in place when the camera is
// pressed against the world, the first-person head bob, and the settings that drive them.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

#include <glm/glm.hpp>

#include "engine/ecs/system_param.hpp"
#include "quarnel_app/game/player/camera_channel.hpp"

namespace quarnel_app::cvars {
struct CvarChanged;
}
namespace quarnel_world::collision {
class WorldCollision;
}

namespace quarnel_app::player::camera_dynamics {

using camera_channel::SmoothChannel;

// One field per cvar; the defaults are the settings' defaults.
struct CameraOptions {
    float pivot_dx_max = 0.05f;
    float pivot_dy_min = 0.0f;
    float target_smooth_speed = 90.0f;  // degrees per second
    float ground_smooth_speed = 7.5f;   // degrees per second
    float terrain_tilt_time_min = 3.0f;
    float terrain_tilt_time_max = 10.0f;
    float bobbing_lr_amplitude = 2.0f;  // inches
    float bobbing_ud_amplitude = 2.0f;  // inches
    float bobbing_frequency = 0.8f;
    float bobbing_smooth_speed = 0.8f;  // yards per second
    bool pivot = true;
    bool terrain_tilt = false;
    bool bobbing = false;
    bool water_collision = true;
    bool operator==(const CameraOptions&) const = default;
};

// What the placement knows of its subject this frame.
struct SubjectSnapshot {
    uint32_t move_flags = 0;
    float facing = 0;
    float speed = 0;  // yards per second
    uint32_t look_bits = 0;
    bool taxi = false;
    bool server_ride = false;
    bool control_lost = false;
    bool mounted = false;
    bool scoped = false;
};

struct TerrainTilt {
    SmoothChannel channel;  // radians, not wrapping
    float target = 0;       // the last sampled slope tilt
    float sample_timer = 0;

    // Returns the current tilt (radians) that the placement adds to the camera pitch, sampled from
    // `feet` (the subject's position on the ground, not the raised pivot). Without a collision view
    // the rays hit nothing.
    float advance(glm::vec3 feet, float facing, const quarnel_world::collision::WorldCollision* collision,
                  bool enabled, const SubjectSnapshot& subject, uint8_t style, const CameraOptions& options,
                  float dt);
};

// The slope tilt (radians) of the ground ahead of `feet`: 0, 5, 10, 15 or 20 degrees with the
// slope's sign. The rays start an eye's rise above the feet and the drop is measured against the
// feet, so level ground reads 0.
float sample_tilt(glm::vec3 feet, float facing, const quarnel_world::collision::WorldCollision* collision);

struct SmartPivot {
    SmoothChannel channel;  // the pivot offset added to the view pitch, radians

    [[nodiscard]] float offset() const { return channel.current; }
    // One mouse-look step: returns the step and whether the caller applies it to the camera pitch
    // (false: the pivot took it).
    std::pair<float, bool> route_pitch(float pitch_step, float yaw_step, float pitch, uint32_t move_flags, bool blocked,
                                       const CameraOptions& options);
    void advance(float pitch, const SubjectSnapshot& subject, bool blocked, uint8_t tracking_style,
                 const CameraOptions& options, float dt);
};

struct HeadBob {
    bool seen = false;
    uint32_t last_look_bits = 0;
    float phase_time = 0;
    glm::vec3 offset{0.0f};  // yards, engine axes, added to the camera position
    glm::vec3 settle_start{0.0f};
    float settle_duration = 0;
    bool bobbing = false;

    void advance(float distance, const SubjectSnapshot& subject, const CameraOptions& options, float dt);
};

// Applies one changed setting to the options (names compared without regard to case); returns
// whether the name was one of the fourteen.
bool apply_cvar(std::string_view name, std::string_view value, CameraOptions& options);
// The settings observer: marks the options changed for every matching name.
void on_cvar(engine::Trigger<cvars::CvarChanged> event, engine::ResMut<CameraOptions> options);

// QUARNEL_CAM_DUMP present with any value (read once, again only after the environment seam changes).
bool cam_dump_enabled();

}  // namespace quarnel_app::player::camera_dynamics
