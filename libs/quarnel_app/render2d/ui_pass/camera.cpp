/*
 * Spawns the interface camera and maps world points into overlay coordinates. The spawn only
 * queues one entity on the commands. The projection keeps no state: it goes from world to clip
 * space, to normalised device coordinates, to pixels, and returns nothing at the first test that
 * fails.
 */
#include "quarnel_app/render2d/ui_pass/camera.hpp"

#include <glm/glm.hpp>

#include "engine/ecs/commands.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_app/render2d/ui_gamma/gamma.hpp"
#include "quarnel_app/render2d/ui_pass/plugin.hpp"
#include "quarnel_world/glow/ffx_glow.hpp"

namespace quarnel_app::ui_pass {

void spawn_ui_camera(engine::Commands commands) {
    engine::Camera camera;
    camera.order = 1;
    camera.active = true;
    camera.output = engine::Camera::Skip;
    camera.clear = glm::vec4(0.0f);  // transparent black, linear
    camera.msaa = 1;
    commands.spawn(PlayerUiCamera{}, engine::Name{"player-UI camera"}, std::move(camera), engine::Camera2d{}, engine::IsDefaultUiCamera{}, engine::Transform{},
                   engine::GlobalTransform{}, ui_gamma::UiGammaLane{1.0f}, quarnel_world::ffx_glow::FfxBackdrop{}, ui_render_layers());
}

std::optional<glm::vec2> project_overlay(const engine::Projection& projection, const engine::GlobalTransform& camera_transform,
                                         glm::vec3 world, float width, float height) {
    // The engine's viewport mapping in floats: logical sizes need not be whole pixels.
    const glm::vec4 clip = projection.clip_from_view() * glm::inverse(camera_transform.m) * glm::vec4(world, 1.0f);
    // The tests are negated so that a NaN fails them as well. This one must precede the division,
    // which a w of zero would break and a negative w would mirror.
    if (!(clip.w > 0.0f)) return std::nullopt;
    const glm::vec3 ndc = glm::vec3(clip) / clip.w;
    if (!(ndc.z >= 0.0f && ndc.z <= 1.0f)) return std::nullopt;
    // The centre (0, 0) of a 1280 × 720 viewport lands at (640, 360); y is flipped, so 1 is the
    // top edge.
    const glm::vec2 at{(ndc.x + 1.0f) * 0.5f * width, (1.0f - ndc.y) * 0.5f * height};
    if (!(at.x >= 0.0f && at.x <= width && at.y >= 0.0f && at.y <= height)) return std::nullopt;
    return at;
}

}  // namespace quarnel_app::ui_pass
