// The footstep catalog as a resource: ground kinds, their sound classes and whether they take
// footprints. Present only when the tables could be read.
#pragma once

#include "engine/ecs/fwd.hpp"
#include "quarnel_formats/ground_sounds.hpp"

namespace quarnel_app::sound {

struct Footsteps {
    quarnel_formats::footsteps::FootstepCatalog catalog;
};

// Start-up: reads the footstep tables through the world assets' archive chain into `Footsteps`
// unless it is already there; a failure is one warning and no resource.
void load_footsteps(engine::World& w);

}  // namespace quarnel_app::sound
