// The view the world touches draw for: their effect-lane batches name the one world camera, and a
// frame with none or with several draws none of them.
#pragma once

#include <optional>

#include <glm/vec2.hpp>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/fwd.hpp"

namespace engine {
struct Camera;
struct Projection;
struct GlobalTransform;
}  // namespace engine

namespace quarnel_app::world_touch {

// The world camera's entity when there is exactly one.
[[nodiscard]] std::optional<engine::Entity> single_world_camera(engine::World& w);

// The one world camera with what the overlays over units project through.
struct WorldCameraView {
    const engine::Camera* camera = nullptr;
    const engine::Projection* projection = nullptr;
    const engine::GlobalTransform* transform = nullptr;
};
[[nodiscard]] std::optional<WorldCameraView> single_world_camera_view(engine::World& w);

// A camera's logical viewport: its viewport's physical size over `factor` (the window's scale
// factor), the window's logical size for a camera that draws to the window, or its image target's
// size over the target's scale; none unless both sides are positive and finite.
[[nodiscard]] std::optional<glm::vec2> logical_viewport(engine::World& w, const engine::Camera& camera, float factor);

}  // namespace quarnel_app::world_touch
