/*
 * Wires the gamma pass into two worlds: the main world gets the console-variable observer, the
 * display gamma and a system that stamps lanes on update, and the render world gets its resources,
 * systems and a graph node. Lanes cross over at extraction, pipelines are chosen while resources
 * are prepared, and the node then draws with both.
 */
#include "quarnel_app/render2d/ui_gamma/plugin.hpp"

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/app/sub_app.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/graph.hpp"
#include "engine/render/plugin.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/render2d/ui_gamma/gamma.hpp"
#include "quarnel_app/render2d/ui_gamma/node.hpp"
#include "quarnel_app/render2d/ui_gamma/node_shaders.hpp"

namespace quarnel_app::ui_gamma {

namespace {

void add_render_side(engine::App& app) {
    engine::SubApp* r = app.render_app();
    // An app without a render sub-app keeps just the main-world half.
    if (!r) return;
    engine::World& rw = r->world();
    // Created here with default values, so the systems added below find all four from their first
    // run.
    rw.init_resource<UiGammaPipelines>();
    rw.init_resource<ViewUiGammaPipelines>();
    rw.init_resource<ExtractedUiGammaLanes>();
    rw.init_resource<UiGammaScratches>();
    r->add_systems(engine::ExtractSchedule, engine::system<&extract_lanes>("ui_gamma::extract_lanes"));
    r->add_systems(engine::RenderStartup, engine::system<&init_pipeline>("ui_gamma::init_pipeline"));
    r->add_systems(engine::RenderStartup, engine::system<&use_gamma_ui_shaders>("ui_gamma::use_gamma_ui_shaders"));
    r->add_systems(engine::Render, engine::system<&prepare_view_pipelines>("ui_gamma::prepare_view_pipelines")
                                       .in_set(engine::render::PrepareResources));
    auto* graph = rw.res_mut_untracked<engine::render::RenderGraph>();
    if (!graph) return;
    namespace node2d = engine::render::node2d;
    graph->add_node(engine::render::Graph::Core2d, UiGammaLabel, std::make_unique<UiGammaNode>());
    graph->add_edges(engine::render::Graph::Core2d, {node2d::EndMainPass, UiGammaLabel, node2d::Upscaling});
    // The interface node needs its own edge: following the main pass alone would let the decode
    // run before the interface is drawn.
    graph->add_edges(engine::render::Graph::Core2d, {node2d::Ui, UiGammaLabel});
}

}  // namespace

void UiGammaPlugin::build(engine::App& app) {
    app.add_observer("ui_gamma::on_cvar", &on_cvar);
    app.insert_resource(DisplayGamma{1.0f});
    app.add_systems(engine::Update, engine::system<&stamp_lane_gamma>("ui_gamma::stamp_lane_gamma"));
    add_render_side(app);
}

}  // namespace quarnel_app::ui_gamma
