// Decoding a BLP2 texture's mip levels: all of them to RGBA8 (`decode`), or keeping DXT levels as
// their blocks for a GPU that takes them (`decode_native`, with `decode_level` for later).
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "quarnel_blp/dxt.hpp"
#include "quarnel_blp/error.hpp"
#include "quarnel_blp/header.hpp"

namespace quarnel_blp {

struct MipLevel {
    // RGBA8, rows from the top, no padding.
    std::vector<uint8_t> pixels;
    uint32_t width = 0;
    uint32_t height = 0;
};

struct NativeMip {
    // RGBA8 pixels, or DXT blocks as stored.
    std::vector<uint8_t> data;
    uint32_t width = 0;
    uint32_t height = 0;
};

struct DecodedBlp {
    std::vector<MipLevel> levels;
    // The header's level count, not clamped to what was decoded.
    uint32_t level_count = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

struct NativeBlp {
    std::vector<NativeMip> levels;
    uint32_t level_count = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    BlockFormat format = BlockFormat::Rgba8;
};

// The block format that a DXT texture's alpha type selects: 1 DXT3, 7 DXT5, anything else DXT1.
BlockFormat dxt_format(uint8_t alpha_type);

std::expected<DecodedBlp, Error> decode(std::span<const uint8_t> bytes);
std::expected<NativeBlp, Error> decode_native(std::span<const uint8_t> bytes);

// A palettised level: one colour-map index per pixel, then an alpha plane of `alpha_depth` bits.
std::expected<std::vector<uint8_t>, Error> decode_raw1(std::span<const uint8_t> color_map,
                                                       std::span<const uint8_t> level, uint32_t width,
                                                       uint32_t height, uint8_t alpha_depth);
// A raw level: blue, green, red, alpha per pixel.
std::expected<std::vector<uint8_t>, Error> decode_raw3(std::span<const uint8_t> level, uint32_t width,
                                                       uint32_t height);
// One level kept by decode_native, to RGBA8; short input reads as zero blocks.
std::vector<uint8_t> decode_level(BlockFormat format, uint32_t width, uint32_t height, std::span<const uint8_t> level);

}  // namespace quarnel_blp
