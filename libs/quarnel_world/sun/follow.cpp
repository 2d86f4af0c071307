/*
 * Stateless helpers that turn lighting and camera values into distances, directions, rotations and
 * fade factors. Bad directions come back as none, so callers can skip the body. Several results
 * are snapped to 1/255 or 1/4096 steps, which makes them change in small jumps.
 */
#include "quarnel_world/sun/follow.hpp"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace quarnel_world::sun::follow {

float body_distance(std::optional<float> far) { return far ? 0.85f * *far : 2550.0f; }
float star_distance(std::optional<float> far) { return far ? 0.88f * *far : 2640.0f; }

std::optional<glm::vec3> body_direction(glm::vec3 v) {
    const float len = glm::length(v);
    // Written as a negated test so that a NaN length is rejected too.
    if (!(len > 0.0f) || !std::isfinite(len)) return std::nullopt;
    const glm::vec3 d = v / len;
    if (!std::isfinite(d.x) || !std::isfinite(d.y) || !std::isfinite(d.z)) return std::nullopt;
    return d;
}

glm::quat facing(glm::vec3 dir) {
    const glm::vec3 from(0, 0, 1), to = -dir;
    const float d = glm::dot(from, to);
    // Here 1 + d and the cross product both approach zero, leaving nothing to normalise.
    if (d < -0.999999f) return glm::angleAxis(3.14159265f, glm::vec3(1, 0, 0));  // opposite: any half turn
    const glm::vec3 c = glm::cross(from, to);
    return glm::normalize(glm::quat(1.0f + d, c.x, c.y, c.z));
}

float view_weight(glm::vec3 forward, glm::vec3 dir) {
    return std::clamp((glm::dot(forward, dir) - 0.7f) / 0.3f, 0.0f, 1.0f);
}

// A storm of 0.5 gives floor(127.5) / 255, about 0.498.
float storm_factor(float b) { return b > 0.0f ? std::floor((1.0f - std::min(b, 1.0f)) * 255.0f) / 255.0f : 1.0f; }
float second_moon_storm(float b) { return b > 0.0f ? storm_factor(b) : 0.0f; }

std::pair<float, float> disc_span(float dir_y, float size) {
    // Half the angle the quad spans at unit distance.
    const float h = std::atan(size * 0.5f);
    const float e = std::asin(std::clamp(dir_y, -1.0f, 1.0f));
    return {std::round(4096.0f * std::sin(e - h)) / 4096.0f, std::round(4096.0f * std::sin(e + h)) / 4096.0f};
}

float star_alpha(float a, bool sky_off) {
    // An input of 0 yields 1, below the cutoff; 1 yields 255, full alpha.
    const float v = std::trunc(a * 254.0f + 1.0f);
    return (sky_off || v < 2.0f) ? 0.0f : v / 255.0f;
}

float byte_step(float v) { return std::round(255.0f * v) / 255.0f; }

}  // namespace quarnel_world::sun::follow
