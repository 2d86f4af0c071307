/*
 * Computes three small camera motions from a snapshot of the subject and the options: a tilt that
 * follows the slope ahead, a pitch offset of the pivot, and a first-person bob. Each keeps its
 * state between calls and moves on by dt. Tilt and pivot offset run on a smoothed channel, while
 * the bob is a sine with its own settling curve. Vertical look steps reach the pivot through
 * route_pitch, and its advance later holds that offset or eases it back to zero. The options are
 * changed by setting name.
 */
#include "quarnel_app/game/player/camera_dynamics.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/env.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/game/player/camera.hpp"
#include "quarnel_app/session/switches.hpp"
#include "quarnel_world/collision.hpp"

namespace quarnel_app::player::camera_dynamics {

namespace detail {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kDegToRad = kPi / 180.0f;
constexpr float kTiny = 1.1920929e-7f;
constexpr float kPitchLimit = 1.553343f;  // 89°

// The sampling geometry of the tilt: eye height over the feet, how far ahead, how deep below.
constexpr float kEyeRise = 1.6666666f;
constexpr float kAhead = 3.3333333f;
constexpr float kWallGap = 0.2777778f;  // 10 inches short of a wall ahead
constexpr float kDepth = 7.111111f;
// Limits the two ray casts of a tilt sample to about ten rounds a second; the channel smooths the
// jumps between samples.
constexpr float kSampleEvery = 0.1f;

// Movement flag bits the camera reads.
constexpr uint32_t kDirections = 0xFu;
constexpr uint32_t kForwardBack = 0x3u;
constexpr uint32_t kStrafes = 0xCu;
constexpr uint32_t kTurns = 0x30u;
constexpr uint32_t kJumping = 0x00002000u;
constexpr uint32_t kSwimming = 0x00200000u;

enum class TiltClass : uint8_t { Level, Jump, Moving, Standing };

// The order of the tests decides: swimming beats jumping, and jumping beats running, so a running
// jump is Jump. A server ride or lost control counts as Moving even with no movement flags set.
TiltClass classify(const SubjectSnapshot& s) {
    if (s.taxi) return TiltClass::Level;
    if (s.move_flags & kSwimming) return TiltClass::Level;
    if (s.move_flags & kJumping) return TiltClass::Jump;
    if (s.server_ride || s.control_lost) return TiltClass::Moving;
    if (s.move_flags & (kForwardBack | kStrafes | kTurns)) return TiltClass::Moving;
    return TiltClass::Standing;
}

bool engaged(const CameraOptions& o, float pitch, uint32_t move_flags) {
    return o.pivot && pitch >= 0.0f && (move_flags & kDirections) == 0;
}

// The pivot offset's way back to zero.
void release(SmoothChannel& channel, const CameraOptions& o) {
    // Speed is in degrees per second and the channel in radians: an offset of 0.5 rad at 90
    // degrees per second takes about 0.32 s. Arming again while this runs keeps the curve.
    channel.arm({std::nullopt, 0.0f, 0.0f, 1.0f, o.target_smooth_speed * kDegToRad});
}

float largest_component(glm::vec3 v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }

}  // namespace detail

float sample_tilt(glm::vec3 feet, float facing, const quarnel_world::collision::WorldCollision* collision) {
    using namespace detail;
    const glm::vec3 origin = feet + glm::vec3(0.0f, kEyeRise, 0.0f);
    const glm::vec3 forward(-std::sin(facing), 0.0f, -std::cos(facing));
    float ahead = kAhead;
    // A wall nearer than the gap makes this distance negative and puts the probe behind the
    // origin, which is why the divisor below takes the absolute value and a floor.
    if (collision)
        if (const auto hit = collision->ray_body(origin, forward, kAhead)) ahead = hit->distance - kWallGap;
    const glm::vec3 probe = origin + forward * ahead;
    float drop = kDepth;
    if (collision)
        if (const auto hit = collision->ray_body(probe, glm::vec3(0.0f, -1.0f, 0.0f), kDepth)) drop = hit->distance;
    // Ground height at the probe against the feet, over the distance. Level ground gives a drop of
    // 1.667 and slope 0; ground 1 unit higher at full reach gives 0.3, so 15 degrees. With no hit
    // below, the full depth counts as the drop: (1.667 - 7.111) / 3.333 is about -1.63, so -20
    // degrees.
    const float slope = (probe.y - drop - feet.y) / std::max(std::fabs(ahead), 0.001f);
    const float steep = std::fabs(slope);
    float degrees = 0.0f;  // also for a slope that is not a number
    if (steep >= 0.36f)
        degrees = 20.0f;
    else if (steep >= 0.27f)
        degrees = 15.0f;
    else if (steep >= 0.18f)
        degrees = 10.0f;
    else if (steep >= 0.09f)
        degrees = 5.0f;
    return std::copysign(degrees * kDegToRad, slope);
}

float TerrainTilt::advance(glm::vec3 feet, float facing, const quarnel_world::collision::WorldCollision* collision,
                           bool enabled, const SubjectSnapshot& subject, uint8_t style, const CameraOptions& o,
                           float dt) {
    using namespace detail;
    // The timer also runs while the tilt is disabled, so once 0.1 s has built up, enabling it
    // samples on that very call.
    sample_timer += dt;
    if (!enabled) {
        target = 0.0f;
    } else if (sample_timer >= kSampleEvery) {
        sample_timer = 0.0f;
        target = sample_tilt(feet, facing, collision);
    }
    const TiltClass kind = classify(subject);
    // Holding freezes the tilt at its present angle instead of levelling it; style 2 keeps
    // following the slope while standing.
    if (style == 0 || (kind == TiltClass::Standing && style != 2)) {
        channel.hold();
    } else {
        camera_channel::EaseRequest r{camera_channel::DurationClamp{o.terrain_tilt_time_min, o.terrain_tilt_time_max},
                                      target, 0.0f, 1.0f, o.ground_smooth_speed * kDegToRad};
        // Only the request is levelled. The sampled target stays stored, so the tilt can return to
        // it when the taxi ride or swim ends.
        if (kind == TiltClass::Level) r.target = 0.0f;
        // Scales the duration and both of its bounds, so the tilt reacts in three quarters of the
        // usual time.
        if (kind == TiltClass::Jump) r.time_scale = 0.75f;
        channel.arm(r);
    }
    return channel.advance(dt);
}

std::pair<float, bool> SmartPivot::route_pitch(float step, float yaw_step, float pitch, uint32_t move_flags,
                                               bool blocked, const CameraOptions& o) {
    using namespace detail;
    const bool on = engaged(o, pitch, move_flags);
    const bool vertical = std::fabs(step) > o.pivot_dy_min && std::fabs(yaw_step) < o.pivot_dx_max;
    const bool held = std::fabs(offset()) >= 0.001f;
    const bool easing = channel.easing();
    // An offset already held takes every step while the channel is idle, engaged or not. Starting
    // one, or catching one that is easing back, needs the pivot engaged, the camera blocked and a
    // mostly vertical mouse step.
    const bool absorb = (on && !easing && (held || (blocked && vertical))) || (on && easing && blocked && vertical) ||
                        (!on && !easing && held);
    if (absorb) {
        float v = offset() + step;
        // Pitch and offset together stay within 89 degrees: at pitch 1.2 the offset can reach
        // about 0.353.
        if (pitch > 0.0f) v = std::min(v, kPitchLimit - pitch);
        channel.set(v);
        // Otherwise, with the pitch at or below zero or the offset gone negative, the value just
        // set starts easing back to zero and the result is true.
        if (pitch > 0.0f && v >= 0.0f) return {step, false};
    }
    release(channel, o);
    return {step, true};
}

void SmartPivot::advance(float pitch, const SubjectSnapshot& s, bool blocked, uint8_t tracking_style,
                         const CameraOptions& o, float dt) {
    using namespace detail;
    const bool on = engaged(o, pitch, s.move_flags);
    const bool ride = s.server_ride;
    // Comes down to two cases: engaged and blocked, or on a server ride with tracking style 0.
    const bool hold = (on && !ride && blocked) || (on && ride && (blocked || tracking_style == 0)) ||
                      (!on && ride && tracking_style == 0);
    if (hold) {
        channel.hold();
        return;
    }
    // Repeated each frame without restarting the curve. Below the threshold it is no longer armed,
    // but the advance still carries a running curve to exactly zero.
    if (std::fabs(offset()) >= 0.001f) release(channel, o);
    channel.advance(dt);
}

void HeadBob::advance(float distance, const SubjectSnapshot& s, const CameraOptions& o, float dt) {
    using namespace detail;
    phase_time += dt;
    const uint32_t bits = s.look_bits;
    const bool moving = (bits & (0x10u | 0x20u | 0x40u | 0x80u | 0x1000u | 0x100000u)) != 0 ||
                        ((bits & 0x1u) && (bits & (0x2u | 0x100u | 0x200u)));
    // Only a change between moving and still restarts the clock, so switching from one moving
    // state to another keeps the bob in step. On stopping, the present offset is saved as the
    // start of the settling, and the same clock then times it.
    if ((!seen || bits != last_look_bits) && moving != bobbing) {
        if (!moving) {
            settle_start = offset;
            settle_duration = largest_component(offset) / std::max(o.bobbing_smooth_speed, kTiny);
        }
        bobbing = moving;
        phase_time = 0.0f;
    }
    seen = true;
    last_look_bits = bits;
    const bool first_person = distance <= 0.16666667f && !s.scoped;
    const bool bob = first_person && o.bobbing && (s.move_flags & (kJumping | kSwimming)) == 0 && !s.mounted &&
                     !s.taxi && bobbing;
    if (bob) {
        // 7.2, not the run speed's 7: the reference pace of one bob cycle.
        const float rate = std::clamp(s.speed / 7.2f, 0.5f, 1.5f);
        const float phase = phase_time * rate * o.bobbing_frequency * 2.0f * kPi;
        const glm::vec3 side(-std::cos(s.facing), 0.0f, std::sin(s.facing));
        // The vertical sine runs at twice the phase, giving two rises for each full sway from side
        // to side. An amplitude of 2 moves the eye at most 2 / 36, about 0.056 units.
        offset = side * (std::sin(phase) * o.bobbing_lr_amplitude / 36.0f) +
                 glm::vec3(0.0f, std::sin(2.0f * phase) * o.bobbing_ud_amplitude / 36.0f, 0.0f);
        return;
    }
    if (largest_component(offset) < 0.001f) {
        offset = glm::vec3(0.0f);
        return;
    }
    const float t = phase_time / std::max(settle_duration, kTiny);
    // Begins at the saved offset, so there is no jump on stopping, and half of it is left at half
    // the settling time.
    offset = t >= 1.0f ? glm::vec3(0.0f) : settle_start * ((1.0f + std::cos(kPi * t)) / 2.0f);
}

bool apply_cvar(std::string_view name, std::string_view value, CameraOptions& o) {
    struct Number {
        std::string_view name;
        float CameraOptions::*field;
    };
    // Names map to member pointers, so a further numeric setting needs only a field and a row
    // here.
    static constexpr Number kNumbers[] = {
        {"cameraPivotDXMax", &CameraOptions::pivot_dx_max},
        {"cameraPivotDYMin", &CameraOptions::pivot_dy_min},
        {"cameraTargetSmoothSpeed", &CameraOptions::target_smooth_speed},
        {"cameraGroundSmoothSpeed", &CameraOptions::ground_smooth_speed},
        {"cameraTerrainTiltTimeMin", &CameraOptions::terrain_tilt_time_min},
        {"cameraTerrainTiltTimeMax", &CameraOptions::terrain_tilt_time_max},
        {"cameraBobbingLRAmplitude", &CameraOptions::bobbing_lr_amplitude},
        {"cameraBobbingUDAmplitude", &CameraOptions::bobbing_ud_amplitude},
        {"cameraBobbingFrequency", &CameraOptions::bobbing_frequency},
        {"cameraBobbingSmoothSpeed", &CameraOptions::bobbing_smooth_speed},
    };
    struct Switch {
        std::string_view name;
        bool CameraOptions::*field;
    };
    static constexpr Switch kSwitches[] = {
        {"cameraPivot", &CameraOptions::pivot},
        {"cameraTerrainTilt", &CameraOptions::terrain_tilt},
        {"cameraBobbing", &CameraOptions::bobbing},
        {"cameraWaterCollision", &CameraOptions::water_collision},
    };
    if (name.empty()) return false;
    const float v = camera::cvar_float(value);
    for (const auto& n : kNumbers)
        if (cvars::ascii_iequals(name, n.name)) {
            o.*n.field = v;
            return true;
        }
    for (const auto& f : kSwitches)
        if (cvars::ascii_iequals(name, f.name)) {
            o.*f.field = v != 0.0f;
            return true;
        }
    return false;
}

void on_cvar(engine::Trigger<cvars::CvarChanged> event, engine::ResMut<CameraOptions> options) {
    // Works on a copy, so edit is reached only when the name belongs to one of these options.
    CameraOptions next = options.get();
    if (apply_cvar(event.event().name, event.event().value, next)) options.edit() = next;
}

bool cam_dump_enabled() {
    static const engine::env::Once<bool> on([] { return quarnel_app::switches::cam_dump.present(); });
    return on.get();
}

}  // namespace quarnel_app::player::camera_dynamics
