// The focus step of the node interface (the UiFocus set of PreUpdate): Interaction from the pointer
// and the left mouse button, over the stack of the last layout.
//
// The pointer hits a node when it lies inside the node's rectangle (and its clip), both taken where
// the node is drawn: through its UiGlobalTransform when it has one. Hits are taken from the top of
// the stack down; each hit node with an Interaction becomes Hovered (or Pressed when the left button
// went down this frame), and the walk stops at the first hit node that blocks (FocusPolicy, see
// node.hpp). A Pressed node stays Pressed while the button is held, wherever the pointer goes; the
// release turns every Pressed node back to None, and the node under the pointer is Hovered in the
// same frame. A press and release within one frame show Pressed for that frame. Hidden nodes
// (inherited visibility), nodes under display none and nodes of an interface drawn off the window
// are never hovered or pressed, and lose those states.
#pragma once

#include <vector>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/fwd.hpp"

namespace engine {

// What the focus step remembers between frames: nodes pressed and released in one frame, reset to
// None on the next.
struct UiFocusMemo {
    std::vector<Entity> to_reset;
};

void update_interactions(World& w, UiFocusMemo& memo);

}  // namespace engine
