/*
 * Measures local lights against a point, weighs them by their radii and orders them for blending
 * or listing. The results point into the caller's lights, so they hold only while that storage
 * stays in place.
 */
#include "quarnel_formats/light/blend.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace quarnel_formats::light::blend {

namespace {

// IEEE 754 total order as a signed key: negative values have their magnitude bits flipped.
int32_t total_order_key(float f) {
    // Flipping makes larger negative magnitudes sort lower, and -0.0 becomes -1, just below +0.0.
    // NaN gets a fixed place too, where a plain float comparison would break the strict ordering
    // that sorting requires.
    auto bits = std::bit_cast<int32_t>(f);
    return bits < 0 ? bits ^ INT32_MAX : bits;
}

}  // namespace

float distance(const Light& light, Vec3 p) {
    const float dx = light.position[0] - p[0];
    const float dy = light.position[1] - p[1];
    const float dz = light.position[2] - p[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

float weight(const Light& light, float d) {
    const float r0 = light.inner_radius;
    const float r1 = light.outer_radius;
    if (d >= r1) return 0.0f;
    // Returning here when the radii are equal or reversed keeps the divisor below positive. Radii
    // 10 and 30 at distance 15 give (30 - 15) / 20 = 0.75.
    if (r0 >= r1 || d <= r0) return 1.0f;
    return (r1 - d) / (r1 - r0);
}

std::vector<Near> local_lights(std::span<const Light> lights, uint32_t map, Vec3 point) {
    std::vector<Near> out;
    for (const Light& l : lights) {
        if (l.continent != map || l.global) continue;
        const float d = distance(l, point);
        if (l.outer_radius >= d) out.push_back({d, &l});  // false for NaN
    }
    return out;
}

void sort_blend_order(std::vector<Near>& list) {
    // Lights at equal distance stay in table order, so the later row is blended over the earlier
    // one.
    std::stable_sort(list.begin(), list.end(), [](const Near& a, const Near& b) {
        return total_order_key(a.distance) > total_order_key(b.distance);
    });
}

std::vector<Listed> listed_lights(std::span<const Light> lights, uint32_t map, Vec3 point) {
    std::vector<Listed> out;
    for (const Light& l : lights) {
        if (l.continent != map || l.global) continue;
        const float d = distance(l, point);
        out.push_back({d, weight(l, d), &l});
    }
    return out;
}

void sort_listing(std::vector<Listed>& list) {
    std::stable_sort(list.begin(), list.end(), [](const Listed& a, const Listed& b) {
        return total_order_key(a.distance) < total_order_key(b.distance);
    });
}

}  // namespace quarnel_formats::light::blend
