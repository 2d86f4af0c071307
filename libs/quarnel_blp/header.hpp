// The BLP2 texture header: sizes, compression, the table of up to sixteen mip levels and the
// 256-entry colour map that every file carries, whatever its compression.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <ranges>
#include <span>
#include <type_traits>

#include "quarnel_blp/error.hpp"

namespace quarnel_blp {

inline constexpr size_t kHeaderSize = 148;
inline constexpr size_t kColorMapSize = 256 * 4;
// The header and the colour map: no level data can start before this.
inline constexpr size_t kLevelDataStart = kHeaderSize + kColorMapSize;
inline constexpr uint32_t kMaxLevels = 16;

inline constexpr uint8_t kPalettised = 1;
inline constexpr uint8_t kDxt = 2;
inline constexpr uint8_t kRawBgra = 3;

struct BlpHeader {
    std::array<uint32_t, kMaxLevels> offsets{};
    std::array<uint32_t, kMaxLevels> sizes{};
    // Entries blue, green, red, unused; a view into the file's bytes.
    std::span<const uint8_t> color_map;
    // max(floor(log2 width), floor(log2 height)) with mips, else 0; not clamped.
    uint32_t level_count = 0;
    uint8_t alpha_depth = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t compression = 0;
    uint8_t alpha_type = 0;
};

std::expected<BlpHeader, Error> parse_header(std::span<const uint8_t> bytes);
// The header keeps a view of the colour map, so a temporary owner of the bytes is refused.
template <class R>
    requires(!std::is_lvalue_reference_v<R> && !std::ranges::borrowed_range<R>)
std::expected<BlpHeader, Error> parse_header(R&& owner) = delete;

// The number of levels the decoders produce: min(max(level count, 1), 16).
inline uint32_t decoded_level_count(const BlpHeader& h) {
    const uint32_t n = h.level_count == 0 ? 1 : h.level_count;
    return n < kMaxLevels ? n : kMaxLevels;
}

}  // namespace quarnel_blp
