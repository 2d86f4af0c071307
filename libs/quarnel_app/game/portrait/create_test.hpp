// A development driver for the pre-game scene: QUARNEL_CREATE_TEST names a creation look
// ("race,sex,class,skin,face,hair,hairColor,facial"); the driver puts it on the glue stage once and
// lays the stage's image over the whole window, so a look can be checked without the screens.
#pragma once

#include <string_view>

#include "engine/ecs/system_param.hpp"
#include "quarnel_app/game/portrait/glue_booth.hpp"
#include "quarnel_app/game/portrait/images.hpp"

namespace quarnel_app::portrait::glue_booth {

// The eight fields of the value; missing fields take race 1, sex 0, class 1 and zeros, and a field
// that is not a decimal number up to 255 (an optional leading "+" allowed) reads 0.
[[nodiscard]] CreateLook parse_create_test(std::string_view value);

// Runs once: with the variable set, writes the look and its race scene into the request and, when the
// glue image exists, spawns an image node over the whole window above the pre-game screens.
void drive_create_test(engine::Commands commands, engine::ResMut<GluePreview> preview,
                       engine::Option<engine::Res<PortraitImages>> images, engine::Local<bool> done);

}  // namespace quarnel_app::portrait::glue_booth
