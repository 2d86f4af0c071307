/*
 * Computes the colour picker's wheel and brightness ramp as RGBA bytes. Both functions start from
 * a zeroed buffer, derive each pixel from its position alone and turn channels into bytes through
 * `colour_byte`. No state is kept between calls.
 */
#include "quarnel_app/interface/ui_script/extract/colour_select.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace quarnel_app::ui_script::extract::colorselect {

namespace {

constexpr uint32_t kWheelSize = 128;
constexpr uint32_t kRampHeight = 256;
// The wheel's centre: column 64, row 63 (so the radius-64 circle touches column 0 on the centre row).
constexpr int kWheelCentreColumn = 64;
constexpr int kWheelCentreRow = 63;
constexpr int kWheelRadiusSquared = 64 * 64;
constexpr float kDegreesPerRadian = 57.29577951308232f;

uint8_t colour_byte(float c) {
    return uint8_t(std::clamp(std::clamp(c, 0.0f, 1.0f) * 255.0f + 0.5f, 0.0f, 255.0f));
}

struct WheelRgb {
    float red, green, blue;
};

// Full-value HSV to RGB, worked in double precision from the single-precision hue and saturation
// with the three mixed channels rounded back to single precision.
WheelRgb full_value_rgb(float hue_degrees, float saturation) {
    const double x = double(hue_degrees) * double(1.0f / 60.0f);
    const int sector = std::min(int(x), 5);
    const double f = x - double(sector);
    const double s = saturation;
    const float p = float(1.0 - s);
    const float q = float(1.0 - s * f);
    const float t = float(1.0 - s * (1.0 - f));
    switch (sector) {
    case 0: return {1, t, p};
    case 1: return {q, 1, p};
    case 2: return {p, 1, t};
    case 3: return {p, q, 1};
    case 4: return {t, p, 1};
    default: return {1, p, q};
    }
}

}  // namespace

DecodedImage wheel_pixels() {
    DecodedImage image{kWheelSize, kWheelSize, std::vector<uint8_t>(size_t(kWheelSize) * kWheelSize * 4, 0)};
    for (uint32_t row = 0; row < kWheelSize; ++row) {
        for (uint32_t column = 0; column < kWheelSize; ++column) {
            const int dx = int(column) - kWheelCentreColumn;
            const int dy = kWheelCentreRow - int(row);  // up is positive
            const int d2 = dx * dx + dy * dy;
            // Skipped pixels keep their zero bytes and so stay transparent. Column 0 on row 63 has
            // `d2` 4096, equal to the limit, and is drawn.
            if (d2 > kWheelRadiusSquared) continue;
            uint8_t* pixel = &image.pixels[(size_t(row) * kWheelSize + column) * 4];
            const float saturation = std::sqrt(float(d2)) / 64.0f;
            if (saturation == 0.0f) {
                pixel[0] = pixel[1] = pixel[2] = pixel[3] = 255;
                continue;
            }
            float hue = std::atan2(float(dy), float(dx)) * kDegreesPerRadian + 180.0f;
            // Happens left of the centre on its row, where the angle is 180 degrees; the hue wraps
            // to 0, so that side is red and the right side, at 180, is cyan.
            if (hue == 360.0f) hue = 0.0f;
            const WheelRgb rgb = full_value_rgb(hue, saturation);
            pixel[0] = colour_byte(rgb.red);
            pixel[1] = colour_byte(rgb.green);
            pixel[2] = colour_byte(rgb.blue);
            pixel[3] = 255;
        }
    }
    return image;
}

DecodedImage ramp_pixels() {
    DecodedImage image{1, kRampHeight, std::vector<uint8_t>(size_t(kRampHeight) * 4, 0)};
    for (uint32_t row = 0; row < kRampHeight; ++row) {
        // Sampling at the pixel's middle still reaches both ends: row 0 gives 0.998 and byte 255,
        // row 255 gives 0.002 and byte 0.
        const float v = std::clamp(1.0f - (float(row) + 0.5f) / float(kRampHeight), 0.0f, 1.0f);
        const uint8_t b = colour_byte(v);
        uint8_t* pixel = &image.pixels[size_t(row) * 4];
        pixel[0] = pixel[1] = pixel[2] = b;
        pixel[3] = 255;
    }
    return image;
}

}  // namespace quarnel_app::ui_script::extract::colorselect
