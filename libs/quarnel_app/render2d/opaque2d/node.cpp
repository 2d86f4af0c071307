#include "quarnel_app/render2d/opaque2d/node.hpp"

#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/gpu/pipeline.hpp"
#include "engine/render/main_pass.hpp"
#include "engine/render/phase.hpp"
#include "engine/render/sorted_phase.hpp"
#include "engine/render/view.hpp"

namespace quarnel_app::opaque2d {
namespace {

namespace render = engine::render;

constexpr engine::log::Target kLog{"quarnel_app::opaque2d"};

// The pass label; with the engine's pass timing on, also the name its GPU time is recorded under.
constexpr const char* kPassLabel = "main_opaque_pass_2d";

// Draws one phase's items in order; items whose pipeline is not ready yet are passed over, as the
// engine does. Returns how many items' draw functions failed.
size_t draw_items(engine::gpu::RenderPass& pass, const std::vector<render::PhaseItem>& items, const render::Phases& phases,
                  const engine::gpu::PipelineCache& cache, const render::ExtractedView& view, engine::World& rw) {
    size_t failed = 0;
    for (size_t i = 0; i < items.size(); i = render::next_item(items, i)) {
        const render::PhaseItem& item = items[i];
        const engine::gpu::Pipeline* p = cache.get(item.pipeline);
        const render::DrawFn* fn = phases.draw_fn(item.draw_fn);
        if (!p || !fn || !*fn) continue;
        pass.set_pipeline(*p);
        if (!(*fn)(pass, item, view, rw)) ++failed;
    }
    return failed;
}

void draw_logged(engine::gpu::RenderPass& pass, const std::vector<render::PhaseItem>& items, const render::Phases& phases,
                 const engine::gpu::PipelineCache& cache, const render::ExtractedView& view, engine::World& rw, const char* what) {
    if (size_t failed = draw_items(pass, items, phases, cache, view, rw))
        engine::log::error(kLog, "Error encountered while rendering the 2d {} phase DrawFailed {{ items: {}, view: {}v{} }}", what,
                           failed, view.camera.index, view.camera.gen);
}

}  // namespace

void SkipEmptyOpaque2dNode::run(engine::gpu::Encoder& encoder, const render::ExtractedView& view, render::ViewTarget& target,
                                engine::World& rw) {
    const auto* phases = rw.res<render::Phases>();
    const auto* cache = rw.res<engine::gpu::PipelineCache>();
    if (!phases || !cache) return;
    const std::vector<render::PhaseItem>* opaque = phases->find(view.camera, render::Phase::Opaque2d);
    const std::vector<render::PhaseItem>* mask = phases->find(view.camera, render::Phase::AlphaMask2d);
    if (!opaque || !mask) return;
    if (opaque->empty() && mask->empty()) return;
    // The main texture is the camera's viewport, so the pass covering it is already limited to it.
    render::MainPassAttachments a = render::main_pass_attachments(target, view);
    auto pass = encoder.begin_pass(kPassLabel, {&a.color, 1}, a.depth);
    if (!pass) {
        engine::log::error(kLog, "Error encountered while rendering the 2d opaque phase {}", pass.error().to_string());
        return;
    }
    draw_logged(*pass, *opaque, *phases, *cache, view, rw, "opaque");
    draw_logged(*pass, *mask, *phases, *cache, view, rw, "alpha mask");
    encoder.end_pass(*pass);
}

}  // namespace quarnel_app::opaque2d
