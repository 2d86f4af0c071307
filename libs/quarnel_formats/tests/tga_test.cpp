/*
 * Feeds hand-built TGA files to the decoder and compares the RGBA pixels or the error text. Small
 * builders produce a valid greyscale or colour-mapped image, and the tests then change single
 * header fields or replace the pixel bytes. Because a builder returns a plain writer object, its
 * bytes are produced after the edits, at the call to bytes(). The last part damages valid samples
 * and requires either a complete image or a TGA error.
 */
#include "quarnel_formats/tga.hpp"

#include <random>

#include <gtest/gtest.h>

#include "tests/fixtures/tga_writer.hpp"

namespace quarnel_formats::tga {
namespace {

using quarnel_fixtures::tga_rle;
using quarnel_fixtures::TgaWriter;
using Px = std::array<uint8_t, 4>;

Px at(const RgbaImage& img, uint32_t x, uint32_t y) {
    // Pixels are row-major from the top left, four bytes each, and the offset is widened to size_t
    // before multiplying. The caller must keep x and y inside the image.
    const uint8_t* p = img.pixels.data() + (size_t(y) * img.width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

TgaWriter grey(uint16_t w, uint16_t h, std::vector<uint8_t> values) {
    TgaWriter t;
    t.image_type = 3;
    t.bits_per_pixel = 8;
    t.width = w;
    t.height = h;
    t.pixels = std::move(values);
    return t;
}

TgaWriter mapped(uint8_t entry_bits, std::vector<uint8_t> map, std::vector<uint8_t> indices) {
    TgaWriter t;
    t.image_type = 1;
    t.colour_map_type = 1;
    t.entry_bits = entry_bits;
    t.colour_map = std::move(map);
    t.bits_per_pixel = 8;
    // One index makes one pixel, so the image is a single row; a caller wanting another shape
    // overrides width and height afterwards. More than 65535 indices would wrap here.
    t.width = uint16_t(indices.size());
    t.height = 1;
    t.pixels = std::move(indices);
    return t;
}

std::string error_of(const TgaWriter& t) {
    auto r = tga_to_rgba(t.bytes());
    // Success gives an empty string, so a case that expects a refusal fails if the file decodes.
    return r ? "" : r.error().to_string();
}

TEST(Tga, RefusalsInOrder) {
    struct Case {
        std::string expected;
        TgaWriter tga;
    };
    std::vector<Case> cases;
    auto add = [&](std::string expected, auto edit) {
        // Every case starts from a valid 2x2 image, so the edit alone causes the refusal. Where an
        // edit breaks several rules, the expected text shows which check runs first.
        TgaWriter t = grey(2, 2, {1, 2, 3, 4});
        edit(t);
        cases.push_back({std::move(expected), t});
    };
    add("TGA: unknown image type 32", [](TgaWriter& t) { t.image_type = 32; });
    add("TGA: unknown image type 0", [](TgaWriter& t) { t.image_type = 0; });
    add("TGA: unsupported depth 16 for image type 2", [](TgaWriter& t) { t.image_type = 2, t.bits_per_pixel = 16; });
    add("TGA: unsupported depth 16 for image type 3", [](TgaWriter& t) { t.bits_per_pixel = 16; });
    // This file also lacks a colour map, so the depth check has to come before the map check.
    add("TGA: unsupported depth 24 for image type 9", [](TgaWriter& t) { t.image_type = 9, t.bits_per_pixel = 24; });
    add("TGA: image type 9 is colour-mapped but declares no colour map", [](TgaWriter& t) { t.image_type = 9; });
    add("TGA: unsupported colour-map entry width 8", [](TgaWriter& t) {
        t.image_type = 1, t.colour_map_type = 1, t.entry_bits = 8;
    });
    add("TGA: implausible dimensions 0x2", [](TgaWriter& t) { t.width = 0; });
    add("TGA: implausible dimensions 2x8193", [](TgaWriter& t) { t.height = 8193; });
    add("TGA: truncated colour map", [](TgaWriter& t) {
        // Three 24-bit entries need 9 bytes and 8 are given. The pixels are cleared because their
        // first byte would otherwise complete the map.
        t.image_type = 1, t.colour_map_type = 1, t.entry_bits = 24, t.entry_count = 3, t.pixels.clear();
        t.colour_map = {1, 2, 3, 4, 5, 6, 7, 8};
    });
    add("TGA: truncated before pixel data", [](TgaWriter& t) {
        // A greyscale image does not use its map but must still step over it: 100 entries of 4
        // bytes run past the end, which is reported as missing pixel data and not as a cut map.
        t.colour_map_type = 1, t.entry_bits = 32, t.entry_count = 100;
    });
    add("TGA: pixel data truncated", [](TgaWriter& t) { t.pixels.pop_back(); });
    // 0x82 is a run of three, leaving one of the four pixels without a packet.
    add("TGA: RLE stream truncated", [](TgaWriter& t) { t.image_type = 11, t.pixels = {0x82, 7}; });
    // 0x80 is a run of one; 0x81 then announces a run of two whose value byte is absent.
    add("TGA: RLE run truncated", [](TgaWriter& t) { t.image_type = 11, t.pixels = {0x80, 7, 0x81}; });
    // 0x03 announces four literal pixels and three follow.
    add("TGA: RLE raw packet truncated", [](TgaWriter& t) { t.image_type = 11, t.pixels = {0x03, 1, 2, 3}; });
    for (const auto& c : cases) EXPECT_EQ(error_of(c.tga), c.expected);

    // An ID field that runs past the file's end.
    TgaWriter with_id = grey(2, 2, {});
    with_id.id.assign(10, 'x');
    auto cut = with_id.bytes();
    // Keeps the 18-byte header and 5 of the 10 ID bytes.
    cut.resize(18 + 5);
    EXPECT_EQ(tga_to_rgba(cut).error().to_string(), "TGA: truncated before pixel data");

    const auto ok = grey(2, 2, {1, 2, 3, 4}).bytes();
    auto r = tga_to_rgba(std::span(ok).first(17));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().to_string(), "TGA: truncated header (17 bytes)");
}

TEST(Tga, OrientationBits) {
    // Stored rows: {1, 2} then {3, 4}.
    const auto decode = [](uint8_t descriptor) {
        TgaWriter t = grey(2, 2, {1, 2, 3, 4});
        t.descriptor = descriptor;
        auto img = tga_to_rgba(t.bytes()).value();
        std::vector<uint8_t> g;
        // In a grey image red, green and blue are equal, so the first byte of a pixel is enough.
        for (size_t i = 0; i < img.pixels.size(); i += 4) g.push_back(img.pixels[i]);
        return g;
    };
    EXPECT_EQ(decode(0x00), (std::vector<uint8_t>{3, 4, 1, 2}));  // bottom-up
    EXPECT_EQ(decode(0x20), (std::vector<uint8_t>{1, 2, 3, 4}));
    // Bit 0x10 mirrors the columns and bit 0x20 puts the first stored row on top. With 0x10 alone
    // the rows {1, 2}, {3, 4} are flipped to {3, 4}, {1, 2} and then mirrored to {4, 3}, {2, 1}.
    EXPECT_EQ(decode(0x10), (std::vector<uint8_t>{4, 3, 2, 1}));
    EXPECT_EQ(decode(0x30), (std::vector<uint8_t>{2, 1, 4, 3}));
}

TEST(Tga, TrueColourAndGrey) {
    TgaWriter t;
    t.image_type = 2;
    t.bits_per_pixel = 32;
    t.width = 2;
    t.height = 1;
    t.descriptor = 0x28;  // eight alpha bits declared; the stored alpha is kept as it is
    t.pixels = {10, 20, 30, 0, 40, 50, 60, 200};
    auto img = tga_to_rgba(t.bytes()).value();
    // Colours are stored blue first, so bytes 10, 20, 30 come out as 30, 20, 10.
    EXPECT_EQ(at(img, 0, 0), (Px{30, 20, 10, 0}));
    EXPECT_EQ(at(img, 1, 0), (Px{60, 50, 40, 200}));

    // A 24-bit image that carries a colour map it does not use: the map is skipped.
    t.bits_per_pixel = 24;
    t.colour_map_type = 1;
    t.entry_bits = 24;
    // If these nine bytes were not skipped, the first pixel would read as 1, 1, 1. The descriptor
    // still declares alpha bits, yet 24-bit pixels come out opaque.
    t.colour_map = {1, 1, 1, 2, 2, 2, 3, 3, 3};
    t.pixels = {10, 20, 30, 40, 50, 60};
    img = tga_to_rgba(t.bytes()).value();
    EXPECT_EQ(at(img, 0, 0), (Px{30, 20, 10, 255}));
    EXPECT_EQ(at(img, 1, 0), (Px{60, 50, 40, 255}));

    img = tga_to_rgba(grey(1, 1, {77, 99}).bytes()).value();  // extra bytes ignored
    EXPECT_EQ(img.pixels, (std::vector<uint8_t>{77, 77, 77, 255}));
}

TEST(Tga, ColourMapEntries) {
    struct Case {
        uint8_t bits;
        std::vector<uint8_t> entry;
        Px colour;
    };
    // Entries of 15 and 16 bits are little-endian, so the first two rows both hold 0x7FFF. At 16
    // bits the clear top bit gives alpha 0, while at 15 bits it is ignored. The value 31 must
    // widen to 255; a bare shift by three would stop at 248.
    const Case cases[] = {
        {16, {0xFF, 0x7F}, {255, 255, 255, 0}},
        {15, {0xFF, 0x7F}, {255, 255, 255, 255}},
        {16, {0x21, 0x84}, {8, 8, 8, 255}},  // each 5-bit value 1 widens to 8; bit 15 set
        {24, {1, 2, 3}, {3, 2, 1, 255}},
        {32, {1, 2, 3, 4}, {3, 2, 1, 4}},
    };
    for (const auto& c : cases) {
        auto img = tga_to_rgba(mapped(c.bits, c.entry, {0}).bytes());
        ASSERT_TRUE(img) << img.error().to_string();
        EXPECT_EQ(at(*img, 0, 0), c.colour) << int(c.bits);
    }
}

TEST(Tga, ColourIndexMustLieInTheMap) {
    auto t = mapped(24, {10, 10, 10, 20, 20, 20}, {4, 5});
    // The map starts at index 4 and holds two entries, so 4 and 5 are valid and index 5 selects
    // the second entry. Indices 3 and 6 test both sides of that range.
    t.first_entry = 4;
    auto img = tga_to_rgba(t.bytes());
    ASSERT_TRUE(img);
    EXPECT_EQ(at(*img, 1, 0), (Px{20, 20, 20, 255}));
    t.pixels = {4, 3};
    EXPECT_EQ(error_of(t), "TGA: colour index 3 is outside the map");
    t.pixels = {6, 4};
    EXPECT_EQ(error_of(t), "TGA: colour index 6 is outside the map");
}

TEST(Tga, RunLengthPackets) {
    // A run crossing the row end, a raw packet, and a run that reaches past the last pixel.
    TgaWriter t;
    t.image_type = 10;
    t.bits_per_pixel = 24;
    t.width = 3;
    t.height = 2;
    t.descriptor = 0x20;
    // 0x83 repeats one pixel four times, filling row 0 and the start of row 1. 0x00 carries one
    // literal pixel, and 0xFF is a run of 128 with one place left, so the excess is dropped. The
    // last two bytes are never needed.
    t.pixels = {0x83, 1, 2, 3, 0x00, 4, 5, 6, 0xFF, 7, 8, 9, 0xAA, 0xBB};
    auto img = tga_to_rgba(t.bytes());
    ASSERT_TRUE(img) << img.error().to_string();
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(at(*img, i % 3, i / 3), (Px{3, 2, 1, 255}));
    EXPECT_EQ(at(*img, 1, 1), (Px{6, 5, 4, 255}));
    EXPECT_EQ(at(*img, 2, 1), (Px{9, 8, 7, 255}));

    // The writer's encoder round-trips a mapped image.
    auto m = mapped(32, {1, 2, 3, 4, 5, 6, 7, 8}, {0, 0, 0, 1, 0, 1, 1, 1, 1});
    const auto plain = tga_to_rgba(m.bytes()).value();
    m.image_type = 9;
    m.pixels = tga_rle(m.pixels, 1);
    EXPECT_EQ(tga_to_rgba(m.bytes()).value().pixels, plain.pixels);
}

TEST(Tga, LargestSidesAccepted) {
    // 8192 × 8192 greyscale as 524288 run packets of 128 pixels.
    std::vector<uint8_t> packets;
    packets.reserve(8192u * 8192u / 128 * 2);
    for (uint32_t i = 0; i < 8192u * 8192u / 128; ++i) packets.insert(packets.end(), {0xFF, uint8_t(i)});
    TgaWriter t = grey(8192, 8192, std::move(packets));
    t.image_type = 11;
    auto img = tga_to_rgba(t.bytes());
    ASSERT_TRUE(img) << img.error().to_string();
    EXPECT_EQ(img->pixels.size(), 8192ull * 8192 * 4);
    // The first packet covers pixels 0 to 127 with value 0, so this is its last pixel. Read
    // top-down, the same place would hold 192 from packet 524224.
    EXPECT_EQ(at(*img, 127, 8191)[0], 0);  // bottom-up: the first stored row is the last
}

TEST(TgaMutation, TruncationsAndBitFlips) {
    std::vector<std::vector<uint8_t>> samples;
    auto m = mapped(16, {0x00, 0x80, 0xFF, 0x7F, 0x1F, 0x00}, {0, 1, 2, 2, 2, 1, 0, 0});
    m.width = 4;
    m.height = 2;
    m.first_entry = 0;
    samples.push_back(m.bytes());
    m.image_type = 9;
    m.pixels = tga_rle(m.pixels, 1);
    m.id = {'i', 'd'};
    samples.push_back(m.bytes());
    TgaWriter tc;
    tc.image_type = 10;
    tc.bits_per_pixel = 32;
    tc.width = 3;
    tc.height = 3;
    tc.descriptor = 0x28;
    std::vector<uint8_t> values;
    for (int i = 0; i < 9; ++i) values.insert(values.end(), {uint8_t(i / 3), 2, 3, 4});
    tc.pixels = tga_rle(values, 4);
    samples.push_back(tc.bytes());
    auto g = grey(3, 2, {1, 1, 1, 9, 8, 7});
    g.image_type = 11;
    g.pixels = tga_rle(g.pixels, 1);
    samples.push_back(g.bytes());

    // An ASSERT inside the lambda leaves just the lambda, so the loops go on after a failure. The
    // size is computed in 64 bits so that large damaged dimensions cannot wrap the expected value.
    auto check = [](const std::vector<uint8_t>& bytes) {
        auto img = tga_to_rgba(bytes);
        if (img) {
            ASSERT_EQ(img->pixels.size(), uint64_t(img->width) * img->height * 4);
        } else {
            ASSERT_EQ(img.error().to_string().rfind("TGA: ", 0), 0u);
        }
    };
    // The fixed seed makes a failing sequence repeatable.
    std::mt19937 rng(0x7A6Au);
    for (const auto& good : samples) {
        check(good);
        for (size_t n = 0; n < good.size(); ++n) check({good.begin(), good.begin() + n});
        for (int i = 0; i < 2000; ++i) {
            auto bytes = good;
            const int flips = 1 + int(rng() % 3);
            // About half of the flips are aimed at the 18 header bytes, which would rarely be hit
            // in a long file.
            for (int f = 0; f < flips; ++f) bytes[(rng() & 1) ? rng() % 18 : rng() % bytes.size()] ^= uint8_t(1u << (rng() % 8));
            check(bytes);
        }
    }
}

}  // namespace
}  // namespace quarnel_formats::tga
