// S3TC blocks whose pixels were worked out by hand from the block layout.
#include "quarnel_blp/dxt.hpp"

#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "tests/fixtures/blp_writer.hpp"

namespace quarnel_blp {
namespace {

using quarnel_fixtures::dxt1_block;
using quarnel_fixtures::dxt3_block;
using quarnel_fixtures::dxt5_block;
using Px = std::array<uint8_t, 4>;

// Red is the larger 16-bit value, so the order in which a test passes the two end points picks the
// DXT1 mode: red first gives four colours, blue first gives three.
constexpr uint16_t kRed = 0xF800, kBlue = 0x001F;
// Pixel i uses colour index i mod 4.
constexpr uint32_t kEachIndex = 0xE4E4E4E4u;

Px pixel(const uint8_t* rgba, int i) { return {rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2], rgba[4 * i + 3]}; }

TEST(Dxt1, FourColourModeInterpolatesThirds) {
    uint8_t out[64];
    decode_dxt1_block(dxt1_block(kRed, kBlue, kEachIndex).data(), out);
    EXPECT_EQ(pixel(out, 0), (Px{255, 0, 0, 255}));
    EXPECT_EQ(pixel(out, 1), (Px{0, 0, 255, 255}));
    EXPECT_EQ(pixel(out, 2), (Px{170, 0, 85, 255}));
    EXPECT_EQ(pixel(out, 3), (Px{85, 0, 170, 255}));
    EXPECT_EQ(pixel(out, 15), (Px{85, 0, 170, 255}));
}

TEST(Dxt1, ThreeColourModeHasTransparentBlack) {
    for (uint16_t c1 : {kRed, kBlue}) {  // c0 < c1 and c0 == c1
        uint8_t out[64];
        decode_dxt1_block(dxt1_block(kBlue, c1, kEachIndex).data(), out);
        // With red as the second end point, index 2 is the truncated mean, (0 + 255) / 2 = 127;
        // with two equal end points the mean is blue itself.
        const Px half = c1 == kRed ? Px{127, 0, 127, 255} : Px{0, 0, 255, 255};
        EXPECT_EQ(pixel(out, 2), half);
        EXPECT_EQ(pixel(out, 3), (Px{0, 0, 0, 0}));
    }
}

TEST(Dxt1, EndPointsWidenAllChannels) {
    // r5 = 10, g6 = 32, b5 = 5 widen by repeating their top bits: 82, 130, 41.
    const uint16_t c = uint16_t((10 << 11) | (32 << 5) | 5);
    uint8_t out[64];
    // Index 0 everywhere makes each pixel the widened c. Its red, 10, is 01010 in five bits and
    // becomes 01010010 = 82.
    decode_dxt1_block(dxt1_block(c, 0, 0).data(), out);
    EXPECT_EQ(pixel(out, 7), (Px{82, 130, 41, 255}));
}

TEST(Dxt3, ExplicitAlphaAndAlwaysFourColours) {
    uint64_t alphas = 0;
    for (int i = 0; i < 16; ++i) alphas |= uint64_t(i) << (4 * i);
    uint8_t out[64];
    // c0 < c1 would be DXT1's three-colour mode; here index 3 is still (c0 + 2·c1)/3.
    decode_dxt3_block(dxt3_block(alphas, kBlue, kRed, kEachIndex).data(), out);
    // A four-bit alpha times 17 spans the whole byte range: 0 stays 0, 3 gives 51 and 15 gives
    // 255.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(out[4 * i + 3], i * 17) << i;
    EXPECT_EQ(pixel(out, 3), (Px{170, 0, 85, 51}));
}

TEST(Dxt5, InterpolatedAlphaInBothModes) {
    uint64_t each = 0;  // pixel i uses alpha index i mod 8
    // Sixteen three-bit indices fill 48 bits; the widening to 64 bits must come before the shift,
    // because the last index moves up by 45.
    for (int i = 0; i < 16; ++i) each |= uint64_t(i % 8) << (3 * i);
    struct Case {
        uint8_t a0, a1;
        std::array<uint8_t, 8> alphas;
    };
    // The divisions truncate: for 200 and 10, index 2 is (6·200 + 10) / 7 = 172; for 10 and 200 it
    // is (4·10 + 200) / 5 = 48.
    const Case cases[] = {
        {200, 10, {200, 10, 172, 145, 118, 91, 64, 37}},  // a0 > a1: six interpolated
        {10, 200, {10, 200, 48, 86, 124, 162, 0, 255}},   // a0 <= a1: four, then 0 and 255
        {90, 90, {90, 90, 90, 90, 90, 90, 0, 255}},
    };
    for (const auto& c : cases) {
        uint8_t out[64];
        decode_dxt5_block(dxt5_block(c.a0, c.a1, each, kBlue, kRed, kEachIndex).data(), out);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(out[4 * i + 3], c.alphas[i % 8]) << int(c.a0) << " pixel " << i;
        // Blue is below red here, so a red of 170 shows that index 3 was still interpolated;
        // three-colour mode would give 0.
        EXPECT_EQ(pixel(out, 3)[0], 170);
    }
}

TEST(DxtImage, PartialBlocksAreCutAtTheEdges) {
    // 6 × 5 pixels: 2 × 2 blocks, each a solid colour with index 0.
    std::vector<uint8_t> blocks;
    const uint16_t colours[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
    for (uint16_t c : colours) {
        const auto b = dxt1_block(c, 0, 0);
        blocks.insert(blocks.end(), b.begin(), b.end());
    }
    ASSERT_EQ(dxt_expected_size(BlockFormat::Dxt1, 6, 5), blocks.size());
    // Holds exactly 30 pixels, so columns 6 and 7 and rows 5 to 7 of the blocks have no place in
    // it.
    std::vector<uint8_t> rgba(6 * 5 * 4);
    decode_dxt(BlockFormat::Dxt1, blocks, 6, 5, rgba.data());
    auto at = [&](int x, int y) { return pixel(rgba.data(), y * 6 + x); };
    EXPECT_EQ(at(3, 3), (Px{255, 0, 0, 255}));
    EXPECT_EQ(at(4, 0), (Px{0, 255, 0, 255}));
    EXPECT_EQ(at(0, 4), (Px{0, 0, 255, 255}));
    EXPECT_EQ(at(5, 4), (Px{255, 255, 255, 255}));
}

TEST(DxtImage, ExpectedSizes) {
    // A partial block is stored whole: 1 × 1 takes one block of 8 bytes, and 9 × 4 takes 3 × 1
    // blocks of 16.
    EXPECT_EQ(dxt_expected_size(BlockFormat::Dxt1, 1, 1), 8u);
    EXPECT_EQ(dxt_expected_size(BlockFormat::Dxt5, 2, 2), 16u);
    EXPECT_EQ(dxt_expected_size(BlockFormat::Dxt3, 9, 4), 48u);
    EXPECT_EQ(dxt_expected_size(BlockFormat::Dxt1, 0, 64), 0u);
    EXPECT_EQ(dxt_expected_size(BlockFormat::Dxt5, 8192, 8192), 2048u * 2048u * 16u);
}

}  // namespace
}  // namespace quarnel_blp
