/*
 * Decodes the frame of each camera that has a gamma lane by drawing one full-screen triangle.
 * Lanes are first copied from the main world, then each laned view gets a pipeline for the format
 * it will write, and the node looks its camera up in both maps; a camera missing from either is
 * left alone. A view in skip mode is drawn straight into its output, any other into a per-camera
 * scratch texture that then trades places with the main one.
 */
#include "quarnel_app/render2d/ui_gamma/node.hpp"

#include <cstring>
#include <optional>

#include "engine/app/sub_app.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/plugin.hpp"
#include "engine/render/shaders/shaders.hpp"
#include "engine/render/view.hpp"
#include "quarnel_app/render2d/shaders/plugin.hpp"
#include "quarnel_app/render2d/ui_gamma/gamma.hpp"
#include "quarnel_world/glow/pass.hpp"
#include "quarnel_world/model_mat/final_pass.hpp"

namespace quarnel_app::ui_gamma {

namespace gpu = engine::gpu;
namespace render = engine::render;
namespace model_mat = quarnel_world::model_mat;

namespace {

constexpr engine::log::Target kGammaLog{"quarnel_app::ui_gamma"};

// Gives the view a scratch texture that can stand in for its main one, so the description is
// copied from that. While size and format hold, the scratch is reused; a change from 1920 × 1080
// to 1280 × 720 fails the first test and builds a new one. False means there is no target to draw
// into.
bool ensure_scratch(gpu::Device& d, UiGammaScratch& s, const render::ViewTarget& vt) {
    if (s.tex.valid() && s.tex.desc().w == vt.size.x && s.tex.desc().h == vt.size.y && s.tex.desc().fmt == vt.main_fmt)
        return true;
    gpu::TextureDesc td = vt.main_tex.desc();
    td.label = "view main";
    auto tex = d.texture(td);
    if (!tex) return false;
    auto view = d.view(*tex);
    if (!view) return false;
    // Replaced only once both the texture and its view exist, so a failure above leaves the old
    // pair whole. The unorm view is dropped too, because it belonged to the old texture.
    s.tex = std::move(*tex);
    s.view = std::move(*view);
    s.unorm = {};
    if (td.fmt == gpu::Format::RGBA8Srgb)
        if (auto u = d.view(s.tex, gpu::ViewDesc::unorm())) s.unorm = std::move(*u);
    return true;
}

}  // namespace

// Adds to the shared check two ways a camera can have reached the output: a lane of its own, or a
// glow combined into it. In skip mode run_decode passes on the opposite answer as "unwritten".
bool output_written_before(const render::ExtractedView& view, const render::ViewTarget& t, engine::World& rw) {
    const auto* lanes = rw.res<ExtractedUiGammaLanes>();
    return model_mat::output_written_before(view, t, rw, [&](const engine::Entity& camera) {
        return (lanes && lanes->lanes.count(camera)) || quarnel_world::ffx_glow::combined_into_output(rw, camera);
    });
}

// Nearest filtering with clamped edges, so neighbouring colours are not blended when the source is
// sampled.
gpu::SamplerDesc sampler_desc() {
    gpu::SamplerDesc s;
    s.u = s.v = s.w = gpu::SamplerDesc::Clamp;
    s.mag_linear = s.min_linear = s.mip_linear = false;
    s.lod_min = 0;
    s.lod_max = 32;
    s.aniso = 1;
    return s;
}

gpu::PipelineDesc decode_desc(const gpu::Format& format) {
    gpu::PipelineDesc d;
    d.label = "ui_gamma_decode";
    d.vs.path = std::string(render::shaders::fullscreen_vertex);
    d.fs.path = std::string(shaders::ui_gamma);
    d.fs_entry = "fs_decode";
    d.cull = gpu::Cull::None;
    d.targets = {gpu::ColorTarget{format}};
    return d;
}

// The float fills the first four bytes and the other twelve stay zero, matching the 16-byte
// uniform buffer: on a little-endian machine 1.0 gives 00 00 80 3F, then zeros.
std::array<uint8_t, 16> ramp_bytes(float gamma) {
    std::array<uint8_t, 16> b{};
    std::memcpy(b.data(), &gamma, sizeof gamma);
    return b;
}

void extract_lanes(engine::World& rw) {
    auto& ex = rw.init_resource<ExtractedUiGammaLanes>();
    // Emptied before the main world is looked up, so a camera that lost its lane does not keep an
    // earlier gamma.
    ex.lanes.clear();
    const auto* mw = rw.res<engine::MainWorld>();
    if (!mw || !mw->world) return;
    for (auto [e, lane] : mw->world->query<engine::Entity, const UiGammaLane&>()) ex.lanes.emplace(e, lane.gamma);
}

// Does its work once. The resource is inserted only when the buffer exists, so after a failure
// run_decode finds none and returns, and a later call tries again.
void init_pipeline(engine::World& rw) {
    if (rw.res<UiGammaPipeline>()) return;
    auto* dev = rw.res_mut_untracked<render::RenderDevice>();
    if (!dev) return;  // no device: nothing is drawn at all
    UiGammaPipeline pl;
    pl.sampler = dev->device.sampler(sampler_desc());
    auto ramp = dev->device.buffer("ui_gamma_ramp", 16, gpu::Uniform | gpu::CopyDst);
    if (!ramp) {
        engine::log::error(kGammaLog, "ui_gamma: {}", ramp.error().to_string());
        return;
    }
    pl.ramp = std::move(*ramp);
    rw.insert_resource(std::move(pl));
}

void prepare_view_pipelines(engine::World& rw) {
    auto& out = rw.init_resource<ViewUiGammaPipelines>();
    // The per-view ids are rebuilt on each call, while the pipelines kept by format stay.
    out.views.clear();
    auto& pipelines = rw.init_resource<UiGammaPipelines>();
    const auto* lanes = rw.res<ExtractedUiGammaLanes>();
    const auto* views = rw.res<render::ExtractedViews>();
    const auto* targets = rw.res<render::ViewTargets>();
    auto* cache = rw.res_mut_untracked<gpu::PipelineCache>();
    if (!lanes || !views || !targets || !cache) return;
    for (const auto& v : views->views) {
        if (!lanes->lanes.count(v.camera)) continue;
        auto t = targets->targets.find(v.camera);
        if (t == targets->targets.end()) continue;
        // In skip mode the decode is the view's output step; otherwise a post-process step.
        const gpu::Format fmt = v.output == engine::Camera::Skip ? t->second.out_fmt : t->second.main_fmt;
        out.views[v.camera] = pipelines.by_format.get(*cache, fmt, decode_desc);
    }
}

void run_decode(gpu::Encoder& enc, const render::ExtractedView& view, render::ViewTarget& t, engine::World& rw) {
    auto& scratches = rw.init_resource<UiGammaScratches>();
    const auto* lanes = rw.res<ExtractedUiGammaLanes>();
    const auto* ids = rw.res<ViewUiGammaPipelines>();
    auto* pl = rw.res_mut_untracked<UiGammaPipeline>();
    auto* pipelines = rw.res_mut_untracked<UiGammaPipelines>();
    auto* cache = rw.res_mut_untracked<gpu::PipelineCache>();
    auto* dev = rw.res_mut_untracked<render::RenderDevice>();
    if (!lanes || !ids || !pl || !pipelines || !cache || !dev) return;
    auto lane = lanes->lanes.find(view.camera);
    auto id = ids->views.find(view.camera);
    if (lane == lanes->lanes.end() || id == ids->views.end()) return;

    // 1. Only a compiled pipeline draws; a failed one is reported once.
    if (cache->state(id->second) == gpu::PipelineState::Queued) cache->process();
    const gpu::Pipeline* p = cache->get(id->second);
    if (!p) {
        // The insert succeeds only the first time an id is seen, which keeps a broken shader from
        // being logged on every frame.
        if (cache->state(id->second) == gpu::PipelineState::Failed && pipelines->reported.insert(id->second).second)
            engine::log::error(kGammaLog, "ui_gamma: the decode pipeline did not compile: {}", cache->error(id->second));
        return;
    }

    // 2. The ramp, every run.
    const auto bytes = ramp_bytes(lane->second);
    if (auto r = dev->device.queue().write_buffer(pl->ramp, 0, bytes); !r) {
        engine::log::error(kGammaLog, "ui_gamma: {}", r.error().to_string());
        return;
    }

    // 3. What to read and where to write.
    const bool skip = view.output == engine::Camera::Skip;
    if (skip && !t.output) return;
    UiGammaScratch* scratch = nullptr;
    model_mat::FinalPassBooks books;
    // The main view is the source candidate in both modes; the second main entry is filled only
    // outside skip mode, where the scratch is needed.
    books.main[0] = &t.main_view;
    if (skip) {
        books.output = t.output;
        books.output_unwritten = !output_written_before(view, t, rw);
    } else {
        scratch = &scratches.views[view.camera];
        if (!ensure_scratch(dev->device, *scratch, t)) return;
        books.main[1] = &scratch->view;
    }
    const auto target = model_mat::FinalPassTarget::resolve(view.output, model_mat::camera_viewport(view), books);

    // 4. to 7. One full-screen triangle.
    const gpu::BindGroup group{{
        gpu::BindEntry{0, target.source},
        gpu::BindEntry{0, &pl->sampler},
        gpu::BindEntry{0, gpu::BufferBinding{&pl->ramp, {0, 16}, false, false}},
    }};
    gpu::ColorAttachment ca{target.attachment, nullptr,
                            target.clear ? std::optional<glm::vec4>(glm::vec4(0)) : std::nullopt};
    auto pass = enc.begin_pass("ui_gamma_decode", {&ca, 1});
    if (!pass) {
        engine::log::error(kGammaLog, "ui_gamma: {}", pass.error().to_string());
        return;
    }
    if (target.viewport) {
        const glm::uvec4 s = *target.viewport;
        pass->set_scissor(gpu::URect{s.x, s.y, s.z, s.w});
    }
    pass->set_pipeline(*p);
    pass->set_bind_group(0, group);
    pass->draw(3);
    enc.end_pass(*pass);

    // The decoded frame becomes the view's main texture; the old one is the next destination.
    if (scratch) {
        // Texture and views move together so that each view still belongs to the texture beside
        // it. A draw that returned early never gets here and leaves the view's main texture in
        // place.
        std::swap(t.main_tex, scratch->tex);
        std::swap(t.main_view, scratch->view);
        std::swap(t.main_unorm_view, scratch->unorm);
    }
}

void UiGammaNode::run(gpu::Encoder& enc, const render::ExtractedView& view, render::ViewTarget& target,
                      engine::World& render_world) {
    run_decode(enc, view, target, render_world);
}

}  // namespace quarnel_app::ui_gamma
