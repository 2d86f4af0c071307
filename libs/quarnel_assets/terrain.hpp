// Terrain layer packing: a tile's decoded ground textures packed into one 2-D array of 256 × 256
// layers with 8 levels (block-compressed when every texture allows it, else RGBA8), and the three
// array images the terrain material samples (layers, alpha maps, shadow maps). Layer 0 is a
// placeholder in the caller's fill colour.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/error.hpp"
#include "engine/render/image.hpp"
#include "quarnel_formats/blp.hpp"

namespace quarnel_assets::terrain {

inline constexpr uint32_t kLayerSize = 256;
inline constexpr uint32_t kLayerLevels = 8;
// The fill the ADT loader passes: R 0x6B, G 0x85, B 0x52, A 0 (olive, no sheen).
inline constexpr uint32_t kPlaceholderFill = 0x0052856B;

struct RawLayer {
    quarnel_formats::BlpMipChain chain;
    bool plain = false;  // the plain texture stood in for its "_s" variant: its alpha is no sheen mask
};

struct PackedLayers {
    // Layer-major: every level of layer 0, then of layer 1, ...
    std::vector<uint8_t> bytes;
    engine::gpu::Format format = engine::gpu::Format::RGBA8;
    uint32_t mip_levels = kLayerLevels;
};

// Bytes of one packed layer in a format (RGBA8 or BC1..3).
uint64_t layer_bytes(engine::gpu::Format format);

// Layer 0 in `fill` (bytes R, G, B, A from the low byte up), then the raw layers in their order.
PackedLayers pack_layers(uint32_t fill, std::vector<RawLayer> layers);

// The array images. Each refuses a buffer whose length is not exactly its layers' (a short buffer
// would shift every later level and layer on the GPU).
engine::Result<engine::Image> layer_array_image(uint32_t size, uint32_t layer_count, PackedLayers packed);
engine::Result<engine::Image> alpha_array_image(uint32_t size, uint32_t layer_count, std::vector<uint8_t> bytes);
engine::Result<engine::Image> shadow_array_image(uint32_t size, uint32_t layer_count, std::vector<uint8_t> bytes);

// The layer image's sampler: repeat in U and V, the process texture filter's mip filter and
// anisotropy.
engine::gpu::SamplerDesc layer_sampler();

}  // namespace quarnel_assets::terrain
