// S3TC block decoding (DXT1, DXT3, DXT5, also called BC1 to BC3) into RGBA8 pixels, for textures
// the GPU cannot take compressed and for the CPU-side users of their pixels.
#pragma once

#include <cstdint>
#include <span>

namespace quarnel_blp {

enum class BlockFormat : uint8_t { Rgba8 = 0, Dxt1 = 1, Dxt3 = 2, Dxt5 = 3 };

// 8 bytes per 4 × 4 block for DXT1, 16 for DXT3 and DXT5 (0 for Rgba8).
uint32_t dxt_block_bytes(BlockFormat format);
// ceil(w / 4) × ceil(h / 4) × block bytes; 0 when a side is 0.
uint64_t dxt_expected_size(BlockFormat format, uint32_t width, uint32_t height);

// One 4 × 4 block into 64 bytes of RGBA8, rows from the top.
void decode_dxt1_block(const uint8_t* block, uint8_t* rgba);
void decode_dxt3_block(const uint8_t* block, uint8_t* rgba);
void decode_dxt5_block(const uint8_t* block, uint8_t* rgba);

// Decodes `blocks` (at least dxt_expected_size bytes) into width × height × 4 bytes at `rgba`;
// pixels of partial blocks beyond the image's edges are dropped.
void decode_dxt(BlockFormat format, std::span<const uint8_t> blocks, uint32_t width, uint32_t height, uint8_t* rgba);

}  // namespace quarnel_blp
