// The glow pass on the GPU: pipelines made once, quarter textures per view, the three filter passes
// and the combine, and the interface's transparent pass that draws a world view's combine first.
#include "quarnel_world/glow/pass.hpp"

#include <algorithm>
#include <cstring>

#include "engine/app/app.hpp"
#include "engine/app/sub_app.hpp"
#include "engine/core/fatal.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/graph.hpp"
#include "engine/render/main_pass.hpp"
#include "engine/render/plugin.hpp"
#include "engine/render/shaders/shaders.hpp"
#include "engine/render/view.hpp"
#include "quarnel_world/glow/log.hpp"
#include "quarnel_world/model_mat/final_pass.hpp"

namespace quarnel_world::ffx_glow {

namespace gpu = engine::gpu;
namespace render = engine::render;
namespace model_mat = quarnel_world::model_mat;

namespace {

// Base descriptor shared by every pipeline of the pass. It sets no colour target, so `filter_desc`
// and `combine_desc` must each add one, along with any defines and depth state. Culling is off, so
// the triangle's winding does not matter.
gpu::PipelineDesc fullscreen(std::string label, std::string_view entry) {
    gpu::PipelineDesc d;
    d.label = std::move(label);
    d.vs.path = std::string(engine::render::shaders::fullscreen_vertex);
    d.fs.path = std::string(kShader);
    d.fs_entry = std::string(entry);
    d.cull = gpu::Cull::None;
    return d;
}

// Null means the pipeline is still not usable after the attempt to build it. Callers then give up
// their glow work for this frame and ask again on the next one.
const gpu::Pipeline* ready(gpu::PipelineCache& cache, gpu::PipelineId id) {
    // A pipeline first asked for this frame is built now rather than a frame late.
    if (cache.state(id) == gpu::PipelineState::Queued) cache.process();
    return cache.get(id);
}

// Draws one triangle with no vertex buffer bound, so the vertex shader has to place the corners
// from the vertex index. If the pass cannot begin, the destination keeps what it held and the
// caller is not told; only the log shows it.
void full_screen_pass(gpu::Encoder& enc, std::string label, const gpu::TextureView& dst, const gpu::Pipeline& p,
                      const gpu::BindGroup& g, std::optional<glm::vec4> clear) {
    gpu::ColorAttachment ca{&dst, nullptr, clear};
    auto pass = enc.begin_pass(std::move(label), {&ca, 1});
    if (!pass) {
        engine::log::warn(kTarget, "ffx_glow: {}", pass.error().to_string());
        return;
    }
    pass->set_pipeline(p);
    pass->set_bind_group(0, g);
    pass->draw(3);
    enc.end_pass(*pass);
}

// Slots count separately for textures, samplers and buffers, which is why 0 appears three times.
// The entries hold addresses: `scene`, `vg` and `pl` must stay alive and unmoved until the draw
// that uses the group is recorded. The wave texture is bound for the plain combine too, so one
// layout serves both variants.
gpu::BindGroup combine_group(const FfxGlowPipelines& pl, const gpu::TextureView& scene, const ViewGlow& vg) {
    return gpu::BindGroup{{
        gpu::BindEntry{0, &scene},
        gpu::BindEntry{0, &pl.linear},
        gpu::BindEntry{1, &vg.view_a},
        gpu::BindEntry{1, &pl.linear},
        gpu::BindEntry{2, &pl.wave_view},
        gpu::BindEntry{2, &pl.wave_sampler},
        gpu::BindEntry{0, gpu::BufferBinding{&vg.gain, {0, 32}, false, false}},
    }};
}

// On false the uniform may still hold older values, so callers drop the combine instead of drawing
// with them.
bool write_uniform(gpu::Device& dev, const ViewGlow& vg, const Combine& c) {
    const auto bytes = uniform_bytes(c);
    auto r = dev.queue().write_buffer(vg.gain, 0, bytes);
    if (!r) engine::log::warn(kTarget, "ffx_glow: {}", r.error().to_string());
    return bool(r);
}

// The three filter passes from `source` into quarter A (through B).
void blur(gpu::Encoder& enc, gpu::PipelineCache& cache, const FfxGlowPipelines& pl, const gpu::TextureView& source,
          const ViewGlow& vg) {
    // Uses plain `get`, not `ready`, so callers check the three pipelines beforehand. If one is
    // missing here nothing is recorded and quarter A keeps its old content.
    const gpu::Pipeline* down = cache.get(pl.down);
    const gpu::Pipeline* h = cache.get(pl.gauss_h);
    const gpu::Pipeline* v = cache.get(pl.gauss_v);
    if (!down || !h || !v) return;
    const glm::vec4 clear(0);
    // The passes go source to A, A to B, B to A, because a pass cannot sample the texture it is
    // writing. The result has to end in A: that is the view `combine_group` binds.
    full_screen_pass(enc, "ffx_glow_down_quarter", vg.view_a, *down, gpu::BindGroup{{{0, &source}, {0, &pl.linear}}}, clear);
    full_screen_pass(enc, "ffx_glow_gauss_h", vg.view_b, *h, gpu::BindGroup{{{0, &vg.view_a}, {0, &pl.linear}}}, clear);
    full_screen_pass(enc, "ffx_glow_gauss_v", vg.view_a, *v, gpu::BindGroup{{{0, &vg.view_b}, {0, &pl.linear}}}, clear);
}

// For resources the drawing code cannot go on without. `run_glow` and `run_transparent_2d` call it
// only after finding a `ViewGlow`, and `prepare_textures` makes those only when pipelines, cache
// and device all exist, so a null at that point is a broken setup and ends the program.
template <class R>
R& required(engine::World& rw, const char* what) {
    R* r = rw.res_mut_untracked<R>();
    if (!r) engine::fatal(std::string("ffx_glow: the render world has no ") + what);
    return *r;
}

struct GlowNode final : render::ViewNode {
    void run(gpu::Encoder& enc, const render::ExtractedView& v, render::ViewTarget& t, engine::World& rw) override {
        run_glow(enc, v, t, rw);
    }
};
struct Transparent2dNode final : render::ViewNode {
    void run(gpu::Encoder& enc, const render::ExtractedView& v, render::ViewTarget& t, engine::World& rw) override {
        run_transparent_2d(enc, v, t, rw);
    }
};

// A resource absent from the main world is not removed from the render world; the copy from an
// earlier frame stays in force.
template <class R>
void copy_resource(engine::World& from, engine::World& to) {
    if (const R* r = from.res<R>()) to.insert_resource(*r);
}

// Brings the main world's settings across, so that the later render systems and nodes read only
// the render world. Without a main world it returns early and the previous frame's values stay.
void extract(engine::World& rw) {
    const auto* mw = rw.res<engine::MainWorld>();
    if (!mw || !mw->world) return;
    engine::World& main = *mw->world;
    copy_resource<FfxGlowGain>(main, rw);
    copy_resource<FfxDeathFade>(main, rw);
    copy_resource<GlueFfx>(main, rw);
    copy_resource<FfxHazeMix>(main, rw);
    copy_resource<FfxWave>(main, rw);
    copy_resource<FfxSwitches>(main, rw);
    auto& ex = rw.init_resource<ExtractedGlow>();
    // Both maps are rebuilt from empty, so a camera that lost its glow or backdrop component drops
    // out in the same frame.
    ex.glow.clear();
    ex.backdrop.clear();
    for (auto [e, g] : main.query<engine::Entity, const FfxGlow&>()) ex.glow.emplace(e, g);
    for (auto [e, b] : main.query<engine::Entity, const FfxBackdrop&>()) ex.backdrop.emplace(e, b);
}

}  // namespace

// Relies on what `prepare_textures` recorded, so it is meaningful only after that system has run.
// A camera claimed by a backdrop has no `combine_format` and yields false. `run_glow` hands this
// function on as the test for whether earlier views have already written the output.
bool combined_into_output(engine::World& rw, const engine::Entity& camera) {
    const auto* ex = rw.res<ExtractedGlow>();
    const auto* textures = rw.res<FfxGlowTextures>();
    if (!ex || !textures || !ex->glow.count(camera)) return false;
    auto og = textures->views.find(camera);
    return og != textures->views.end() && og->second.combine_format.has_value();
}

// Every GPU object is made as a local and moved into the result only after the last one succeeded,
// so an error never yields a half-filled `ViewGlow`. The combine ids, `combine_format` and the
// scratch texture stay at their defaults; `prepare_textures` looks after those.
engine::Result<ViewGlow> make_view_glow(gpu::Device& d, glm::uvec2 full) {
    ViewGlow vg;
    const glm::uvec2 q(quarter_extent(full.x), quarter_extent(full.y));
    // Textures start cleared: the combine weights an unfilled blur by 0, and 0 times an
    // uninitialised NaN would not be 0.
    gpu::TextureDesc td;
    td.w = q.x;
    td.h = q.y;
    td.fmt = gpu::Format::RGBA16F;
    td.usage = gpu::Attachment | gpu::Sampled | gpu::CopySrc;
    td.label = "ffx_glow_quarter_a";
    auto a = d.texture(td);
    if (!a) return std::unexpected(a.error());
    td.label = "ffx_glow_quarter_b";
    auto b = d.texture(td);
    if (!b) return std::unexpected(b.error());
    auto va = d.view(*a);
    if (!va) return std::unexpected(va.error());
    auto vb = d.view(*b);
    if (!vb) return std::unexpected(vb.error());
    // The 32 bytes must match both the array from `uniform_bytes` and the range bound in
    // `combine_group`.
    auto gain = d.buffer("ffx_glow_gain", 32, gpu::Uniform | gpu::CopyDst);
    if (!gain) return std::unexpected(gain.error());
    vg.quarter = q;
    vg.quarter_a = std::move(*a);
    vg.quarter_b = std::move(*b);
    vg.view_a = std::move(*va);
    vg.view_b = std::move(*vb);
    vg.gain = std::move(*gain);
    return vg;
}

// With no combine pipeline or no destination it stops after the blur and still returns true.
// `run_glow` uses that form for a view whose combine a backdrop draws.
bool glow_into(gpu::Encoder& enc, engine::World& rw, const gpu::TextureView& scene, ViewGlow& vg, const Combine& c,
               std::optional<gpu::PipelineId> combine_id, const gpu::TextureView* dst) {
    auto& pl = required<FfxGlowPipelines>(rw, "glow pipelines");
    auto& cache = required<gpu::PipelineCache>(rw, "pipeline cache");
    auto& dev = required<render::RenderDevice>(rw, "GPU device");
    // All pipelines are checked before anything is recorded, so a late one cannot leave the filter
    // chain half done.
    for (gpu::PipelineId id : {pl.down, pl.gauss_h, pl.gauss_v})
        if (!ready(cache, id)) return false;
    const gpu::Pipeline* combine = combine_id ? ready(cache, *combine_id) : nullptr;
    if (combine_id && !combine) return false;
    // With neither glow nor haze the blur is not needed: quarter A keeps what it held and is
    // weighted by zero.
    if (c.lane[0] != 0 || c.lane[2] != 0) blur(enc, cache, pl, scene, vg);
    if (!combine || !dst) return true;
    if (!write_uniform(dev.device, vg, c)) return false;
    full_screen_pass(enc, "ffx_glow_combine", *dst, *combine, combine_group(pl, scene, vg), std::nullopt);
    return true;
}

// Also serves as the maker function for the specialised pipelines, so the result must depend on
// the key alone. For example, depth samples 4 with gamma and wave set gives `fs_combine_wave` with
// `GAMMA_OUT`, a depth state and 4 samples; no depth samples gives a pipeline without depth state.
gpu::PipelineDesc combine_desc(const FfxCombineKey& key) {
    gpu::PipelineDesc d = key.wave ? fullscreen("ffx_glow_combine_wave", "fs_combine_wave") : fullscreen("ffx_glow_combine", "fs_combine");
    if (key.gamma_out) d.defs.push_back("GAMMA_OUT");
    d.targets = {gpu::ColorTarget{key.format}};
    // A backdrop is drawn inside a pass that has a depth attachment, and a pipeline has to agree
    // with its pass on depth format and sample count. A count of 0 is raised to 1.
    if (key.depth_samples) {
        d.depth = gpu::DepthState{gpu::Format::Depth32F, false, gpu::Compare::Always};
        d.samples = std::max(1u, *key.depth_samples);
    }
    return d;
}

// The target format has to equal that of the quarter textures in `make_view_glow`; change both
// together.
gpu::PipelineDesc filter_desc(std::string_view entry, std::string label) {
    gpu::PipelineDesc d = fullscreen(std::move(label), entry);
    d.targets = {gpu::ColorTarget{gpu::Format::RGBA16F}};
    return d;
}

// `lane` fills bytes 0 to 15 and `wave` bytes 16 to 31. The uniform block in the shader has to
// keep this order.
std::array<uint8_t, 32> uniform_bytes(const Combine& c) {
    std::array<uint8_t, 32> b{};
    std::memcpy(b.data(), c.lane.data(), 16);
    std::memcpy(b.data() + 16, c.wave.data(), 16);
    return b;
}

// Clamping keeps filter taps that fall outside the picture on its edge texels; with repeat, light
// from one border would bleed in at the opposite one.
gpu::SamplerDesc linear_sampler_desc() {
    gpu::SamplerDesc s;
    s.u = s.v = s.w = gpu::SamplerDesc::Clamp;
    s.mag_linear = s.min_linear = true;
    s.mip_linear = false;
    s.lod_min = 0;
    s.lod_max = 32;
    s.aniso = 1;
    return s;
}

// Repeats in u and v so that the table tiles: a coordinate of 1.25 reads the same place as 0.25.
gpu::SamplerDesc wave_sampler_desc() {
    gpu::SamplerDesc s = linear_sampler_desc();
    s.u = s.v = gpu::SamplerDesc::Repeat;
    return s;
}

// The resource is inserted last, so its presence means everything in it was made, and a second
// call returns at once. The combine variants are not queued here because their keys depend on each
// view's format and sample count.
void init_pipelines(engine::World& rw) {
    if (rw.res<FfxGlowPipelines>()) return;
    auto* dev = rw.res_mut_untracked<render::RenderDevice>();
    auto* cache = rw.res_mut_untracked<gpu::PipelineCache>();
    if (!dev || !cache) return;  // no device: nothing is drawn at all
    FfxGlowPipelines pl;
    pl.linear = dev->device.sampler(linear_sampler_desc());
    pl.wave_sampler = dev->device.sampler(wave_sampler_desc());
    gpu::TextureDesc td;
    td.label = "ffx_glow_wave_lut";
    // RG8 takes two bytes per texel, so the table has to supply 2 * `kWaveSize` * `kWaveSize`
    // bytes for its single level.
    td.w = td.h = kWaveSize;
    td.fmt = gpu::Format::RG8;
    td.usage = gpu::Sampled | gpu::CopyDst;
    const auto table = wave_table();
    const std::span<const uint8_t> level(table);
    auto tex = dev->device.texture(td, {&level, 1});
    // Fatal, unlike the per-frame failures that only warn: every combine group binds this texture,
    // so no glow could be drawn without it.
    if (!tex) engine::fatal("ffx_glow: the wave table was not made: " + tex.error().to_string());
    auto view = dev->device.view(*tex);
    if (!view) engine::fatal("ffx_glow: the wave table has no view: " + view.error().to_string());
    pl.wave_lut = std::move(*tex);
    pl.wave_view = std::move(*view);
    pl.down = cache->queue(filter_desc("fs_downsample", "ffx_glow_downsample"));
    pl.gauss_h = cache->queue(filter_desc("fs_gauss_h", "ffx_glow_h"));
    pl.gauss_v = cache->queue(filter_desc("fs_gauss_v", "ffx_glow_v"));
    rw.insert_resource(std::move(pl));
}

// Has to run before `prepare_textures`, which reads the claims to decide who draws each view's
// combine. The claims are emptied ahead of the early return, so a frame without the needed
// resources does not inherit old ones.
void prepare_backdrops(engine::World& rw) {
    auto& claims = rw.init_resource<FfxBackdropClaims>();
    claims.list.clear();
    auto* ex = rw.res<ExtractedGlow>();
    auto* targets = rw.res<render::ViewTargets>();
    auto* views = rw.res<render::ExtractedViews>();
    auto* pl = rw.res_mut_untracked<FfxGlowPipelines>();
    auto* cache = rw.res_mut_untracked<gpu::PipelineCache>();
    auto& backdrops = rw.init_resource<FfxBackdropViews>();
    if (!ex || !targets || !views || !pl || !cache) return;
    std::map<engine::Entity, FfxBackdropView> kept;
    for (const auto& v : views->views) {
        auto b = ex->backdrop.find(v.camera);
        if (b == ex->backdrop.end()) continue;
        auto t = targets->targets.find(v.camera);
        if (t == targets->targets.end()) continue;
        if (const auto& src = b->second.source) {
            // A source is claimed only if it has glow, a target and a view in this frame. Two
            // backdrops with the same source list it twice, which does no harm because the list is
            // only searched.
            const bool rendering = ex->glow.count(*src) && targets->targets.count(*src) &&
                                   std::any_of(views->views.begin(), views->views.end(),
                                               [&](const render::ExtractedView& o) { return o.camera == *src; });
            if (rendering) claims.list.push_back(*src);
        }
        FfxBackdropView bv;
        bv.source = b->second.source;
        bv.format = t->second.main_fmt;
        bv.samples = t->second.samples;
        auto old = backdrops.views.find(v.camera);
        // The ids depend only on format and sample count here, so they are kept while both are
        // unchanged.
        if (old != backdrops.views.end() && old->second.format == bv.format && old->second.samples == bv.samples) {
            bv.combine = old->second.combine;
        } else {
            // The bool doubles as the array index: 0 plain, 1 warped. Both are requested now
            // because which one is needed is decided at draw time from `c.warp`.
            for (bool wave : {false, true})
                bv.combine[wave] = pl->combine.get(*cache, FfxCombineKey{bv.samples, bv.format, true, wave}, combine_desc);
        }
        kept[v.camera] = bv;
    }
    backdrops.views = std::move(kept);
}

// Moves each live view's textures from the old map into `kept`. A camera that is skipped, or whose
// allocation fails, is missing from `kept`; its textures are released with the old map and
// `run_glow` finds no entry for it.
void prepare_textures(engine::World& rw) {
    auto* ex = rw.res<ExtractedGlow>();
    auto* targets = rw.res<render::ViewTargets>();
    auto* views = rw.res<render::ExtractedViews>();
    auto* pl = rw.res_mut_untracked<FfxGlowPipelines>();
    auto* cache = rw.res_mut_untracked<gpu::PipelineCache>();
    auto* dev = rw.res_mut_untracked<render::RenderDevice>();
    const auto* claims = rw.res<FfxBackdropClaims>();
    auto& textures = rw.init_resource<FfxGlowTextures>();
    if (!ex || !targets || !views || !pl || !cache || !dev) return;
    std::map<engine::Entity, ViewGlow> kept;
    for (const auto& v : views->views) {
        if (!ex->glow.count(v.camera)) continue;
        auto t = targets->targets.find(v.camera);
        if (t == targets->targets.end() || !t->second.main_tex.valid()) continue;
        const render::ViewTarget& vt = t->second;
        const glm::uvec2 full(v.viewport.z, v.viewport.w);
        if (full.x == 0 || full.y == 0) continue;
        // A direct view combines straight into its output, so the pipeline needs the output's
        // format. Otherwise the combine goes to the scratch texture, which has the main format.
        const bool direct = v.output == engine::Camera::Skip && vt.output;
        const gpu::Format fmt = direct ? vt.out_fmt : vt.main_fmt;
        ViewGlow vg;
        if (auto old = textures.views.find(v.camera); old != textures.views.end()) vg = std::move(old->second);
        for (bool wave : {false, true})
            vg.combine[wave] = pl->combine.get(*cache, FfxCombineKey{std::nullopt, fmt, false, wave}, combine_desc);
        const bool claimed = claims && std::find(claims->list.begin(), claims->list.end(), v.camera) != claims->list.end();
        // An empty format tells `run_glow` to stop after the blur and leave the combine to the
        // backdrop.
        vg.combine_format = claimed ? std::nullopt : std::optional<gpu::Format>(fmt);
        gpu::Device& d = dev->device;
        const glm::uvec2 q(quarter_extent(full.x), quarter_extent(full.y));
        // Compares quarter sizes, so a resize that leaves the quarter extent unchanged keeps the
        // textures. A new entry has extent 0 and always gets here.
        if (vg.quarter != q || !vg.quarter_a.valid() || !vg.gain.valid()) {
            auto fresh = make_view_glow(d, full);
            if (!fresh) {
                engine::log::warn(kTarget, "ffx_glow: {}", fresh.error().to_string());
                continue;
            }
            // Moved field by field, since assigning the whole struct would wipe the combine ids
            // and format set above and the scratch texture.
            vg.quarter = fresh->quarter;
            vg.quarter_a = std::move(fresh->quarter_a);
            vg.quarter_b = std::move(fresh->quarter_b);
            vg.view_a = std::move(fresh->view_a);
            vg.view_b = std::move(fresh->view_b);
            vg.gain = std::move(fresh->gain);
        }
        if (!direct && (!vg.scratch.valid() || vg.scratch.desc().w != vt.size.x || vg.scratch.desc().h != vt.size.y ||
                        vg.scratch.desc().fmt != vt.main_fmt)) {
            // The descriptor is copied from the main texture because the two trade places after
            // the combine and must be interchangeable.
            gpu::TextureDesc td = vt.main_tex.desc();
            td.label = "view main";
            auto s = d.texture(td);
            auto sv = s ? d.view(*s) : engine::Result<gpu::TextureView>(engine::fail("no texture"));
            if (!s || !sv) continue;
            vg.scratch = std::move(*s);
            vg.scratch_view = std::move(*sv);
            // Drops the view of the replaced texture first; a new one is made only for the sRGB
            // format.
            vg.scratch_unorm = {};
            if (td.fmt == gpu::Format::RGBA8Srgb)
                if (auto u = d.view(vg.scratch, gpu::ViewDesc::unorm())) vg.scratch_unorm = std::move(*u);
        }
        kept[v.camera] = std::move(vg);
    }
    textures.views = std::move(kept);
}

// Has three outcomes: a claimed view is only blurred, a direct view is combined into its output,
// and any other is combined into scratch, which then becomes the main texture.
void run_glow(gpu::Encoder& enc, const render::ExtractedView& view, render::ViewTarget& t, engine::World& rw) {
    auto* ex = rw.res<ExtractedGlow>();
    auto* textures = rw.res_mut_untracked<FfxGlowTextures>();
    if (!ex || !textures) return;
    auto g = ex->glow.find(view.camera);
    auto it = textures->views.find(view.camera);
    if (g == ex->glow.end() || it == textures->views.end()) return;
    ViewGlow& vg = it->second;
    auto& pl = required<FfxGlowPipelines>(rw, "glow pipelines");
    auto& cache = required<gpu::PipelineCache>(rw, "pipeline cache");
    auto& dev = required<render::RenderDevice>(rw, "GPU device");
    const Combine c = live_combine(rw, g->second.intensity, g->second.mode);
    for (gpu::PipelineId id : {pl.down, pl.gauss_h, pl.gauss_v})
        if (!ready(cache, id)) return;
    const gpu::Pipeline* combine = nullptr;
    if (vg.combine_format) {
        combine = ready(cache, vg.combine[c.warp ? 1 : 0]);
        if (!combine) return;
    }
    if (!combine) {
        glow_into(enc, rw, t.main_view, vg, c, std::nullopt, nullptr);  // a backdrop draws this view's combine
        return;
    }
    // Must stay the same test as in `prepare_textures`, which picked the pipeline's target format
    // by it; if they differed, the pipeline would not fit the attachment.
    const bool direct = view.output == engine::Camera::Skip && t.output;
    model_mat::FinalPassBooks books;
    books.main[0] = &t.main_view;
    if (direct) {
        books.output = t.output;
        books.output_unwritten =
            !model_mat::output_written_before(view, t, rw, [&rw](const engine::Entity& c) { return combined_into_output(rw, c); });
    } else {
        books.main[1] = &vg.scratch_view;
    }
    const auto target = model_mat::FinalPassTarget::resolve(view.output, model_mat::camera_viewport(view), books);
    // Blurring opens passes of its own on the encoder, so it has to be finished before the combine
    // pass begins.
    if (c.lane[0] != 0 || c.lane[2] != 0) blur(enc, cache, pl, *target.source, vg);
    if (!write_uniform(dev.device, vg, c)) return;
    const gpu::BindGroup group = combine_group(pl, *target.source, vg);
    gpu::ColorAttachment ca{target.attachment, nullptr, target.clear ? std::optional<glm::vec4>(glm::vec4(0)) : std::nullopt};
    auto pass = enc.begin_pass("ffx_glow_combine", {&ca, 1});
    if (!pass) {
        engine::log::warn(kTarget, "ffx_glow: {}", pass.error().to_string());
        return;
    }
    if (target.viewport) {
        // The view's main texture is the viewport's size, so the triangle is also mapped onto it.
        const glm::uvec4 s = *target.viewport;
        pass->set_viewport(gpu::FRect{float(s.x), float(s.y), float(s.z), float(s.w)});
        pass->set_scissor(gpu::URect{s.x, s.y, s.z, s.w});
    }
    pass->set_pipeline(*combine);
    pass->set_bind_group(0, group);
    pass->draw(3);
    enc.end_pass(*pass);
    // A direct view wrote to its output and left the main texture alone, so there is nothing to
    // exchange.
    if (direct) return;
    // The glowed frame becomes the view's main texture; the old one is next frame's destination.
    std::swap(t.main_tex, vg.scratch);
    std::swap(t.main_view, vg.scratch_view);
    std::swap(t.main_unorm_view, vg.scratch_unorm);
}

// Everything for the backdrop is settled before the pass begins. If any part is missing,
// `backdrop` stays null and the interface items are drawn without it.
void run_transparent_2d(gpu::Encoder& enc, const render::ExtractedView& view, render::ViewTarget& t, engine::World& rw) {
    auto* phases = rw.res<render::Phases>();
    if (!phases) return;
    const gpu::Pipeline* backdrop = nullptr;
    gpu::BindGroup group;
    const auto* backdrops = rw.res<FfxBackdropViews>();
    const auto* ex = rw.res<ExtractedGlow>();
    auto* textures = rw.res_mut_untracked<FfxGlowTextures>();
    auto* targets = rw.res_mut_untracked<render::ViewTargets>();
    if (backdrops && ex && textures && targets) {
        auto bv = backdrops->views.find(view.camera);
        if (bv != backdrops->views.end() && bv->second.source) {
            const engine::Entity src = *bv->second.source;
            auto st = targets->targets.find(src);
            auto sg = textures->views.find(src);
            auto sglow = ex->glow.find(src);
            if (st != targets->targets.end() && sg != textures->views.end() && sglow != ex->glow.end()) {
                auto& pl = required<FfxGlowPipelines>(rw, "glow pipelines");
                auto& cache = required<gpu::PipelineCache>(rw, "pipeline cache");
                auto& dev = required<render::RenderDevice>(rw, "GPU device");
                // Intensity and mode come from the source camera's glow, not from the interface
                // camera being drawn.
                const Combine c = live_combine(rw, sglow->second.intensity, sglow->second.mode);
                const gpu::Pipeline* p = ready(cache, bv->second.combine[c.warp ? 1 : 0]);
                if (p && write_uniform(dev.device, sg->second, c)) {
                    backdrop = p;
                    // Pairs the source's main view with its quarter A, so the source's glow node
                    // has to be recorded before this pass for the blur to belong to this frame.
                    group = combine_group(pl, st->second.main_view, sg->second);
                }
            }
        }
    }
    // The first main pass of the view (the opaque one may have had nothing to draw) clears.
    render::MainPassAttachments a = render::main_pass_attachments(t, view);
    auto pass = enc.begin_pass("main_transparent_pass_2d", {&a.color, 1}, a.depth);
    if (!pass) {
        engine::log::error(kTarget, "Error encountered while rendering the transparent 2D phase {}", pass.error().to_string());
        return;
    }
    // Goes first so the items land on top. Its depth state writes nothing, so the items' own depth
    // tests are unaffected.
    if (backdrop) {
        pass->set_pipeline(*backdrop);
        pass->set_bind_group(0, group);
        pass->draw(3);
    }
    render::draw_phase(*pass, rw, view, render::Phase::Transparent2d);
    enc.end_pass(*pass);
}

void add_render_side(engine::App& app) {
    engine::SubApp* r = app.render_app();
    if (!r) return;
    engine::World& rw = r->world();
    rw.init_resource<FfxBackdropClaims>();
    rw.init_resource<FfxBackdropViews>();
    rw.init_resource<FfxGlowTextures>();
    rw.init_resource<ExtractedGlow>();
    r->add_systems(engine::ExtractSchedule, engine::system<&extract>("extract_ffx_glow"));
    r->add_systems(engine::RenderStartup, engine::system<&init_pipelines>("ffx_glow::init_pipelines"));
    // Chained so that the claims are complete before `prepare_textures` reads them.
    r->add_systems(engine::Render, engine::group(engine::system<&prepare_backdrops>("ffx_glow::prepare_backdrops"),
                                                 engine::system<&prepare_textures>("ffx_glow::prepare_textures"))
                                       .chain()
                                       .in_set(render::PrepareResources));
    auto* graph = rw.res_mut_untracked<render::RenderGraph>();
    if (!graph) return;
    graph->add_node(render::Graph::Core3d, FfxGlowLabel, std::make_unique<GlowNode>());
    // The glow runs before bloom, which therefore starts from the main texture left by the swap in
    // `run_glow`.
    graph->add_edges(render::Graph::Core3d, {render::node3d::StartPost, FfxGlowLabel, render::node3d::Bloom});
    graph->replace_node(render::Graph::Core2d, render::node2d::MainTransparent, std::make_unique<Transparent2dNode>());
}

}  // namespace quarnel_world::ffx_glow
