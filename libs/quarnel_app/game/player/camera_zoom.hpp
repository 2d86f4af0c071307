// The camera's zoom: the largest distance the settings allow and the wheel's step toward it.
#pragma once

namespace quarnel_app::player::camera {
struct CameraControl;
}

namespace quarnel_app::player::camera_zoom {

inline constexpr float kDistanceCeiling = 50.0f;
// Yards per second at which the distance follows the wheel's target.
inline constexpr float kZoomRate = 8.33f;

struct ZoomLimit {
    float effective_max = 15.0f;  // clamp(max × max_factor, 0, 50)
    float max = 15.0f;            // cameraDistanceMax
    float max_factor = 1.0f;      // cameraDistanceMaxFactor

    // Accepts 0 ≤ value ≤ 50; anything else (NaN included) is refused and changes nothing.
    bool set_distance_max(float value);
    void set_max_factor(float factor);
};

// One zoom step: the wheel moves the target (never below 0, never past max), the distance follows
// at most dt × 8.33 yards.
void apply_zoom_scroll(float scroll, float dt, camera::CameraControl& control, float max);

}  // namespace quarnel_app::player::camera_zoom
