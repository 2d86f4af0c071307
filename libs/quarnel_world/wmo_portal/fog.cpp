/*
 * Gathers the fog spheres that contain the eye and folds them one after another into a running
 * target, so the order of the blends shapes the result. The eye must be in the same space as the
 * fog positions.
 */
#include "quarnel_world/wmo_portal/fog.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace quarnel_world::wmo_portal::fog {

namespace {

// Red in bits 16-23, green 8-15, blue 0-7; the top byte is not colour.
glm::vec3 unpack(uint32_t c) {
    return glm::vec3(float((c >> 16) & 0xFF), float((c >> 8) & 0xFF), float(c & 0xFF)) / 255.0f;
}

}  // namespace

std::optional<WmoFogTarget> select_wmo_fog(std::span<const quarnel_formats::models::wmo::root::WmoFog> fogs,
                                           const std::array<uint8_t, 4>& fog_indices, glm::vec3 eye) {
    // With fog 0 alone the caller gets no target, not the plain base.
    if (fogs.size() < 2) return std::nullopt;
    struct Cand {
        size_t fog;
        float dist;
    };
    std::vector<Cand> cands;
    for (uint8_t i : fog_indices) {
        if (i >= fogs.size() || (fogs[i].flags & 0x1)) continue;
        const auto& f = fogs[i];
        const float dist = glm::distance(eye, glm::vec3(f.position[0], f.position[1], f.position[2]));
        if (f.outer_radius >= dist) cands.push_back({i, dist});
    }
    // Farthest first; the stable sort leaves equal distances in the order of fog_indices.
    std::stable_sort(cands.begin(), cands.end(), [](const Cand& a, const Cand& b) {
        return std::strong_order(a.dist, b.dist) == std::strong_ordering::greater;
    });
    WmoFogTarget acc{unpack(fogs[0].fog_color), fogs[0].fog_end, fogs[0].fog_start_factor};
    for (const auto& c : cands) {
        const auto& f = fogs[c.fog];
        const float span = f.outer_radius - f.inner_radius;
        // Inner radius 10, outer 30 and distance 15 give 1 - 5/20 = 0.75. Equal radii would divide
        // by zero, so they count as full weight.
        const float t = span > 0 ? std::clamp(1 - (c.dist - f.inner_radius) / span, 0.0f, 1.0f) : 1.0f;
        acc.color += t * (unpack(f.fog_color) - acc.color);
        acc.end += t * (f.fog_end - acc.end);
        acc.start_scalar += t * (f.fog_start_factor - acc.start_scalar);
    }
    return acc;
}

}  // namespace quarnel_world::wmo_portal::fog
