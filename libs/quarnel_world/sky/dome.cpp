/*
 * Builds the unit sphere the sky is drawn on and works out on the CPU the colour seen along a
 * direction. quantised turns lighting values into the SkyColors block; gradient reads such a
 * block, warps the four middle bands by bearing through azimuth_glow and warp_one, then picks the
 * colour by elevation. The functions share no mutable state.
 */
#include "quarnel_world/sky/dome.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include <glm/common.hpp>

namespace quarnel_world::sky {

namespace {
constexpr float kPi = 3.14159265f;
// Rounds to the nearest 1/255 without clamping: 0.5 becomes 128/255, and an input of 2 stays 2.
float q255(float v) { return std::round(255.0f * v) / 255.0f; }
float q4096(float v) { return std::round(4096.0f * v) / 4096.0f; }
}  // namespace

engine::Mesh dome_mesh() {
    std::vector<glm::vec3> pos, nrm;
    std::vector<glm::vec2> uv;
    for (int r = 0; r <= 24; ++r) {
        const float theta = float(r) / 24.0f * kPi;
        // The column at c = 48 lands on column 0 again but with u = 1, so texture coordinates do
        // not run backwards across the seam.
        for (int c = 0; c <= 48; ++c) {
            const float phi = float(c) / 48.0f * 2.0f * kPi;
            const glm::vec3 p(std::cos(phi) * std::sin(theta), std::cos(theta), std::sin(phi) * std::sin(theta));
            pos.push_back(p);
            nrm.push_back(-p);
            uv.emplace_back(float(c) / 48.0f, float(r) / 24.0f);
        }
    }
    std::vector<uint32_t> idx;
    idx.reserve(6912);
    for (uint32_t r = 0; r < 24; ++r)
        for (uint32_t c = 0; c < 48; ++c) {
            const uint32_t l = r * 49 + c;
            idx.insert(idx.end(), {l, l + 1, l + 49, l + 1, l + 50, l + 49});
        }
    engine::Mesh m;
    m.set_positions(pos);
    m.set_normals(nrm);
    m.set_uvs(uv);
    m.set_indices(std::move(idx));
    return m;
}

float azimuth_glow(float phase) {
    static constexpr float keys[7] = {0.125f, 0.375f, 0.5f, 0.625f, 0.75f, 0.875f, 1.125f};
    static constexpr float vals[7] = {1.0f, 0.0f, -0.5f, -0.7f, -0.5f, 0.0f, 1.0f};
    float p = phase - std::floor(phase);
    // The keys span 0.125 to 1.125, so a phase under 0.125 moves up one turn: phase 0 becomes 1.0,
    // halfway along the last segment, and gives 0.5.
    if (p < 0.125f) p += 1.0f;
    for (int i = 0; i < 6; ++i)
        if (p <= keys[i + 1]) return glm::mix(vals[i], vals[i + 1], (p - keys[i]) / (keys[i + 1] - keys[i]));
    return vals[6];
}

glm::vec3 warp_one(glm::vec3 base, float g, float s, glm::vec3 sky1, glm::vec3 sky0) {
    if (g >= 0.0f) return glm::mix(base, sky1, (1.0f - g) * s * s);
    return glm::mix(glm::mix(base, sky1, s), sky0, 0.7f * (-g) * s * s);
}

glm::vec3 gradient(const SkyColors& c, glm::vec3 dir) {
    // Rounding can push y of a unit vector just past 1, where asin returns NaN, hence the clamp.
    const float e = std::asin(std::clamp(dir.y, -1.0f, 1.0f)) * 180.0f / kPi;
    std::array<glm::vec3, 4> ring{glm::vec3(c.sky1), glm::vec3(c.sky2), glm::vec3(c.sky3), glm::vec3(c.sky4)};
    const float s = c.warp.x;
    if (s > 0.0f) {
        // The 0.125 offset puts the sun's bearing on the first key, where the glow is 1 and
        // warp_one returns the band unchanged; the opposite bearing lands on 0.625, with glow
        // -0.7.
        float a = (std::atan2(dir.z, dir.x) - c.warp.y) / (2.0f * kPi) + 0.125f;
        a -= std::floor(a);
        const float k = std::floor(24.0f * a), f = 24.0f * a - k;
        const float g0 = azimuth_glow(k / 24.0f), g1 = azimuth_glow((k + 1.0f) / 24.0f);
        for (auto& band : ring)
            band = glm::mix(warp_one(band, g0, s, c.sky1, c.sky0), warp_one(band, g1, s, c.sky1, c.sky0), f);
    }
    const glm::vec3 fog(c.fog), zenith(c.sky0);
    if (e <= 0.0f) return fog;
    if (e < 1.8f) return glm::mix(fog, ring[3], e / 1.8f);
    if (e < 3.7f) return glm::mix(ring[3], ring[2], (e - 1.8f) / 1.9f);
    if (e < 9.8f) return glm::mix(ring[2], ring[1], (e - 3.7f) / 6.1f);
    // At 13.3 degrees the factor is (13.3 - 9.8) / 7 = 0.5, halfway between the sky2 and sky1
    // bands.
    if (e < 16.8f) return glm::mix(ring[1], ring[0], (e - 9.8f) / 7.0f);
    return glm::mix(ring[0], zenith, (e - 16.8f) / 73.2f);
}

SkyColors quantised(const std::array<glm::vec3, 5>& sky, glm::vec3 fog, float sky_warp, glm::vec3 sun) {
    const auto colour = [](glm::vec3 v, float a) { return glm::vec4(q255(v.x), q255(v.y), q255(v.z), a); };
    SkyColors c;
    c.sky0 = colour(sky[0], 1.0f);
    c.sky1 = colour(sky[1], 1.0f);
    c.sky2 = colour(sky[2], 1.0f);
    c.sky3 = colour(sky[3], 1.0f);
    c.sky4 = colour(sky[4], 1.0f);
    c.fog = colour(fog, 0.0f);
    c.warp = {q4096(sky_warp), q4096(std::atan2(sun.z, sun.x)), 0.0f, 0.0f};
    return c;
}

float dome_radius(std::optional<float> far) { return far ? 0.9f * *far : 2700.0f; }

}  // namespace quarnel_world::sky
