// BLP textures for the rest of the program: level 0 as RGBA8, the whole mip chain as RGBA8 or
// with DXT levels kept as blocks for upload, and per-level pixel statistics.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/error.hpp"
#include "quarnel_blp/dxt.hpp"
#include "quarnel_formats/image.hpp"

namespace quarnel_formats::chain {
class Chain;
}

namespace quarnel_formats {

using quarnel_blp::BlockFormat;

struct BlpMipChain {
    // Level 0 first; a level's size comes from mip_size.
    std::vector<std::vector<uint8_t>> levels;
    uint32_t width = 0;
    uint32_t height = 0;
    BlockFormat format = BlockFormat::Rgba8;

    // (max(1, width >> s), max(1, height >> s)) with s = level mod 32.
    [[nodiscard]] std::pair<uint32_t, uint32_t> mip_size(uint32_t level) const;
    // Every level decoded to RGBA8; a chain already in RGBA8 comes back as it is.
    [[nodiscard]] BlpMipChain into_rgba8() &&;
};

// Level 0's pixels; errors read "decoding BLP: ..." or "BLP has no level 0".
engine::Result<RgbaImage> blp_to_rgba(std::span<const uint8_t> bytes);
// Every decoded level as RGBA8.
engine::Result<BlpMipChain> blp_bytes_to_mip_chain(std::span<const uint8_t> bytes);
// DXT levels kept as their blocks (format Dxt1/3/5), other kinds decoded (format Rgba8).
engine::Result<BlpMipChain> blp_bytes_to_native_chain(std::span<const uint8_t> bytes);

// A grey summary of a group of pixels (grey = floor((r + g + b) / 3)).
struct GreySummary {
    std::optional<float> mean;  // none for an empty group
    uint8_t min = 255;
    uint8_t max = 0;

    bool operator==(const GreySummary&) const = default;
};

struct BlpMipStats {
    uint32_t level = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint64_t transparent_pixels = 0;  // alpha 0
    uint64_t visible_pixels = 0;      // alpha not 0
    uint64_t dark_pixels = 0;         // grey below 128, whatever the alpha
    GreySummary transparent_grey;
    GreySummary visible_grey;
};

engine::Result<std::vector<BlpMipStats>> blp_mip_stats(std::span<const uint8_t> bytes);

// The same for a texture of the patch chain. The path may use "/" (it is read with backslashes); read
// errors get the context "reading texture '<path>'", decoding errors of the two chain readers
// "decoding texture '<path>'".
engine::Result<RgbaImage> read_texture_rgba(const chain::Chain& chain, std::string_view path);
engine::Result<BlpMipChain> read_texture_mip_chain(const chain::Chain& chain, std::string_view path);
engine::Result<BlpMipChain> read_texture_native_chain(const chain::Chain& chain, std::string_view path);

}  // namespace quarnel_formats
