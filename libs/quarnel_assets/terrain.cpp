/*
 * Packs a tile's decoded ground textures into one buffer and turns it, the alpha maps and the
 * shadow maps into array images. pack_layers chooses between copying compressed blocks untouched
 * and decoding and resizing to RGBA8. Either way the fill layer comes first, so raw layer n lands
 * at index n + 1, and the bytes run layer by layer. layer_array_image then checks the length and
 * reorders them level by level.
 */
#include "quarnel_assets/terrain.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "quarnel_assets/gpu_blp.hpp"
#include "quarnel_assets/tex_filter.hpp"

namespace quarnel_assets::terrain {

namespace {

using engine::gpu::Format;
using quarnel_formats::BlockFormat;

// 4 × 4 texel blocks per level: 256 texels make 64 × 64 = 4096 blocks, and the 4 × 4 and 2 × 2
// levels take one block each. The sum is 5462 blocks, or 43696 bytes at 8 bytes a block.
constexpr std::array<uint32_t, kLayerLevels> kLevelBlocks{4096, 1024, 256, 64, 16, 4, 1, 1};

uint32_t block_bytes(BlockFormat f) { return f == BlockFormat::Dxt1 ? 8 : 16; }

Format bc_of(BlockFormat f) {
    return f == BlockFormat::Dxt1 ? Format::BC1 : f == BlockFormat::Dxt3 ? Format::BC2 : Format::BC3;
}

// Blocks can be copied only if all layers share one compressed format, as the array has a single
// format, and already have the array's size. A plain layer rules it out because its alpha must be
// cleared texel by texel. An empty list is refused too, since pack_blocks takes the format from
// the first layer.
bool block_packable(const std::vector<RawLayer>& layers) {
    if (!gpu_blp::bc_supported() || layers.empty()) return false;
    const BlockFormat kind = layers.front().chain.format;
    if (kind == BlockFormat::Rgba8) return false;
    for (const RawLayer& l : layers) {
        const auto& c = l.chain;
        if (c.format != kind || l.plain || c.width != kLayerSize || c.height != kLayerSize || c.levels.size() < kLayerLevels)
            return false;
        // pack_blocks appends these levels without looking at their length, so one of the wrong
        // size would shift everything after it.
        for (uint32_t i = 0; i < kLayerLevels; ++i)
            if (c.levels[i].size() != uint64_t(kLevelBlocks[i]) * block_bytes(kind)) return false;
    }
    return true;
}

std::vector<uint8_t> fill_block(uint32_t fill, BlockFormat kind) {
    const uint8_t r = uint8_t(fill), g = uint8_t(fill >> 8), b = uint8_t(fill >> 16), a = uint8_t(fill >> 24);
    // Reduces the colour to 5, 6 and 5 bits: the placeholder's 0x6B, 0x85, 0x52 become 13, 33, 10
    // and pack to 0x6C2A.
    const uint16_t c0 = uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
    std::vector<uint8_t> block;
    if (kind == BlockFormat::Dxt3) {
        const uint8_t a4 = a >> 4;
        // Dxt3 stores sixteen 4-bit alphas in eight bytes, so each byte holds the same value in
        // both halves.
        block.assign(8, uint8_t(a4 << 4 | a4));
    } else if (kind == BlockFormat::Dxt5) {
        // Both Dxt5 end points are the alpha and the zero indices pick the first, which gives all
        // sixteen texels that alpha.
        block = {a, a, 0, 0, 0, 0, 0, 0};
    }
    // The first end colour, low byte first. The index bytes are zero, so every texel takes it and
    // the second end colour is not used.
    const uint8_t colour[8] = {uint8_t(c0), uint8_t(c0 >> 8), 0, 0, 0, 0, 0, 0};
    block.insert(block.end(), colour, colour + 8);
    return block;
}

// Appends one t × t level of a layer from an RGBA8 source level, or transparent black when the
// source is shorter than its size says.
void append_resized(std::vector<uint8_t>& out, const std::vector<uint8_t>& src, uint32_t sw, uint32_t sh, uint32_t t) {
    const uint64_t need = uint64_t(sw) * sh * 4;
    if (sw == 0 || sh == 0 || src.size() < need) {
        // The level still takes its full size, so the levels and layers after it stay in place.
        out.resize(out.size() + size_t(t) * t * 4, 0);
        return;
    }
    if (sw == t && sh == t) {
        out.insert(out.end(), src.begin(), src.begin() + ptrdiff_t(need));
        return;
    }
    const size_t at = out.size();
    out.resize(at + size_t(t) * t * 4);
    uint8_t* dst = out.data() + at;
    for (uint32_t y = 0; y < t; ++y) {
        // Nearest-texel sampling, rounded down: from 512 to 256 rows, row 3 reads source row 6;
        // from 128 it reads row 1. As y is below t, the result stays below sh.
        const uint64_t sy = uint64_t(y) * sh / t;
        for (uint32_t x = 0; x < t; ++x) {
            const uint64_t sx = uint64_t(x) * sw / t;
            std::memcpy(dst + (size_t(y) * t + x) * 4, src.data() + (sy * sw + sx) * 4, 4);
        }
    }
}

PackedLayers pack_rgba(uint32_t fill, std::vector<RawLayer> layers) {
    PackedLayers out;
    out.format = Format::RGBA8;
    out.bytes.reserve(size_t(layer_bytes(Format::RGBA8)) * (layers.size() + 1));
    const uint8_t texel[4] = {uint8_t(fill), uint8_t(fill >> 8), uint8_t(fill >> 16), uint8_t(fill >> 24)};
    for (uint32_t i = 0; i < kLayerLevels; ++i) {
        const uint32_t t = kLayerSize >> i;
        for (uint32_t n = 0; n < t * t; ++n) out.bytes.insert(out.bytes.end(), texel, texel + 4);
    }
    for (RawLayer& layer : layers) {
        const size_t layer_start = out.bytes.size();
        // Only the chain is moved out of the layer; its plain flag is still read below.
        const auto chain = std::move(layer.chain).into_rgba8();
        const uint32_t last = chain.levels.empty() ? 0 : uint32_t(chain.levels.size() - 1);
        for (uint32_t i = 0; i < kLayerLevels; ++i) {
            const uint32_t t = kLayerSize >> i;
            uint32_t src = 0;
            // Picks the source level whose width matches t. A 512-wide chain at i = 1 gives ratio
            // 4, hence level 2, which is 128 wide. A chain with too few levels falls back to its
            // last, and one narrower than t is enlarged from level 0.
            if (chain.width >= t) {
                const uint64_t ratio = std::max<uint64_t>(1, (uint64_t(chain.width) << i) / kLayerSize);
                src = std::min<uint32_t>(last, uint32_t(std::countr_zero(ratio)));
            }
            // Must come before levels[src], which does not exist here; the whole layer becomes
            // transparent black.
            if (chain.levels.empty()) {
                append_resized(out.bytes, {}, 0, 0, t);
                continue;
            }
            const auto [w, h] = chain.mip_size(src);
            append_resized(out.bytes, chain.levels[src], w, h, t);
        }
        // Clears the alpha bytes of this layer alone, starting from its first texel, because a
        // plain texture's alpha is not a sheen mask.
        if (layer.plain)
            for (size_t a = layer_start + 3; a < out.bytes.size(); a += 4) out.bytes[a] = 0;
    }
    return out;
}

// Call only when block_packable holds: the list is then not empty, and every layer has the same
// format and exactly sized levels.
PackedLayers pack_blocks(uint32_t fill, std::vector<RawLayer> layers) {
    const BlockFormat kind = layers.front().chain.format;
    PackedLayers out;
    out.format = bc_of(kind);
    out.bytes.reserve(size_t(layer_bytes(out.format)) * (layers.size() + 1));
    const auto block = fill_block(fill, kind);
    for (uint32_t blocks : kLevelBlocks)
        for (uint32_t n = 0; n < blocks; ++n) out.bytes.insert(out.bytes.end(), block.begin(), block.end());
    // Levels beyond the eighth are left out.
    for (const RawLayer& layer : layers)
        for (uint32_t i = 0; i < kLayerLevels; ++i)
            out.bytes.insert(out.bytes.end(), layer.chain.levels[i].begin(), layer.chain.levels[i].end());
    return out;
}

engine::gpu::TextureDesc array_desc(std::string label, uint32_t size, uint32_t layers, uint32_t mips, Format fmt) {
    engine::gpu::TextureDesc d;
    d.label = std::move(label);
    d.w = d.h = size;
    d.layers = layers;
    d.mips = mips;
    d.fmt = fmt;
    d.usage = engine::gpu::CopySrc | engine::gpu::CopyDst | engine::gpu::Sampled;
    // Set whatever the layer count, so a tile with only the placeholder layer is still described
    // as an array.
    d.array = true;
    return d;
}

engine::Result<void> check_length(std::string_view what, uint64_t have, uint64_t want) {
    if (have == want) return {};
    return engine::failf("{}: {} bytes where the layers need {}", what, have, want);
}

}  // namespace

// For BC1 this is 43696 bytes, for RGBA8 87380 texels of 4 bytes, or 349520.
uint64_t layer_bytes(Format format) {
    uint64_t n = 0;
    for (uint32_t i = 0; i < kLayerLevels; ++i) n += engine::gpu::region_bytes(format, kLayerSize >> i, kLayerSize >> i);
    return n;
}

PackedLayers pack_layers(uint32_t fill, std::vector<RawLayer> layers) {
    if (block_packable(layers)) return pack_blocks(fill, std::move(layers));
    return pack_rgba(fill, std::move(layers));
}

engine::gpu::SamplerDesc layer_sampler() {
    // The process-wide filter is read at each call, so the image gets the setting in force when it
    // is built.
    const TexFilterSetting f = tex_filter::tex_filter();
    engine::gpu::SamplerDesc s;
    s.u = s.v = engine::gpu::SamplerDesc::Repeat;
    s.w = engine::gpu::SamplerDesc::Clamp;
    s.mag_linear = s.min_linear = true;
    s.mip_linear = f.mip_linear();
    s.aniso = f.anisotropy_clamp();
    s.lod_min = 0;
    s.lod_max = 32;
    return s;
}

engine::Result<engine::Image> layer_array_image(uint32_t size, uint32_t layer_count, PackedLayers packed) {
    if (size == 0 || layer_count == 0 || packed.mip_levels == 0) return engine::fail("terrain layer array: empty");
    std::vector<uint64_t> level_bytes(packed.mip_levels);
    uint64_t per_layer = 0;
    for (uint32_t m = 0; m < packed.mip_levels; ++m) {
        // Halving stops at one texel, so a small size with many levels never yields an empty
        // level.
        const uint32_t s = std::max(1u, size >> m);
        level_bytes[m] = engine::gpu::region_bytes(packed.format, s, s);
        per_layer += level_bytes[m];
    }
    if (auto ok = check_length("terrain layer array", packed.bytes.size(), per_layer * layer_count); !ok)
        return std::unexpected(ok.error());
    // The engine's images hold each level with all its layers; the packing is layer-major.
    engine::Image img;
    img.desc = array_desc("terrain layers", size, layer_count, packed.mip_levels, packed.format);
    img.data.resize(packed.bytes.size());
    uint64_t dst = 0, level_start = 0;
    // Two layers with levels A and B arrive as A0 B0 A1 B1 and leave as A0 A1 B0 B1. level_start
    // is the current level's offset inside a layer, and dst simply runs on.
    for (uint32_t m = 0; m < packed.mip_levels; ++m) {
        for (uint32_t l = 0; l < layer_count; ++l) {
            std::memcpy(img.data.data() + dst, packed.bytes.data() + l * per_layer + level_start, level_bytes[m]);
            dst += level_bytes[m];
        }
        level_start += level_bytes[m];
    }
    img.sampler = layer_sampler();
    img.keep_cpu = false;
    return img;
}

engine::Result<engine::Image> alpha_array_image(uint32_t size, uint32_t layer_count, std::vector<uint8_t> bytes) {
    if (auto ok = check_length("terrain alpha array", bytes.size(), uint64_t(size) * size * 4 * layer_count); !ok)
        return std::unexpected(ok.error());
    // The length check lets an empty buffer with zero layers through, as 0 equals 0, so this case
    // needs its own test.
    if (layer_count == 0 || size == 0) return engine::fail("terrain alpha array: empty");
    engine::Image img;
    img.desc = array_desc("terrain alpha maps", size, layer_count, 1, Format::RGBA8);
    img.data = std::move(bytes);
    img.keep_cpu = false;
    return img;
}

engine::Result<engine::Image> shadow_array_image(uint32_t size, uint32_t layer_count, std::vector<uint8_t> bytes) {
    // One byte per texel, against four in the alpha maps.
    if (auto ok = check_length("terrain shadow array", bytes.size(), uint64_t(size) * size * layer_count); !ok)
        return std::unexpected(ok.error());
    if (layer_count == 0 || size == 0) return engine::fail("terrain shadow array: empty");
    engine::Image img;
    img.desc = array_desc("terrain shadow maps", size, layer_count, 1, Format::R8);
    img.data = std::move(bytes);
    img.keep_cpu = false;
    return img;
}

}  // namespace quarnel_assets::terrain
