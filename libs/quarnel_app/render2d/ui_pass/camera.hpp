// The camera that draws the interface: its marker, its start-up spawn, and the projection of a world
// point into overlay coordinates that world-anchored interface pieces (health plates) use.
#pragma once

#include <optional>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/ecs/fwd.hpp"

namespace engine {
struct Projection;
struct GlobalTransform;
}  // namespace engine

namespace quarnel_app::ui_pass {

// Marker of the one camera that draws the interface.
struct PlayerUiCamera {};

// Start-up: the player-UI camera, order 1 over the world cameras, in the engine's skip output mode
// (the gamma decode writes its image to the window), cleared to transparent black, layer 1 only,
// with a gamma lane of 1.0 and an empty glow backdrop.
void spawn_ui_camera(engine::Commands commands);

// Where a world point lands in a viewport of `width` × `height` logical pixels (origin top-left,
// y down) through the camera's projection; nothing when the projection fails (behind the camera,
// outside its depth range) or the point falls outside the viewport. The edges count as inside.
std::optional<glm::vec2> project_overlay(const engine::Projection& projection, const engine::GlobalTransform& camera_transform,
                                         glm::vec3 world, float width, float height);

}  // namespace quarnel_app::ui_pass
