#include "quarnel_world/liquid/drift.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include "engine/core/env.hpp"

namespace quarnel_world::liquid::drift {

namespace {

float draw(uint32_t& x) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return float(x >> 8) * (1.0f / 16777216.0f);
}

constexpr std::array<std::array<uint8_t, 2>, 8> kWaterCells{{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}}};
constexpr std::array<std::array<uint8_t, 2>, 8> kMagmaCells{{{0, 2}, {1, 2}, {2, 2}, {3, 2}, {0, 2}, {1, 2}, {2, 2}, {3, 2}}};

constexpr float kPi = 3.14159265f;

}  // namespace

DriftCloud::DriftCloud()
    : no_particles(engine::env::present("WOW_NO_PARTICLES")), dump(engine::env::present("WOW_DRIFT_DUMP")) {}

void DriftCloud::scatter(DriftMode m) {
    const float k = m == DriftMode::Water ? 0.027777778f : 0.11111111f;
    for (glm::vec4& mote : motes) {
        const float r0 = draw(rng), r1 = draw(rng), r2 = draw(rng), r3 = draw(rng);
        mote = {r0 * 30.0f - 15.0f, r1 * 30.0f - 15.0f, r2 * 30.0f - 15.0f, r3 * k + 0.5f * k};
    }
    mode = m;
}

void DriftCloud::simulate(Submersion v, glm::vec3 c, float dt) {
    if (v != last_verdict) {
        last_verdict = v;
        switch (v) {
            case Submersion::Dry: return;
            case Submersion::Water:
            case Submersion::Ocean:
                scatter(DriftMode::Water);
                anchor = c;
                break;
            case Submersion::Magma:
                scatter(DriftMode::Magma);
                anchor = c;
                break;
            case Submersion::Slime: mode.reset(); break;
        }
    } else if (v == Submersion::Dry) {
        return;
    }
    if (no_particles || !mode) return;
    glm::vec3 delta = anchor - c;
    anchor = c;
    if (glm::dot(delta, delta) > 900.0f) {
        scatter(*mode);
        delta = glm::vec3(0.0f);
    }
    glm::vec3 d(0.0f);
    if (*mode == DriftMode::Magma) {
        d = {0.0f, -0.02f * dt, 0.0f};
    } else {
        gust_time += dt;
        const float t = gust_time * gust_rate;
        float s = 0;
        if (t > 0.5f) {
            const float a = (2.0f * draw(rng) - 1.0f) * kPi, b = (2.0f * draw(rng) - 1.0f) * kPi;
            const glm::vec3 dir(std::sin(a) * std::cos(b), std::fabs(0.25f * std::cos(a)), std::sin(a) * std::sin(b));
            const float len = glm::length(dir);
            gust_dir = (len > 0.0f && std::isfinite(len)) ? dir / len : glm::vec3(0, 1, 0);
            gust_rate = (1.0f + draw(rng)) * 0.0125f;
            gust_strength = (1.0f + draw(rng)) * 0.005f;
            gust_time = 0;
        } else {
            s = std::sin(2.0f * kPi * t);
        }
        d = gust_dir * (dt * gust_strength * s * 60.0f);
    }
    wrapped = 0;
    for (glm::vec4& m : motes) {
        bool wrap = false;
        for (int i = 0; i < 3; ++i) {
            m[i] += delta[i] + d[i];
            if (m[i] > 15.0f) {
                m[i] -= 30.0f;
                wrap = true;
            } else if (m[i] < -15.0f) {
                m[i] += 30.0f;
                wrap = true;
            }
        }
        wrapped += wrap;
    }
}

DriftView drift_view(glm::vec3 right, glm::vec3 up, glm::vec3 forward, std::optional<std::pair<float, float>> fov_aspect) {
    DriftView v{glm::normalize(right), glm::normalize(up), glm::normalize(forward), 1.0f, 1.0f};
    if (fov_aspect) {
        const float t = std::tan(fov_aspect->first / 2.0f);
        v.ty = std::max(t, 1.0f);
        v.tx = std::max(fov_aspect->second * t, 1.0f);
    }
    return v;
}

size_t push_motes(const DriftCloud& cloud, const DriftView& view, std::vector<particles::quads::Vertex>& out) {
    if (!cloud.mode) return 0;
    const auto& cells = *cloud.mode == DriftMode::Water ? kWaterCells : kMagmaCells;
    const glm::vec4 white(1.0f);
    size_t quads = 0;
    for (size_t i = 0; i < cloud.motes.size() && quads < kQuadCap; ++i) {
        const glm::vec3 m(cloud.motes[i]);
        const float depth = glm::dot(view.forward, m);
        if (depth <= 0.0f || std::fabs(glm::dot(view.right, m)) >= view.tx * depth ||
            std::fabs(glm::dot(view.up, m)) >= view.ty * depth)
            continue;
        const float h = cloud.motes[i].w / 2.0f;
        const float cu = float(cells[i % 8][0]) * kCell, cv = float(cells[i % 8][1]) * kCell;
        const glm::vec3 r = view.right * h, u = view.up * h;
        out.push_back({m - r - u, {cu, cv + kCell}, white});
        out.push_back({m + r - u, {cu + kCell, cv + kCell}, white});
        out.push_back({m + r + u, {cu + kCell, cv}, white});
        out.push_back({m - r + u, {cu, cv}, white});
        ++quads;
    }
    return quads;
}

std::string status(Submersion verdict, const DriftCloud& cloud, bool have_texture, bool one_camera, size_t drawn) {
    if (verdict == Submersion::Dry) return "dry (the eye is not in a liquid)";
    if (cloud.no_particles) return "off ($WOW_NO_PARTICLES)";
    if (!cloud.mode) return "disabled (slime, or never configured)";
    if (!have_texture) return "no texture resource yet";
    if (!one_camera) return "no world camera";
    return drawn ? "drawing" : "submerged, but every mote culled";
}

std::string dump_line(const std::string& st, const DriftCloud& c) {
    const char* mode = !c.mode ? "none" : *c.mode == DriftMode::Water ? "Water" : "Magma";
    const float elev = std::asin(std::clamp(c.gust_dir.y, -1.0f, 1.0f)) * 57.29578f;
    return fmt::format("drift: {} \u2014 mode {} submitted {}/{} (cap {}) wrapped {} | gust dir [{:.3f} {:.3f} {:.3f}] "
                       "elev {:.1f}\u00b0 freq {:.4f} amp {:.4f} phase {:.1f}/{:.1f}s",
                       st, mode, c.drawn, kMotes, kQuadCap, c.wrapped, c.gust_dir.x, c.gust_dir.y, c.gust_dir.z, elev,
                       c.gust_rate, c.gust_strength, c.gust_time, 0.5f / c.gust_rate);
}

}  // namespace quarnel_world::liquid::drift
