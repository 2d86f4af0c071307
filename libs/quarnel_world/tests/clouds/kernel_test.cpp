// The cloud image: thresholds, the point mapping and coverage, the glow point, phase steps, the
// capture run's single upload, transparent fringes, the dome mesh, and a digest of the ticks.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/env.hpp"
#include "quarnel_world/clouds/kernel.hpp"

namespace {

using namespace quarnel_world::clouds;

CloudColours grey() {
    CloudColours c;
    c.gbase = {0.2f, 0.2f, 0.2f};
    c.slope = {0.5f, 0.5f, 0.5f};
    c.sun = {1.0f, 0.8f, 0.6f};
    c.glow_dir = {0, 1, 0};
    c.track = 1.0f;
    return c;
}

TEST(CloudKernel, CoverageThresholds) {
    CloudKernel clear;
    clear.rebuild(0.0f, grey());
    for (uint8_t m : clear.mask) ASSERT_EQ(m, 0);
    CloudKernel full;
    full.rebuild(1.0f, grey());
    for (uint8_t m : full.mask) ASSERT_GE(m, 45);
    EXPECT_EQ(tables::alpha[8], 45);
    EXPECT_EQ(tables::alpha[255], 254);
    EXPECT_EQ(full.phase, 1);  // a full image advances the noise one step
    EXPECT_EQ(full.cursor, 0u);
    for (float g : full.gradient_table) {
        EXPECT_GE(g, -1.0f);
        EXPECT_LE(g, 1.0f);
    }
}

TEST(CloudKernel, ImageMappingAndCoverage) {
    EXPECT_EQ(image_position({0, 1, 0}), glm::vec2(64, 64));
    EXPECT_EQ(image_position({0.5f, 0, 0}), glm::vec2(64, 64));  // half a unit out on the horizon
    const auto edge = image_position({1, -0.2f, 0});
    ASSERT_TRUE(edge);
    EXPECT_NEAR(edge->x, 128.0f, 1e-3f);
    EXPECT_FALSE(image_position({0, 0, 0}));

    CloudKernel k;
    k.mask.assign(kPixels, 0);
    k.mask[64 * kSize + 64] = 255;
    k.mask[64 * kSize + 0] = 51;  // column 128 wraps to 0
    EXPECT_FLOAT_EQ(k.coverage({0, 0, 0}), 1.0f);
    EXPECT_FLOAT_EQ(k.coverage({0, 1, 0}), 1.0f);
    EXPECT_FLOAT_EQ(k.coverage({5, -1, 0}), 0.2f);
}

TEST(CloudKernel, ByteOfRoundsAHairBelowUp) {
    EXPECT_EQ(byte_of(8.0), 8);
    EXPECT_EQ(byte_of(8.99), 8);
    EXPECT_EQ(byte_of(9.0 - 1e-6), 9);
    EXPECT_EQ(byte_of(255.0), 255);
}

TEST(CloudKernel, TransparentPixelsKeepTheirLeftNeighbour) {
    CloudKernel k;
    k.mask.assign(kPixels, 0);
    k.mask[1] = 200;  // row 0, column 1 cloudy; columns 0 and 2 clear
    CloudColours c = grey();
    c.glow_dir = {0, 0, 0};  // no glow point
    k.color_band(0, 1, c);
    const uint8_t* px = k.rgba.data();
    EXPECT_EQ(px[0], 255);  // column 0 keeps its own colour
    EXPECT_EQ(px[3], 0);
    const uint8_t shade = byte_of((0.2 + 0.5 * (191 - 100) / 255.0) * 255.0);
    EXPECT_EQ(px[4], shade);
    EXPECT_EQ(px[7], 200);
    EXPECT_EQ(px[8], shade);  // column 2 takes column 1's colour, transparent
    EXPECT_EQ(px[11], 0);
}

TEST(CloudCoverage, CaptureUploadsOnceNormalPlayEveryTenth) {
    {
        engine::env::ScopedEnv env({{"QUARNEL_CAPTURE", "1"}});
        CloudCoverage cap;
        ASSERT_TRUE(cap.capture);
        int uploads = 0;
        for (int i = 0; i < 30; ++i) uploads += cap.frame(1.0f / 30, 0.5f, grey(), false);
        EXPECT_EQ(uploads, 1);
        CloudColours other = grey();
        other.bcc = 0.5f;
        EXPECT_TRUE(cap.frame(1.0f / 30, 0.5f, other, false));  // a colour change recolours
        EXPECT_TRUE(cap.frame(1.0f / 30, 0.6f, other, false));  // a density change rebuilds
    }
    engine::env::ScopedEnv env({});
    CloudCoverage play;
    int uploads = 0;
    for (int i = 0; i < 31; ++i) uploads += play.frame(1.0f / 30, 0.5f, grey(), false);
    EXPECT_EQ(uploads, 1 + 10);  // the first frame in full, then 32 rows every 0.1 s
    EXPECT_TRUE(play.frame(0.0f, 0.5f, grey(), true));  // surfacing rebuilds at once
    EXPECT_EQ(play.kernel.cursor, 0u);
}

TEST(CloudKernel, PhaseCellAdvancesAfter256Images) {
    CloudKernel k;
    for (int i = 0; i < 256; ++i) k.rebuild(0.5f, grey());
    EXPECT_EQ(k.phase, 256);
}

TEST(CloudKernel, DomeMesh) {
    const engine::Mesh m = cloud_dome_mesh();
    EXPECT_EQ(m.vertex_count(), 192u);
    EXPECT_EQ(m.indices().size(), 1056u);
    EXPECT_EQ(*std::max_element(m.indices().begin(), m.indices().end()), 191u);
}

}  // namespace

namespace {

uint64_t fnv1a(const std::vector<uint8_t>& bytes, uint64_t h = 0xcbf29ce484222325ull) {
    for (uint8_t b : bytes) h = (h ^ b) * 0x100000001b3ull;
    return h;
}

// The kernel is fixed arithmetic over fixed tables: the same ticks give the same image on every
// machine and build. The digest pins mask and pixels after a full image and twenty partial ticks
// (five images, crossing a phase step) with a glow low over the horizon.
TEST(CloudKernel, DigestAfterTicksIsFixed) {
    CloudColours c = grey();
    c.glow_dir = {0.8f, 0.2f, -0.3f};
    c.bcc = 0.25f;
    CloudKernel k;
    k.rebuild(0.55f, c);
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(k.tick(0.1f, 0.55f, c));
    EXPECT_EQ(k.phase, 6u);
    const uint64_t digest = fnv1a(k.rgba, fnv1a(k.mask));
    EXPECT_EQ(digest, 0x7091fc7561dd3839ull) << std::hex << digest;
}

}  // namespace
