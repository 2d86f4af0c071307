#include "quarnel_blp/decode.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tests/fixtures/blp_writer.hpp"

namespace quarnel_blp {
namespace {

using quarnel_fixtures::BlpWriter;
using quarnel_fixtures::dxt1_block;
using quarnel_fixtures::dxt5_block;

std::vector<uint8_t> as_vector(const std::array<uint8_t, 8>& b) { return {b.begin(), b.end()}; }
std::vector<uint8_t> as_vector(const std::array<uint8_t, 16>& b) { return {b.begin(), b.end()}; }

// The header views the colour map of its input: a temporary owner of the bytes must not compile.
template <class T>
concept HeaderFrom = requires(T&& bytes) { parse_header(std::forward<T>(bytes)); };
static_assert(HeaderFrom<std::vector<uint8_t>&> && HeaderFrom<std::span<const uint8_t>>);
static_assert(!HeaderFrom<std::vector<uint8_t>>);

std::string decode_error(const std::vector<uint8_t>& bytes) {
    auto d = decode(bytes);
    auto n = decode_native(bytes);
    EXPECT_EQ(bool(d), bool(n));
    if (d || n) return "";
    EXPECT_EQ(d.error(), n.error());
    return d.error().message();
}

TEST(BlpHeader, MagicCapAndColourMap) {
    auto bytes = BlpWriter::raw_bgra(4, 4, false).bytes();
    EXPECT_EQ(decode_error({bytes.begin(), bytes.begin() + 147}), "not a BLP2 file (bad magic)");
    for (size_t n : {148, 600, 1171}) {
        EXPECT_EQ(decode_error({bytes.begin(), bytes.begin() + n}), "BLP color map shorter than 256 entries") << n;
    }
    auto wrong = bytes;
    wrong[3] = '1';
    EXPECT_EQ(decode_error(wrong), "not a BLP2 file (bad magic)");

    BlpWriter wide = BlpWriter::raw_bgra(4, 4, false);
    wide.width = 8193;
    wide.height = 64;
    EXPECT_EQ(decode_error(wide.bytes()), "BLP dimensions 8193x64 exceed the 8192 sanity cap");
    // The cap is checked before the colour map: a bare header claiming a huge texture is refused
    // without anything being sized from it.
    auto header_only = wide.bytes();
    header_only.resize(148);
    EXPECT_EQ(decode_error(header_only), "BLP dimensions 8193x64 exceed the 8192 sanity cap");
    wide.width = 64;
    wide.height = 0xFFFFFFFFu;
    EXPECT_EQ(decode_error(wide.bytes()), "BLP dimensions 64x4294967295 exceed the 8192 sanity cap");

    BlpWriter edge;
    edge.width = 8192;
    edge.height = 8192;
    edge.has_mips = 1;
    const auto edge_bytes = edge.bytes();
    auto h = parse_header(edge_bytes);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->level_count, 13u);
    EXPECT_EQ(h->color_map.size(), 1024u);
}

TEST(BlpLevels, CountFollowsTheLongerSideAndStopsAtTwo) {
    struct Case {
        uint32_t w, h;
        bool mips;
        uint32_t header_count;
        size_t decoded;
    };
    const Case cases[] = {
        {256, 256, true, 8, 8}, {2, 2, true, 1, 1}, {1, 1, true, 0, 1},   {512, 8, true, 9, 9},
        {8, 512, true, 9, 9},   {256, 256, false, 0, 1}, {100, 10, true, 6, 6},
    };
    for (const auto& c : cases) {
        auto w = BlpWriter::raw_bgra(c.w, c.h, c.mips);
        // Entries beyond the produced levels point at level 0, so only the count stops the walk.
        for (size_t i = w.levels.size(); i < 16; ++i) {
            w.offset_override[i] = 1172;
            w.size_override[i] = 4;
        }
        auto d = decode(w.bytes());
        ASSERT_TRUE(d) << d.error().message();
        EXPECT_EQ(d->level_count, c.header_count) << c.w << "x" << c.h;
        ASSERT_EQ(d->levels.size(), c.decoded) << c.w << "x" << c.h;
        for (size_t i = 0; i < d->levels.size(); ++i) {
            const auto& l = d->levels[i];
            EXPECT_EQ(l.width, std::max<uint32_t>(1, c.w >> i));
            EXPECT_EQ(l.height, std::max<uint32_t>(1, c.h >> i));
            ASSERT_EQ(l.pixels.size(), size_t(l.width) * l.height * 4);
            EXPECT_EQ(l.pixels[0], uint8_t(i)) << "level " << i << " decoded from its own data";
        }
    }
}

TEST(BlpLevels, TenLevelTableOfA512TextureYieldsNine) {
    auto w = BlpWriter::raw_bgra(512, 512, true);
    ASSERT_EQ(w.levels.size(), 9u);
    w.levels.push_back({0, 0, 0, 0});  // a 1 × 1 level in the table is never produced
    auto d = decode(w.bytes());
    ASSERT_TRUE(d);
    EXPECT_EQ(d->levels.size(), 9u);
    EXPECT_EQ(d->levels.back().width, 2u);
}

TEST(BlpLevels, EmptyEntryEndsTheListButNotAtLevelZero) {
    for (bool zero_offset : {true, false}) {
        auto w = BlpWriter::raw_bgra(64, 64, true);
        (zero_offset ? w.offset_override : w.size_override)[3] = 0;
        auto d = decode(w.bytes());
        ASSERT_TRUE(d);
        EXPECT_EQ(d->levels.size(), 3u);
        EXPECT_EQ(d->level_count, 6u);
    }
    auto w = BlpWriter::raw_bgra(4, 4, false);
    w.size_override[0] = 0;
    EXPECT_EQ(decode_error(w.bytes()), "truncated BLP: raw3 pixels");
}

TEST(BlpLevels, ALevelPastTheEndFailsWithItsIndex) {
    auto w = BlpWriter::raw_bgra(8, 8, true);
    const auto len = uint32_t(w.bytes().size());
    const uint32_t last_offset = 1172 + uint32_t(w.levels[0].size() + w.levels[1].size());
    w.size_override[2] = len - last_offset;  // ends exactly at the file's end
    auto d = decode(w.bytes());
    ASSERT_TRUE(d);
    EXPECT_EQ(d->levels.size(), 3u);
    struct Case {
        const char* what;
        uint32_t level, offset, size;
    } cases[] = {
        {"one byte past the end", 2, last_offset, len - last_offset + 1},
        // 0xFFFFFF00 + 0x200 wraps to 0x100 in 32 bits.
        {"wrapping in 32 bits", 1, 0xFFFFFF00u, 0x200},
        {"level 0 past the end", 0, len, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto m = w;
        m.offset_override[c.level] = c.offset;
        m.size_override[c.level] = c.size;
        EXPECT_EQ(decode_error(m.bytes()), fmt::format("BLP mip level {} out of bounds", c.level));
    }
}

TEST(BlpLevels, CompressionByteAfterTheBoundsTest) {
    auto w = BlpWriter::raw_bgra(4, 4, false);
    w.compression = 5;
    EXPECT_EQ(decode_error(w.bytes()), "unknown BLP compression 5");
    w.size_override[0] = 0x10000;
    EXPECT_EQ(decode_error(w.bytes()), "BLP mip level 0 out of bounds");
}

TEST(BlpLevels, MipsOffIgnoresTheRestOfTheTable) {
    auto w = BlpWriter::raw_bgra(8, 8, false);
    w.offset_override[1] = 0xFFFFFFF0u;  // would be out of bounds if read
    w.size_override[1] = 64;
    auto d = decode(w.bytes());
    ASSERT_TRUE(d);
    EXPECT_EQ(d->levels.size(), 1u);
}

TEST(BlpRaw1, AlphaDepths) {
    struct Case {
        uint8_t depth;
        std::vector<uint8_t> plane;
        std::vector<uint8_t> alphas;  // of pixels 0..3
    };
    const Case cases[] = {
        {8, {}, {255, 255, 255, 255}},   // missing 8-bit alpha reads opaque
        {4, {}, {0, 0, 0, 0}},           // missing 4-bit and 1-bit alpha reads transparent
        {1, {}, {0, 0, 0, 0}},
        {0, {}, {255, 255, 255, 255}},
        {4, {0x2F}, {255, 34, 0, 0}},
        {1, {0b0000'0101}, {255, 0, 255, 0}},
        {8, {9, 8, 7}, {9, 8, 7, 255}},
        {2, {0}, {255, 255, 255, 255}},  // an unknown depth is opaque
    };
    std::array<uint8_t, 1024> map{};
    map[4 * 3 + 0] = 10;  // entry 3: blue 10, green 20, red 30
    map[4 * 3 + 1] = 20;
    map[4 * 3 + 2] = 30;
    map[4 * 3 + 3] = 99;  // never read
    for (const auto& c : cases) {
        std::vector<uint8_t> level(16 + c.plane.size(), 3);
        std::copy(c.plane.begin(), c.plane.end(), level.begin() + 16);
        auto px = decode_raw1(map, level, 4, 4, c.depth);
        ASSERT_TRUE(px);
        ASSERT_EQ(px->size(), 64u);
        for (int i = 0; i < 4; ++i) EXPECT_EQ((*px)[4 * i + 3], c.alphas[i]) << "depth " << int(c.depth) << " px " << i;
        EXPECT_EQ((*px)[0], 30);
        EXPECT_EQ((*px)[1], 20);
        EXPECT_EQ((*px)[2], 10);
    }
    EXPECT_EQ(decode_raw1(map, std::vector<uint8_t>(15), 4, 4, 8).error().message(), "truncated BLP: raw1 indices");
}

TEST(BlpRaw1, PalettisedChainDecodesThroughTheColourMap) {
    auto w = BlpWriter::palettised(4, 2, 8, false);
    auto d = decode(w.bytes());
    ASSERT_TRUE(d);
    const auto& px = d->levels[0].pixels;
    // pixel 5: index 5 -> entry (blue 2, green 250, red 5); alpha byte 5 = 5 * 37.
    EXPECT_EQ(px[20], 5);
    EXPECT_EQ(px[21], 250);
    EXPECT_EQ(px[22], 2);
    EXPECT_EQ(px[23], uint8_t(5 * 37));
}

TEST(BlpRaw3, SwapsToRgbaAndKeepsStoredAlpha) {
    const std::vector<uint8_t> level = {1, 2, 3, 4, 5, 6, 7, 0, 99};
    auto px = decode_raw3(level, 2, 1);
    ASSERT_TRUE(px);
    EXPECT_EQ(*px, (std::vector<uint8_t>{3, 2, 1, 4, 7, 6, 5, 0}));
    EXPECT_EQ(decode_raw3(level, 3, 1).error().message(), "truncated BLP: raw3 pixels");
}

TEST(BlpDxt, AlphaTypeSelectsTheVariant) {
    EXPECT_EQ(dxt_format(0), BlockFormat::Dxt1);
    EXPECT_EQ(dxt_format(1), BlockFormat::Dxt3);
    EXPECT_EQ(dxt_format(7), BlockFormat::Dxt5);
    EXPECT_EQ(dxt_format(8), BlockFormat::Dxt1);

    // c0 <= c1 with index 3: transparent black in DXT1, a colour in DXT5.
    const auto colour = dxt1_block(0x001F, 0xF800, 0xFFFFFFFFu);
    auto d1 = decode(BlpWriter::dxt(8, 4, 4, false, as_vector(colour)).bytes());
    ASSERT_TRUE(d1);
    EXPECT_EQ(d1->levels[0].pixels[3], 0);
    EXPECT_EQ(d1->levels[0].pixels[0], 0);
    auto d5 = decode(BlpWriter::dxt(7, 4, 4, false, as_vector(dxt5_block(77, 77, 0, 0x001F, 0xF800, 0xFFFFFFFFu))).bytes());
    ASSERT_TRUE(d5);
    EXPECT_EQ(d5->levels[0].pixels[0], 170);
    EXPECT_EQ(d5->levels[0].pixels[3], 77);
}

TEST(BlpDxt, ShortLevelsReadOnButOnlyBytesInTheFileDecode) {
    // A 4 × 8 DXT1 level needs two blocks; its entry claims one. The next bytes in the file are
    // the level's second block.
    auto w = BlpWriter::dxt(0, 4, 8, false, as_vector(dxt1_block(0xF800, 0, 0)));
    w.size_override[0] = 8;
    auto d = decode(w.bytes());
    ASSERT_TRUE(d);
    EXPECT_EQ(d->levels[0].pixels[4 * 4 * 7], 255);  // red in the second block's rows

    // The file ends after the first block: the second one reads as zero (colour 0, opaque).
    auto bytes = w.bytes();
    bytes.resize(bytes.size() - 8);
    auto cut = decode(bytes);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->levels[0].pixels[0], 255);
    EXPECT_EQ(cut->levels[0].pixels[4 * 4 * 7], 0);
    EXPECT_EQ(cut->levels[0].pixels[4 * 4 * 7 + 3], 255);

    // A later level whose blocks run past the end is zero-filled there too: an 8 × 8 level 1 needs
    // four blocks, and only one follows its offset.
    auto chain = BlpWriter::dxt(0, 16, 16, true, as_vector(dxt1_block(0xF800, 0, 0)));
    const auto full = chain.bytes();
    chain.offset_override[1] = uint32_t(full.size() - 8);
    chain.size_override[1] = 8;
    auto n = decode_native(chain.bytes());
    ASSERT_TRUE(n);
    ASSERT_EQ(n->levels.size(), 4u);
    EXPECT_EQ(n->levels[1].data.size(), 32u);
    EXPECT_EQ(std::vector<uint8_t>(n->levels[1].data.begin() + 8, n->levels[1].data.end()), std::vector<uint8_t>(24, 0));
    EXPECT_EQ(decode(chain.bytes())->levels.size(), 4u);

    // An 8192 × 8192 texture in 1,180 bytes, every level naming its one block, decodes nothing.
    BlpWriter hostile;
    hostile.compression = 2;
    hostile.has_mips = 1;
    hostile.width = hostile.height = 8192;
    hostile.levels = {as_vector(dxt1_block(0xF800, 0, 0))};
    for (uint32_t i = 0; i < 16; ++i) {
        hostile.offset_override[i] = 1172;
        hostile.size_override[i] = 8;
    }
    ASSERT_EQ(hostile.bytes().size(), 1180u);
    EXPECT_EQ(decode_error(hostile.bytes()), "BLP mip level 0 out of bounds");
}

TEST(BlpNative, KeepsBlocksAndDecodesOtherKindsToRgba) {
    const auto block = as_vector(dxt5_block(255, 0, 0, 0xF800, 0, 0));
    auto n = decode_native(BlpWriter::dxt(7, 16, 8, true, block).bytes());
    ASSERT_TRUE(n);
    EXPECT_EQ(n->format, BlockFormat::Dxt5);
    ASSERT_EQ(n->levels.size(), 4u);
    EXPECT_EQ(n->levels[0].data.size(), 8u * 16u);
    EXPECT_EQ(n->levels[3].data.size(), 16u);  // 2 × 1 is one whole block
    EXPECT_EQ(n->levels[3].width, 2u);
    EXPECT_EQ(n->levels[3].height, 1u);
    EXPECT_EQ(std::vector<uint8_t>(n->levels[3].data), block);

    auto d = decode(BlpWriter::dxt(7, 16, 8, true, block).bytes());
    ASSERT_TRUE(d);
    for (size_t i = 0; i < n->levels.size(); ++i) {
        EXPECT_EQ(decode_level(n->format, n->levels[i].width, n->levels[i].height, n->levels[i].data),
                  d->levels[i].pixels);
    }

    auto raw = decode_native(BlpWriter::raw_bgra(4, 4, false).bytes());
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->format, BlockFormat::Rgba8);
    EXPECT_EQ(raw->levels[0].data.size(), 64u);
}

TEST(BlpDecodeLevel, CopiesRgbaAndZeroFillsShortBlocks) {
    const std::vector<uint8_t> rgba = {1, 2, 3, 4, 5};
    EXPECT_EQ(decode_level(BlockFormat::Rgba8, 1, 1, rgba), rgba);
    // A 1 × 1 DXT1 level of 3 bytes: the rest of the block is zero (c1 = 0, indices 0 -> c0).
    const std::vector<uint8_t> partial = {0x00, 0xF8, 0x00};
    EXPECT_EQ(decode_level(BlockFormat::Dxt1, 1, 1, partial), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(decode_level(BlockFormat::Dxt3, 2, 2, {}), std::vector<uint8_t>(16, 0));
}

}  // namespace
}  // namespace quarnel_blp
