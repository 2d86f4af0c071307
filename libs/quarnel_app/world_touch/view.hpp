// The view the world touches draw for: their effect-lane batches name the one world camera, and a
// frame with none or with several draws none of them.
#pragma once

#include <optional>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/fwd.hpp"

namespace quarnel_app::world_touch {

// The world camera's entity when there is exactly one.
[[nodiscard]] std::optional<engine::Entity> single_world_camera(engine::World& w);

}  // namespace quarnel_app::world_touch
