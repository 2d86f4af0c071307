/*
 * Looks up the render sub-app, then its graph, and leaves everything as it is when either is
 * missing.
 */
#include "quarnel_app/render2d/opaque2d/plugin.hpp"

#include <memory>

#include "engine/app/app.hpp"
#include "engine/app/sub_app.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/graph.hpp"
#include "quarnel_app/render2d/opaque2d/node.hpp"

namespace quarnel_app::opaque2d {

void SkipEmptyOpaque2dPlugin::build(engine::App& app) {
    engine::SubApp* r = app.render_app();
    if (!r) return;
    // The graph must already exist here, since the swap is tried only once, during build.
    auto* graph = r->world().res_mut_untracked<engine::render::RenderGraph>();
    if (!graph) return;
    graph->replace_node(engine::render::Graph::Core2d, engine::render::node2d::MainOpaque, std::make_unique<SkipEmptyOpaque2dNode>());
}

}  // namespace quarnel_app::opaque2d
