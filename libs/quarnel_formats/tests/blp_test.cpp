/*
 * Checks BLP decoding from bytes built in memory by BlpWriter: a single RGBA image, an RGBA mip
 * chain, a native-format chain and per-level pixel statistics. The last test reads the same kinds
 * of result by path through a MemoryChain. The error texts are compared exactly, so rewording a
 * message in the decoder or the reader breaks these tests.
 */
#include "quarnel_formats/blp.hpp"

#include <gtest/gtest.h>

#include "quarnel_formats/chain.hpp"
#include "tests/fixtures/blp_writer.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace quarnel_formats {
namespace {

using quarnel_fixtures::BlpWriter;

TEST(BlpToRgba, LevelZeroOrAnErrorNamingTheDecoder) {
    auto image = blp_to_rgba(BlpWriter::raw_bgra(4, 2, true).bytes());
    ASSERT_TRUE(image) << image.error().to_string();
    EXPECT_EQ(image->width, 4u);
    EXPECT_EQ(image->height, 2u);
    ASSERT_EQ(image->pixels.size(), 32u);
    // Offset 4 * 3 + 2 is the third byte of pixel x = 3 in row 0. The source stores blue first, so
    // finding it third shows that the channels were reordered to RGBA.
    EXPECT_EQ(image->pixels[4 * 3 + 2], 3);  // blue = x

    auto bad = blp_to_rgba(std::vector<uint8_t>(10, 0));
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().to_string(), "decoding BLP: not a BLP2 file (bad magic)");
    // Empty input gives the same message as ten zero bytes: too little data is reported as bad
    // magic.
    EXPECT_EQ(blp_bytes_to_mip_chain({}).error().to_string(), "decoding BLP: not a BLP2 file (bad magic)");
    EXPECT_EQ(blp_bytes_to_native_chain({}).error().to_string(), "decoding BLP: not a BLP2 file (bad magic)");
}

TEST(BlpMipChainTest, NativeChainDecodesToTheSamePixelsAsTheRgbaChain) {
    const auto block = quarnel_fixtures::dxt3_block(0x0123456789ABCDEFull, 0x07E0, 0xF800, 0x1B1B1B1B);
    const auto bytes = BlpWriter::dxt(1, 16, 4, true, {block.begin(), block.end()}).bytes();
    auto native = blp_bytes_to_native_chain(bytes);
    auto rgba = blp_bytes_to_mip_chain(bytes);
    ASSERT_TRUE(native && rgba);
    EXPECT_EQ(native->format, BlockFormat::Dxt3);
    EXPECT_EQ(rgba->format, BlockFormat::Rgba8);
    ASSERT_EQ(native->levels.size(), 4u);
    // A 16 x 4 level is 4 x 1 blocks of 4 x 4 pixels, at 16 bytes per DXT3 block.
    EXPECT_EQ(native->levels[0].size(), 4u * 16u);
    EXPECT_EQ(native->width, 16u);
    EXPECT_EQ(native->height, 4u);
    // into_rgba8 consumes the chain, so the checks on native have to come before this.
    const auto decoded = std::move(*native).into_rgba8();
    EXPECT_EQ(decoded.format, BlockFormat::Rgba8);
    EXPECT_EQ(decoded.levels, rgba->levels);
    // Level 3 halves 16 x 4 to 2 wide, while the height stops at 1 instead of reaching 0.
    EXPECT_EQ(decoded.levels[3].size(), 2u * 1u * 4u);
}

TEST(BlpMipChainTest, RgbaChainPassesThroughUnchanged) {
    auto chain = blp_bytes_to_mip_chain(BlpWriter::palettised(8, 8, 8, true).bytes());
    ASSERT_TRUE(chain);
    ASSERT_EQ(chain->levels.size(), 3u);
    // The address is taken before the move and compared afterwards: a chain already in RGBA must
    // hand over its buffers, not copy them.
    const uint8_t* level0 = chain->levels[0].data();
    const auto same = std::move(*chain).into_rgba8();
    EXPECT_EQ(same.levels[0].data(), level0);
}

TEST(BlpMipChainTest, MipSize) {
    const BlpMipChain chain{{}, 100, 10, BlockFormat::Rgba8};
    EXPECT_EQ(chain.mip_size(0), std::make_pair(100u, 10u));
    EXPECT_EQ(chain.mip_size(3), std::make_pair(12u, 1u));
    // Levels of 32 and above wrap, since shifting a 32-bit value that far is undefined: 35 acts as
    // 3, giving 100 >> 3 = 12 and 10 >> 3 = 1. At level 31 both shifts reach 0 and are raised to
    // 1.
    EXPECT_EQ(chain.mip_size(35), std::make_pair(12u, 1u));
    EXPECT_EQ(chain.mip_size(31), std::make_pair(1u, 1u));
}

TEST(BlpMipStatsTest, CountsAndGreySummaries) {
    BlpWriter w;
    w.compression = 3;
    w.width = 2;
    w.height = 2;
    // Stored blue, green, red, alpha.
    w.levels.push_back({0, 0, 0, 0, 255, 255, 255, 255, 100, 101, 102, 128, 200, 200, 201, 0});
    auto stats = blp_mip_stats(w.bytes());
    ASSERT_TRUE(stats) << stats.error().to_string();
    ASSERT_EQ(stats->size(), 1u);
    const auto& s = (*stats)[0];
    EXPECT_EQ(s.level, 0u);
    EXPECT_EQ(s.width, 2u);
    // Only alpha 0 counts as transparent; the pixel with alpha 128 is visible.
    EXPECT_EQ(s.transparent_pixels, 2u);
    EXPECT_EQ(s.visible_pixels, 2u);
    EXPECT_EQ(s.dark_pixels, 2u);  // grey 0 and 101
    // The summary holds mean, lowest and highest grey. The transparent pixels have greys 0 and
    // 200, mean 100; the visible ones 255 and 101, mean 178.
    EXPECT_EQ(s.transparent_grey, (GreySummary{100.0f, 0, 200}));
    EXPECT_EQ(s.visible_grey, (GreySummary{178.0f, 101, 255}));

    // Every pixel is now opaque, so the transparent group is empty and its summary must stay at
    // the defaults.
    w.levels[0] = std::vector<uint8_t>(16, 255);
    stats = blp_mip_stats(w.bytes());
    ASSERT_TRUE(stats);
    EXPECT_EQ((*stats)[0].transparent_grey, GreySummary{});
    EXPECT_EQ(blp_mip_stats({}).error().to_string(), "decoding BLP: not a BLP2 file (bad magic)");
}


TEST(ReadTexture, ForwardSlashesBecomeBackslashesAndErrorsNameThePath) {
    const auto good = BlpWriter::raw_bgra(4, 4, true).bytes();
    auto broken = good;
    // Damaging the first magic byte lets the read succeed and the decoding fail, which separates
    // the two kinds of error below.
    broken[0] = 'X';
    quarnel_fixtures::MemoryChain data({{"Textures\\Minimap\\map01.blp", good}, {"Textures\\bad.blp", broken}});

    auto rgba = read_texture_rgba(data.chain(), "Textures/Minimap/map01.blp");
    ASSERT_TRUE(rgba) << rgba.error().to_string();
    EXPECT_EQ(rgba->width, 4u);
    auto mips = read_texture_mip_chain(data.chain(), "Textures/Minimap/map01.blp");
    ASSERT_TRUE(mips);
    EXPECT_EQ(mips->levels.size(), 2u);
    auto native = read_texture_native_chain(data.chain(), "Textures\\Minimap/map01.blp");
    ASSERT_TRUE(native);
    EXPECT_EQ(native->format, BlockFormat::Rgba8);

    auto missing = read_texture_rgba(data.chain(), "Textures/none.blp");
    ASSERT_FALSE(missing);
    // message() gives only the outermost context, here the path with its slashes already
    // converted.
    EXPECT_EQ(missing.error().message(), "reading texture 'Textures\\none.blp'");
    EXPECT_EQ(read_texture_native_chain(data.chain(), "Textures/none.blp").error().message(),
              "reading texture 'Textures\\none.blp'");

    // The RGBA reader passes a decoding error on without the path, whereas the two chain readers
    // below put the texture path in front.
    EXPECT_EQ(read_texture_rgba(data.chain(), "Textures/bad.blp").error().to_string(),
              "decoding BLP: not a BLP2 file (bad magic)");
    EXPECT_EQ(read_texture_mip_chain(data.chain(), "Textures/bad.blp").error().to_string(),
              "decoding texture 'Textures\\bad.blp': decoding BLP: not a BLP2 file (bad magic)");
    EXPECT_EQ(read_texture_native_chain(data.chain(), "Textures/bad.blp").error().to_string(),
              "decoding texture 'Textures\\bad.blp': decoding BLP: not a BLP2 file (bad magic)");
}

}  // namespace
}  // namespace quarnel_formats
