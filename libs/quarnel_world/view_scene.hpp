// What the world camera's view of the scene depends on, as the systems that cull or gate by it
// ask: did any of it change since the calling system last ran (so it must be called from inside
// that system).
#pragma once

#include "engine/ecs/fwd.hpp"

namespace quarnel_world {

// The world camera's pose or projection, the far clip, the exterior windows, the camera's
// interior claim or any building's portal flags.
bool view_scene_changed(engine::World& w);

}  // namespace quarnel_world
