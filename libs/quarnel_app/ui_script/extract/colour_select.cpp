/*
 * Answers both pixel requests with a default DecodedImage, made anew each call.
 */
#include "quarnel_app/ui_script/extract/colour_select.hpp"

namespace quarnel_app::ui_script::extract::colorselect {

DecodedImage wheel_pixels() { return {}; }
DecodedImage ramp_pixels() { return {}; }

}  // namespace quarnel_app::ui_script::extract::colorselect
