// What the game's line drawings share: the bowstrings and the fishing line are drawn through the
// engine's debug lines, which the game switches on, in linear colours made from sRGB ones.
#pragma once

#include <glm/glm.hpp>

#include "engine/app/fwd.hpp"

namespace quarnel_app::world_touch {

// One sRGB channel (0–1) as linear light.
[[nodiscard]] float srgb_to_linear(float c);
// An sRGB colour as opaque linear RGBA.
[[nodiscard]] glm::vec4 linear_opaque(glm::vec3 srgb);

// Switches the engine's debug lines on where the application draws them (the engine keeps them
// off by default); an application without them is left as it is, so nothing collects strips that
// no one draws.
void show_line_drawing(engine::App& app);

}  // namespace quarnel_app::world_touch
