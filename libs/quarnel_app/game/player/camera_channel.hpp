// One camera quantity eased along a half-cosine curve toward a target, optionally as an angle that
// always travels the short way round. Every smoothed camera value (pivot height, swing, tilt, pivot
// offset) is one of these.
#pragma once

#include <cstdint>
#include <optional>

namespace quarnel_app::player::camera_channel {

enum class ChannelState : uint32_t { Idle = 0, Easing = 1 };

// Bounds of an easing's duration, as factors of the request's time scale.
struct DurationClamp {
    float min_factor = 0;
    float max_factor = 0;
};

struct EaseRequest {
    std::optional<DurationClamp> clamp;
    float target = 0;
    float delay = 0;       // seconds before the value starts to move
    float time_scale = 1;  // stretches the duration; also tells two requests apart
    float speed = 0;       // units of the value per second (radians per second for angles)
};

// What `SmoothChannel::arm` did.
inline constexpr uint8_t kArmStarted = 0;    // a new easing began
inline constexpr uint8_t kArmRefreshed = 1;  // the same easing was already running
inline constexpr uint8_t kArmSnapped = 2;    // already at the target: snapped, idle

struct SmoothChannel {
    ChannelState state = ChannelState::Idle;
    float armed_delay = 0;
    float armed_time_scale = 0;
    float elapsed = 0;
    float delay = 0;
    float duration = 0;
    float current = 0;
    float from = 0;
    float to = 0;
    bool wraps = false;

    uint8_t arm(const EaseRequest& request);
    // Moves the value along the curve by dt seconds and returns it.
    float advance(float dt);
    // Stops where it is.
    void hold() { set(current); }
    // Jumps to v and stops.
    void set(float v) {
        current = from = to = v;
        state = ChannelState::Idle;
    }
    [[nodiscard]] bool easing() const { return state == ChannelState::Easing; }
    // Whether an easing has passed its delay (the value has begun to move).
    [[nodiscard]] bool moving() const { return easing() && elapsed >= delay; }
};

}  // namespace quarnel_app::player::camera_channel
