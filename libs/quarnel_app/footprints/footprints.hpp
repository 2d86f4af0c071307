// The footprint systems: the start-up ink, the footstep reader that makes prints, the per-frame
// expiry and draw, and the reset on a map change.
#pragma once

#include "engine/ecs/fwd.hpp"

namespace quarnel_app::footprints {

// Start-up: spawns the footprint lane's owner entity and loads the footprint textures.
void load_ink(engine::World& w);
// Turns this frame's footstep events into prints (Update, WorldStage::Present).
void spawn_footprints(engine::World& w);
// Expires old prints and draws the live ones as alpha-blended ground decals (PostUpdate).
void push_footprints(engine::World& w);
// Prints of the old map lie on ground that is gone: a map change empties both queues.
void clear_footprints_on_map_change(engine::World& w);

}  // namespace quarnel_app::footprints
