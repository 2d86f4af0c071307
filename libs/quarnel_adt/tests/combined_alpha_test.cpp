/*
 * Fills chunks by hand, without the parser, and checks the 64 x 64 four-channel image that the
 * CombinedAlphaMap constructor decodes from them. The last test instead drives set_next, which
 * writes one value at a time into an image already built.
 */
#include "quarnel_adt/combined_alpha.hpp"

#include <gtest/gtest.h>

namespace {

using quarnel_adt::CombinedAlphaMap;
using quarnel_adt::McnkChunk;
using quarnel_adt::MclyLayer;

// Sets both optionals, because the constructor treats a chunk lacking either as having no layers.
// Tests put a blank layer first, as layer 0 gets no channel.
McnkChunk chunk_with(std::vector<MclyLayer> layers, std::vector<uint8_t> alpha) {
    McnkChunk c;
    c.layers = std::move(layers);
    c.alpha = std::move(alpha);
    return c;
}

uint8_t at(const CombinedAlphaMap& m, int row, int col, int channel) { return m.data[row * 256 + col * 4 + channel]; }

TEST(CombinedAlphaMap, StartsOpaqueBlackAndSingleLayerWritesNothing) {
    for (const auto& c : {McnkChunk{}, chunk_with({{0, 0, 0, 0}}, std::vector<uint8_t>(4096, 9))}) {
        CombinedAlphaMap m(c, false, true);
        ASSERT_EQ(m.data.size(), 16384u);
        for (size_t i = 0; i < m.data.size(); ++i) ASSERT_EQ(m.data[i], i % 4 == 3 ? 255 : 0) << i;
    }
}

TEST(CombinedAlphaMap, DecodesCompressedRuns) {
    // 0x85 0x7F: five texels of 127; 0x02 1 2: copy two; 0x00: consumes only itself; then the input ends.
    auto c = chunk_with({{}, {0, 0x200, 0, 0}}, {0x85, 0x7F, 0x02, 1, 2, 0x00});
    CombinedAlphaMap m(c, false, false);
    for (int col = 0; col < 5; ++col) EXPECT_EQ(at(m, 0, col, 0), 127);
    EXPECT_EQ(at(m, 0, 5, 0), 1);
    EXPECT_EQ(at(m, 0, 6, 0), 2);
    EXPECT_EQ(at(m, 0, 7, 0), 0);    // padded with zeros
    EXPECT_EQ(at(m, 63, 63, 0), 0);  // a compressed layer writes its whole channel
    EXPECT_EQ(at(m, 0, 0, 3), 255);
}

TEST(CombinedAlphaMap, ControlsCountingZeroAreTheirControlByteAlone) {
    // 0x80 has no fill byte: the 0x03 after it is the next control (copy three), so no texel is lost.
    auto c = chunk_with({{}, {0, 0x200, 0, 0}}, {0x82, 9, 0x80, 0x03, 4, 5, 6, 0x00, 0x80, 0x81, 7});
    CombinedAlphaMap m(c, false, false);
    // The bytes read as 0x82 9, 0x80, 0x03 4 5 6, 0x00, 0x80, 0x81 7. Had the first 0x80 taken
    // 0x03 as its fill, 4 would become the next control and the row would go on 5, 6, 0, 128.
    const uint8_t want[] = {9, 9, 4, 5, 6, 7, 0};
    for (int col = 0; col < 7; ++col) EXPECT_EQ(at(m, 0, col, 0), want[col]) << col;
}

TEST(CombinedAlphaMap, CompressedFillWithoutItsByteEndsDecoding) {
    auto c = chunk_with({{}, {0, 0x200, 0, 0}}, {0x02, 5, 6, 0x83});
    CombinedAlphaMap m(c, false, false);
    EXPECT_EQ(at(m, 0, 0, 0), 5);
    EXPECT_EQ(at(m, 0, 1, 0), 6);
    EXPECT_EQ(at(m, 0, 2, 0), 0);
}

TEST(CombinedAlphaMap, FourBitMapsLowNibbleFirstWithEdgeFix) {
    std::vector<uint8_t> alpha(2048, 0x2F);
    // Row 0, columns 62 and 63 come from byte 31: make column 63 all 0xF to see the fix.
    for (int row = 0; row < 64; ++row) alpha[row * 32 + 31] = 0xF3;
    auto c = chunk_with({{}, {0, 0, 0, 0}}, alpha);
    CombinedAlphaMap m(c, false, true);
    // 0x2F holds 15 in its low nibble and 2 in its high one; times 17 they give 255 and 34.
    EXPECT_EQ(at(m, 0, 0, 0), 255);
    EXPECT_EQ(at(m, 0, 1, 0), 34);
    EXPECT_EQ(at(m, 0, 62, 0), 51);
    EXPECT_EQ(at(m, 0, 63, 0), 51);  // repeats column 62
    EXPECT_EQ(at(m, 63, 5, 0), at(m, 62, 5, 0));
    EXPECT_EQ(at(m, 63, 63, 0), at(m, 62, 63, 0));
    CombinedAlphaMap raw(c, false, false);
    EXPECT_EQ(at(raw, 0, 63, 0), 255);
}

TEST(CombinedAlphaMap, UncompressedMapsThatDoNotFitWriteNothingButUseTheirChannel) {
    std::vector<uint8_t> alpha(4096, 200);
    auto c = chunk_with({{}, {0, 0, 3000, 0}, {0, 0, 0, 0}}, alpha);
    CombinedAlphaMap small(c, false, false);
    EXPECT_EQ(at(small, 10, 10, 0), 0);    // 3000 + 2048 > 4096
    // 200 is 0xC8, and odd columns take the high nibble: 12 * 17 = 204. As an 8-bit map the same
    // byte stays 200, and 0 + 4096 just fits.
    EXPECT_EQ(at(small, 10, 11, 1), 204);  // the second alpha layer still goes to channel 1
    CombinedAlphaMap big(c, true, false);
    EXPECT_EQ(at(big, 10, 10, 0), 0);
    EXPECT_EQ(at(big, 10, 10, 1), 200);
}

TEST(CombinedAlphaMap, LayersBeyondTheFourthWriteNothing) {
    // Layers 1 to 4 fill channels 0 to 3 and layer 5 has none left. With four layers, channel 3
    // keeps its opaque 255.
    std::vector<MclyLayer> layers(6, MclyLayer{0, 0x200, 0, 0});
    auto c = chunk_with(layers, {0xFF, 9});
    CombinedAlphaMap m(c, false, false);
    for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(at(m, 0, 0, ch), 9) << ch;
    auto three = chunk_with(std::vector<MclyLayer>(4, MclyLayer{0, 0x200, 0, 0}), {0xFF, 9});
    EXPECT_EQ(at(CombinedAlphaMap(three, false, false), 0, 0, 3), 255);
}

TEST(CombinedAlphaMap, SetNextStopsAtTheLastRow) {
    CombinedAlphaMap m(McnkChunk{}, false, false);
    m.channel = 2;
    // The 4096th call still writes texel (63, 63) but returns false, as the row is then 64. Later
    // calls write nothing.
    for (int i = 0; i < 4095; ++i) ASSERT_TRUE(m.set_next(1));
    EXPECT_FALSE(m.set_next(1));
    EXPECT_FALSE(m.set_next(1));
    EXPECT_EQ(at(m, 63, 63, 2), 1);
}

}  // namespace
