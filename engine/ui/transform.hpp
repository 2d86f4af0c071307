// Where transformed nodes are drawn: each node's UiTransform, made of its layout box, and the
// transforms of its ancestors composed into UiGlobalTransform (node.hpp), after the layout step.
#pragma once

#include "engine/ecs/fwd.hpp"
#include "engine/ui/node.hpp"

namespace engine {

// The map of one node's own transform: scaled and turned about the centre of `node`'s box, then
// moved by the translation (logical pixels, times the node's scale). A non-finite part counts as
// none (translation 0, scale 1, rotation 0).
UiGlobalTransform local_ui_transform(const UiTransform& t, const ComputedNode& node);

// Writes UiGlobalTransform on every node that has a UiTransform or an ancestor node with one (only
// where the value differs) and removes it from every other node. Nothing to do, and nearly no cost,
// while no node has either.
void propagate_ui_transforms(World& w);

}  // namespace engine
