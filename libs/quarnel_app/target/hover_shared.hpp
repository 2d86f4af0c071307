// Stand-in for the selection state's shared types until they land; replaced by their header.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>

#include <glm/glm.hpp>

#include "engine/ecs/entity.hpp"

namespace quarnel_app::target {

struct Hovered {
    std::optional<uint64_t> unit, corpse;
    std::optional<engine::Entity> unit_entity, corpse_entity;
    float distance = 0;
    bool unselectable = false;
};
struct HoveredObject {
    std::optional<uint64_t> object;
    std::optional<engine::Entity> entity;
    float distance = std::numeric_limits<float>::max();
};
struct PickOcclusion {
    std::optional<glm::vec3> blocked;
    float distance = std::numeric_limits<float>::infinity();
};
}  // namespace quarnel_app::target

namespace quarnel_app::vplates {
struct PlateHover {
    std::optional<engine::Entity> unit;
};
}  // namespace quarnel_app::vplates
