// The window, input, asset and render plug-ins in their build order, to add after the engine's
// default group: WindowPlugin, InputPlugin, AssetPlugin, RenderPlugin, MeshRenderPlugin, GizmoPlugin.
#pragma once

#include "engine/app/plugin_group.hpp"
#include "engine/platform/window.hpp"

namespace engine::render {

PluginGroupBuilder window_render_plugins(platform::Window primary = {});

}  // namespace engine::render
