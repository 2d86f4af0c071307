// The sky dome's mesh, its gradient and warp rule, and the quantised colour block.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/geometric.hpp>

#include "quarnel_world/sky/dome.hpp"

namespace {

using namespace quarnel_world::sky;

void expect_dome_point(glm::vec3 a, glm::vec3 b) { EXPECT_NEAR(glm::distance(a, b), 0.0f, 1e-5f) << a.x << "," << a.y << "," << a.z; }

TEST(SkyDome, MeshCounts) {
    const engine::Mesh m = dome_mesh();
    EXPECT_EQ(m.vertex_count(), 1225u);
    EXPECT_EQ(m.indices().size(), 6912u);
    EXPECT_EQ(*std::max_element(m.indices().begin(), m.indices().end()), 1224u);
    EXPECT_FLOAT_EQ(dome_radius(1000.0f), 900.0f);
    EXPECT_FLOAT_EQ(dome_radius(std::nullopt), 2700.0f);
}

TEST(SkyDome, GradientEndsAndWarp) {
    SkyColors c;
    c.sky0 = {1, 0, 0, 1};
    c.sky1 = {0, 1, 0, 1};
    c.fog = {0, 0, 1, 0};
    expect_dome_point(gradient(c, {0, 1, 0}), {1, 0, 0});
    expect_dome_point(gradient(c, {1, 0, 0}), {0, 0, 1});
    expect_dome_point(gradient(c, glm::normalize(glm::vec3(1, -1, 0))), {0, 0, 1});
    const glm::vec3 at10 = glm::normalize(glm::vec3(std::cos(0.1745329f), std::sin(0.1745329f), 0));
    const glm::vec3 plain = gradient(c, at10);
    c.warp = {0.5f, 0.0f, 0, 0};  // the sun along +X
    expect_dome_point(gradient(c, {0, 1, 0}), {1, 0, 0});   // the zenith never warps
    expect_dome_point(gradient(c, {-1, 0, 0}), {0, 0, 1});  // nor the horizon
    // At the sun's bearing (phase 0.125, weight 1) a band keeps its colour; opposite it (phase
    // 0.625, weight -0.7) it moves to sky1 by S, then to sky0 by 0.49 S^2.
    expect_dome_point(gradient(c, at10), plain);
    const glm::vec3 base(c.sky2);
    const glm::vec3 opposite = glm::mix(glm::mix(base, glm::vec3(c.sky1), 0.5f), glm::vec3(c.sky0), 0.7f * 0.7f * 0.25f);
    expect_dome_point(warp_one(base, -0.7f, 0.5f, c.sky1, c.sky0), opposite);
    EXPECT_FLOAT_EQ(azimuth_glow(0.625f), -0.7f);
    EXPECT_FLOAT_EQ(azimuth_glow(0.125f), 1.0f);
    EXPECT_FLOAT_EQ(azimuth_glow(0.0f), 0.5f);
    EXPECT_FLOAT_EQ(azimuth_glow(1.125f), 1.0f);
}

TEST(SkyDome, QuantisationHidesTinyDrift) {
    const std::array<glm::vec3, 5> sky{glm::vec3(0.5f), glm::vec3(0.4f), glm::vec3(0.3f), glm::vec3(0.2f), glm::vec3(0.1f)};
    const SkyColors a = quantised(sky, glm::vec3(0.6f), 0.25f, {1, 0, 1});
    auto nudged = sky;
    nudged[0] += 0.0004f;
    EXPECT_EQ(quantised(nudged, glm::vec3(0.6f), 0.25f + 1e-5f, {1, 0, 1}), a);
    EXPECT_FLOAT_EQ(a.fog.w, 0.0f);
    EXPECT_FLOAT_EQ(a.sky0.w, 1.0f);
    EXPECT_FLOAT_EQ(a.warp.y, std::round(4096.0f * 0.78539816f) / 4096.0f);
    nudged[0] += 0.004f;
    EXPECT_NE(quantised(nudged, glm::vec3(0.6f), 0.25f, {1, 0, 1}), a);
}

}  // namespace
