// The colour picker's generated images: sizes, the wheel's centre, rim, corners and hue
// direction, and the brightness ramp's rows.
#include "quarnel_app/interface/ui_script/extract/colour_select.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace interface_ui_script_colour_select_test_file {

namespace {

namespace colorselect = quarnel_app::ui_script::extract::colorselect;
using Rgba = std::array<uint8_t, 4>;

// Pixels are stored row by row with four bytes each. Row 63, column 64 of the 128 wide wheel
// starts at byte (63 × 128 + 64) × 4 = 32512. There is no bounds check, so callers stay inside the
// image.
Rgba pixel_at(const colorselect::DecodedImage& image, uint32_t row, uint32_t column) {
    const size_t at = (size_t(row) * image.width + column) * 4;
    return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2], image.pixels[at + 3]};
}

// Distances count from row 63, column 64, so the wheel is not symmetric in the image. The left rim
// is 64 away and fully saturated, while the right rim is 63 away and keeps 255 × (1 − 63/64),
// about 4, in its red channel. Both corners have d² = 63² + 64² = 8065, beyond the limit of 4096,
// and are transparent.
TEST(ColourSelectPixels, WheelPixelsByPosition) {
    const colorselect::DecodedImage wheel = colorselect::wheel_pixels();
    ASSERT_EQ(wheel.width, 128u);
    ASSERT_EQ(wheel.height, 128u);
    ASSERT_EQ(wheel.pixels.size(), 128u * 128u * 4u);
    struct Case {
        const char* what;
        uint32_t row, column;
        Rgba rgba;
    };
    const Case cases[] = {
        {"centre: white", 63, 64, {255, 255, 255, 255}},
        {"right rim: hue 180, sector 3", 63, 127, {4, 255, 255, 255}},
        {"left rim: hue 360 becomes 0, full saturation", 63, 0, {255, 0, 0, 255}},
        {"straight up: hue 270, sector 4", 0, 64, {129, 4, 255, 255}},
        {"straight down: hue 90, sector 1", 126, 64, {129, 255, 4, 255}},
        {"top-left corner: outside", 0, 0, {0, 0, 0, 0}},
        {"bottom-right corner: outside", 127, 127, {0, 0, 0, 0}},
        {"bottom rim point: d² 4096 is inside", 127, 64, {127, 255, 0, 255}},
        {"bottom row beside the rim point: d² 4097", 127, 63, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(pixel_at(wheel, c.row, c.column), c.rgba) << c.what;
}

// The sampled grey is 255 minus the row, so row 128 gives 127; alpha stays 255.
TEST(ColourSelectPixels, RampFadesWhiteToBlack) {
    const colorselect::DecodedImage ramp = colorselect::ramp_pixels();
    ASSERT_EQ(ramp.width, 1u);
    ASSERT_EQ(ramp.height, 256u);
    ASSERT_EQ(ramp.pixels.size(), 256u * 4u);
    struct Case {
        uint32_t row;
        uint8_t value;
    };
    for (const Case& c : {Case{0, 255}, Case{128, 127}, Case{255, 0}})
        EXPECT_EQ(pixel_at(ramp, c.row, 0), (Rgba{c.value, c.value, c.value, 255})) << c.row;
    // Compares the red bytes of neighbouring rows, starting at 1 because row 0 has none above it.
    // With a width of 1, row × 4 is the byte offset.
    for (uint32_t row = 1; row < 256; ++row) EXPECT_LE(ramp.pixels[row * 4], ramp.pixels[(row - 1) * 4]) << row;
}

}  // namespace
}  // namespace interface_ui_script_colour_select_test_file
