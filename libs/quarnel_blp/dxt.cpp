/*
 * Turns S3TC blocks into RGBA8 on the CPU. decode_dxt walks the blocks row by row, has the
 * format's block decoder fill a 64-byte tile and copies the part inside the image to the output.
 * The block decoders share decode_colours, which writes all four channels, so DXT3 and DXT5 must
 * run it before they overwrite alpha. No state is kept between calls.
 */
#include "quarnel_blp/dxt.hpp"

#include <algorithm>
#include <cstring>

#include "quarnel_bytes/cursor.hpp"

namespace quarnel_blp {

namespace {

using quarnel_bytes::load_u16;
using quarnel_bytes::load_u32;

struct Rgb {
    uint8_t r, g, b;
};

// Repeats each channel's top bits in its low bits, so that full scale reaches 255: a 5-bit 31
// gives 248 | 7 = 255, and 16 gives 128 | 4 = 132.
Rgb expand565(uint16_t c) {
    const uint8_t r = (c >> 11) & 0x1F, g = (c >> 5) & 0x3F, b = c & 0x1F;
    return {uint8_t((r << 3) | (r >> 2)), uint8_t((g << 2) | (g >> 4)), uint8_t((b << 3) | (b >> 2))};
}

Rgb mix(Rgb a, Rgb b, int wa, int wb, int div) {
    return {uint8_t((wa * a.r + wb * b.r) / div), uint8_t((wa * a.g + wb * b.g) / div),
            uint8_t((wa * a.b + wb * b.b) / div)};
}

// The colour half of a block; `allow_three_colour` allows DXT1's transparent-black variant.
void decode_colours(const uint8_t* block, bool allow_three_colour, uint8_t* rgba) {
    const uint16_t c0 = load_u16(block), c1 = load_u16(block + 2);
    const uint32_t indices = load_u32(block + 4);
    const Rgb e0 = expand565(c0), e1 = expand565(c1);
    uint8_t palette[4][4];
    auto set = [&](int i, Rgb c, uint8_t a) {
        palette[i][0] = c.r;
        palette[i][1] = c.g;
        palette[i][2] = c.b;
        palette[i][3] = a;
    };
    set(0, e0, 255);
    set(1, e1, 255);
    // The endpoints' order picks the palette. With c0 = 0x001F and c1 = 0xF800, index 3 is
    // transparent black for DXT1 but (170, 0, 85) for DXT3 and DXT5. Equal endpoints count as
    // three-colour.
    if (!allow_three_colour || c0 > c1) {
        set(2, mix(e0, e1, 2, 1, 3), 255);
        set(3, mix(e0, e1, 1, 2, 3), 255);
    } else {
        set(2, mix(e0, e1, 1, 1, 2), 255);
        set(3, {0, 0, 0}, 0);
    }
    // Two bits per pixel from the lowest up: pixel 5 takes bits 10 and 11.
    for (int i = 0; i < 16; ++i) std::memcpy(rgba + 4 * i, palette[(indices >> (2 * i)) & 3], 4);
}

}  // namespace

uint32_t dxt_block_bytes(BlockFormat format) {
    switch (format) {
        case BlockFormat::Dxt1: return 8;
        case BlockFormat::Dxt3:
        case BlockFormat::Dxt5: return 16;
        case BlockFormat::Rgba8: break;
    }
    return 0;
}

uint64_t dxt_expected_size(BlockFormat format, uint32_t width, uint32_t height) {
    return ((uint64_t(width) + 3) / 4) * ((uint64_t(height) + 3) / 4) * dxt_block_bytes(format);
}

void decode_dxt1_block(const uint8_t* block, uint8_t* rgba) { decode_colours(block, true, rgba); }

void decode_dxt3_block(const uint8_t* block, uint8_t* rgba) {
    decode_colours(block + 8, false, rgba);
    const uint64_t alpha = quarnel_bytes::load_u64(block);
    for (int i = 0; i < 16; ++i) rgba[4 * i + 3] = uint8_t(((alpha >> (4 * i)) & 0xF) * 17);
}

void decode_dxt5_block(const uint8_t* block, uint8_t* rgba) {
    decode_colours(block + 8, false, rgba);
    const int a0 = block[0], a1 = block[1];
    uint8_t alphas[8] = {uint8_t(a0), uint8_t(a1)};
    // Six steps between the endpoints, or four plus fixed 0 and 255 when a0 <= a1. For a0 = 70 and
    // a1 = 0, index 2 gives 6 * 70 / 7 = 60.
    if (a0 > a1) {
        for (int i = 1; i <= 6; ++i) alphas[i + 1] = uint8_t(((7 - i) * a0 + i * a1) / 7);
    } else {
        for (int i = 1; i <= 4; ++i) alphas[i + 1] = uint8_t(((5 - i) * a0 + i * a1) / 5);
        alphas[6] = 0;
        alphas[7] = 255;
    }
    // The 3-bit indices cross byte borders (pixel 2 takes bits 6 to 8), so the six bytes are
    // joined first.
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i) bits |= uint64_t(block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i) rgba[4 * i + 3] = alphas[(bits >> (3 * i)) & 7];
}

void decode_dxt(BlockFormat format, std::span<const uint8_t> blocks, uint32_t width, uint32_t height, uint8_t* rgba) {
    const uint32_t block_bytes = dxt_block_bytes(format);
    if (block_bytes == 0) return;
    const uint64_t bw = (uint64_t(width) + 3) / 4, bh = (uint64_t(height) + 3) / 4;
    // Too few blocks leave `rgba` untouched.
    if (blocks.size() < bw * bh * block_bytes) return;
    uint8_t tile[64];
    const uint8_t* in = blocks.data();
    for (uint64_t by = 0; by < bh; ++by) {
        for (uint64_t bx = 0; bx < bw; ++bx, in += block_bytes) {
            switch (format) {
                case BlockFormat::Dxt1: decode_dxt1_block(in, tile); break;
                case BlockFormat::Dxt3: decode_dxt3_block(in, tile); break;
                default: decode_dxt5_block(in, tile); break;
            }
            const uint64_t x0 = bx * 4, y0 = by * 4;
            // A width of 5 gives the second block one column. x0 and y0 stay below the sides, so
            // the subtractions cannot wrap.
            const uint64_t cols = std::min<uint64_t>(4, width - x0), rows = std::min<uint64_t>(4, height - y0);
            for (uint64_t y = 0; y < rows; ++y) {
                std::memcpy(rgba + ((y0 + y) * width + x0) * 4, tile + y * 16, cols * 4);
            }
        }
    }
}

}  // namespace quarnel_blp
