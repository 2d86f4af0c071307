// The interface's system sets of the Update schedule: UiInput routes pointer and keyboard input into
// the script host each frame (the binding dispatch is a member); UiFeed pushes state into it after.
#pragma once

#include "engine/ecs/label.hpp"

namespace quarnel_app {

inline constexpr engine::SetLabel UiInput{"UiInput"};
inline constexpr engine::SetLabel UiFeed{"UiFeed"};

}  // namespace quarnel_app
