// The interface's system sets of the Update schedule: UiInput routes pointer and keyboard input into
// the script host each frame (the binding dispatch is a member); UiFeed pushes state into it after.
#pragma once

#include "engine/ecs/label.hpp"

namespace quarnel_app {

inline const engine::SetLabel UiInput = engine::declare_set("UiInput");
inline const engine::SetLabel UiFeed = engine::declare_set("UiFeed");

}  // namespace quarnel_app
