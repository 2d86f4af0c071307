// The two images the interface's colour picker is drawn from: a hue–saturation wheel and a
// brightness ramp. The entry conversion asks the world assets for them under the keys below, which
// make each image once from these pixel functions and keep it by key.
#pragma once

#include <string_view>

#include "quarnel_assets/world_assets.hpp"

namespace quarnel_app::ui_script::extract::colorselect {

using quarnel_assets::world_assets::DecodedImage;

inline constexpr std::string_view kWheelSprite = "colorselect/wheel";
inline constexpr std::string_view kRampSprite = "colorselect/value-ramp";

// 128 × 128 RGBA pixels, rows from the top: hue around the centre (column 64, row 63), saturation
// outwards to radius 64, full value; transparent outside the circle.
DecodedImage wheel_pixels();
// 1 × 256 RGBA pixels: white at the top row fading to black at the bottom.
DecodedImage ramp_pixels();

}  // namespace quarnel_app::ui_script::extract::colorselect
