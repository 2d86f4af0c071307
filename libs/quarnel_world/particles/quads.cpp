/*
 * Expands live particles into textured quads, appending four vertices per quad to the caller's
 * vector without clearing it. expand_quads skips particles gated by the twinkle table, then sizes,
 * colours and places the rest as a head, a tail or both. draw_gated and particle_half repeat its
 * gate and size rules for a single particle, so a change to either rule must be made in both
 * places.
 */
#include "quarnel_world/particles/quads.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

#include <glm/geometric.hpp>

namespace quarnel_world::particles::quads {

namespace {

uint32_t twinkle_index(const ParticleEmitterDef& def, const Particle& p) {
    // The clamp keeps the conversion to uint32_t in range. Speed 10, age 1.25 and seed 120 give k
    // = 12.5, then (12 + 120) % 128 = 4.
    const float k = std::clamp(def.twinkle_speed * p.age, 0.0f, 255.0f);
    return (uint32_t(k) + p.seed) % 128u;
}

float twinkle_scale(const ParticleEmitterDef& def, uint32_t i) {
    const float lo = def.twinkle_scale_min, hi = def.twinkle_scale_max;
    // A range without width yields 1, not the shared bound: 0.5 at both ends still gives 1.
    if (std::fabs(hi - lo) < 0.000001f) return 1.0f;
    return lo + twinkle_lut()[i] * (hi - lo);
}

float life_of(const Particle& p) { return std::clamp(p.age / p.lifespan, 0.0f, 1.0f); }

float size_factor_of(const ParticleEmitterDef& def, const engine::Transform& t, float tile_factor) {
    return (def.flags & flags::SizeFollowsScale) ? std::max(t.scale.x, 0.0001f) : tile_factor;
}

// Applies the axis change of conv and then the rotation. Translation is left out so that
// velocities can use it too.
glm::vec3 model_to_world(const engine::Transform& t, glm::vec3 v) {
    return t.rotation * glm::vec3(-v.y * t.scale.x, v.z * t.scale.y, -v.x * t.scale.z);
}

// Finds a cell by mask and shift, so the column count must be a power of two. With 4 columns and 2
// rows, cell 6 is column 6 & 3 = 2 and row 6 >> 2 = 1, which spans (0.5, 0.5) to (0.75, 1).
struct Cells {
    uint32_t mask = 0, shift = 0;
    float inv_columns = 1, inv_rows = 1;
    std::array<glm::vec2, 2> uv(uint16_t cell) const {  // (uL, vT), (uR, vB)
        const float column = float(cell & mask), row = float(cell >> shift);
        return {glm::vec2(column * inv_columns, row * inv_rows), glm::vec2((column + 1) * inv_columns, (row + 1) * inv_rows)};
    }
};

}  // namespace

const std::array<float, 128>& twinkle_lut() {
    // Built once, on first use, from a fixed state, so the values are the same in every run.
    static const std::array<float, 128> lut = [] {
        std::array<float, 128> v{};
        uint32_t state = 0xC0FFEE11u;
        for (float& x : v) x = unit(state);
        return v;
    }();
    return lut;
}

bool draw_gated(const ParticleEmitterDef& def, const Particle& p) {
    return def.twinkle_percent < 1.0f && twinkle_lut()[twinkle_index(def, p)] > def.twinkle_percent;
}

glm::vec3 particle_center(const Placement& placement, const engine::Transform& t, const Particle& p) {
    if (placement.world_space) return placement.ride ? glm::vec3(*placement.ride * glm::vec4(p.position, 1.0f)) : p.position;
    return t.translation + model_to_world(t, p.position);
}

float particle_half(const ParticleEmitterDef& def, const engine::Transform& t, const Particle& p, float size_factor) {
    if (def.flags & flags::SizeFollowsScale) size_factor = std::max(t.scale.x, 0.0001f);
    return twinkle_scale(def, twinkle_index(def, p)) * def.over_life.sample(life_of(p)).scale * size_factor;
}

void expand_quads(const ParticleEmitterDef& def, const std::vector<Particle>& particles, const Placement& placement,
                  const engine::Transform& t, const Basis& basis, std::vector<Vertex>& out) {
    const float size_factor = size_factor_of(def, t, placement.tile_factor);
    glm::vec3 r0 = basis.right, u0 = basis.up;
    // The head's axes become model +Y and -X, turned by the emitter's rotation, instead of the
    // camera's. Tails keep using basis.
    if (def.flags & flags::EmitterPlane) {
        const float s = std::max(t.scale.x, 0.0001f);
        r0 = t.rotation * glm::vec3(-s, 0.0f, 0.0f);
        u0 = t.rotation * glm::vec3(0.0f, 0.0f, s);
    }
    Cells cells;
    const uint16_t columns = def.tile_columns, rows = def.tile_rows;
    cells.mask = columns ? uint32_t(columns - 1) : 0u;
    cells.shift = columns ? uint32_t(std::countr_zero(columns)) : 0u;
    cells.inv_columns = 1.0f / float(columns);
    cells.inv_rows = 1.0f / float(rows);
    // Type 0 draws heads, 1 draws tails and other values draw both.
    const bool head = def.particle_type != 1, tail = def.particle_type != 0;
    const auto push = [&](glm::vec3 pos, glm::vec2 uv, glm::vec4 color) { out.push_back(Vertex{pos, uv, color}); };

    for (const Particle& p : particles) {
        const uint32_t i = twinkle_index(def, p);
        if (def.twinkle_percent < 1.0f && twinkle_lut()[i] > def.twinkle_percent) continue;
        const auto life = def.over_life.sample(life_of(p));
        const glm::vec4 color(life.color[0], life.color[1], life.color[2], life.color[3] * placement.alpha);
        const glm::vec3 c = particle_center(placement, t, p);
        const float h = twinkle_scale(def, i) * life.scale * size_factor;
        const auto plain = [&](glm::vec3 r, glm::vec3 u, uint16_t cell) {
            const auto [tl, br] = cells.uv(cell);
            push(c - h * r - h * u, {tl.x, br.y}, color);
            push(c + h * r - h * u, {br.x, br.y}, color);
            push(c + h * r + h * u, {br.x, tl.y}, color);
            push(c - h * r + h * u, {tl.x, tl.y}, color);
        };
        if (head) {
            glm::vec3 r = r0, u = u0;
            if (def.spin != 0.0f) {
                float theta = def.spin * p.age;
                // Positive spin turns all particles the same way; negative spin is reversed for
                // those with seed bit 0x20.
                if (theta < 0.0f && (p.seed & 0x20u)) theta = -theta;
                const float cs = std::cos(theta), sn = std::sin(theta);
                r = r0 * cs + u0 * sn;
                u = u0 * cs - r0 * sn;
            }
            plain(r, u, life.head_cell);
        }
        if (tail) {
            glm::vec3 v;
            // The zero w keeps the ride's translation out of a velocity.
            if (placement.world_space)
                v = placement.ride ? glm::vec3(*placement.ride * glm::vec4(p.velocity, 0.0f)) : p.velocity;
            else
                v = model_to_world(t, p.velocity);
            float length = def.tail_length;
            if (def.flags & flags::TailByAge) {
                // The length is a time: speed 10 with tail_length 0.5 gives 5 units, but at age
                // 0.2 the tail is cut to 2.
                const float m = std::min(def.tail_length, p.age);
                length = std::isnan(m) ? def.tail_length : m;
            }
            const glm::vec3 tv = -v * length;
            const float a = glm::dot(tv, basis.right), b = glm::dot(tv, basis.up);
            const float ab = a * a + b * b;
            // Seen almost end on, the tail has no usable screen direction and ab may be 0, so a
            // square is drawn instead of dividing by its root.
            if (ab < 0.00077f) {
                plain(basis.right, basis.up, life.tail_cell);
            } else {
                // Perpendicular to the tail on screen and h long: a = 3 and b = 4 give h * (0.6 up
                // - 0.8 right).
                const glm::vec3 w = (h / std::sqrt(ab)) * (a * basis.up - b * basis.right);
                const auto [tl, br] = cells.uv(life.tail_cell);
                push(c - w, {tl.x, br.y}, color);
                push(c + w, {tl.x, tl.y}, color);
                push(c + tv + w, {br.x, tl.y}, color);
                push(c + tv - w, {br.x, br.y}, color);
            }
        }
    }
}

}  // namespace quarnel_world::particles::quads
