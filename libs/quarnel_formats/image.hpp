// A decoded image: RGBA8 pixels, rows from the top, columns from the left, no padding.
#pragma once

#include <cstdint>
#include <vector>

namespace quarnel_formats {

struct RgbaImage {
    std::vector<uint8_t> pixels;
    uint32_t width = 0;
    uint32_t height = 0;
};

}  // namespace quarnel_formats
