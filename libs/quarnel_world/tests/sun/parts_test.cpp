// Celestial building blocks and the flare gate.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/geometric.hpp>

#include "quarnel_world/sun/flare.hpp"
#include "quarnel_world/sun/mesh.hpp"

namespace {

using namespace quarnel_world::sun;

// Walks each pixel of a 128 px sprite and works out its distance from the middle itself, so the
// two radii are checked without help from the generator. Red stays 255 even where alpha is 0, and
// alpha between the radii is left open.
TEST(Celestial, RadialSpriteEdges) {
    const engine::Image img = mesh::radial_sprite(128, 0.55f, 0.95f);
    ASSERT_EQ(img.data.size(), 128u * 128u * 4u);
    // The middle of 128 pixels lies between 63 and 64, so (127 - 63.5) / 63.5 puts the outermost
    // pixel centres at exactly 1.
    const float c = 63.5f;
    for (uint32_t y = 0; y < 128; ++y)
        for (uint32_t x = 0; x < 128; ++x) {
            const float d = std::hypot((float(x) - c) / c, (float(y) - c) / c);
            const uint8_t* px = &img.data[(y * 128 + x) * 4];
            EXPECT_EQ(px[0], 255);
            if (d <= 0.55f) {
                EXPECT_EQ(px[3], 255) << x << "," << y;
            }
            if (d >= 0.95f) {
                EXPECT_EQ(px[3], 0) << x << "," << y;
            }
        }
}

// Each star is a quad: 350 stars give 350 * 4 = 1400 vertices and 350 * 6 = 2100 indices. Two
// builds with the same count must match byte for byte.
TEST(Celestial, StarFieldIsFixedAndAboveTheHorizon) {
    EXPECT_EQ(mesh::star_field_mesh(0).vertex_count(), 0u);
    const engine::Mesh a = mesh::star_field_mesh(350), b = mesh::star_field_mesh(350);
    EXPECT_EQ(a.vertex_count(), 1400u);
    EXPECT_EQ(a.indices().size(), 2100u);
    EXPECT_EQ(a.interleaved(), b.interleaved());
    const auto bytes = *a.interleaved();
    // The stride comes from the buffer size, so other attributes may be added as long as the
    // position stays first in each vertex.
    const size_t stride = bytes.size() / 1400;
    for (size_t v = 0; v < 1400; ++v) {
        glm::vec3 p;
        std::memcpy(&p, bytes.data() + v * stride, sizeof p);
        // This holds for the corners of each quad and not just its centre, hence also the 0.01 of
        // slack around the unit sphere.
        EXPECT_GT(p.y, 0.03f);
        EXPECT_NEAR(glm::length(p), 1.0f, 0.01f);
    }
    EXPECT_EQ(mesh::quad_mesh().indices(), (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
}

// A bad triangle costs only itself, and an empty submesh still yields a dome, so results stay in
// step with the input.
TEST(Celestial, StarDomesScaleAxesTextureAndBadIndices) {
    using quarnel_m2::models::types::RenderSubmesh;
    RenderSubmesh tiny;
    // The furthest vertex is only 0.0005 out, below the 0.001 floor. Dividing by 0.001 gives -0.5
    // in z, where scaling by the true reach would give -1.
    tiny.positions = {{0.0005f, 0, 0}, {0, 0.0002f, 0}, {0, 0, 0.0001f}};
    tiny.indices = {0, 1, 2, 0, 1, 7};  // the second triangle points past the vertices
    tiny.texture = "ENVIRONMENTS\\STARS\\STARS2.BLP";
    RenderSubmesh empty;
    const auto domes = mesh::star_domes({tiny, empty});
    ASSERT_EQ(domes.size(), 2u);
    EXPECT_EQ(domes[0].texture, "Environments\\Stars\\Stars2.blp");
    // A submesh that names no texture falls back to the default star texture.
    EXPECT_EQ(domes[1].texture, "Environments\\Stars\\Stars.blp");
    EXPECT_EQ(domes[0].mesh.indices().size(), 3u);
    EXPECT_EQ(domes[1].mesh.vertex_count(), 0u);
    EXPECT_FLOAT_EQ(domes[0].alpha, 1.0f);
    const auto bytes = *domes[0].mesh.interleaved();
    glm::vec3 p0;
    std::memcpy(&p0, bytes.data(), sizeof p0);
    EXPECT_NEAR(p0.z, -0.5f, 1e-6f);  // (x, 0, 0) over a reach floored at 0.001 -> (0, 0, -x / 0.001)
}

// Leaves the interior flag and eye depth at their defaults. An empty height callable means no
// ground, so nothing can block a sample.
follow::FlareInputs inputs(float dt, follow::HeightAt height = {}) {
    follow::FlareInputs in;
    in.dt = dt;
    in.height = std::move(height);
    return in;
}

// One gate is carried through all the steps, so each expected value builds on the envelope the
// previous step left and the order matters.
TEST(FlareGate, HorizonInteriorRatesAndDt0) {
    follow::FlareGate g;
    const glm::vec3 up = glm::normalize(glm::vec3(0, 0.5f, -1));
    EXPECT_FLOAT_EQ(g.step(inputs(0.1f), {}, up, 1, 1, 0.02f, 2.0f), 0.2f);  // rises at most 2 per second
    EXPECT_TRUE(g.primed);
    EXPECT_EQ(g.cursor, 0u);  // a fresh start tests all 16
    EXPECT_EQ(g.visible, 0xFFFF);
    g.step(inputs(0.1f), {}, up, 1, 1, 0.02f, 2.0f);
    EXPECT_EQ(g.cursor, 2u);
    // With dt 0 the envelope can't move, so this reads back the 0.4 reached by the step before,
    // 0.2 + 2 * 0.1.
    EXPECT_FLOAT_EQ(g.step(inputs(0.0f), {}, up, 1, 1, 0.02f, 2.0f), 0.4f);
    follow::FlareInputs inside = inputs(0.1f);
    inside.in_interior = true;
    // Falling has its own rate, about 1.515 per second, apart from the rise rate passed in. Going
    // indoors also clears primed.
    EXPECT_NEAR(g.step(inside, {}, up, 1, 1, 0.02f, 2.0f), 0.4f - 0.15151515f, 1e-6f);
    EXPECT_FALSE(g.primed);
    // The body is below the horizon now, so the envelope falls by the same amount again, to about
    // 0.097.
    EXPECT_NEAR(g.step(inputs(0.1f), {}, glm::vec3(0, -0.1f, -1), 1, 1, 0.02f, 2.0f), 0.4f - 0.3030303f, 1e-5f);
    follow::FlareInputs deep = inputs(100.0f);
    deep.eye_depth = 10.0f;
    // The body is up and unblocked, yet an eye depth of 10 pulls the envelope down. The fall over
    // 100 s far exceeds what is left, so this also checks the stop at zero.
    EXPECT_FLOAT_EQ(g.step(deep, {}, up, 1, 1, 0.02f, 2.0f), 0.0f);
}

TEST(FlareGate, RidgeBlocksHalfThePattern) {
    // Terrain in front of the lower half of the pattern (whose rays stay below 1.1 x the body's
    // height) hides those samples; the upper half sees open sky.
    const glm::vec3 dir = glm::normalize(glm::vec3(0, 0.2f, -1));
    const follow::HeightAt ridge = [&](glm::vec3 p) -> std::optional<float> {
        const float along = -p.z;
        if (along < 50.0f) return std::nullopt;
        return along * dir.y / -dir.z;  // exactly at the body's elevation
    };
    follow::FlareGate g;
    // A fresh gate tests all 16 samples in its first step, and 10 s at 100 per second lets the
    // envelope reach its target at once: 8 of 16 visible gives 0.5.
    const float v = g.step(inputs(10.0f, ridge), {}, dir, 1, 1, 0.05f, 100.0f);
    EXPECT_EQ(std::popcount(g.visible), 8);
    EXPECT_FLOAT_EQ(v, 0.5f);
    follow::FlareGate wall;
    const follow::HeightAt cliff = [](glm::vec3) -> std::optional<float> { return 1e6f; };
    EXPECT_FLOAT_EQ(wall.step(inputs(10.0f, cliff), {}, dir, 1, 1, 0.05f, 100.0f), 0.0f);
}

}  // namespace

#include "quarnel_world/sun/follow.hpp"

namespace {

using namespace quarnel_world::sun::follow;

TEST(SunFollow, StormStarsSpansAndFacing) {
    // Both storm values land on 127/255 at one half, so neither is one minus the other, which
    // would give 128/255.
    EXPECT_FLOAT_EQ(storm_factor(0.5f), 127.0f / 255.0f);
    EXPECT_FLOAT_EQ(second_moon_storm(0.5f), 127.0f / 255.0f);
    EXPECT_FLOAT_EQ(storm_factor(0.0f), 1.0f);
    EXPECT_FLOAT_EQ(second_moon_storm(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(star_alpha(0.0f, false), 0.0f);
    // 0.5 * 255 is 127.5, which goes up to 128 here but down to 127 for the storm factors.
    EXPECT_FLOAT_EQ(star_alpha(0.5f, false), 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(star_alpha(1.0f, false), 1.0f);
    EXPECT_FLOAT_EQ(star_alpha(1.0f, true), 0.0f);
    const auto [bottom, top] = disc_span(0.0f, 0.0833f);  // a disc on the horizon straddles it
    EXPECT_LT(bottom, 0.0f);
    EXPECT_NEAR(top, -bottom, 1.0f / 4096);
    // A zero or NaN vector has no direction to normalise, so the result is empty and callers must
    // check it.
    EXPECT_FALSE(body_direction(glm::vec3(0.0f)));
    EXPECT_FALSE(body_direction(glm::vec3(NAN, 0, 0)));
    const glm::vec3 dir = glm::normalize(glm::vec3(1, 1, 0));
    EXPECT_NEAR(glm::distance(facing(dir) * glm::vec3(0, 0, 1), -dir), 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(view_weight(dir, dir), 1.0f);
    // The view and the body are at right angles here, so the weight has dropped to zero.
    EXPECT_FLOAT_EQ(view_weight({0, 0, -1}, dir), 0.0f);
    EXPECT_FLOAT_EQ(body_distance(1000.0f), 850.0f);
    EXPECT_FLOAT_EQ(star_distance(std::nullopt), 2640.0f);
}

}  // namespace
