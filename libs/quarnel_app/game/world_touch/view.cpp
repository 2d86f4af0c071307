/*
 * Finds the one world camera and works out what an overlay needs to project through it. Each
 * lookup returns an empty optional when something is absent, so callers must test the result
 * before drawing.
 */
#include "quarnel_app/game/world_touch/view.hpp"

#include <cmath>

#include "engine/assets/assets.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/image.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_world/view.hpp"

namespace quarnel_app::world_touch {

std::optional<engine::Entity> single_world_camera(engine::World& w) {
    std::optional<engine::Entity> camera;
    size_t count = 0;
    for (auto [e] : w.query<engine::Entity, engine::With<quarnel_world::view::WorldCamera>>()) {
        camera = e;
        ++count;
    }
    // With several cameras the loop has kept just the last one, so the count decides whether it
    // may be returned.
    return count == 1 ? camera : std::nullopt;
}

std::optional<WorldCameraView> single_world_camera_view(engine::World& w) {
    const auto camera = single_world_camera(w);
    if (!camera) return std::nullopt;
    // The view holds pointers to the camera's components, not copies; use it at once and don't
    // keep it across changes to the world.
    WorldCameraView view{w.get<engine::Camera>(*camera), w.get<engine::Projection>(*camera), w.get<engine::GlobalTransform>(*camera)};
    if (!view.camera || !view.projection || !view.transform) return std::nullopt;
    return view;
}

std::optional<glm::vec2> logical_viewport(engine::World& w, const engine::Camera& camera, float factor) {
    // Written as a negated comparison so that NaN is refused along with zero and negative factors.
    if (!(factor > 0.0f) || !std::isfinite(factor)) return std::nullopt;
    glm::vec2 size{0.0f};
    if (camera.viewport) {
        // A 1600 × 900 viewport at factor 2 gives 800 × 450.
        size = glm::vec2(camera.viewport->size) / factor;
    } else if (camera.target.kind == engine::RenderTarget::ToWindow) {
        auto windows = w.query<const engine::platform::Window&, engine::With<engine::platform::PrimaryWindow>>();
        if (auto one = windows.single()) size = std::get<0>(*one).logical();
    } else if (const auto* images = w.res<engine::Assets<engine::Image>>()) {
        // A target scale that isn't positive counts as 1, which avoids a division by zero.
        const float target_scale = camera.target.scale > 0.0f ? camera.target.scale : 1.0f;
        if (const engine::Image* image = images->get(camera.target.image)) size = glm::vec2(image->size()) / target_scale;
    }
    // Also catches the size still at zero because no window or image was found.
    if (!(size.x > 0.0f) || !(size.y > 0.0f) || !std::isfinite(size.x) || !std::isfinite(size.y)) return std::nullopt;
    return size;
}

}  // namespace quarnel_app::world_touch
