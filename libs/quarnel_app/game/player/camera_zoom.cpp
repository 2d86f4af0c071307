/*
 * Keeps the usable zoom limit in step with its two settings, and moves the camera distance toward
 * a wheel target held between 0 and that limit.
 */
#include "quarnel_app/game/player/camera_zoom.hpp"

#include <algorithm>
#include <cmath>

#include "quarnel_app/game/player/camera.hpp"

namespace quarnel_app::player::camera_zoom {

namespace detail {
// Both setters end here: 15 × 2 gives 30, while 30 × 2 is cut to 50.
void refresh(ZoomLimit& z) {
    // fmax/fmin: a NaN product counts as 0, never as the limit.
    z.effective_max = std::fmin(std::fmax(z.max * z.max_factor, 0.0f), kDistanceCeiling);
}
}  // namespace detail

bool ZoomLimit::set_distance_max(float value) {
    if (!(value >= 0.0f && value <= kDistanceCeiling)) return false;
    max = value;
    detail::refresh(*this);
    return true;
}

void ZoomLimit::set_max_factor(float factor) {
    max_factor = factor;
    detail::refresh(*this);
}

void apply_zoom_scroll(float scroll, float dt, camera::CameraControl& c, float max) {
    if (scroll != 0.0f) {
        const float t = c.zoom_target - scroll;
        c.zoom_target = std::isnan(t) ? 0.0f : std::max(t, 0.0f);
    }
    c.zoom_target = std::fmin(c.zoom_target, max);
    // With dt 0.1 the step is 0.833, so 10 moves to 10.833 on its way to 15.
    const float step = std::max(dt, 0.0f) * kZoomRate;
    c.zoom += std::clamp(c.zoom_target - c.zoom, -step, step);
}

}  // namespace quarnel_app::player::camera_zoom
