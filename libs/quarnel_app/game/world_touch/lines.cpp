/*
 * Converts colours for the line drawings and switches the debug lines on.
 */
#include "quarnel_app/game/world_touch/lines.hpp"

#include <cmath>

#include "engine/app/app.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/gizmos.hpp"

namespace quarnel_app::world_touch {

// The curve is linear up to 0.04045 and a power above it: 0.5 gives about 0.214.
float srgb_to_linear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

glm::vec4 linear_opaque(glm::vec3 srgb) {
    return {srgb_to_linear(srgb.r), srgb_to_linear(srgb.g), srgb_to_linear(srgb.b), 1.0f};
}

void show_line_drawing(engine::App& app) {
    if (auto* gizmos = app.world().res_mut_untracked<engine::Gizmos>()) gizmos->enabled = true;
}

}  // namespace quarnel_app::world_touch
