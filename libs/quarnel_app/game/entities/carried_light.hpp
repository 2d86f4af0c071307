// The point lights a model carries (a torch in a hand, a glowing crystal on a creature), spawned
// under the unit or held item that shows the model, following the joint a light hangs on when the
// caller has joint entities.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "engine/ecs/commands.hpp"
#include "quarnel_assets/m2/effects.hpp"

namespace quarnel_app::entities::carried_light {

inline constexpr float kCarriedLightRange = 48.0f;

// The model's joint index → its joint entity.
using JointEntities = std::function<std::optional<engine::Entity>(int16_t joint)>;

// Spawns one child light per point light (kind 1) that does not start hidden; returns them in
// record order.
std::vector<engine::Entity> spawn_carried_lights(engine::Commands& commands,
                                                 std::span<const quarnel_assets::m2::ModelLight> lights,
                                                 engine::Entity parent, const JointEntities* joints = nullptr);

}  // namespace quarnel_app::entities::carried_light
