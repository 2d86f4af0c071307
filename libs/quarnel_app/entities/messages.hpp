// Messages of the entity display that other modules read.
#pragma once

#include "engine/ecs/entity.hpp"

namespace quarnel_app::entities {

// A unit's display id changed while it was shown and its visuals were dropped for a rebuild.
struct DisplaySwapped {
    engine::Entity entity;
};

}  // namespace quarnel_app::entities
