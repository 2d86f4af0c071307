// The doodad-event plug-in: animated placed props fire their models' event markers.
//
// Files:
//   events   the clip-time step and the system
//   plugin   this plug-in
// Systems: Update fire_doodad_anim_events (WorldStage::Present).
#pragma once

#include "engine/ecs/fwd.hpp"

namespace engine {
class App;
}

namespace quarnel_app::doodad_events {

void plugin(engine::App& app);

}  // namespace quarnel_app::doodad_events
