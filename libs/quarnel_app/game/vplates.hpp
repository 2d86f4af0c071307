// The health plates' display switches and their hand-over to targeting (the unit whose plate is under the
// pointer this frame and the plates clicked since targeting last took them) and to the marks over
// units (which units show a plate).
#pragma once

#include <optional>
#include <unordered_set>
#include <vector>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/label.hpp"

namespace quarnel_app::vplates {

// The interface's two display switches: plates over hostile units, plates over friendly ones.
struct VPlateMode {
    bool enemy = false;
    bool friendly = false;
    bool operator==(const VPlateMode&) const = default;
};

struct PlateHover {
    std::optional<engine::Entity> unit;
};

// "RightButton" clicks go to `right`, every other button to `left`; targeting drains both each frame.
struct PlateClicks {
    std::vector<engine::Entity> left;
    std::vector<engine::Entity> right;
};

// The units that show a health plate now.
struct VPlates {
    std::unordered_set<engine::Entity> plates;
    [[nodiscard]] bool shows(engine::Entity unit) const { return plates.contains(unit); }
};

// The Update set of the health plates; whatever reads VPlates for this frame runs after it.
inline const engine::SetLabel VPlateSet = engine::declare_set("VPlateSet");

}  // namespace quarnel_app::vplates
