// Messages the entity display writes for other features.
#pragma once

#include "engine/ecs/entity.hpp"

namespace quarnel_app::entities {

// A unit whose display id changed and whose visuals were dropped for a rebuild; the spell visuals
// replay a morph effect on it.
struct DisplaySwapped {
    engine::Entity entity;
};

}  // namespace quarnel_app::entities
