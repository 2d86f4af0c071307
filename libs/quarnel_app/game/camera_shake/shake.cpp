/*
 * Evaluates running shakes as sine waves and merges them into one camera offset. evaluate has to
 * drop ended shakes first, since shake_value checks distance but not age. shake_offset then keeps
 * one winner per direction and turns the result by the yaw.
 */
#include "quarnel_app/game/camera_shake/shake.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace quarnel_app::camera_shake {

void CameraShakes::evaluate(float now) {
    // With duration 2 and phase 0.5 a shake lasts 1.5 seconds; the negated comparison also drops
    // one whose time is NaN.
    std::erase_if(live, [now](const LiveShake& s) { return !((now - s.start) + s.preset.phase < s.preset.duration); });
}

std::optional<ShakeValue> shake_value(const LiveShake& s, glm::vec3 camera, float now) {
    const glm::vec3 d = camera - s.source;
    const float d2 = glm::dot(d, d);
    if (!(d2 <= kReachSq)) return std::nullopt;
    float a = s.preset.amplitude * 0.027777778f;
    // Past 9 yards the shake weakens by 0.7 for every further 9 yards.
    if (d2 > 81.0f) a *= std::pow(0.7f, (std::sqrt(d2) - 9.0f) / 9.0f);
    const float t = (now - s.start) + s.preset.phase;
    float v = std::sin(s.preset.frequency * 6.2831855f * t) * a;
    // The decay touches the value but not the weight, so shakes compete by their amplitude at the
    // camera's distance.
    if (s.preset.shake_type == 1) v *= std::exp(-s.preset.coefficient * t);
    return ShakeValue{v, a};
}

glm::vec3 shake_offset(const CameraShakes& shakes, glm::vec3 camera, float now, float yaw) {
    std::array<std::optional<ShakeValue>, 3> best{};
    for (const LiveShake& s : shakes.live) {
        if (s.preset.direction > 2) continue;
        const auto v = shake_value(s, camera, now);
        if (!v) continue;
        auto& slot = best[s.preset.direction];
        if (!slot || v->weight > slot->weight) slot = v;
    }
    const float f = best[0] ? best[0]->value : 0.0f;
    const float l = best[1] ? best[1]->value : 0.0f;
    const float u = best[2] ? best[2]->value : 0.0f;
    const float c = std::cos(yaw), s = std::sin(yaw);
    // At yaw 0 this is (-l, u, -f): forward points along -Z and left along -X.
    return {-c * l - s * f, u, s * l - c * f};
}

}  // namespace quarnel_app::camera_shake
