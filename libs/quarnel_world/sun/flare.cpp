/*
 * Moves a smoothed glare value toward a target worked out on each call. The target comes from the
 * body's height, strength, scale and eye depth, then is multiplied by the share of 16 stored ray
 * results that are clear. Those results, the cursor and the envelope carry over between calls, so
 * two bodies cannot share one gate.
 */
#include "quarnel_world/sun/flare.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

#include <glm/geometric.hpp>

namespace quarnel_world::sun::follow {

float FlareGate::step(const FlareInputs& in, glm::vec3 eye, glm::vec3 dir, float strength, float scale, float radius,
                      float rise_rate) {
    const float l = std::clamp(dir.y / 0.035f, 0.0f, 1.0f);
    const float rise = l * l * (3.0f - 2.0f * l);
    float target = rise * strength * scale * (1.0f - std::clamp(0.1f * in.eye_depth, 0.0f, 1.0f));
    if (target > 0.0f && !in.in_interior) {
        // After a spell with no target or indoors the stored bits are stale, so all 16 rays are
        // retraced once before going back to two per call.
        const int n = primed ? 2 : 16;
        primed = true;
        glm::vec3 e1 = glm::cross(dir, glm::vec3(0, 1, 0));
        if (!(glm::length(e1) > 1e-6f)) e1 = glm::vec3(1, 0, 0);  // straight up: any horizontal pair
        e1 = glm::normalize(e1);
        glm::vec3 e2 = glm::cross(dir, e1);
        e2 = glm::length(e2) > 1e-6f ? glm::normalize(e2) : glm::vec3(0, 0, 1);
        for (int s = 0; s < n; ++s) {
            const uint32_t k = cursor % 16;
            const float row = float((k >> 2) & 3u), column = float(k & 3u);
            const float ou = ((row + 0.5f) * 0.25f - 0.5f) * 2.0f * radius;
            const float ov = ((column + 0.5f) * 0.25f - 0.5f) * 2.0f * radius;
            const glm::vec3 ray = glm::normalize(dir + ou * e1 + ov * e2);
            bool blocked = false;
            if (in.height) {
                for (int j = 1; j <= 48 && !blocked; ++j) {
                    const float f = float(j) / 48.0f;
                    // Squared spacing samples near ground finely: the first step is about 1.2
                    // units out, the last gap about 115.
                    const glm::vec3 p = eye + ray * (f * f * 2800.0f);
                    if (auto h = in.height(p); h && *h > p.y) blocked = true;
                }
            }
            if (blocked)
                visible = uint16_t(visible & ~(1u << k));
            else
                visible = uint16_t(visible | (1u << k));
            cursor = (cursor + 1) % 16;
        }
        target = target * float(std::popcount(visible)) / 16.0f;
    } else {
        primed = false;
        target = 0;
    }
    // From 1 to 0 takes about 0.66 seconds.
    envelope += std::clamp(target - envelope, -1.5151515f * in.dt, rise_rate * in.dt);
    return envelope;
}

}  // namespace quarnel_world::sun::follow
