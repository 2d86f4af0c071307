// Truevision TGA images as some interface images and addons ship them: uncompressed or run-length
// encoded, colour-mapped (8-bit indices), true colour (24 or 32 bits) or 8-bit greyscale.
#pragma once

#include <cstdint>
#include <span>

#include "engine/core/error.hpp"
#include "quarnel_formats/image.hpp"

namespace quarnel_formats::tga {

inline constexpr uint32_t kMaxSide = 8192;

// RGBA8 pixels, rows from the top and columns from the left whatever order the file stores.
engine::Result<RgbaImage> tga_to_rgba(std::span<const uint8_t> bytes);

}  // namespace quarnel_formats::tga
