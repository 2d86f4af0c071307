// Clipping of a node's descendants: a node with ClipChildren shows, and lets the pointer hit, its
// descendants only inside its own box less its border. The layout writes the resulting rectangle
// into every descendant's ComputedNode::clip (the intersection of all clipping ancestors); drawing
// and hit testing read it there. A node is never clipped by its own marker.
#pragma once

namespace engine {

struct ClipChildren {
    bool operator==(const ClipChildren&) const = default;
};

}  // namespace engine
