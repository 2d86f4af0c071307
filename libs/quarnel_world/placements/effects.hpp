// What a placed model brings besides its parts: particle emitters and ribbons (built by the effect
// lane, following the host's bone anchors when the model has a host) and point lights feeding the
// shared light buffer.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "engine/ecs/commands.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_assets/m2/effects.hpp"
#include "quarnel_world/placements/assemble.hpp"

namespace quarnel_world::placements {

inline constexpr float kPointLightRange = 48.0f;

using Room = std::pair<engine::Entity, GroupList>;

// Power max(intensity, 0) × 4π, range always 48 yards; LightRooms only with a room.
engine::Entity spawn_point_light(engine::Commands& commands, glm::vec3 position, glm::vec3 colour, float intensity,
                                 const std::optional<Room>& room, std::vector<engine::Entity>& entities);

// Emitters follow their joint's anchor on the host, else the fallback joint when one is given (an
// entity at the model's origin, for a model that moves); with neither they stay at the placement.
void spawn_emitters_for(engine::Commands& commands, std::span<const quarnel_assets::m2::ModelEmitter> emitters,
                        const engine::Transform& placement, const PlacementHost* host, const FadeRecord& fade,
                        std::vector<engine::Entity>& entities,
                        std::optional<engine::Entity> fallback_joint = std::nullopt);

// Ribbons follow a bone anchor, else the fallback parent; with neither a ribbon is not spawned.
// Ribbon entities are not added to the placement's entities (they go with their parent). How many
// were spawned.
size_t spawn_ribbons_for(engine::Commands& commands, std::span<const quarnel_assets::m2::ModelRibbon> ribbons,
                         const engine::Transform& placement, const PlacementHost* host,
                         std::optional<engine::Entity> fallback_parent, const FadeRecord& fade);

// The model's point lights (type 1, not hidden at start), placed by the transform.
void spawn_model_lights(engine::Commands& commands, std::span<const quarnel_assets::m2::ModelLight> lights,
                        const engine::Transform& placement, const std::optional<Room>& room,
                        std::vector<engine::Entity>& entities);

}  // namespace quarnel_world::placements
