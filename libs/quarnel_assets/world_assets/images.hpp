// Engine images from decoded RGBA8 pixels for the interface image kinds (sprite, wrapped sprite,
// mask, portrait, cursor, world art), and the small pixel helpers behind them. Nothing here touches
// the patch chain or a cache.
#pragma once

#include <array>  // engine/render/image.hpp uses it without including it
#include <cstdint>
#include <vector>

#include "engine/render/image.hpp"

namespace quarnel_assets::world_assets::images {

// sRGB RGBA8, linear, clamped in u, v and w; kept on the GPU only.
engine::Image sprite_image(uint32_t width, uint32_t height, std::vector<uint8_t> pixels);
// The sprite with u and v repeating when their flag is set.
engine::Image sprite_image_wrapped(uint32_t width, uint32_t height, std::vector<uint8_t> pixels, bool repeat_u,
                                   bool repeat_v);
engine::Image sprite_image_tiled(uint32_t width, uint32_t height, std::vector<uint8_t> pixels);
// The sprite in the plain (not sRGB) format.
engine::Image mask_image(uint32_t width, uint32_t height, std::vector<uint8_t> pixels);
// The pixels cut to a centred disc, then a sprite.
engine::Image portrait_image(uint32_t width, uint32_t height, std::vector<uint8_t> pixels);
// A cursor: the sprite whose pixels stay in main memory too.
engine::Image cursor_image(uint32_t width, uint32_t height, std::vector<uint8_t> pixels);

// Alpha outside the disc of radius half the shorter side becomes 0, with a one-pixel soft rim;
// pixel lists of the wrong size are left as they are.
void portrait_disc(uint32_t width, uint32_t height, std::vector<uint8_t>& pixels);
// Red, green and blue of every complete pixel become 255; alpha stays.
void whiten(std::vector<uint8_t>& pixels);

}  // namespace quarnel_assets::world_assets::images
