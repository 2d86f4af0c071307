/*
 * Packs lighting values and nearby point lights into the rows of the light record. select_points
 * filters and sorts the candidates, and build_record lays the result over a copy of the current
 * record together with the prefix and the light count. The smaller model-scene packing shares the
 * sun probe step with the full prefix, so both put its coefficients in the same rows. The hash and
 * the dump read the prefix and count rows, not the point rows.
 */
#include "quarnel_world/lighting/global_light.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "quarnel_world/lighting/sh.hpp"

namespace quarnel_world::lighting::global_light {

// Compares values, not bits: 0.0 and -0.0 count as equal here, although prefix_hash tells them
// apart.
bool GameLightData::operator==(const GameLightData& o) const {
    for (size_t r = 0; r < kDataRows; ++r)
        for (int c = 0; c < 4; ++c)
            if (!(rows[r][c] == o.rows[r][c])) return false;
    return true;
}

glm::vec3 commit_raw(glm::vec3 c) {
    auto f = [](float v) { return v > 0 ? v : 0.0f; };  // NaN fails the test and becomes 0
    return {f(c.r), f(c.g), f(c.b)};
}

namespace {

// Rows 6-12 and row 17 y-w from the sun as one sample toward the sun.
void pack_sun_probe(std::span<glm::vec4, 21> rows, glm::vec3 ambient, glm::vec3 diffuse, glm::vec3 sun_dir) {
    // The sample direction is the negated sun_dir.
    const sh::LightSample sample{-sun_dir, diffuse};
    const sh::Probe p = sh::prop_probe_coeffs(glm::vec3(0.0f), std::span(&sample, 1));
    // Ambient takes the w lane of rows 6-8, so the w values of the first three coefficients move
    // to row 17 y-w. Row 17 x is left alone because pack_prefix keeps the night value there.
    for (int c = 0; c < 3; ++c) rows[6 + c] = glm::vec4(glm::vec3(p[c]), ambient[c]);
    for (int c = 0; c < 3; ++c) rows[9 + c] = p[3 + c];
    rows[12] = glm::vec4(glm::vec3(p[6]), 0.0f);
    rows[17].y = p[0].w;
    rows[17].z = p[1].w;
    rows[17].w = p[2].w;
}

}  // namespace

std::array<glm::vec4, 21> pack_model_core_rows(glm::vec3 ambient, glm::vec3 diffuse, glm::vec3 sun_dir) {
    std::array<glm::vec4, 21> rows{};
    rows[0] = glm::vec4(ambient, 1.0f);
    rows[1] = glm::vec4(diffuse, 1.0f);
    rows[2] = glm::vec4(sun_dir, 1.0f);
    pack_sun_probe(rows, ambient, diffuse, sun_dir);
    return rows;
}

void pack_prefix(std::span<glm::vec4, 21> rows, const GameLighting& l, bool fog_enabled, float far_clip) {
    // The same switch goes into the w of row 4 and row 18, for the scene fog and the WMO fog.
    const float fog = fog_enabled ? 1.0f : 0.0f;
    rows[0] = glm::vec4(l.ambient, 1.0f);
    rows[1] = glm::vec4(l.diffuse, 1.0f);
    rows[2] = glm::vec4(l.sun_dir, 1.0f);
    rows[3] = glm::vec4(l.specular, 20.0f);
    rows[4] = glm::vec4(l.fog_color, fog);
    rows[5] = glm::vec4(l.fog_start, l.fog_end, 0.0f, far_clip);
    rows[13] = glm::vec4(l.river_shallow, l.river_shallow_alpha);
    rows[14] = glm::vec4(l.river_deep, l.river_deep_alpha);
    rows[15] = glm::vec4(l.ocean_shallow, l.ocean_shallow_alpha);
    rows[16] = glm::vec4(l.ocean_deep, l.ocean_deep_alpha);
    rows[17].x = l.sidn_night;
    pack_sun_probe(rows, l.ambient, l.diffuse, l.sun_dir);
    rows[18] = glm::vec4(l.wmo_fog_color, fog);
    rows[19] = glm::vec4(l.wmo_fog_start, l.wmo_fog_end, 0.0f, 0.0f);
}

std::vector<PackedPoint> select_points(glm::vec3 camera, std::span<const PointCandidate> candidates) {
    std::vector<PackedPoint> kept;
    for (const auto& c : candidates) {
        const glm::vec3 d = c.position - camera;
        const float d2 = glm::dot(d, d);
        // Exactly 300 yards is already out, and a NaN distance fails the test too.
        if (!(d2 < kPointReach2)) continue;
        // The colour is scaled before clamping: an intensity of 12.566371 leaves it as given, and
        // a negative product becomes 0.
        kept.push_back({c.position, c.light.range, commit_raw(c.light.color * (c.light.intensity / 12.566371f)), d2});
    }
    // d2 is never NaN here (NaN fails the reach test), so the order is total.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const PackedPoint& a, const PackedPoint& b) { return a.distance2 < b.distance2; });
    // Cutting after the sort drops the farthest lights.
    if (kept.size() > kMaxPoints) kept.resize(kMaxPoints);
    return kept;
}

// No visibility list means no light, and neither does a light without groups shine. The size test
// comes first so that a group past the end is never used as an index: with three entries, group 5
// is admitted.
bool rooms_admit(const LightRooms& rooms, const std::vector<bool>* visible) {
    if (!visible) return false;
    for (uint16_t g : rooms.groups)
        if (g >= visible->size() || (*visible)[g]) return true;
    return false;
}

GameLightData build_record(const GameLightData& current, const GameLighting& l, bool fog_enabled, float far_clip,
                          std::span<const PackedPoint> points) {
    // Starting from a copy leaves the point rows past the count at their old contents, so a reader
    // must go by the count in row 20.
    GameLightData d = current;
    pack_prefix(std::span<glm::vec4, 21>(d.rows.data(), 21), l, fog_enabled, far_clip);
    const size_t n = std::min<size_t>(points.size(), kMaxPoints);
    d.rows[20] = glm::vec4(float(n), 0.0f, 0.0f, 0.0f);
    // Each light takes two rows, position with range and then colour. Light 0 fills rows 21 and
    // 22, light 255 rows 531 and 532, the last of the 533.
    for (size_t i = 0; i < n; ++i) {
        d.rows[21 + 2 * i] = glm::vec4(points[i].position, points[i].range);
        d.rows[22 + 2 * i] = glm::vec4(points[i].color, 0.0f);
    }
    return d;
}

// Works on bit patterns, so any changed bit enters the hash. A point light that moves does not
// alter it, but a different count in row 20 does.
uint64_t prefix_hash(const GameLightData& d) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (size_t r = 0; r < 21; ++r)
        for (int c = 0; c < 4; ++c) h = (h ^ std::bit_cast<uint32_t>(d.rows[r][c])) * 0x100000001b3ull;
    return h;
}

// Prints each float as raw bits and as a decimal, since two values that differ in the last bits
// look the same at five decimals.
std::string rows_dump(const GameLightData& d) {
    std::string out = fmt::format("[light] rows {:#018x}\n", prefix_hash(d));
    for (size_t r = 0; r < 21; ++r) {
        const auto& v = d.rows[r];
        out += fmt::format("  {:>2} {:08x} {:08x} {:08x} {:08x}   {:9.5f} {:9.5f} {:9.5f} {:9.5f}\n", r,
                           std::bit_cast<uint32_t>(v.x), std::bit_cast<uint32_t>(v.y), std::bit_cast<uint32_t>(v.z),
                           std::bit_cast<uint32_t>(v.w), v.x, v.y, v.z, v.w);
    }
    return out;
}

}  // namespace quarnel_world::lighting::global_light
