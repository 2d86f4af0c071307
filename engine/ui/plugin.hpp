// The node interface's plug-in: a node gets its visibility and its computed node when it is
// spawned; UiScale, the stack and the viewport are resources; the focus step runs in PreUpdate's
// UiFocus set (it needs the input state), the layout in PostUpdate's UiLayout set, followed there by
// the composition of the interface transforms (transform.hpp). Drawing is added by the render side
// of the interface.
#pragma once

#include <string>

#include "engine/app/plugin.hpp"

namespace engine {

struct UiPlugin final : Plugin {
    std::string name() const override { return "engine::UiPlugin"; }
    void build(App& app) override;
};

// Inserts Visibility and ComputedNode on every entity that gets a Node (once per world).
void install_node_hooks(World& w);

}  // namespace engine
