/*
 * Carries the published cells from the main world to draw calls, in steps that run in a fixed
 * order each frame. Extraction copies GxWorld, the marked cameras and failed texture loads into
 * the render world. Preparation then drops outdated GPU cells, assembles visible ones that are
 * missing and refreshes their masks and fog, after which the view blocks are uploaded and bound
 * per camera. The node finally turns the selections into a draw list and records it. Each step
 * returns early when a resource it needs is absent, so a later frame can pick the work up.
 */
#include "quarnel_world/static_gx/render.hpp"

#include <algorithm>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/app/sub_app.hpp"
#include "engine/assets/server.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/main_pass.hpp"
#include "engine/render/material.hpp"
#include "engine/render/plugin.hpp"
#include "quarnel_world/static_gx/log.hpp"
#include "quarnel_world/static_gx/plugin.hpp"

namespace quarnel_world::static_gx {

namespace gpu = engine::gpu;
namespace render = engine::render;

namespace {

// What extraction keeps between frames: the change tick of the main world's GxWorld last copied.
struct GxExtractState {
    // The initial 0 could equal a real change tick, so copied_once, and not the tick alone,
    // decides the first copy.
    engine::Tick copied = 0;
    bool copied_once = false;
};

void warn_once(const engine::Error& e) {
    // One flag serves every caller: std::exchange returns its old value, so the first error of the
    // process is logged and later ones, whatever their cause, are dropped.
    static bool said = false;
    if (std::exchange(said, true)) return;
    engine::log::warn(kLog, "static-gx: {}", e.to_string());
}

// Drops GPU cells whose key is no longer published or whose published mesh is not the one they
// were assembled from. It has to run before assemble_missing, which skips any key still cached; a
// cell republished with a new mesh is thus erased here and can be rebuilt in the same frame.
template <class Key>
void retain_published(std::map<Key, GxCellGpu>& cache, const auto& published) {
    for (auto it = cache.begin(); it != cache.end();) {
        auto p = published.find(it->first);
        if (p != published.end() && p->second && p->second->mesh.id() == it->second.mesh_id) {
            ++it;
            continue;
        }
        it = cache.erase(it);
    }
}

}  // namespace

std::pair<gpu::SamplerDesc, gpu::SamplerDesc> gx_sampler_descs(const quarnel_assets::TexFilterSetting& f) {
    gpu::SamplerDesc clamp;
    clamp.u = clamp.v = clamp.w = gpu::SamplerDesc::Clamp;
    clamp.mag_linear = clamp.min_linear = true;
    clamp.mip_linear = f.mip_linear();
    clamp.lod_min = 0;
    clamp.lod_max = 32;
    clamp.aniso = f.anisotropy_clamp();
    // Copied after the filter fields are set, so both samplers filter alike; only U and V differ
    // and W stays clamped. The pair is returned with repeat first, and init_pipelines unpacks it
    // by position.
    gpu::SamplerDesc repeat = clamp;
    repeat.u = repeat.v = gpu::SamplerDesc::Repeat;
    return {repeat, clamp};
}

bool specialize_pipelines(GxPipelines& p, gpu::PipelineCache& cache, gpu::Format target, uint32_t samples) {
    // The format is empty until the first call, so that call queues the variants whatever the
    // sample count. With an unchanged target the existing pipeline ids stay valid for the node.
    if (p.format && *p.format == target && p.samples == samples) return false;
    p.pipelines.clear();
    for (bool c : {false, true})
        for (bool t : {false, true}) {
            GxPipelineKey key;
            key.target = target;
            key.samples = samples;
            key.cutout = c;
            key.two_sided = t;
            // The key order (cutout, two-sided) must match the pair record_draws builds from a
            // run, or its lookup misses and the run is skipped.
            p.pipelines[{c, t}] = cache.queue(static_gx_pipeline(key));
        }
    p.samples = samples;
    p.format = target;
    return true;
}

// The refs point into `world`, `cache` and `meshes`, so none of these may be changed or destroyed
// while the list is in use.
std::vector<GxDrawRef> draw_list(const GxWorld& world, const GxGpuCache& cache, const render::RenderAssets* meshes) {
    std::vector<GxDrawRef> out;
    auto add = [&](const GxCellGpu& cell, const std::vector<uint8_t>* visible_groups) {
        // A cell without an uploaded mesh still gets an entry, with a null mesh that record_draws
        // passes over. A non-empty list therefore does not promise a draw call.
        out.push_back({&cell, meshes ? meshes->mesh(cell.mesh_id) : nullptr, visible_groups});
    };
    for (const auto& [e, sel] : world.wmo_sels) {
        auto g = cache.wmo.find(e);
        // Needs both the assembled cell and its published record, since a selection may name a
        // cell whose textures are still loading.
        if (g != cache.wmo.end() && world.wmo_draws.count(e)) add(g->second, &sel.visible_groups);
    }
    for (const auto& vis : world.doodad_vis) {
        if (const auto* grid = std::get_if<GxGridVis>(&vis)) {
            auto g = cache.grid.find(grid->key);
            // Grid cells have no group selection, so the null list lets all their runs through
            // run_visible.
            if (g != cache.grid.end() && world.grid_draws.count(grid->key)) add(g->second, nullptr);
        } else if (const auto* prop = std::get_if<GxPropVis>(&vis)) {
            auto g = cache.prop.find(prop->owner);
            if (g != cache.prop.end() && world.prop_draws.count(prop->owner)) add(g->second, &prop->visible_groups);
        }
    }
    return out;
}

bool run_visible(const GxRun& run, const std::vector<uint8_t>* visible_groups) {
    if (!visible_groups || !run.group) return true;
    // A group beyond the end of the list counts as hidden: with two bytes {1, 0}, group 0 is
    // drawn, while groups 1 and 2 are not.
    return *run.group < visible_groups->size() && (*visible_groups)[*run.group] != 0;
}

uint32_t record_draws(gpu::RenderPass& pass, std::span<const GxDrawRef> draws,
                      const std::map<std::pair<bool, bool>, const gpu::Pipeline*>& pipelines, const gpu::BindGroup& view_group) {
    uint32_t n = 0;
    for (const GxDrawRef& d : draws) {
        const GxCellGpu& cell = *d.cell;
        const render::GpuMesh* mesh = d.mesh;
        if (!mesh || !mesh->vertices.valid() || !mesh->indices.valid() || mesh->index_count == 0) continue;
        pass.set_vertex_buffer(0, mesh->vertices);
        pass.set_index_buffer(mesh->indices, 0, true);
        for (const GxRun& run : cell.runs) {
            if (!run_visible(run, d.visible_groups)) continue;
            // The run must name an existing slot and hold a non-empty index range inside the mesh.
            // With 80 indices, a run 30..60 draws 30 indices from index 30, while a run 60..90 is
            // skipped whole and not cut short.
            if (run.slot >= cell.slots.size() || run.index_end <= run.index_start || run.index_end > mesh->index_count) continue;
            auto p = pipelines.find({run.cutout != 0, run.two_sided != 0});
            if (p == pipelines.end() || !p->second) continue;
            pass.set_pipeline(*p->second);
            pass.set_bind_group(0, view_group);
            pass.set_bind_group(1, cell.slots[run.slot].second);
            pass.draw_indexed(run.index_end - run.index_start, run.index_start, 0);
            // Counts issued draw calls, so a cell with three visible runs adds three and a skipped
            // run adds nothing.
            ++n;
        }
    }
    return n;
}

// ---- extraction ----

void extract_static_gx(engine::World& rw) {
    const auto* mw = rw.res<engine::MainWorld>();
    if (!mw || !mw->world) return;
    engine::World& main = *mw->world;
    auto& st = rw.init_resource<GxExtractState>();
    // The filter setting is taken over once, as long as the render world has none; a later change
    // in the main world is not carried across. init_pipelines reads this copy when it makes the
    // samplers.
    if (!rw.has_resource<quarnel_assets::TexFilterSetting>()) {
        if (const auto* f = main.res<quarnel_assets::TexFilterSetting>()) rw.insert_resource(*f);
        else rw.insert_resource(quarnel_assets::TexFilterSetting::from_env());
    }
    if (const auto* gw = main.res<GxWorld>()) {
        const engine::Tick t = main.res_changed_tick<GxWorld>();
        // Comparing change ticks spares the copy in frames where the publisher left GxWorld
        // unmarked.
        if (!st.copied_once || t != st.copied) {
            rw.insert_resource(*gw);  // shared records: only the references and the lists are copied
            st.copied = t;
            st.copied_once = true;
        }
    }
    auto& marked = rw.init_resource<GxMarkedViews>();
    // Rebuilt from the query each time, so a camera that lost its StaticGxView or was despawned
    // drops out without separate bookkeeping.
    marked.cameras.clear();
    for (auto [e] : main.query<engine::Entity, engine::With<StaticGxView>>()) marked.cameras.insert(e);
    // Textures a cell waits for: a failed load is sampled as white instead of deferring forever.
    auto& waits = rw.init_resource<GxTextureWaits>();
    if (const auto* server = main.res<engine::AssetServer>())
        for (auto it = waits.waiting.begin(); it != waits.waiting.end();) {
            // Moving the id to `failed` changes what the lookup in prepare_static_gx answers,
            // since that set is asked before the uploaded images.
            if (server->load_state(it->untyped()) == engine::LoadState::Failed) {
                waits.failed.insert(*it);
                it = waits.waiting.erase(it);
            } else {
                ++it;
            }
        }
}

// ---- preparation ----

void init_pipelines(engine::World& rw) {
    auto* dev = rw.res_mut_untracked<render::RenderDevice>();
    // Without a device nothing is inserted, so a later call tries again; once GxPipelines exists,
    // further calls do nothing. That makes it fit to run both at start-up and every frame.
    if (!dev || rw.has_resource<GxPipelines>()) return;
    quarnel_assets::TexFilterSetting filter = quarnel_assets::TexFilterSetting::from_env();
    // The setting copied by extraction wins over the environment, which serves as the fallback
    // when extraction has not supplied one.
    if (const auto* f = rw.res<quarnel_assets::TexFilterSetting>()) filter = *f;
    const auto [repeat, clamp] = gx_sampler_descs(filter);
    GxPipelines p;
    p.repeat = dev->device.sampler(repeat);
    p.clamp = dev->device.sampler(clamp);
    rw.insert_resource(std::move(p));
}

namespace {

const render::ExtractedView* first_marked_view(engine::World& rw) {
    const auto* views = rw.res<render::ExtractedViews>();
    const auto* marked = rw.res<GxMarkedViews>();
    if (!views || !marked) return nullptr;
    // The first marked Core3d view in list order alone decides the target format and sample count
    // the pipelines are specialised for.
    for (const auto& v : views->views)
        if (v.graph == render::Graph::Core3d && marked->cameras.count(v.camera)) return &v;
    return nullptr;
}

template <class Key, class Map>
void assemble_missing(const Key& key, const Map& published, std::map<Key, GxCellGpu>& cache, gpu::Device& device, GxTexturePool& pool,
                      const GxTextureLookup& lookup, const GxSamplers& samplers) {
    // Presence in the cache is the only test here; whether a cached cell is still current has been
    // settled by retain_published.
    if (cache.count(key)) return;
    auto p = published.find(key);
    if (p == published.end() || !p->second) return;
    auto cell = assemble_region(device, pool, *p->second, lookup);
    // The outer result carries an error, the inner optional a cell that is not ready. An error
    // leaves the key uncached, so assembly is tried again in later frames while the cell stays
    // visible, even though the log stays silent after the first warning.
    if (!cell) {
        warn_once(cell.error());
        return;
    }
    if (!*cell) return;  // a texture still loads: try again in a later frame
    auto [it, fresh] = cache.emplace(key, std::move(**cell));
    (void)fresh;
    // Slots are bound on the cell in its final place in the map, after assembly has settled which
    // pool layers its items sample.
    bind_slots(it->second, pool, samplers);
}

}  // namespace

void prepare_static_gx(engine::World& rw) {
    auto guard = gx_perf_guard(3);
    const render::ExtractedView* view = first_marked_view(rw);
    // With no marked view nothing is touched: the assembled cells and the pool stay as they are
    // until a view returns.
    if (!view) return;
    auto* pipes = rw.res_mut_untracked<GxPipelines>();
    auto* cache = rw.res_mut_untracked<gpu::PipelineCache>();
    auto* dev = rw.res_mut_untracked<render::RenderDevice>();
    auto* gpu_cache = rw.res_mut_untracked<GxGpuCache>();
    auto* pool = rw.res_mut_untracked<GxTexturePool>();
    const auto* world = rw.res<GxWorld>();
    if (!pipes || !cache || !dev || !gpu_cache || !pool) return;
    gpu::Device& device = dev->device;
    const gpu::Format target = view->hdr ? gpu::Format::RGBA16F : gpu::Format::RGBA8Srgb;
    // A view reporting 0 samples is treated as single-sampled. The pipeline cache is processed
    // here only when new variants were queued.
    if (specialize_pipelines(*pipes, *cache, target, std::max(1u, view->msaa))) cache->process();

    // With nothing published in any of the three maps, the cells go first and then the pool whose
    // layers their slots were bound to. This is the one place here where the pool is emptied.
    if (!world || (world->grid_draws.empty() && world->wmo_draws.empty() && world->prop_draws.empty())) {
        gpu_cache->grid.clear();
        gpu_cache->wmo.clear();
        gpu_cache->prop.clear();
        pool->clear();
        return;
    }
    // Only an empty ledger is replaced, to take the device's layer limit; replacing one that has
    // classes would forget which layer each texture holds.
    if (pool->ledger.classes().empty()) pool->ledger = GxPoolLedger(std::max(1u, device.caps().max_layers));
    // A dropped cell leaves its textures' layers in the pool: they stay theirs until the pool goes.
    retain_published(gpu_cache->grid, world->grid_draws);
    retain_published(gpu_cache->wmo, world->wmo_draws);
    retain_published(gpu_cache->prop, world->prop_draws);

    const auto* assets = rw.res<render::RenderAssets>();
    auto& waits = rw.init_resource<GxTextureWaits>();
    // Answers for a texture in a fixed order: a failed load first, then an uploaded image,
    // otherwise the id is noted as waiting so that extraction can watch its load state. The
    // texture pointer refers into RenderAssets and is meant for use during this call.
    const GxTextureLookup lookup = [&](TextureId id) {
        GxTextureState s;
        if (waits.failed.count(id)) {
            s.source = GxPoolLedger::Source::Failed;
            return s;
        }
        if (const render::GpuImage* img = assets ? assets->image(id) : nullptr) {
            s.texture = &img->texture;
            s.source = GxPoolLedger::Source::Ready;
        } else {
            waits.waiting.insert(id);
        }
        return s;
    };
    const GxSamplers samplers{&pipes->repeat, &pipes->clamp};
    // Only cells named by the visibility lists are assembled, so a published cell out of view
    // costs no GPU work until it is first seen.
    for (const auto& vis : world->doodad_vis) {
        if (const auto* g = std::get_if<GxGridVis>(&vis))
            assemble_missing(g->key, world->grid_draws, gpu_cache->grid, device, *pool, lookup, samplers);
        else if (const auto* p = std::get_if<GxPropVis>(&vis))
            assemble_missing(p->owner, world->prop_draws, gpu_cache->prop, device, *pool, lookup, samplers);
    }
    for (const auto& [e, sel] : world->wmo_sels) assemble_missing(e, world->wmo_draws, gpu_cache->wmo, device, *pool, lookup, samplers);
    // Textures that arrived are no longer waited for.
    if (assets)
        for (auto it = waits.waiting.begin(); it != waits.waiting.end();)
            it = assets->image(*it) ? waits.waiting.erase(it) : std::next(it);

    // Mask changes of visible grid cells; interior fog of visible WMO and prop cells.
    for (const auto& vis : world->doodad_vis) {
        if (const auto* g = std::get_if<GxGridVis>(&vis)) {
            auto c = gpu_cache->grid.find(g->key);
            auto d = world->grid_draws.find(g->key);
            // A visible cell may be absent from the cache because its assembly failed or still
            // waits for a texture; there is nothing to refresh then.
            if (c == gpu_cache->grid.end() || d == world->grid_draws.end() || !d->second) continue;
            if (auto r = refresh_mask(device, c->second, *d->second); !r) warn_once(r.error());
        }
    }
    for (const auto& [e, sel] : world->wmo_sels) {
        auto c = gpu_cache->wmo.find(e);
        auto d = world->wmo_draws.find(e);
        if (c == gpu_cache->wmo.end() || d == world->wmo_draws.end() || !d->second) continue;
        // The fog bytes belong to the view's selection and not to the published record, so they
        // are handed over each frame.
        if (auto r = refresh_fog(device, c->second, *d->second, sel.interior_fog); !r) warn_once(r.error());
    }
    for (const auto& vis : world->doodad_vis) {
        const auto* p = std::get_if<GxPropVis>(&vis);
        if (!p) continue;
        auto c = gpu_cache->prop.find(p->owner);
        auto d = world->prop_draws.find(p->owner);
        if (c == gpu_cache->prop.end() || d == world->prop_draws.end() || !d->second) continue;
        if (auto r = refresh_fog(device, c->second, *d->second, p->interior_fog); !r) warn_once(r.error());
    }
}

void prepare_view_bind(engine::World& rw) {
    auto* dev = rw.res_mut_untracked<render::RenderDevice>();
    const auto* views = rw.res<render::ExtractedViews>();
    const auto* marked = rw.res<GxMarkedViews>();
    const auto* shared = rw.res<render::MaterialSharedStorage>();
    auto* bind = rw.res_mut_untracked<GxViewBind>();
    if (!dev || !views || !marked || !bind) return;
    // Without the light buffer the groups of an earlier frame stay.
    if (!shared || !shared->buffer || !shared->buffer->valid()) return;
    gpu::Device& device = dev->device;
    const uint32_t align = std::max(1u, device.caps().ubo_align);
    // Rounds the block up to the uniform offset alignment, as each view is bound at its own
    // offset. With an alignment of 256, a block of 300 bytes would take a stride of 512, putting
    // the second camera's block at offset 512.
    const uint32_t stride = (kViewBytes + align - 1) / align * align;
    std::vector<uint8_t> bytes;
    std::vector<std::pair<engine::Entity, uint32_t>> slots;
    for (const auto& v : views->views) {
        if (v.graph != render::Graph::Core3d || !marked->cameras.count(v.camera)) continue;
        // A camera with several extracted views gets one slot, filled from the first of them,
        // because the groups are keyed by camera.
        if (std::any_of(slots.begin(), slots.end(), [&](const auto& s) { return s.first == v.camera; })) continue;
        const uint32_t offset = uint32_t(bytes.size());
        const auto block = view_block(v.world_from_view, v.clip_from_view, v.mip_bias);
        // Growing by the stride zero-fills the padding behind the block; the copy then overwrites
        // the block's own bytes.
        bytes.resize(offset + stride, 0);
        std::copy(block.begin(), block.end(), bytes.begin() + offset);
        slots.emplace_back(v.camera, offset);
    }
    // Cleared before the steps that can fail: after a failed allocation or write no group is left,
    // and the node skips its cameras instead of drawing with a stale view block.
    bind->groups.clear();
    if (slots.empty()) return;
    // The buffer is kept while it is large enough and replaced only to grow, so fewer cameras do
    // not cause a new allocation.
    if (!bind->buffer.valid() || bind->buffer.size() < bytes.size()) {
        auto b = device.buffer("static_gx_view", bytes.size(), gpu::Uniform | gpu::CopyDst);
        if (!b) {
            warn_once(b.error());
            return;
        }
        bind->buffer = std::move(*b);
    }
    if (auto w = device.queue().write_buffer(bind->buffer, 0, bytes); !w) {
        warn_once(w.error());
        return;
    }
    for (const auto& [camera, offset] : slots)
        bind->groups[camera] = gpu::BindGroup{{
            // The bound range is kViewBytes and not the stride, since the padding exists only to
            // align the next offset. The light buffer is bound whole and shared by all cameras.
            gpu::BindEntry{kViewBinding, gpu::BufferBinding{&bind->buffer, gpu::URange{offset, kViewBytes}, false, false}},
            gpu::BindEntry{kLightBinding, gpu::BufferBinding{shared->buffer, gpu::URange{0, shared->buffer->size()}, true, false}},
        }};
}

// ---- drawing ----

void StaticGxNode::run(gpu::Encoder& encoder, const render::ExtractedView& view, render::ViewTarget& target, engine::World& rw) {
    auto guard = gx_perf_guard(4);
    const auto* marked = rw.res<GxMarkedViews>();
    if (!marked || !marked->cameras.count(view.camera)) return;
    const auto* world = rw.res<GxWorld>();
    if (!world || (world->wmo_sels.empty() && world->doodad_vis.empty())) return;
    const auto* gpu_cache = rw.res<GxGpuCache>();
    const auto* pipes = rw.res<GxPipelines>();
    const auto* cache = rw.res<gpu::PipelineCache>();
    const auto* bind = rw.res<GxViewBind>();
    if (!gpu_cache || !pipes || !cache || !bind) return;
    auto group = bind->groups.find(view.camera);
    // No group means prepare_view_bind had no light buffer yet, failed to upload, or did not see
    // this camera.
    if (group == bind->groups.end()) return;
    const std::vector<GxDrawRef> draws = draw_list(*world, *gpu_cache, rw.res<render::RenderAssets>());
    // Checked before the pass is opened, so a frame with no assembled visible cell records no
    // empty pass.
    if (draws.empty()) return;
    // Every variant ready, or nothing this frame: a half-drawn static world would flicker.
    std::map<std::pair<bool, bool>, const gpu::Pipeline*> ready;
    for (const auto& [k, id] : pipes->pipelines) {
        const gpu::Pipeline* p = cache->get(id);
        if (!p) return;
        ready[k] = p;
    }
    // An empty variant map passes the loop above without a return; this catches the case where the
    // pipelines were never specialised.
    if (ready.empty()) return;
    render::MainPassAttachments a = render::main_pass_attachments(target, view);
    auto pass = encoder.begin_pass("static_gx", {&a.color, 1}, a.depth);
    if (!pass) {
        warn_once(pass.error());
        return;
    }
    record_draws(*pass, draws, ready, group->second);
    encoder.end_pass(*pass);
}

namespace {

// A device made after start-up still gets its samplers before the frame's upload; both steps reach
// the render world's device, caches and pools, so the system keeps the whole world.
void prepare_static_gx_frame(engine::World& rw) {
    init_pipelines(rw);
    prepare_static_gx(rw);
}

}  // namespace

void build_render_side(engine::App& app) {
    auto& w = app.world();
    w.init_resource<GxWorld>();
    app.add_systems(engine::Update, engine::system<&mark_world_camera>());
    engine::SubApp* r = app.render_app();
    // Without a render app only the main world's GxWorld and the camera marking are registered, so
    // publishing still has its target.
    if (!r) return;
    engine::World& rw = r->world();
    rw.init_resource<GxGpuCache>();
    rw.init_resource<GxTexturePool>();
    rw.init_resource<GxViewBind>();
    rw.init_resource<GxMarkedViews>();
    rw.init_resource<GxTextureWaits>();
    r->add_systems(engine::ExtractSchedule, engine::system<&extract_static_gx>());
    r->add_systems(engine::RenderStartup, engine::system<&init_pipelines>("static_gx::init_pipelines"));
    // The two systems sit in different sets because the cells and pipelines are resource work,
    // while the view groups belong to the bind-group stage.
    r->add_systems(engine::Render, engine::system<&prepare_static_gx_frame>("prepare_static_gx").in_set(render::PrepareResources));
    r->add_systems(engine::Render,
                   engine::system<&prepare_view_bind>("static_gx::prepare_view_bind").in_set(render::PrepareBindGroups));
    auto* graph = rw.res_mut_untracked<render::RenderGraph>();
    if (!graph) return;
    graph->add_node(render::Graph::Core3d, StaticGxLabel, std::make_unique<StaticGxNode>());
    graph->add_edges(render::Graph::Core3d, {render::node3d::StartMainPass, StaticGxLabel, render::node3d::MainOpaque});
}

}  // namespace quarnel_world::static_gx
