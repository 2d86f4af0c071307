/*
 * Carries meshes and their materials from the main world to draw calls. Extraction copies changed
 * assets and visible instances; preparation uploads mesh buffers; queueing turns each instance
 * into a phase item with a pipeline; then per-draw data and uniforms are written, bind groups are
 * built over them, and draw_mesh issues the calls. All stages share MeshRenderState, whose
 * per-frame lists refer to each other by index, so they must be rebuilt together and in this
 * order. Extensions join through a registered kind and add their items during extraction.
 */
#include "engine/render/material.hpp"
#include "engine/render/sorted_phase.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <tuple>

#include <glm/gtc/matrix_inverse.hpp>

#include "engine/app/app.hpp"
#include "engine/app/sub_app.hpp"
#include "engine/assets/asset_app.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/query.hpp"
#include "engine/render/plugin.hpp"
#include "engine/render/shaders/shaders.hpp"
#include "engine/render/view.hpp"
#include "engine/scene/transform.hpp"

namespace engine {

namespace {

using namespace engine::render;

// Serves as both vertex and fragment stage unless an extension names its own.
inline constexpr std::string_view standard_shader = "embedded://engine/render/shaders/standard.glsl";

// The common form to which standard, colour and extended materials are reduced, so the later
// stages need not know the asset type.
struct MaterialData {
    glm::vec4 color{1.0f};
    std::optional<AssetId<Image>> texture;
    AlphaMode alpha = AlphaMode::Opaque;
    float cutoff = 0.5f;
    bool cull = true;
    bool unlit = false;
    float depth_bias = 0;
    // Extended materials: their kind (0 standard, 1 colour, 2… extensions), key and own parts.
    uint32_t kind = 0;
    // Takes part in PipeKey, so two materials of one kind with different keys get separate
    // pipelines.
    uint64_t ext_key = 0;
    std::vector<uint8_t> ext_uniform;
    std::vector<std::pair<uint32_t, AssetId<Image>>> ext_textures;
    std::shared_ptr<const gpu::Buffer> ext_storage;  // the material's own storage buffer, if any
};

// Back faces are culled only when the material asks for it and is not double-sided; either setting
// alone can turn culling off.
MaterialData from(const StandardMaterial& m) {
    MaterialData d;
    d.color = m.base_color;
    if (m.base_color_texture) d.texture = m.base_color_texture->id();
    d.alpha = m.alpha;
    d.cutoff = m.cutoff;
    d.cull = m.cull_back && !m.double_sided;
    d.unlit = m.unlit;
    d.depth_bias = m.depth_bias;
    return d;
}
// Colour materials serve the 2-D graph: unlit, and visible from both sides, so a mirrored sprite
// does not vanish.
MaterialData from(const ColorMaterial& m) {
    MaterialData d;
    d.color = m.color;
    if (m.texture) d.texture = m.texture->id();
    d.alpha = m.alpha;
    d.cull = false;
    d.unlit = true;
    return d;
}

// A copy of what drawing one instance needs, so the later stages do not read the entity in the
// main world again.
struct ExtractedMesh {
    Entity entity;
    AssetId<Mesh> mesh;
    uint32_t material = 0;  // index into the frame's materials
    bool two_d = false;
    glm::mat4 world{1.0f};
    uint64_t layers = 1;
    uint32_t tag = 0;
};

// Everything a pipeline choice depends on. The mesh id stands for its vertex layout and topology.
// State that pipeline_for starts to read must be added here too, or two different states would
// share one cached pipeline.
struct PipeKey {
    AssetId<Mesh> mesh;
    uint8_t alpha;
    bool cull, unlit, texture, two_d;
    uint32_t samples;
    uint8_t fmt;
    uint32_t kind;
    uint64_t ext_key;
    auto operator<=>(const PipeKey&) const = default;
};

// One draw's entry in the frame's per-draw buffer (std430 MeshData of the standard shader).
struct DrawData {
    glm::mat4 world_from_local, normal_from_local;
    glm::uvec4 tag;
};
// 64 + 64 + 16 bytes. The shader steps through the array by this stride, so a change in size would
// shift every entry after the first.
static_assert(sizeof(DrawData) == 144);

// Part of this lives across frames (cursors, material maps, pipelines, GPU buffers) and part is
// rebuilt each frame (frame_mats, items, the mesh and view slots, the bind groups). An index into
// a per-frame list is valid only within its frame.
struct MeshRenderState {
    MessageCursor mesh_events, std_events, color_events;
    // Mesh copies waiting for upload; those over the frame's budget stay here for the next one.
    std::vector<std::pair<AssetId<Mesh>, Mesh>> pending;
    std::vector<AssetId<Mesh>> removed;
    std::map<AssetId<StandardMaterial>, MaterialData> std_mats;
    std::map<AssetId<ColorMaterial>, MaterialData> color_mats;
    std::vector<MaterialData> frame_mats;
    std::vector<ExtractedMesh> items;
    SceneLighting light;

    gpu::Buffer view_ubo, light_ubo, mat_ubo;
    // Per-draw data, written once per frame in drawing order; a draw names its first entry by its
    // first instance and its instances follow.
    gpu::RingBuffer draws;
    // Bytes of per-draw entries really written this frame; at 0, draw_mesh refuses every item.
    uint64_t draws_bytes = 0;
    uint32_t view_stride = 256, mat_stride = 256;
    // The meshes drawn this frame, by the slot their phase items name.
    std::vector<const GpuMesh*> frame_meshes;
    std::map<AssetId<Mesh>, uint32_t> frame_mesh_index;
    std::map<Entity, uint32_t> view_slot;
    std::vector<gpu::BindGroup> view_groups, mat_groups;
    gpu::BindGroup mesh_group;
    gpu::Sampler default_sampler;
    std::map<PipeKey, gpu::PipelineId> pipelines;
    // Matches no registered function until the plug-in's build sets it.
    uint32_t draw_fn = ~0u;
    // What the uniform buffers hold now: unchanged data is not sent again.
    std::vector<uint8_t> sent_views, sent_mats, sent_ext;
    // Kinds 0 and 1 are the standard and colour materials; extensions follow.
    std::vector<render::detail::ExtensionKind> kinds = std::vector<render::detail::ExtensionKind>(2);
    std::map<std::pair<uint32_t, uint64_t>, uint32_t> frame_mat_index;
    // The last material looked up (runs of one material are the common case).
    std::optional<std::pair<std::pair<uint32_t, uint64_t>, uint32_t>> last_mat;
    gpu::Buffer ext_ubo;
    // By frame material index: where that material's uniform block starts in ext_ubo. It stays 0
    // for materials without one.
    std::vector<uint64_t> ext_offsets;
};

constexpr uint32_t kStandardKind = 0, kColorKind = 1;
constexpr uint32_t kExtUniformBinding = 100, kSharedStorageBinding = 90, kExtUniformGl = 5, kSharedStorageGl = 6;

// Returns the material's index in this frame's list and adds it on first sight. make runs only
// then, so a thousand instances of one material cost one copy. The kind is part of the key because
// identities of different asset types may coincide.
uint32_t material_slot(MeshRenderState& st, uint32_t kind, uint64_t identity, const std::function<MaterialData()>& make) {
    auto key = std::make_pair(kind, identity);
    // The one-entry memory saves the map lookup when neighbouring instances share a material.
    if (st.last_mat && st.last_mat->first == key) return st.last_mat->second;
    auto it = st.frame_mat_index.find(key);
    uint32_t slot;
    if (it != st.frame_mat_index.end()) {
        slot = it->second;
    } else {
        st.frame_mats.push_back(make());
        slot = uint32_t(st.frame_mats.size() - 1);
        st.frame_mat_index.emplace(key, slot);
    }
    st.last_mat.emplace(key, slot);
    return slot;
}

World* main_of(World& rw) {
    auto* m = rw.res<MainWorld>();
    return m ? m->world : nullptr;
}

// Works for any nonzero a, not only powers of two: with a = 256, 32 becomes 256 and 257 becomes
// 512.
uint32_t round_up(uint32_t v, uint32_t a) { return (v + a - 1) / a * a; }

// Grows a buffer to at least `size` bytes.
bool ensure(gpu::Device& d, gpu::Buffer& b, const char* label, uint64_t size) {
    if (b.valid() && b.size() >= size) return false;
    // At least doubles, so slow growth does not replace the buffer each frame: 1024 bytes asked
    // for 1280 becomes 2048.
    uint64_t n = std::max<uint64_t>(size, b.size() * 2);
    if (auto nb = d.buffer(label, n, gpu::Uniform | gpu::CopyDst)) b = std::move(*nb);
    return true;
}

// Brings the snapshot map up to date from the events since the cursor. The event carries only an
// id, so the current asset is looked up; one that no longer exists is skipped.
template <class M>
void read_material_events(World& main, MessageCursor& cur, std::map<AssetId<M>, MaterialData>& into) {
    auto* events = main.res<Messages<AssetEvent<M>>>();
    auto* store = main.res<Assets<M>>();
    if (!events || !store) return;
    while (const auto* e = events->next(cur)) {
        if (e->kind == AssetEvent<M>::Removed) into.erase(e->id);
        else if (e->kind == AssetEvent<M>::Added || e->kind == AssetEvent<M>::Modified)
            if (const M* m = store->get(e->id)) into[e->id] = from(*m);
    }
}

// Runs while both worlds are reachable. First it takes in asset changes, then it rebuilds the
// frame's list of instances; a material that arrives in this call is therefore usable by the loops
// below.
void extract_meshes(World& rw) {
    World* main = main_of(rw);
    auto* st = rw.res_mut_untracked<MeshRenderState>();
    if (!main || !st) return;
    if (auto* events = main->res<Messages<AssetEvent<Mesh>>>()) {
        auto* store = main->res_mut_untracked<Assets<Mesh>>();
        while (const auto* e = events->next(st->mesh_events)) {
            if (e->kind == AssetEvent<Mesh>::Removed) {
                st->removed.push_back(e->id);
            } else if ((e->kind == AssetEvent<Mesh>::Added || e->kind == AssetEvent<Mesh>::Modified) && store) {
                if (Mesh* m = store->get_mut_untracked(e->id)) {
                    // The copy must come before clear_data, or a mesh that keeps no CPU data would
                    // reach the upload empty.
                    st->pending.emplace_back(e->id, *m);
                    if (!m->keep_cpu) m->clear_data();
                }
            }
        }
    }
    read_material_events<StandardMaterial>(*main, st->std_events, st->std_mats);
    read_material_events<ColorMaterial>(*main, st->color_events, st->color_mats);
    st->light = main->res<SceneLighting>() ? *main->res<SceneLighting>() : SceneLighting{};

    // Items hold indices into frame_mats, and last_mat remembers one, so all four are reset
    // together; a surviving slot would point at another material.
    st->items.clear();
    st->frame_mats.clear();
    st->frame_mat_index.clear();
    st->last_mat.reset();
    // Generation in the high half, index in the low: generation 2, index 5 gives
    // 0x0000000200000005. A reused index with a new generation thus counts as a different
    // material.
    auto identity = [](auto id) { return (uint64_t(id.gen) << 32) | id.index; };
    for (auto [e, mesh, mat, gt, vis, layers, tag] :
         main->query<Entity, const Mesh3d&, const MeshMaterial3d<StandardMaterial>&, const GlobalTransform&,
                     Opt<const ViewVisibility>, Opt<const RenderLayers>, Opt<const MeshTag>>()) {
        // An entity without ViewVisibility is drawn; only an explicit false hides it.
        if (vis && !vis->v) continue;
        auto m = st->std_mats.find(mat.h.id());
        // A material without a snapshot leaves its instance out of this frame; the next extraction
        // tries again.
        if (m == st->std_mats.end()) continue;
        const MaterialData& data = m->second;
        st->items.push_back({e, mesh.h.id(), material_slot(*st, kStandardKind, identity(mat.h.id()), [&] { return data; }), false, gt.m,
                             layers ? layers->mask : 1, tag ? tag->v : 0});
    }
    for (auto [e, mesh, mat, gt, vis, layers, tag] :
         main->query<Entity, const Mesh2d&, const MeshMaterial2d<ColorMaterial>&, const GlobalTransform&,
                     Opt<const ViewVisibility>, Opt<const RenderLayers>, Opt<const MeshTag>>()) {
        if (vis && !vis->v) continue;
        auto m = st->color_mats.find(mat.h.id());
        if (m == st->color_mats.end()) continue;
        const MaterialData& data = m->second;
        // The same as the 3-D loop but with the colour kind and two_d set, which later limits the
        // item to 2-D views.
        st->items.push_back({e, mesh.h.id(), material_slot(*st, kColorKind, identity(mat.h.id()), [&] { return data; }), true, gt.m,
                             layers ? layers->mask : 1, tag ? tag->v : 0});
    }
    // Comes after the reset and the built-in loops, since the callbacks may append to the same
    // lists through add_extended_item.
    for (uint32_t k = 2; k < st->kinds.size(); ++k)
        if (st->kinds[k].extract) st->kinds[k].extract(*main, rw, k);
}

// Uploads pending meshes within the frame's byte budget. A mesh enters assets->meshes only when
// all its buffers are written; until then its instances are passed over in queue_meshes.
void prepare_meshes(World& rw) {
    auto* st = rw.res_mut_untracked<MeshRenderState>();
    auto* dev = rw.res_mut_untracked<RenderDevice>();
    auto* assets = rw.res_mut_untracked<RenderAssets>();
    if (!st || !dev || !assets) return;
    gpu::Device& d = dev->device;
    for (auto id : st->removed) assets->meshes.erase(id);
    st->removed.clear();
    auto* budget = rw.res_mut_untracked<UploadBudget>();
    std::vector<std::pair<AssetId<Mesh>, Mesh>> deferred;
    for (auto& [id, mesh] : st->pending) {
        // The cost charged to the budget: 24 vertices of 32 bytes and 36 indices come to 768 + 144
        // = 912. An empty mesh is charged 1, so that it still passes through the budget.
        uint64_t size = uint64_t(mesh.vertex_count()) * mesh.layout().stride + mesh.indices().size() * 4;
        if (budget && !budget->take(std::max<uint64_t>(size, 1))) {
            // Moved, not copied, since the entry in pending is replaced by the deferred list at
            // the end.
            deferred.emplace_back(id, std::move(mesh));
            continue;
        }
        auto bytes = mesh.interleaved();
        if (!bytes || bytes->empty()) {
            log::warn("render: mesh without consistent vertex data not uploaded");
            continue;
        }
        GpuMesh g;
        g.layout = mesh.layout();
        g.vertex_count = mesh.vertex_count();
        g.topo = mesh.topo;
        auto vb = d.buffer("mesh vertices", bytes->size(), gpu::Vertex | gpu::CopyDst);
        if (!vb || !d.queue().write_buffer(*vb, 0, *bytes)) continue;
        g.vertices = std::move(*vb);
        const auto& idx = mesh.indices();
        if (!idx.empty()) {
            // Indices past the vertices would read beyond the buffer: such a mesh is refused.
            if (*std::max_element(idx.begin(), idx.end()) >= g.vertex_count) {
                log::warn("render: mesh with an index past its {} vertices not uploaded", g.vertex_count);
                continue;
            }
            auto ib = d.buffer("mesh indices", idx.size() * 4, gpu::Index | gpu::CopyDst);
            if (!ib || !d.queue().write_buffer(*ib, 0, {reinterpret_cast<const uint8_t*>(idx.data()), idx.size() * 4})) continue;
            g.indices = std::move(*ib);
            g.index_count = uint32_t(idx.size());
        }
        // Reached only after each write succeeded, so a refused update leaves the buffers uploaded
        // earlier under this id in use.
        assets->meshes[id] = std::move(g);
    }
    st->pending = std::move(deferred);
}

// A material's depth bias only moves its items in the sorted transparent phase (water under the
// sky layers, glares over them); it never offsets rasterised depth, which would let a biased
// surface win the depth test against what lies in front of it. NaN counts as no bias.
float sort_bias(float bias) { return bias == bias ? bias : 0.0f; }

// Builds the description from the key plus the mesh's layout and topology. It runs only for a key
// seen for the first time.
gpu::PipelineDesc pipeline_for(const PipeKey& k, const GpuMesh& mesh, const MeshRenderState& st) {
    gpu::PipelineDesc d;
    d.label = k.two_d ? "mesh2d color" : "mesh3d standard";
    d.vs.path = d.fs.path = std::string(standard_shader);
    // Shader inputs are switched by attribute location, not by name: 1 is the normal, 2 the UV and
    // 5 the colour.
    for (const auto& a : mesh.layout.attrs) {
        if (a.location == 1) d.defs.push_back("HAS_NORMAL");
        if (a.location == 2) d.defs.push_back("HAS_UV");
        if (a.location == 5) d.defs.push_back("HAS_COLOR");
    }
    if (k.texture) d.defs.push_back("HAS_TEXTURE");
    if (k.unlit) d.defs.push_back("UNLIT");
    auto alpha = AlphaMode(k.alpha);
    if (alpha == AlphaMode::Mask) d.defs.push_back("ALPHA_MASK");
    if (alpha == AlphaMode::Opaque) d.defs.push_back("OPAQUE");
    d.vertex = {mesh.layout};
    d.topo = mesh.topo == Mesh::LineStrip ? gpu::Topology::LineStrip : gpu::Topology::Tris;
    d.cull = k.cull ? gpu::Cull::Back : gpu::Cull::None;
    // Every mode other than Opaque and Mask counts as blended, and so goes to the transparent
    // phases in queue_meshes.
    bool blended = alpha != AlphaMode::Opaque && alpha != AlphaMode::Mask;
    if (!k.two_d) {
        gpu::DepthState ds;
        // Blended surfaces are tested against depth but do not write it, so they cannot hide other
        // blended surfaces drawn after them.
        ds.write = !blended;
        d.depth = ds;
    }
    d.samples = k.samples;
    gpu::ColorTarget t(gpu::Format(k.fmt));
    using F = gpu::Factor;
    // With source alpha 0.25, Blend gives 0.25 × source + 0.75 × target. Premultiplied adds the
    // source unscaled. Add and Multiply leave the target's alpha as it was. Multiply gives target
    // × (source + 1 − alpha), a plain product at alpha 1.
    switch (alpha) {
        case AlphaMode::Blend: t.blend = gpu::Blend{{F::SrcAlpha, F::OneMinusSrcAlpha}, {F::One, F::OneMinusSrcAlpha}}; break;
        case AlphaMode::Premultiplied: t.blend = gpu::Blend{{F::One, F::OneMinusSrcAlpha}, {F::One, F::OneMinusSrcAlpha}}; break;
        case AlphaMode::Add: t.blend = gpu::Blend{{F::SrcAlpha, F::One}, {F::Zero, F::One}}; break;
        case AlphaMode::Multiply: t.blend = gpu::Blend{{F::Dst, F::OneMinusSrcAlpha}, {F::Zero, F::One}}; break;
        default: break;
    }
    d.targets = {t};
    // Kinds 0 and 1 are built in and need none of this; the upper bound keeps an unknown kind from
    // indexing past the list.
    if (k.kind >= 2 && k.kind < st.kinds.size()) {
        const render::detail::ExtensionKind& ext = st.kinds[k.kind];
        d.label = k.two_d ? "mesh2d material" : "mesh3d extended";
        if (!ext.fragment.empty()) d.fs.path = ext.fragment;
        if (!ext.vertex.empty()) d.vs.path = ext.vertex;
        d.defs.push_back("EXTENDED");
        d.bindings.push_back({2, kExtUniformBinding, kExtUniformGl});
        d.bindings.push_back({2, kSharedStorageBinding, kSharedStorageGl});
        // Called last, so the extension sees the finished description and can override any of it.
        if (ext.specialize) ext.specialize(d, mesh.layout, k.ext_key);
    }
    return d;
}

// Makes one phase item per visible pair of view and instance. Items whose mesh or textures are not
// on the GPU yet are left out and come back by themselves, because the list is rebuilt each frame.
void queue_meshes(World& rw) {
    auto* st = rw.res_mut_untracked<MeshRenderState>();
    auto* views = rw.res<ExtractedViews>();
    auto* phases = rw.res_mut_untracked<Phases>();
    auto* cache = rw.res_mut_untracked<gpu::PipelineCache>();
    auto* assets = rw.res<RenderAssets>();
    if (!st || !views || !phases || !cache || !assets) return;
    st->view_slot.clear();
    st->frame_meshes.clear();
    st->frame_mesh_index.clear();
    // Consecutive items mostly share their mesh and pipeline: the last lookups are kept.
    std::optional<std::pair<AssetId<Mesh>, uint32_t>> last_mesh;
    std::optional<std::pair<PipeKey, gpu::PipelineId>> last_pipe;
    // The pipeline of the last item's view, material and mesh: the same again needs no key.
    struct LastItem {
        bool set = false;
        uint32_t material = 0, mesh_slot = 0;
        gpu::PipelineId pipeline = 0;
    } last_item;
    // A material whose textures are not all on the GPU yet: its items wait for a later frame.
    std::vector<uint8_t> mat_ready(st->frame_mats.size(), 1);
    for (size_t k = 0; k < st->frame_mats.size(); ++k) {
        const MaterialData& m = st->frame_mats[k];
        bool ready = !m.texture || assets->image(*m.texture);
        // One missing texture holds back the whole material, so prepare_mesh_bind_groups does not
        // meet a queued material with a gap in its textures.
        for (const auto& [unit, img] : m.ext_textures) ready = ready && assets->image(img);
        mat_ready[k] = ready;
    }
    for (const ExtractedView& v : views->views) {
        uint32_t slot = uint32_t(st->view_slot.size());
        st->view_slot[v.camera] = slot;
        std::array<std::vector<PhaseItem>*, phase_count> out;
        // The pipeline also depends on the view's sample count and format, so the shortcut must
        // not carry over from one view to the next.
        last_item.set = false;
        for (size_t p = 0; p < phase_count; ++p) out[p] = &phases->of(v.camera, Phase(p));
        bool view_2d = v.graph == Graph::Core2d;
        const ViewRangefinder range(v.world_from_view);
        auto fmt = uint8_t(v.hdr ? gpu::Format::RGBA16F : gpu::Format::RGBA8Srgb);
        for (uint32_t i = 0; i < st->items.size(); ++i) {
            const ExtractedMesh& it = st->items[i];
            // Layers are bit masks: an instance on mask 2 is seen by a view with mask 3 but not by
            // one with mask 1.
            if (it.two_d != view_2d || (it.layers & v.layers) == 0) continue;
            uint32_t mesh_slot;
            if (last_mesh && last_mesh->first == it.mesh) {
                mesh_slot = last_mesh->second;
            } else {
                auto known = st->frame_mesh_index.find(it.mesh);
                // The slot numbers only meshes drawn this frame, in order of first use, and is
                // shared by all views.
                if (known != st->frame_mesh_index.end()) {
                    mesh_slot = known->second;
                } else {
                    const GpuMesh* found = assets->mesh(it.mesh);
                    if (!found) continue;
                    mesh_slot = uint32_t(st->frame_meshes.size());
                    st->frame_meshes.push_back(found);
                    st->frame_mesh_index.emplace(it.mesh, mesh_slot);
                }
                last_mesh.emplace(it.mesh, mesh_slot);
            }
            if (!mat_ready[it.material]) continue;
            const GpuMesh* gm = st->frame_meshes[mesh_slot];
            const MaterialData& m = st->frame_mats[it.material];
            gpu::PipelineId pipeline;
            if (last_item.set && last_item.material == it.material && last_item.mesh_slot == mesh_slot) {
                pipeline = last_item.pipeline;
            } else {
                PipeKey key{it.mesh, uint8_t(m.alpha), m.cull, m.unlit, m.texture.has_value(), it.two_d, v.msaa, fmt, m.kind, m.ext_key};
                // Compares the whole key before going to the map, since neighbouring items often
                // differ in material but not in pipeline state.
                if (!last_pipe || !(last_pipe->first == key)) {
                    auto p = st->pipelines.find(key);
                    if (p == st->pipelines.end()) p = st->pipelines.emplace(key, cache->queue(pipeline_for(key, *gm, *st))).first;
                    last_pipe.emplace(key, p->second);
                }
                pipeline = last_pipe->second;
                last_item = LastItem{true, it.material, mesh_slot, pipeline};
            }
            Phase phase;
            float sort = 0;
            // The translation column stands for the whole object when sorting; its extent plays no
            // part.
            glm::vec3 pos = glm::vec3(it.world[3]);
            // The alpha mode picks the phase and the view its 2-D or 3-D variant, so each kind of
            // graph draws only its own lists.
            if (m.alpha == AlphaMode::Opaque) phase = view_2d ? Phase::Opaque2d : Phase::Opaque3d;
            else if (m.alpha == AlphaMode::Mask) phase = view_2d ? Phase::AlphaMask2d : Phase::AlphaMask3d;
            else phase = view_2d ? Phase::Transparent2d : Phase::Transparent3d;
            // Transparent 3-D: view depth plus the material's bias, farthest first; 2-D: lowest z
            // first. 3-D opaque and mask items need no order beyond their state (the depth test
            // decides), so they keep queueing order.
            if (view_2d) sort = pos.z;
            else if (phase == Phase::Transparent3d) sort = range.sort_key(pos, sort_bias(m.depth_bias));
            // Items of one material and mesh share a batch: after sorting, a run of them is one
            // instanced draw.
            out[size_t(phase)]->push_back(
                PhaseItem{it.entity, sort, pipeline, st->draw_fn, i, 0, it.material, (uint64_t(it.material) << 32) | mesh_slot});
        }
    }
}

// The normal matrix of a transform (the shader reads its upper 3 × 3). Placing without rotation or
// scale, the common case, keeps normals as they are; anything else takes the full inverse.
glm::mat4 normal_matrix(const glm::mat4& world) {
    const glm::mat3 r(world);
    // An exact comparison: translation is ignored, but even a tiny rotation takes the inverse.
    // With scale (2, 1, 1) the inverse transpose scales a normal's x by 1/2, which keeps it
    // perpendicular to the stretched surface.
    if (r == glm::mat3(1.0f)) return glm::mat4(1.0f);
    return glm::inverseTranspose(world);
}

// Gives every mesh item of the sorted phases its entry in this frame's per-draw region, in drawing
// order, and folds each run of items of one pipeline, material and mesh into one instanced item.
// Opaque and mask phases were sorted so that such runs are whole; a transparent phase keeps its
// back-to-front order and only folds neighbours, which draw in the same order as instances.
void write_draws(MeshRenderState& st, gpu::Device& d, const ExtractedViews& views, World& rw) {
    auto* phases = rw.res_mut_untracked<Phases>();
    // Cleared before any early return, so a frame without data cannot be drawn with last frame's
    // size.
    st.draws_bytes = 0;
    if (!phases) return;
    // Counts items before folding. Each one keeps its own entry even when it becomes an instance,
    // so this is enough room for all.
    size_t n = 0;
    for (const ExtractedView& v : views.views)
        for (size_t p = 0; p < phase_count; ++p)
            if (const auto* items = phases->find(v.camera, Phase(p)))
                for (const PhaseItem& it : *items) n += it.draw_fn == st.draw_fn;
    if (n == 0) return;
    auto region = st.draws.begin_frame(d, n * sizeof(DrawData));
    if (!region) {
        log::warn("render: per-draw data: {}", region.error().to_string());
        return;
    }
    auto* out = reinterpret_cast<DrawData*>(region->data());
    uint32_t slot = 0;
    for (const ExtractedView& v : views.views) {
        for (size_t p = 0; p < phase_count; ++p) {
            if (!phases->find(v.camera, Phase(p))) continue;
            std::vector<PhaseItem>& items = phases->of(v.camera, Phase(p));
            // The list is compacted in place: kept never passes k, so writing items[kept] cannot
            // overwrite an item still to be read.
            size_t kept = 0;
            for (size_t k = 0; k < items.size(); ++k) {
                PhaseItem item = items[k];
                // Items of other draw functions pass through unchanged and end a run, since the
                // next mesh item compares itself with them.
                if (item.draw_fn == st.draw_fn) {
                    // Until here first is an index into st.items; from here on it is a slot in the
                    // per-draw buffer. Running this twice over the same items would therefore mix
                    // up the two meanings.
                    if (item.first >= st.items.size()) continue;
                    const ExtractedMesh& m = st.items[item.first];
                    DrawData& dd = out[slot];
                    dd.world_from_local = m.world;
                    dd.normal_from_local = normal_matrix(m.world);
                    dd.tag = glm::uvec4(m.tag, 0, 0, 0);
                    if (kept > 0) {
                        PhaseItem& prev = items[kept - 1];
                        // Slots are handed out in order, so a run always covers neighbouring
                        // entries. Three equal items at slots 4, 5 and 6 become one item with
                        // first 4 and count 3, and the shader finds each instance at its own slot.
                        if (prev.draw_fn == st.draw_fn && prev.pipeline == item.pipeline && prev.batch == item.batch) {
                            ++prev.count;
                            ++slot;
                            continue;
                        }
                    }
                    item.first = slot++;
                    item.count = 1;
                }
                items[kept++] = item;
            }
            items.resize(kept);
        }
    }
    st.draws_bytes = uint64_t(slot) * sizeof(DrawData);
}

// Fills the view, material, extension and light buffers. It must follow queueing, which assigns
// the view slots and the phase items, and precede the bind groups, which point at the buffers
// chosen here.
void prepare_mesh_uniforms(World& rw) {
    auto* st = rw.res_mut_untracked<MeshRenderState>();
    auto* dev = rw.res_mut_untracked<RenderDevice>();
    auto* views = rw.res<ExtractedViews>();
    if (!st || !dev || !views) return;
    gpu::Device& d = dev->device;
    uint32_t align = d.caps().ubo_align;
    // Each block is bound at its own offset, which must be a multiple of the device's alignment.
    // With 256, a 32-byte material block takes 256 bytes.
    st->view_stride = round_up(render::kViewBlockBytes, align);
    st->mat_stride = round_up(32, align);
    // At least one slot each, so the buffers are created even in a frame without views or
    // materials.
    size_t nv = std::max<size_t>(views->views.size(), 1), nmat = std::max<size_t>(st->frame_mats.size(), 1);
    // A new buffer starts empty: everything is sent again.
    if (ensure(d, st->view_ubo, "view uniforms", nv * st->view_stride)) st->sent_views.clear();
    if (ensure(d, st->mat_ubo, "material uniforms", nmat * st->mat_stride)) st->sent_mats.clear();
    write_draws(*st, d, *views, rw);
    // 48 bytes are the three vec4s written at the end: direction, colour and ambient.
    ensure(d, st->light_ubo, "lights", 48);
    std::vector<uint8_t> buf;
    auto put = [&](size_t at, const void* p, size_t n) {
        if (buf.size() < at + n) buf.resize(at + n);
        std::memcpy(buf.data() + at, p, n);
    };
    // Zero-filled first, so padding compares equal from frame to frame and does not cause needless
    // uploads.
    buf.assign(nv * st->view_stride, 0);
    for (const ExtractedView& v : views->views) {
        auto it = st->view_slot.find(v.camera);
        if (it == st->view_slot.end()) continue;
        const glm::mat4 view_from_world = glm::inverse(v.world_from_view);
        const glm::mat4 clip_from_world = v.clip_from_view * view_from_world;
        // xyz the camera position, w the view's mip bias (the world shaders add it to their samples).
        const glm::vec4 cam(glm::vec3(v.world_from_view[3]), v.mip_bias);
        const size_t at = size_t(it->second) * st->view_stride;
        // The offsets follow the shader's view block: clip_from_world at 0, camera at 64,
        // view_from_world at 80 and clip_from_view at 144, ending at 208.
        put(at, &clip_from_world, 64);
        put(at + 64, &cam, 16);
        put(at + 80, &view_from_world, 64);
        put(at + 144, &v.clip_from_view, 64);
    }
    // Compares the new bytes with the last ones sent and skips the write when they match. This is
    // why sent must be cleared whenever its buffer is replaced.
    auto send = [&](gpu::Buffer& b, std::vector<uint8_t>& sent) {
        if (buf == sent) return;
        (void)d.queue().write_buffer(b, 0, buf);
        sent = buf;
    };
    send(st->view_ubo, st->sent_views);
    buf.assign(nmat * st->mat_stride, 0);
    for (size_t i = 0; i < st->frame_mats.size(); ++i) {
        // The second vec4 of the material block; only x, the mask cutoff, is used.
        glm::vec4 params(st->frame_mats[i].cutoff, 0, 0, 0);
        put(i * st->mat_stride, &st->frame_mats[i].color, 16);
        put(i * st->mat_stride + 16, &params, 16);
    }
    send(st->mat_ubo, st->sent_mats);
    // The extensions' own uniform blocks, each in its aligned slot.
    st->ext_offsets.assign(st->frame_mats.size(), 0);
    buf.clear();
    for (size_t i = 0; i < st->frame_mats.size(); ++i) {
        const auto& u = st->frame_mats[i].ext_uniform;
        if (u.empty()) continue;
        // Blocks vary in size, so each starts at the next aligned offset: with an alignment of
        // 256, a 40-byte block at 0 puts the next at 256.
        size_t at = round_up(uint32_t(buf.size()), align);
        st->ext_offsets[i] = at;
        put(at, u.data(), u.size());
    }
    if (!buf.empty()) {
        if (ensure(d, st->ext_ubo, "material extensions", buf.size())) st->sent_ext.clear();
        send(st->ext_ubo, st->sent_ext);
    }
    glm::vec4 light[3] = {glm::vec4(st->light.direction, 0), glm::vec4(st->light.color, 1), glm::vec4(st->light.ambient, 1)};
    (void)d.queue().write_buffer(st->light_ubo, 0, {reinterpret_cast<const uint8_t*>(light), sizeof light});
}

// Bind groups hold pointers to buffers that may have been replaced this frame and offsets that
// move with the ring, so they are rebuilt every frame after the uniforms.
void prepare_mesh_bind_groups(World& rw) {
    auto* st = rw.res_mut_untracked<MeshRenderState>();
    auto* assets = rw.res<RenderAssets>();
    if (!st || !assets || !st->view_ubo.valid()) return;
    st->view_groups.assign(st->view_slot.size(), {});
    for (auto& [cam, slot] : st->view_slot)
        st->view_groups[slot] = gpu::BindGroup{{gpu::BindEntry{0, gpu::BufferBinding{&st->view_ubo, {uint64_t(slot) * st->view_stride, render::kViewBlockBytes}, false, false}},
                                                 gpu::BindEntry{4, gpu::BufferBinding{&st->light_ubo, {0, 48}, false, false}}}};
    // Binds just this frame's region, so slot 0 of write_draws is element 0 in the shader wherever
    // the ring stands.
    st->mesh_group = gpu::BindGroup{{gpu::BindEntry{1, gpu::BufferBinding{&st->draws.buffer(), {st->draws.offset(), st->draws_bytes}, true, false}}}};
    st->mat_groups.assign(st->frame_mats.size(), {});
    for (size_t i = 0; i < st->frame_mats.size(); ++i) {
        auto& g = st->mat_groups[i];
        g.entries.push_back(gpu::BindEntry{2, gpu::BufferBinding{&st->mat_ubo, {i * st->mat_stride, 32}, false, false}});
        const MaterialData& m = st->frame_mats[i];
        if (const auto& t = m.texture)
            if (const GpuImage* img = assets->image(*t)) {
                g.entries.push_back(gpu::BindEntry{3, &img->view});
                g.entries.push_back(gpu::BindEntry{3, &img->sampler});
            }
        // The built-in kinds need only the uniform block and their one texture.
        if (m.kind < 2) continue;
        if (!m.ext_uniform.empty() && st->ext_ubo.valid())
            g.entries.push_back(gpu::BindEntry{kExtUniformBinding, gpu::BufferBinding{&st->ext_ubo, {st->ext_offsets[i], m.ext_uniform.size()}, false, false}});
        // A material's own storage buffer takes precedence; the shared one is bound only when it
        // has none.
        if (m.ext_storage && m.ext_storage->valid())
            g.entries.push_back(gpu::BindEntry{kSharedStorageBinding, gpu::BufferBinding{m.ext_storage.get(), {}, true, false}});
        else if (auto* shared = rw.res<MaterialSharedStorage>(); shared && shared->buffer && shared->buffer->valid())
            g.entries.push_back(gpu::BindEntry{kSharedStorageBinding, gpu::BufferBinding{shared->buffer, {}, true, false}});
        // Extension textures name their GL unit directly.
        for (const auto& [unit, id] : m.ext_textures)
            if (const GpuImage* img = assets->image(id)) {
                g.entries.push_back(gpu::BindEntry{unit, &img->view});
                g.entries.push_back(gpu::BindEntry{unit, &img->sampler});
            }
    }
}

// Issues one phase item as an instanced draw. It returns false when an index or a buffer range
// does not fit this frame's lists, for example after write_draws could not get its region.
bool draw_mesh(gpu::RenderPass& pass, const PhaseItem& item, const ExtractedView& view, World& rw) {
    auto* st = rw.res_mut_untracked<MeshRenderState>();
    if (!st || item.extra >= st->mat_groups.size() || uint32_t(item.batch) >= st->frame_meshes.size() || item.count == 0 ||
        (uint64_t(item.first) + item.count) * sizeof(DrawData) > st->draws_bytes)
        return false;
    auto slot = st->view_slot.find(view.camera);
    if (slot == st->view_slot.end() || slot->second >= st->view_groups.size()) return false;
    // The low half of batch is the mesh slot and the high half the material: material 3 with mesh
    // slot 7 is 0x0000000300000007, and the cast keeps the 7.
    const GpuMesh* gm = st->frame_meshes[uint32_t(item.batch)];
    pass.set_bind_group(0, st->view_groups[slot->second]);
    pass.set_bind_group(1, st->mesh_group);
    pass.set_bind_group(2, st->mat_groups[item.extra]);
    const GpuMesh& m = *gm;
    pass.set_vertex_buffer(0, m.vertices);
    if (m.index_count) {
        pass.set_index_buffer(m.indices, 0, true);
        // The item's first slot goes in as the first instance, which is how the shader reaches the
        // entries written for this run.
        pass.draw_indexed(m.index_count, 0, 0, item.count, item.first);
    } else {
        pass.draw(m.vertex_count, item.count, 0, item.first);
    }
    return true;
}

}  // namespace

namespace render::detail {

// Returns the new kind's number, 2 for the first extension since two places are reserved. On
// failure it returns 0, which is the number of the standard kind and so does not identify an
// extension.
uint32_t register_extension(World& rw, ExtensionKind kind) {
    auto* st = rw.res_mut_untracked<MeshRenderState>();
    if (!st) {
        log::error("render: an extended material needs the mesh plug-in before it");
        return 0;
    }
    st->kinds.push_back(std::move(kind));
    return uint32_t(st->kinds.size() - 1);
}

// Adds one instance of an extended material to the frame's list. To be called from a kind's
// extract callback, after extract_meshes has cleared the lists.
void add_extended_item(World& rw, uint32_t kind, Entity e, AssetId<Mesh> mesh, uint64_t material, const glm::mat4& world,
                       uint64_t layers, uint32_t tag, const std::function<ExtensionSnapshot()>& snapshot, bool two_d) {
    auto* st = rw.res_mut_untracked<MeshRenderState>();
    if (!st) return;
    // The snapshot is taken only for the first instance of a material in a frame; later instances
    // reuse its slot.
    uint32_t slot = material_slot(*st, kind, material, [&] {
        ExtensionSnapshot s = snapshot();
        // The base part goes through the same conversion as a built-in material, and the
        // extension's own parts are then laid over it.
        MaterialData d = from(s.base);
        d.kind = kind;
        d.ext_key = s.key;
        d.ext_uniform = std::move(s.uniform);
        d.ext_textures = std::move(s.textures);
        d.ext_storage = std::move(s.storage);
        return d;
    });
    st->items.push_back({e, mesh, slot, two_d, world, layers, tag});
}

}  // namespace render::detail

namespace {

// Fencing is bookkeeping of the draw region, not a change anyone watches for.
void fence_mesh_draws(Option<ResMut<MeshRenderState>> st, Option<ResMut<RenderDevice>> dev) {
    // Pairs with begin_frame in write_draws. It runs in Cleanup, after the draws that read the
    // region, so that the region's fence covers them.
    if (st && dev) (*st).bypass_change_detection().draws.end_frame((*dev).bypass_change_detection().device);
}

}  // namespace

// Sets up the asset types in the main world, then the stages in the render world. Without a render
// app the assets still work, but nothing is drawn.
void MeshRenderPlugin::build(App& app) {
    init_asset<Mesh>(app.world());
    init_asset<StandardMaterial>(app.world());
    init_asset<ColorMaterial>(app.world());
    app.init_resource<SceneLighting>();
    app.add_systems(PostUpdate, system<&asset_upkeep<Mesh>>("asset_upkeep<engine::Mesh>").in_set(labels::AssetEvents));
    app.add_systems(PostUpdate, system<&asset_upkeep<StandardMaterial>>("asset_upkeep<engine::StandardMaterial>")
                                    .in_set(labels::AssetEvents));
    app.add_systems(PostUpdate, system<&asset_upkeep<ColorMaterial>>("asset_upkeep<engine::ColorMaterial>")
                                    .in_set(labels::AssetEvents));
    SubApp* r = app.render_app();
    if (!r) {
        log::error("render: the mesh plug-in needs the render plug-in before it");
        return;
    }
    World& rw = r->world();
    auto& st = rw.init_resource<MeshRenderState>();
    // Needs the Phases resource to exist already. The returned id marks mesh items in all phases,
    // and write_draws recognises them by it.
    st.draw_fn = rw.res_mut<Phases>()->add_draw_fn(Phase::Opaque3d, draw_mesh);
    r->add_systems(ExtractSchedule, system<&extract_meshes>());
    r->add_systems(Render, system<&prepare_meshes>().in_set(PrepareAssets));
    r->add_systems(Render, system<&queue_meshes>().in_set(Queue));
    r->add_systems(Render, system<&prepare_mesh_uniforms>().in_set(PrepareResources));
    r->add_systems(Render, system<&prepare_mesh_bind_groups>().in_set(PrepareBindGroups));
    // The frame's per-draw region is fenced once its draws are issued.
    r->add_systems(Render, system<&fence_mesh_draws>("fence_mesh_draws").in_set(Cleanup));
}

}  // namespace engine
