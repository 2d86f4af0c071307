// Image preparation helpers: interface masks, wrapped and tiled sprites, disc-cut portraits, the
// nearest-neighbour resize used when levels differ in size, GPU byte counts, and the animated
// frames of one liquid as a 2-D array texture with optional brightness equalisation. Every image
// here lives on the GPU only. Sizes that cannot make a texture (zero sides, pixel lists of the
// wrong length, no frames) are refused instead of reaching the upload.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/error.hpp"
#include "engine/render/image.hpp"
#include "quarnel_formats/blp.hpp"

namespace quarnel_assets::world_assets::images {

// A plain sprite (sRGB, clamped, GPU only) and a cursor (its pixels kept in main memory too).
engine::Result<engine::Image> sprite_image(uint32_t width, uint32_t height, std::vector<uint8_t> rgba);
engine::Result<engine::Image> cursor_image(uint32_t width, uint32_t height, std::vector<uint8_t> rgba);
engine::Result<engine::Image> mask_image(uint32_t width, uint32_t height, std::vector<uint8_t> rgba);
engine::Result<engine::Image> sprite_image_wrapped(uint32_t width, uint32_t height, std::vector<uint8_t> rgba,
                                                   bool repeat_u, bool repeat_v);
engine::Result<engine::Image> sprite_image_tiled(uint32_t width, uint32_t height, std::vector<uint8_t> rgba);
engine::Result<engine::Image> portrait_image(uint32_t width, uint32_t height, std::vector<uint8_t> rgba);
// The alpha of every pixel scaled by its coverage of the disc touching the middle of the shorter
// sides (pixels unchanged when the list does not have width × height × 4 bytes).
void cut_to_disc(uint32_t width, uint32_t height, std::vector<uint8_t>& rgba);
// Red, green and blue of every complete pixel become 255; alpha stays (emblem masks).
void whiten(std::vector<uint8_t>& rgba);

// Appends the source resized to target width × height by nearest sampling: its stated bytes copied
// when the sizes are equal, zeros when the source is shorter than its stated size (a source that
// is short or long never shifts the levels after it).
void extend_nearest(std::vector<uint8_t>& out, std::span<const uint8_t> source, uint32_t source_width,
                    uint32_t source_height, uint32_t target_width, uint32_t target_height);

// Bytes of a square RGBA8 chain of `levels` levels from `size`.
uint64_t mip_chain_byte_size(uint32_t size, uint32_t levels);
// Bytes the image's texture takes on the GPU, all levels and layers.
uint64_t image_gpu_bytes(const engine::Image& image);

// The frames (RGBA8 chains; the first frame's width is the side) as one e × e array texture with
// ⌊log2 e⌋ + 1 levels. With `equalise` (and QUARNEL_LIQUID_DC not "raw") every frame is brought to
// the per-channel average of all frames at each level.
engine::Result<engine::Image> liquid_frame_array(std::span<const quarnel_formats::BlpMipChain> frames, bool equalise);

}  // namespace quarnel_assets::world_assets::images

namespace quarnel_assets::minimap_grid {

struct AxisGrid {
    float span = 0;      // yards covered at two cells per yard
    uint32_t tiles = 1;  // 128-yard tiles along the axis
    bool operator==(const AxisGrid&) const = default;
};
AxisGrid group_axis_grid(float extent);

}  // namespace quarnel_assets::minimap_grid
