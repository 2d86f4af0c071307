/*
 * Sums directional light samples into one probe on top of a constant ambient.
 */
#include "quarnel_world/lighting/sh.hpp"

#include <cmath>

namespace quarnel_world::lighting::sh {

Probe prop_probe_coeffs(glm::vec3 ambient, std::span<const LightSample> samples) {
    Probe p{};
    p[0].w = ambient.r;
    p[1].w = ambient.g;
    p[2].w = ambient.b;
    for (const auto& s : samples) {
        glm::vec3 n(0.0f);
        const float len = std::sqrt(glm::dot(s.direction, s.direction));
        // A zero or non-finite length leaves n at zero, so the sample adds only to the constant
        // term, without a NaN.
        if (len > 0 && std::isfinite(len)) n = s.direction / len;
        const float sxy = n.x * n.x + n.y * n.y;
        for (int c = 0; c < 3; ++c) {
            const float C = s.colour[c];
            p[c].x += C * 0.47058824f * n.x;
            p[c].y += C * 0.47058824f * n.y;
            p[c].z += C * 0.47058824f * n.z;
            // For white light along +z, a normal facing it gets 0.4706 linear + 0.0882 constant +
            // 0.4412 quadratic = 1, the sample's own colour.
            p[c].w += C * 0.23529412f * (0.9375f * sxy + 0.375f);
            p[3 + c] += C * glm::vec4(0.88235295f * n.x * n.y, 0.88235295f * n.y * n.z,
                                      0.44117647f * (n.z * n.z - 0.5f * sxy), 0.88235295f * n.x * n.z);
            p[6][c] += C * 0.22058824f * (n.x * n.x - n.y * n.y);
        }
    }
    p[6].w = 1.0f;
    return p;
}

}  // namespace quarnel_world::lighting::sh
