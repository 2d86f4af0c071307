// The health plates' hand-over to targeting: the unit whose plate is under the pointer this frame
// and the plates clicked since targeting last took them.
#pragma once

#include <optional>
#include <vector>

#include "engine/ecs/entity.hpp"

namespace quarnel_app::vplates {

struct PlateHover {
    std::optional<engine::Entity> unit;
};

// "RightButton" clicks go to `right`, every other button to `left`; targeting drains both each frame.
struct PlateClicks {
    std::vector<engine::Entity> left;
    std::vector<engine::Entity> right;
};

}  // namespace quarnel_app::vplates
