/*
 * Fills one plug-in group in a fixed order. The window plug-in alone is configured, taking the
 * caller's window description by move; the others keep their defaults, so RenderPlugin presents
 * and collects no driver messages.
 */
#include "engine/render/render_plugins.hpp"

#include "engine/assets/plugin.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/gizmos.hpp"
#include "engine/render/material.hpp"
#include "engine/render/plugin.hpp"

namespace engine::render {

PluginGroupBuilder window_render_plugins(platform::Window primary) {
    PluginGroupBuilder g("engine::WindowRenderPlugins");
    platform::WindowPlugin w;
    w.primary = std::move(primary);
    g.add(std::move(w));
    g.add(platform::InputPlugin{});
    g.add(AssetPlugin{});
    g.add(RenderPlugin{});
    g.add(MeshRenderPlugin{});
    g.add(GizmoPlugin{});
    return g;
}

}  // namespace engine::render
