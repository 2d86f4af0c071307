/*
 * Carries the lane's draws from the main world to the GPU. Each frame extract_effects copies them,
 * queue_effects puts one sortable item per draw into the phase of its camera, prepare_effects
 * makes positions camera-relative, merges runs and uploads the buffers, and
 * prepare_effect_bind_groups binds textures and lights before draw_effect_batch issues the calls.
 * The stages share EffectMeta and depend on this order. An item's first field indexes the
 * extracted draws when queued but the merged draws when drawn, so the merge has to come in
 * between.
 */
#include "quarnel_world/lane/render.hpp"

#include <algorithm>
#include <cstring>
#include <set>

#include <fmt/format.h>

#include "engine/app/app.hpp"
#include "engine/app/sub_app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/assets/debug_form.hpp"
#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/render/material.hpp"
#include "engine/render/plugin.hpp"
#include "engine/render/sorted_phase.hpp"
#include "quarnel_world/switches.hpp"

namespace quarnel_world::lane {

namespace gpu = engine::gpu;
namespace render = engine::render;

namespace {

bool trace_on() {
    static constinit engine::env::Once<bool> once(+[] { return quarnel_world::switches::effect_trace.present(); });
    return once.get();
}

// round_up(208, 256) is 256 and round_up(256, 256) stays 256; an alignment of 0 returns the value
// as it is instead of dividing by zero.
uint32_t round_up(uint32_t v, uint32_t a) { return a == 0 ? v : (v + a - 1) / a * a; }
// The generation is part of the key, so an image that reuses an index does not find the bind group
// of its predecessor.
uint64_t image_key(engine::AssetId<engine::Image> id) { return (uint64_t(id.index) << 32) | id.gen; }

const char* blend_def(EffectBlend b) {
    switch (b) {
        case EffectBlend::Add: return "BLEND_ADD";
        case EffectBlend::Alpha: return "BLEND_ALPHA";
        case EffectBlend::Opaque: return "BLEND_OPAQUE";
        case EffectBlend::AlphaKey: return "BLEND_ALPHAKEY";
        case EffectBlend::Multiply: return "BLEND_MULTIPLY";
        case EffectBlend::Mod2x: return "BLEND_MOD2X";
    }
    // Reached only by a value outside the enumerators, for instance one cast from a raw byte.
    return "BLEND_ALPHA";
}

// What extraction keeps between frames: the cursor over the main world's image events.
struct EffectExtractState {
    engine::MessageCursor image_events;
};
struct EffectPipelines {
    gpu::Specialized<EffectPipelineKey> cache;
};

// Remembers the pointer, not the characters, so pass string literals: text built at run time could
// be repeated or wrongly silenced.
void warn_once(const char* text) {
    static std::set<const char*> said;
    if (said.insert(text).second) engine::log::warn("effect lane: {}", text);
}

// ---- extraction ----

void extract_effects(engine::World& rw) {
    auto* mw = rw.res<engine::MainWorld>();
    auto* meta = rw.res_mut_untracked<EffectMeta>();
    auto* groups = rw.res_mut_untracked<EffectBindGroups>();
    auto* st = rw.res_mut_untracked<EffectExtractState>();
    if (!mw || !mw->world || !meta || !groups || !st) return;
    engine::World& main = *mw->world;
    if (auto* events = main.res<engine::Messages<engine::AssetEvent<engine::Image>>>())
        while (const auto* e = events->next(st->image_events)) {
            if (e->kind == engine::AssetEvent<engine::Image>::LoadedWithDependencies) continue;
            // Groups hold pointers to the image's view and sampler, so an event for the image
            // drops its groups under every light; they are rebuilt in prepare_effect_bind_groups.
            const uint64_t k = image_key(e->id);
            for (auto it = groups->groups.begin(); it != groups->groups.end();)
                it = it->first.first == k ? groups->groups.erase(it) : std::next(it);
        }
    const auto* quads = main.res<EffectQuads>();
    // A copy, because prepare_effects rewrites positions in place. Without the main-world resource
    // the lists become empty, so the last frame's effects are not drawn again.
    meta->vertices = quads ? quads->vertices : std::vector<EffectVertex>{};
    meta->draws = quads ? quads->draws : std::vector<EffectDraw>{};
}

// ---- queueing ----

void queue_effects(engine::World& rw) {
    auto* meta = rw.res_mut_untracked<EffectMeta>();
    auto* views = rw.res<render::ExtractedViews>();
    auto* phases = rw.res_mut_untracked<render::Phases>();
    auto* cache = rw.res_mut_untracked<gpu::PipelineCache>();
    auto* pipes = rw.res_mut_untracked<EffectPipelines>();
    if (!meta || !views || !phases || !cache || !pipes || meta->draws.empty()) return;
    for (const render::ExtractedView& v : views->views) {
        if (v.graph != render::Graph::Core3d) continue;
        const render::ViewRangefinder range(v.world_from_view);
        auto& items = phases->of(v.camera, render::Phase::Transparent3d);
        for (uint32_t i = 0; i < meta->draws.size(); ++i) {
            const EffectDraw& d = meta->draws[i];
            if (d.view != v.camera) continue;
            // Everything that changes pipeline state or shader defines has to be in this key; a
            // new input to effect_pipeline that is left out would let draws share the wrong
            // pipeline.
            const EffectPipelineKey key{v.msaa, d.depth_bias, d.depth_bias_slope, d.blend, v.hdr, d.lit, d.no_depth};
            const gpu::PipelineId pipeline = pipes->cache.get(*cache, key, effect_pipeline);
            render::PhaseItem item;
            item.entity = d.owner;
            // Sorted by the draw's anchor and bias, not by its vertices, so all triangles of a
            // draw share one place in the order.
            item.sort = range.sort_key(d.anchor, d.sort_bias);
            item.pipeline = pipeline;
            item.draw_fn = meta->draw_fn;
            // An index into meta->draws for now; draw_effect_batch reads the same field as an
            // index into meta->merged.
            item.first = i;
            item.count = 1;
            items.push_back(item);
        }
    }
}

// ---- preparation ----

bool ensure(gpu::Device& d, gpu::Buffer& b, const char* label, uint64_t size, uint32_t usage) {
    if (b.valid() && b.size() >= size) return false;
    auto nb = d.buffer(label, std::max<uint64_t>(size, 256), usage | gpu::CopyDst);
    if (!nb) {
        engine::log::warn("effect lane: {}: {}", label, nb.error().to_string());
        return false;
    }
    b = std::move(*nb);
    return true;
}

// A view, not a copy: it holds only until the vector is resized or destroyed, and T must be plain
// data.
template <class T>
std::span<const uint8_t> bytes_of(const std::vector<T>& v) {
    return {reinterpret_cast<const uint8_t*>(v.data()), v.size() * sizeof(T)};
}

void prepare_effects(engine::World& rw) {
    auto* meta = rw.res_mut_untracked<EffectMeta>();
    auto* dev = rw.res_mut_untracked<render::RenderDevice>();
    auto* views = rw.res<render::ExtractedViews>();
    auto* phases = rw.res_mut_untracked<render::Phases>();
    if (!meta || !dev || !views || !phases) return;
    gpu::Device& d = dev->device;
    // Camera positions by main-world camera; a later view of the same camera replaces an earlier one.
    std::map<engine::Entity, glm::vec3> eyes;
    for (const auto& v : views->views) eyes[v.camera] = glm::vec3(v.world_from_view[3]);
    for (const EffectDraw& dr : meta->draws) {
        // Decals and no_rebase draws keep the positions they were given.
        if (dr.depth_bias != 0 || dr.no_rebase) continue;
        auto eye = eyes.find(dr.view);
        if (eye == eyes.end()) continue;
        // The end is clamped so that a range reaching past the copied list cannot touch memory
        // beyond it.
        const uint32_t end = std::min<uint32_t>(dr.end, uint32_t(meta->vertices.size()));
        // With the eye at (100, 0, 30), a vertex at (105, 2, 40) becomes (5, 2, 10). This works in
        // place, so a vertex must belong to only one such draw, or the eye is subtracted twice; it
        // also has to come before the upload below.
        for (uint32_t k = dr.start; k < end; ++k) meta->vertices[k].position -= eye->second;
    }
    if (!meta->vertices.empty()) {
        ensure(d, meta->vertex_buffer, "effect vertices", meta->vertices.size() * sizeof(EffectVertex), gpu::Vertex);
        if (meta->vertex_buffer.valid()) (void)d.queue().write_buffer(meta->vertex_buffer, 0, bytes_of(meta->vertices));
    }

    // Parameters: offsets rounded up to the device's uniform offset alignment.
    const ParamTable params = build_params(meta->draws, d.caps().ubo_align);
    meta->fog_offsets = params.fog_offsets;
    // A new buffer gets a new generation number, which tells prepare_effect_bind_groups to discard
    // the groups that were made with the old one.
    if (ensure(d, meta->params, "effect params", params.bytes.size(), gpu::Uniform)) meta->params_generation = meta->next_generation++;
    if (meta->params.valid()) (void)d.queue().write_buffer(meta->params, 0, params.bytes);

    // The lane's view block, one aligned slot per 3-D view.
    meta->view_stride = round_up(kViewBytes, d.caps().ubo_align);
    meta->view_slots.clear();
    std::vector<uint8_t> view_bytes;
    for (const auto& v : views->views) {
        if (v.graph != render::Graph::Core3d) continue;
        const uint32_t slot = uint32_t(meta->view_slots.size());
        meta->view_slots[v.camera] = slot;
        // Growing with zeros also fills the padding between blocks. For a 208-byte block and an
        // alignment of 256, slots start at 0, 256 and 512.
        view_bytes.resize(size_t(slot + 1) * meta->view_stride, 0);
        const glm::mat4 view_from_world = glm::inverse(v.world_from_view);
        // Three matrices of 64 bytes, followed by the camera position with the mip bias in w, make
        // 208 bytes. The shader's view block has to use the same order, and kViewBytes must cover
        // it.
        const glm::mat4 block[3] = {v.clip_from_view * view_from_world, view_from_world, v.clip_from_view};
        const glm::vec4 camera(glm::vec3(v.world_from_view[3]), v.mip_bias);
        std::memcpy(view_bytes.data() + size_t(slot) * meta->view_stride, block, sizeof block);
        std::memcpy(view_bytes.data() + size_t(slot) * meta->view_stride + sizeof block, &camera, sizeof camera);
    }
    if (!view_bytes.empty()) {
        ensure(d, meta->view_buffer, "effect views", view_bytes.size(), gpu::Uniform);
        if (meta->view_buffer.valid()) (void)d.queue().write_buffer(meta->view_buffer, 0, view_bytes);
    }

    meta->indices.clear();
    meta->merged.clear();
    RunTrace trace;
    const bool tracing = trace_on();
    std::set<engine::Entity> seen;
    for (const auto& v : views->views) {
        // Views of one camera share a phase, and its items must be merged once only: afterwards
        // their indices no longer refer to meta->draws.
        if (!seen.insert(v.camera).second) continue;
        if (!phases->find(v.camera, render::Phase::Transparent3d)) continue;
        auto& items = phases->of(v.camera, render::Phase::Transparent3d);
        if (items.empty()) continue;
        merge_runs(items, meta->draw_fn, meta->draws, params, meta->indices, meta->merged, tracing ? &trace : nullptr);
    }
    if (tracing)
        engine::log::info("effect trace: {} draws, {} merged, {} indices; shadow items:\n{}", meta->draws.size(), meta->merged.size(),
                          meta->indices.size(), fmt::join(trace.lines, "\n"));
    if (!meta->indices.empty()) {
        ensure(d, meta->index_buffer, "effect indices", meta->indices.size() * 4, gpu::Index);
        if (meta->index_buffer.valid()) (void)d.queue().write_buffer(meta->index_buffer, 0, bytes_of(meta->indices));
    }
}

void prepare_effect_bind_groups(engine::World& rw) {
    auto* meta = rw.res_mut_untracked<EffectMeta>();
    auto* groups = rw.res_mut_untracked<EffectBindGroups>();
    auto* assets = rw.res<render::RenderAssets>();
    if (!meta || !groups || !assets) return;
    // Rebuilt every frame, since slots are handed out anew and the view buffer may have been
    // replaced.
    meta->view_groups.clear();
    if (meta->view_buffer.valid())
        for (const auto& [camera, slot] : meta->view_slots)
            meta->view_groups[camera] = gpu::BindGroup{{gpu::BindEntry{
                kViewBinding, gpu::BufferBinding{&meta->view_buffer, {uint64_t(slot) * meta->view_stride, kViewBytes}, false, false}}}};
    const auto* shared = rw.res<render::MaterialSharedStorage>();
    if (!shared || !shared->buffer || !shared->buffer->valid() || !meta->params.valid()) return;
    if (groups->params_generation != meta->params_generation) {
        groups->groups.clear();
        groups->params_generation = meta->params_generation;
    }
    for (const EffectDraw& dr : meta->draws) {
        // Draws without their own light buffer have light id 0 and so share the group that uses
        // the common buffer.
        const auto key = std::make_pair(image_key(dr.texture), light_id(dr.light));
        if (groups->groups.count(key)) continue;
        const render::GpuImage* img = assets->image(dr.texture);
        if (!img) continue;  // not on the GPU yet: its items wait
        const gpu::Buffer* light = dr.light ? dr.light.get() : shared->buffer;
        // The parameter binding spans a single EffectParams, and draw_effect_batch supplies the
        // offset of the block it wants. One group can therefore serve draws with different
        // parameters, as long as texture and light are the same.
        groups->groups[key] = gpu::BindGroup{{
            gpu::BindEntry{kTextureUnit, &img->view},
            gpu::BindEntry{kTextureUnit, &img->sampler},
            gpu::BindEntry{kLightBinding, gpu::BufferBinding{light, {0, light->size()}, true, false}},
            gpu::BindEntry{kParamsBinding, gpu::BufferBinding{&meta->params, {0, sizeof(EffectParams)}, false, true}},
        }};
        if (trace_on()) engine::log::info("effect bind: new group for tex {} ({}x{})", engine::debug_form(dr.texture), img->size.x, img->size.y);
    }
}

// ---- drawing ----

bool draw_effect_batch(gpu::RenderPass& pass, const render::PhaseItem& item, const render::ExtractedView& view, engine::World& rw) {
    auto* meta = rw.res<EffectMeta>();
    auto* groups = rw.res<EffectBindGroups>();
    if (!meta || !groups || item.count == 0) return true;
    auto vg = meta->view_groups.find(view.camera);
    if (vg == meta->view_groups.end()) {
        warn_once("effect view bind group not available");
        return false;
    }
    if (item.first >= meta->merged.size()) return true;
    const MergedDraw& r = meta->merged[item.first];
    auto g = groups->groups.find({image_key(r.texture), light_id(r.light)});
    if (g == groups->groups.end()) return true;
    if (!meta->vertex_buffer.valid() || !meta->index_buffer.valid()) {
        warn_once("effect lane buffers not available");
        return false;
    }
    pass.set_bind_group(0, vg->second);
    const uint32_t offset = r.params_offset;
    // The offset picks this draw's block in the shared parameter buffer.
    pass.set_bind_group(1, g->second, {&offset, 1});
    pass.set_vertex_buffer(0, meta->vertex_buffer);
    pass.set_index_buffer(meta->index_buffer, 0, true);
    if (trace_on()) engine::log::info("effect draw: merged {} indices {}..{}", item.first, r.first, r.end);
    pass.draw_indexed(r.end - r.first, r.first, 0, 1);
    return true;
}

}  // namespace

gpu::PipelineDesc effect_pipeline(const EffectPipelineKey& k) {
    using F = gpu::Factor;
    gpu::PipelineDesc d;
    d.label = "game_effect_pipeline";
    d.vs.path = d.fs.path = std::string(kEffectShader);
    d.defs.push_back(blend_def(k.blend));
    // The same test that exempts a draw from the camera subtraction in prepare_effects; the two
    // must agree, or the shader would read absolute positions as relative ones or the reverse.
    if (k.depth_bias != 0) d.defs.push_back("DECAL_WORLD_CLIP");
    if (k.lit) d.defs.push_back("EFFECT_LIT");
    if (quarnel_world::switches::particle_flat.present()) d.defs.push_back("QUARNEL_PARTICLE_FLAT");
    // Mirrors EffectVertex: position at 0, uv at 12, colour at 20, 36 bytes in all. The
    // static_assert there checks only the size, so reordering its fields needs a change here too.
    d.vertex = {gpu::VertexLayout{36, {{0, gpu::VertexAttr::F32x3, 0}, {1, gpu::VertexAttr::F32x2, 12}, {2, gpu::VertexAttr::F32x4, 20}}}};
    d.cull = gpu::Cull::None;
    d.samples = std::max(1u, k.msaa_samples);
    std::optional<gpu::Blend> blend;
    bool writes_depth = false;
    // Source 0.8 at alpha 0.25 over 0.4 gives 0.2 + 0.3 = 0.5 with Alpha. Add does not scale the
    // source by alpha, so it is purely additive only where the shader outputs alpha 0. Mod2x sums
    // source times target twice, so a source of 0.5 leaves the target unchanged. Opaque and
    // AlphaKey do not blend and are the only modes that write depth.
    switch (k.blend) {
        case EffectBlend::Add: blend = gpu::Blend{{F::One, F::OneMinusSrcAlpha}, {F::One, F::OneMinusSrcAlpha}}; break;
        case EffectBlend::Alpha: blend = gpu::Blend{{F::SrcAlpha, F::OneMinusSrcAlpha}, {F::One, F::OneMinusSrcAlpha}}; break;
        case EffectBlend::Opaque:
        case EffectBlend::AlphaKey: writes_depth = true; break;
        case EffectBlend::Multiply: blend = gpu::Blend{{F::Dst, F::OneMinusSrcAlpha}, {F::One, F::OneMinusSrcAlpha}}; break;
        case EffectBlend::Mod2x: blend = gpu::Blend{{F::Dst, F::Src}, {F::Zero, F::One}}; break;
    }
    d.targets = {gpu::ColorTarget{k.hdr ? gpu::Format::RGBA16F : gpu::Format::RGBA8Srgb, blend}};
    gpu::DepthState ds;
    ds.write = writes_depth;
    // Greater depth is nearer here, so a positive bias lifts a decal above the ground it coincides
    // with.
    ds.cmp = k.no_depth || quarnel_world::switches::particle_nodepth.present() ? gpu::Compare::Always
                                                                               : gpu::Compare::GreaterEqual;
    // The lane's own biases (decals, foam) are raster offsets, unlike a material's sort bias.
    ds.bias = k.depth_bias;
    ds.slope = k.depth_bias_slope;
    d.depth = ds;
    return d;
}

void EffectLanePlugin::build(engine::App& app) {
    // Comes before the render check, so producers have their lane even in an app without a render
    // world.
    add_effect_frame(app);
    engine::SubApp* r = app.render_app();
    if (!r) return;
    engine::World& rw = r->world();
    rw.init_resource<EffectMeta>();
    rw.init_resource<EffectBindGroups>();
    rw.init_resource<EffectExtractState>();
    rw.init_resource<EffectPipelines>();
    // The id returned here is stamped on queued items and passed to merge_runs. The right side of
    // the assignment is evaluated first, so EffectMeta is looked up only after Phases exists.
    rw.res_mut_untracked<EffectMeta>()->draw_fn =
        rw.init_resource<render::Phases>().add_draw_fn(render::Phase::Transparent3d, draw_effect_batch);
    r->add_systems(engine::ExtractSchedule, engine::system<&extract_effects>());
    r->add_systems(engine::Render, engine::system<&queue_effects>().in_set(render::Queue));
    r->add_systems(engine::Render,
                   engine::system<&prepare_effects>().in_set(render::PrepareResources));
    // Must follow prepare_effects, which creates the buffers, slots and generation number that the
    // groups are built from.
    r->add_systems(engine::Render, engine::system<&prepare_effect_bind_groups>()
                                       .in_set(render::PrepareBindGroups));
}

}  // namespace quarnel_world::lane
