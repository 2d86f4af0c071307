/*
 * Reads a BLP2 header from fixed offsets and checks the magic, the sides and that the colour map
 * is complete. Compression and level bounds are left to the decoders.
 */
#include "quarnel_blp/header.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#include "quarnel_bytes/cursor.hpp"

namespace quarnel_blp {

namespace {

// floor(log2 side), 0 for a side of 0 or 1. The sides are at most 8192 here, where this equals the
// single-precision logarithm truncated toward zero.
uint32_t floor_log2(uint32_t side) { return side <= 1 ? 0 : uint32_t(std::bit_width(side)) - 1; }

}  // namespace

std::expected<BlpHeader, Error> parse_header(std::span<const uint8_t> bytes) {
    // The size is tested first: the table's last entry ends at 84 + 4 * 16 = 148, so the loads
    // below need no check of their own.
    if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), "BLP2", 4) != 0) {
        return std::unexpected(Error::bad_magic());
    }
    using quarnel_bytes::load_u32;
    const uint8_t* p = bytes.data();
    BlpHeader h;
    h.compression = p[8];
    h.alpha_depth = p[9];
    h.alpha_type = p[10];
    const uint8_t has_mips = p[11];
    h.width = load_u32(p + 12);
    h.height = load_u32(p + 16);
    for (uint32_t i = 0; i < kMaxLevels; ++i) {
        h.offsets[i] = load_u32(p + 20 + 4 * i);
        h.sizes[i] = load_u32(p + 84 + 4 * i);
    }
    if (h.width > kMaxSide || h.height > kMaxSide) return std::unexpected(Error::too_large(h.width, h.height));
    if (bytes.size() < kLevelDataStart) return std::unexpected(Error::short_color_map());
    h.color_map = bytes.subspan(kHeaderSize, kColorMapSize);
    // 512 × 8 gives max(9, 3) = 9: levels 0 to 8, the last 2 × 1.
    h.level_count = has_mips == 0 ? 0 : std::max(floor_log2(h.width), floor_log2(h.height));
    return h;
}

}  // namespace quarnel_blp
