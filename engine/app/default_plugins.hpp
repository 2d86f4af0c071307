// The engine's default plug-in group, in build order. Later areas (window, input, assets, render)
// join it as they arrive.
#pragma once

#include "engine/app/plugin_group.hpp"

namespace engine {

// TaskPoolPlugin, TimePlugin, HierarchyPlugin, TransformPlugin, VisibilityPlugin.
PluginGroupBuilder default_plugins();

}  // namespace engine
