// The ground shade plug-in: reclaims, the shade ramp and stamp, and the census, after the interior
// classification.
//
// Files:
//   plugin.hpp/.cpp  the plug-in, the census switch and the census line
//   shade.hpp/.cpp   one shade value per root, ramped toward the ground's and stamped on its parts
// Chain, as the schedules run it:
//   Update      detect_shade_reclaims → update_ground_shade → census_shade_marks (after
//               InteriorClassifySet)
#pragma once

#include <optional>
#include <string>

#include "engine/app/plugin.hpp"

namespace quarnel_world::lighting::entity_shade {

// QUARNEL_SHADE_CENSUS: absent off; a number of seconds; anything else 5 seconds.
std::optional<double> shade_census_every(const std::optional<std::string>& value);

struct EntityShadePlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_world::entity_shade::EntityShadePlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_world::lighting::entity_shade
