// The GPU side of the node interface: the interface-node, look, nine-slice and material pipelines, the
// frame's vertices and bind groups built from the draw items, and the `node2d::Ui` pass.
#include "engine/ui/render.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <optional>
#include <tuple>

#include "engine/app/app.hpp"
#include "engine/app/sub_app.hpp"
#include "engine/core/log.hpp"
#include "engine/render/graph.hpp"
#include "engine/render/main_pass.hpp"
#include "engine/render/plugin.hpp"
#include "engine/render/view.hpp"
#include "engine/ui/draw_items.hpp"

namespace engine::ui_draw {

// One corner of a plain, image or text quad. size is the whole node's even when the quad is cut,
// and point is the corner relative to the node's centre, both in pixels before any transform.
struct NodeVertex {
    glm::vec3 position;
    glm::vec2 uv;
    glm::vec4 colour;
    uint32_t flags;
    glm::vec4 radius, border;
    glm::vec2 size, point;
};
// 22 four-byte values with no padding between them. The vertex buffer is a raw copy of these
// structs, so a new field needs its attribute in node_layout and a new total here.
static_assert(sizeof(NodeVertex) == 88);
struct SliceVertex {
    glm::vec3 position;
    glm::vec2 uv;
    glm::vec4 colour, texture_slices, target_slices, repeat, atlas;
};
static_assert(sizeof(SliceVertex) == 100);
struct MaterialVertex {
    glm::vec3 position;
    glm::vec2 uv;
    glm::vec2 size;
    glm::vec4 border, radius;
};
static_assert(sizeof(MaterialVertex) == 60);
// Shadows and gradient segments: the node stages built with UI_LOOKS.
struct LookVertex {
    glm::vec3 position;
    glm::vec2 point;  // relative to the centre of the look's box
    glm::vec4 colour, colour_end;
    uint32_t flags;
    glm::vec4 radius;
    glm::vec2 size, coord;
    glm::vec4 params;
};
static_assert(sizeof(LookVertex) == 104);

// A run of vertices drawn by one call. first and count are in vertices of the buffer that belongs
// to the kind, so equal values of first in two batches of different kinds mean different vertices.
// An invalid image selects the white group.
struct Batch {
    ItemKind kind = ItemKind::Quad;
    AssetId<Image> image;
    uint32_t first = 0, count = 0;
    uint32_t material_kind = 0;
    size_t group = 0;  // material batches: their bind group
};

using PipelineKey = std::tuple<std::string, uint8_t, uint32_t>;  // shader, target format, samples

// What the interface keeps in the render world between its steps: queue_ui_pipelines sets the
// camera, the pipeline ids and ready; prepare_ui fills the buffers, groups and batches from them;
// UiPassNode only reads. Bind groups are built from the addresses of the buffers, view and sampler
// held here, so those members must stay in place while a group is in use.
struct DrawState {
    std::optional<Entity> camera;
    gpu::Specialized<PipelineKey> node_pipelines, slice_pipelines, look_pipelines;
    // Indexed by material kind, like materials.
    std::vector<gpu::Specialized<PipelineKey>> material_pipelines;
    gpu::PipelineId node = 0, slice = 0;
    std::optional<gpu::PipelineId> look;  // made once some node has a look
    std::vector<gpu::PipelineId> materials;
    bool ready = false;  // pipelines queued for the camera's target this frame

    gpu::Buffer node_vertices, slice_vertices, material_vertices, look_vertices, view_ubo, globals_ubo, material_ubo;
    gpu::Texture white;
    gpu::TextureView white_view;
    gpu::Sampler white_sampler;
    gpu::BindGroup view_group, slice_view_group, white_group;
    std::map<AssetId<Image>, gpu::BindGroup> image_groups;
    std::vector<gpu::BindGroup> material_groups;
    std::vector<Batch> batches;
};

// Straight alpha for colour. The alpha channel takes the source at full weight so that coverage
// adds up: 0.5 over 0.5 gives 0.5 + 0.5 * 0.5 = 0.75, where a SrcAlpha factor would give only 0.5.
gpu::Blend alpha_blend() {
    gpu::Blend b;
    b.color = {gpu::Factor::SrcAlpha, gpu::Factor::OneMinusSrcAlpha};
    b.alpha = {gpu::Factor::One, gpu::Factor::OneMinusSrcAlpha};
    return b;
}

// Each entry is the shader input location, the format and the byte offset. The locations are a
// contract with the shader, including a replacement of it, so fields may move within the struct
// but these numbers may not change alone.
gpu::VertexLayout node_layout() {
    using A = gpu::VertexAttr;
    return {sizeof(NodeVertex),
            {A{0, A::F32x3, offsetof(NodeVertex, position)}, A{1, A::F32x2, offsetof(NodeVertex, uv)},
             A{2, A::F32x4, offsetof(NodeVertex, colour)}, A{3, A::U32, offsetof(NodeVertex, flags)},
             A{4, A::F32x4, offsetof(NodeVertex, radius)}, A{5, A::F32x4, offsetof(NodeVertex, border)},
             A{6, A::F32x2, offsetof(NodeVertex, size)}, A{7, A::F32x2, offsetof(NodeVertex, point)}}};
}
gpu::VertexLayout slice_layout() {
    using A = gpu::VertexAttr;
    return {sizeof(SliceVertex),
            {A{0, A::F32x3, offsetof(SliceVertex, position)}, A{1, A::F32x2, offsetof(SliceVertex, uv)},
             A{2, A::F32x4, offsetof(SliceVertex, colour)}, A{3, A::F32x4, offsetof(SliceVertex, texture_slices)},
             A{4, A::F32x4, offsetof(SliceVertex, target_slices)}, A{5, A::F32x4, offsetof(SliceVertex, repeat)},
             A{6, A::F32x4, offsetof(SliceVertex, atlas)}}};
}
gpu::VertexLayout material_layout() {
    using A = gpu::VertexAttr;
    return {sizeof(MaterialVertex),
            {A{0, A::F32x3, offsetof(MaterialVertex, position)}, A{1, A::F32x2, offsetof(MaterialVertex, uv)},
             A{2, A::F32x2, offsetof(MaterialVertex, size)}, A{3, A::F32x4, offsetof(MaterialVertex, border)},
             A{4, A::F32x4, offsetof(MaterialVertex, radius)}}};
}

gpu::VertexLayout look_layout() {
    using A = gpu::VertexAttr;
    return {sizeof(LookVertex),
            {A{0, A::F32x3, offsetof(LookVertex, position)}, A{1, A::F32x2, offsetof(LookVertex, point)},
             A{2, A::F32x4, offsetof(LookVertex, colour)}, A{3, A::F32x4, offsetof(LookVertex, colour_end)},
             A{4, A::U32, offsetof(LookVertex, flags)}, A{5, A::F32x4, offsetof(LookVertex, radius)},
             A{6, A::F32x2, offsetof(LookVertex, size)}, A{7, A::F32x2, offsetof(LookVertex, coord)},
             A{8, A::F32x4, offsetof(LookVertex, params)}}};
}

// Group 0: binding 0 the view (GL uniform 0), binding 1 the globals (GL uniform 1); group 1:
// binding 0 the texture and binding 1 its sampler, both on GL unit 0.
std::vector<gpu::BindingRemap> node_bindings() { return {{0, 0, 0}, {0, 1, 1}, {1, 0, 0}, {1, 1, 0}}; }

// The settings every interface pipeline shares. Nothing is culled because a negative UiTransform
// scale on one axis reverses a quad's winding. The format and sample count come from the key, as
// they must match the target the pass draws to.
gpu::PipelineDesc base_desc(std::string label, const PipelineKey& k) {
    gpu::PipelineDesc d;
    d.label = std::move(label);
    d.cull = gpu::Cull::None;
    d.samples = std::get<2>(k);
    d.targets = {gpu::ColorTarget{gpu::Format(std::get<1>(k)), alpha_blend()}};
    return d;
}

gpu::PipelineDesc node_desc(const PipelineKey& k) {
    gpu::PipelineDesc d = base_desc("ui node", k);
    d.vs.path = d.fs.path = std::get<0>(k);
    d.defs = {"ANTI_ALIAS"};
    d.vertex = {node_layout()};
    d.bindings = node_bindings();
    return d;
}

// The node shader (the engine's or its replacement, which includes the node stages) built for looks,
// so that shadows and gradients follow the same colour rule as every other node.
gpu::PipelineDesc look_desc(const PipelineKey& k) {
    gpu::PipelineDesc d = base_desc("ui look", k);
    d.vs.path = d.fs.path = std::get<0>(k);
    d.defs = {"ANTI_ALIAS", "UI_LOOKS"};
    d.vertex = {look_layout()};
    d.bindings = node_bindings();
    return d;
}

gpu::PipelineDesc slice_desc(const PipelineKey& k) {
    gpu::PipelineDesc d = base_desc("ui nine-slice", k);
    d.vs.path = d.fs.path = std::get<0>(k);
    d.vertex = {slice_layout()};
    d.bindings = node_bindings();
    return d;
}

// Chooses this frame's pipelines for the interface camera's target. ready is cleared first and set
// last, so each early return after that leaves prepare_ui with nothing to build.
void queue_ui_pipelines(World& rw) {
    auto* out = rw.res<ExtractedUi>();
    auto* st = rw.res_mut_untracked<DrawState>();
    auto* cache = rw.res_mut_untracked<gpu::PipelineCache>();
    auto* targets = rw.res<render::ViewTargets>();
    auto* shaders = rw.res<UiPipelineShaders>();
    auto* kinds = rw.res<MaterialKinds>();
    if (!out || !st || !cache || !targets || !shaders) return;
    st->ready = false;
    st->camera = out->camera;
    if (!out->camera) return;
    auto t = targets->targets.find(*out->camera);
    if (t == targets->targets.end() || !t->second.main_tex.valid()) return;
    const uint8_t fmt = uint8_t(t->second.main_fmt);
    // A count of 0 is taken as 1, so both lead to the same key and the same pipeline.
    const uint32_t samples = std::max(1u, t->second.samples);
    st->node = st->node_pipelines.get(*cache, PipelineKey{shaders->node.path, fmt, samples}, node_desc);
    st->slice = st->slice_pipelines.get(*cache, PipelineKey{shaders->slice.path, fmt, samples}, slice_desc);
    // Dropped every frame and fetched again only while some node has a look; without it the pass
    // skips look batches.
    st->look.reset();
    if (out->wants_looks) st->look = st->look_pipelines.get(*cache, PipelineKey{shaders->node.path, fmt, samples}, look_desc);
    // Without registered materials n is 0, and the other pipelines still work.
    const size_t n = kinds ? kinds->kinds.size() : 0;
    st->material_pipelines.resize(n);
    st->materials.resize(n);
    for (size_t k = 0; k < n; ++k) {
        const MaterialKind& kind = kinds->kinds[k];
        // Each kind has its own set of pipelines because the key holds only path, format and
        // samples: two kinds may share a fragment path and still differ in definitions or in what
        // specialize edits.
        st->materials[k] = st->material_pipelines[k].get(*cache, PipelineKey{kind.fragment.path, fmt, samples}, [&kind](const PipelineKey& key) {
            gpu::PipelineDesc d = base_desc("ui material " + kind.name, key);
            d.vs.path = std::string(render::shaders::ui_material_vertex);
            d.fs = kind.fragment;
            d.vertex = {material_layout()};
            // Runs last so that a material's edits win over the shared blend state and the other
            // defaults.
            if (kind.specialize) kind.specialize(d);
            return d;
        });
    }
    st->ready = true;
}

// The quad over `rect` cut to `clip`; `make(t, right, bottom)` gives the vertex at fraction t of the
// uncut rectangle, so every attribute follows the cut linearly.
template <class V, class F>
bool emit_quad(std::vector<V>& out, const URect& rect, const std::optional<URect>& clip, F&& make) {
    // For a rect from x = 100 to 300 and a clip from 150 to 250, lo and hi become 150 and 250 and
    // the fractions 0.25 and 0.75. An attribute running from 0 to 1 across the rect is thus
    // emitted from 0.25 to 0.75 and does not shrink into the cut quad.
    glm::vec2 lo = rect.min, hi = rect.max;
    if (clip) {
        lo = glm::max(lo, clip->min);
        hi = glm::min(hi, clip->max);
    }
    const glm::vec2 size = rect.size();
    // Written as negated comparisons so that a NaN is refused as well as an empty or fully clipped
    // quad. It also keeps zero out of the division below.
    if (!(hi.x > lo.x) || !(hi.y > lo.y) || !(size.x > 0) || !(size.y > 0)) return false;
    const glm::vec2 t0 = (lo - rect.min) / size, t1 = (hi - rect.min) / size;
    // Clockwise from the top left. right and bottom name the corner itself, so they hold for a cut
    // quad too, where t is neither 0 nor 1.
    const V c[4] = {make(t0, false, false), make(glm::vec2(t1.x, t0.y), true, false), make(t1, true, true),
                    make(glm::vec2(t0.x, t1.y), false, true)};
    // Two triangles without an index buffer. A successful call appends exactly six vertices, which
    // place_quad and the batch counts rely on.
    for (int i : {0, 1, 2, 0, 2, 3}) out.push_back(c[i]);
    return true;
}

// Makes sure the buffer holds at least size bytes. Growing at least doubles it, so a slowly
// growing interface does not reallocate each frame: a 1000-byte buffer asked for 1100 becomes
// 2000. The old contents are not carried over, so the caller must write its data afterwards. On
// failure the old buffer stays and the result is false.
bool ensure_buffer(gpu::Device& d, gpu::Buffer& b, const char* label, uint64_t size, uint32_t usage) {
    if (b.valid() && b.size() >= size) return true;
    auto nb = d.buffer(label, std::max<uint64_t>({size, b.size() * 2, 256}), usage | gpu::CopyDst);
    if (!nb) {
        log::warn("ui: {} not made: {}", label, nb.error().to_string());
        return false;
    }
    b = std::move(*nb);
    return true;
}

template <class V>
bool upload(gpu::Device& d, gpu::Buffer& b, const char* label, const std::vector<V>& data, uint32_t usage) {
    // No data counts as success and leaves the buffer alone, since no batch refers to it this
    // frame.
    if (data.empty()) return true;
    if (!ensure_buffer(d, b, label, data.size() * sizeof(V), usage)) return false;
    return bool(d.queue().write_buffer(b, 0, {reinterpret_cast<const uint8_t*>(data.data()), data.size() * sizeof(V)}));
}

// Makes the texture bound for batches without an image, once. The members are set only after both
// the texture and its view exist, so a failure leaves white invalid and the next frame tries
// again.
void make_white(DrawState& st, gpu::Device& d) {
    if (st.white.valid()) return;
    gpu::TextureDesc td;
    td.label = "ui white";
    td.fmt = gpu::Format::RGBA8;
    const uint8_t px[4] = {255, 255, 255, 255};
    const std::span<const uint8_t> level(px, 4);
    auto t = d.texture(td, {&level, 1});
    if (!t) return;
    auto v = d.view(*t);
    if (!v) return;
    st.white = std::move(*t);
    st.white_view = std::move(*v);
    st.white_sampler = d.sampler(gpu::SamplerDesc{});
    // Built from the members and not from the locals t and v, whose addresses end with this
    // function.
    st.white_group = gpu::BindGroup{{gpu::BindEntry{0, &st.white_view}, gpu::BindEntry{1, &st.white_sampler}}};
}

// One frame's vertices of the three pipelines and the material uniform blocks, in draw order.
struct FrameGeometry {
    std::vector<NodeVertex> nodes;
    std::vector<SliceVertex> slices;
    std::vector<MaterialVertex> materials;
    std::vector<LookVertex> looks;
    std::vector<uint8_t> material_block;
    std::vector<std::pair<size_t, size_t>> material_ranges;  // per material batch: offset, size in the block
};

// Moves the quad just emitted where its node's transform draws it; every other attribute stays in
// the node's own pixels, so the fragment stages cut and shade the node as without the transform.
template <class V>
void place_quad(std::vector<V>& vertices, const Item& it, const ExtractedUi& frame) {
    if (it.transform == kNoTransform) return;
    const UiGlobalTransform& t = frame.transforms[it.transform];
    // Touches the last six vertices, so it must directly follow a successful emit_quad on the same
    // vector. The clip was already applied in layout pixels, and the cut therefore turns and
    // scales with the node.
    for (size_t i = vertices.size() - 6; i < vertices.size(); ++i) {
        const glm::vec2 p = t.to_view(glm::vec2(vertices[i].position));
        vertices[i].position = glm::vec3(p, vertices[i].position.z);
    }
}

// A material node: its quad, its bind group of textures and its slot of the uniform block. False
// while one of its textures is not on the GPU (tried again next frame).
bool add_material(FrameGeometry& g, DrawState& st, const Item& it, const ExtractedUi& frame, const render::RenderAssets& assets,
                  uint32_t align) {
    const MaterialSnapshot& m = frame.materials[it.material];
    // Tested before anything is appended, so a waiting material leaves no vertices, group or range
    // behind. It also makes the image pointers below non-null.
    if (!std::all_of(m.textures.begin(), m.textures.end(), [&](const auto& t) { return assets.image(t.second) != nullptr; })) return false;
    const glm::vec2 size = it.rect.size();
    const auto first = uint32_t(g.materials.size());
    if (!emit_quad(g.materials, it.rect, it.clip,
                   [&](glm::vec2 t, bool, bool) { return MaterialVertex{glm::vec3(it.rect.min + t * size, 0), t, size, it.border, it.radius}; }))
        return false;
    place_quad(g.materials, it, frame);
    gpu::BindGroup group;
    for (const auto& [unit, id] : m.textures) {
        const render::GpuImage* img = assets.image(id);
        group.entries.push_back(gpu::BindEntry{unit, &img->view});
        group.entries.push_back(gpu::BindEntry{unit, &img->sampler});
    }
    // Rounds the end of the block up to the next multiple of align, as a uniform binding must
    // start at one: with 20 bytes used and an align of 256, (20 + 255) / 256 * 256 = 256. Only the
    // offset is kept, because a later resize may move the storage.
    const size_t at = (g.material_block.size() + align - 1) / align * align;
    if (!m.uniform.empty()) {
        g.material_block.resize(at + m.uniform.size());
        std::memcpy(g.material_block.data() + at, m.uniform.data(), m.uniform.size());
    }
    // Pushed even when the uniform is empty, with size 0, so that entry i of the ranges always
    // belongs to entry i of material_groups.
    g.material_ranges.emplace_back(at, m.uniform.size());
    st.material_groups.push_back(std::move(group));
    // Each material node gets its own batch, since its textures and uniform range are its own.
    st.batches.push_back(Batch{ItemKind::Material, {}, first, 6, it.material_kind, st.material_groups.size() - 1});
    return true;
}

// A quad of the node, nine-slice or look pipeline; quads of one pipeline and texture in a row draw
// as one.
void add_quad(FrameGeometry& g, DrawState& st, const Item& it, const ExtractedUi& frame) {
    const glm::vec2 size = it.rect.size();
    // Each branch reads first before it emits: it is the index of the quad's first vertex in that
    // pipeline's vector.
    uint32_t first = 0;
    bool drawn = false;
    if (it.kind == ItemKind::Slice) {
        first = uint32_t(g.slices.size());
        drawn = emit_quad(g.slices, it.rect, it.clip, [&](glm::vec2 t, bool, bool) {
            return SliceVertex{glm::vec3(it.rect.min + t * size, 0), t, it.colour, it.texture_slices, it.target_slices, it.repeat, it.uv};
        });
        if (drawn) place_quad(g.slices, it, frame);
    } else if (it.kind == ItemKind::Look) {
        const Look& look = frame.looks[it.look];
        // Measured from the look's box and not from the quad, which may differ from it. With a box
        // from 0 to 100 and a quad from -20 to 120, the centre is 50 and the left corners get
        // point.x = -70.
        const glm::vec2 centre = 0.5f * (look.box.min + look.box.max), box = look.box.size();
        const uint32_t transformed = it.transform == kNoTransform ? 0 : kLookTransformed;
        first = uint32_t(g.looks.size());
        drawn = emit_quad(g.looks, it.rect, it.clip, [&](glm::vec2 t, bool, bool) {
            const glm::vec2 at = it.rect.min + t * size, point = at - centre;
            // The gradient coordinate is a linear map of point, so interpolation between the
            // corners gives the exact value at each pixel, also after a cut.
            return LookVertex{glm::vec3(at, 0), point, it.colour, look.colour_end, look.flags | transformed, it.radius, box,
                              look.coord_linear * point + look.coord_offset, look.params};
        });
        if (drawn) place_quad(g.looks, it, frame);
    } else {
        first = uint32_t(g.nodes.size());
        drawn = emit_quad(g.nodes, it.rect, it.clip, [&](glm::vec2 t, bool right, bool bottom) {
            // uv holds the source rectangle as its two corners, xy and zw. With x from 0.2 to 0.6,
            // a corner at t.x = 0.25 gets 0.2 + 0.4 * 0.25 = 0.3.
            const glm::vec2 uv(it.uv.x + (it.uv.z - it.uv.x) * t.x, it.uv.y + (it.uv.w - it.uv.y) * t.y);
            const uint32_t flags =
                it.flags | (right ? kRightVertex : 0) | (bottom ? kBottomVertex : 0) | (it.transform == kNoTransform ? 0 : kTransformed);
            // point is taken from the uncut node: for a width of 200, t.x = 0.25 gives -50.
            // Rounded corners and borders therefore stay where they are when the quad is clipped.
            return NodeVertex{glm::vec3(it.rect.min + t * size, 0), uv, it.colour, flags, it.radius, it.border, size, (t - 0.5f) * size};
        });
        if (drawn) place_quad(g.nodes, it, frame);
    }
    if (!drawn) return;
    // Only the last batch is a candidate, because joining an earlier one would draw this quad
    // below what came between them. Three quads in a row with the same kind and image become one
    // batch of 18 vertices.
    if (!st.batches.empty()) {
        Batch& last = st.batches.back();
        if (last.kind == it.kind && last.image == it.image && last.first + last.count == first) {
            last.count += 6;
            return;
        }
    }
    st.batches.push_back(Batch{it.kind, it.image, first, 6, 0, 0});
}

// The view of the interface: physical pixels of the camera's viewport, top left at (0, 0), y down.
// The whole view block: the interface's world is its view space, so the projection is the
// clip-from-world matrix and the view matrix the identity.
using ViewBlock = std::array<glm::vec4, render::kViewBlockBytes / sizeof(glm::vec4)>;
// Maps pixels to clip space. In a view of 800 by 600, x = 0 and 800 go to -1 and 1, and y = 0 and
// 600 go to 1 and -1, the minus sign turning y downwards. The zero in the z column puts every
// vertex at depth 0.5, so order comes from the draw sequence alone. Both sizes must be above zero.
ViewBlock ui_view_uniform(glm::vec2 view_size) {
    glm::mat4 clip_from_world(1.0f);
    clip_from_world[0][0] = 2.0f / view_size.x;
    clip_from_world[1][1] = -2.0f / view_size.y;
    clip_from_world[2][2] = 0.0f;
    clip_from_world[3] = glm::vec4(-1.0f, 1.0f, 0.5f, 1.0f);
    const glm::mat4 view_from_world(1.0f);
    ViewBlock block{};
    for (int c = 0; c < 4; ++c) {
        // Columns 0 to 3, 5 to 8 and 9 to 12 of the block. Entry 4 and those after 12 stay zero.
        // The positions must agree with the view block the shaders declare.
        block[size_t(c)] = clip_from_world[c];
        block[size_t(5 + c)] = view_from_world[c];
        block[size_t(9 + c)] = clip_from_world[c];
    }
    return block;
}

// Stops at the first step that fails and returns false. Buffers made before that are kept for the
// next frame, but this frame's contents are then incomplete and must not be drawn.
bool upload_frame(gpu::Device& d, DrawState& st, const FrameGeometry& g, glm::vec2 view_size) {
    const auto view = ui_view_uniform(view_size);
    return ensure_buffer(d, st.view_ubo, "ui view", sizeof view, gpu::Uniform) &&
           bool(d.queue().write_buffer(st.view_ubo, 0, {reinterpret_cast<const uint8_t*>(view.data()), sizeof view})) &&
           ensure_buffer(d, st.globals_ubo, "ui globals", 16, gpu::Uniform) &&
           upload(d, st.node_vertices, "ui node vertices", g.nodes, gpu::Vertex) &&
           upload(d, st.slice_vertices, "ui slice vertices", g.slices, gpu::Vertex) &&
           upload(d, st.material_vertices, "ui material vertices", g.materials, gpu::Vertex) &&
           upload(d, st.look_vertices, "ui look vertices", g.looks, gpu::Vertex) &&
           upload(d, st.material_ubo, "ui material uniforms", g.material_block, gpu::Uniform);
}

// Runs after upload_frame, when the buffers it binds exist and have their size for this frame.
void make_bind_groups(DrawState& st, const FrameGeometry& g, const render::RenderAssets& assets) {
    const uint64_t view_bytes = sizeof(ViewBlock);
    st.view_group = gpu::BindGroup{{gpu::BindEntry{0, gpu::BufferBinding{&st.view_ubo, {0, view_bytes}}}}};
    st.slice_view_group = gpu::BindGroup{{gpu::BindEntry{0, gpu::BufferBinding{&st.view_ubo, {0, view_bytes}}},
                                          gpu::BindEntry{1, gpu::BufferBinding{&st.globals_ubo, {0, 16}}}}};
    // One group per image however many batches use it. The image is on the GPU here, as prepare_ui
    // left out the items whose image is not.
    for (const Batch& b : st.batches)
        if (b.kind != ItemKind::Material && b.image.valid() && !st.image_groups.count(b.image)) {
            const render::GpuImage* img = assets.image(b.image);
            st.image_groups[b.image] = gpu::BindGroup{{gpu::BindEntry{0, &img->view}, gpu::BindEntry{1, &img->sampler}}};
        }
    // Binding 2 is where a material's uniform block is expected. It is added only now, as the
    // material buffer is uploaded after the groups were begun in add_material.
    for (size_t i = 0; i < g.material_ranges.size(); ++i)
        if (g.material_ranges[i].second > 0)
            st.material_groups[i].entries.push_back(
                gpu::BindEntry{2, gpu::BufferBinding{&st.material_ubo, {g.material_ranges[i].first, g.material_ranges[i].second}}});
}

// PrepareBindGroups: the frame's items into vertices, buffers and bind groups. An item whose
// texture is not on the GPU yet is left out this frame.
void prepare_ui(World& rw) {
    auto* out = rw.res<ExtractedUi>();
    auto* st = rw.res_mut_untracked<DrawState>();
    auto* dev = rw.res_mut_untracked<render::RenderDevice>();
    auto* assets = rw.res<render::RenderAssets>();
    auto* targets = rw.res<render::ViewTargets>();
    if (!out || !st || !dev || !assets || !targets) return;
    // Cleared before the checks on ready and the camera, so a frame without a usable target does
    // not draw the previous frame's batches.
    st->batches.clear();
    st->image_groups.clear();
    st->material_groups.clear();
    if (!st->ready || !st->camera) return;
    auto target = targets->targets.find(*st->camera);
    if (target == targets->targets.end()) return;
    gpu::Device& d = dev->device;
    make_white(*st, d);
    // Uniform offsets follow the device's alignment, but never less than 16 bytes.
    const uint32_t align = std::max(16u, d.caps().ubo_align);
    FrameGeometry g;
    for (const Item& it : out->items) {
        if (it.kind == ItemKind::Material) {
            // The result is not needed: a material that could not be added has left nothing
            // behind.
            add_material(g, *st, it, *out, *assets, align);
            continue;
        }
        if (it.image.valid() && !assets->image(it.image)) continue;
        add_quad(g, *st, it, *out);
    }
    if (st->batches.empty()) return;
    // All or nothing: after a failed upload the batches could point past the data in a buffer, so
    // the interface is skipped for this frame.
    if (!upload_frame(d, *st, g, glm::vec2(target->second.size))) {
        st->batches.clear();
        return;
    }
    make_bind_groups(*st, g, *assets);
}

// The `node2d::Ui` node: the interface over what the view's main passes drew.
struct UiPassNode final : render::ViewNode {
    void run(gpu::Encoder& enc, const render::ExtractedView& view, render::ViewTarget& target, World& rw) override {
        auto* st = rw.res<DrawState>();
        auto* cache = rw.res<gpu::PipelineCache>();
        // The batches belong to one camera, so other views passing through this node draw no
        // interface. Leaving before begin_pass also avoids an empty pass.
        if (!st || !cache || st->camera != view.camera || st->batches.empty()) return;
        render::MainPassAttachments a = render::main_pass_attachments(target, view);
        auto pass = enc.begin_pass("ui", {&a.color, 1});
        if (!pass) {
            log::warn("ui: {}", pass.error().to_string());
            return;
        }
        // The pipeline set last in this pass. Batches are in draw order and not sorted by
        // pipeline, so this saves rebinding only between neighbours.
        const gpu::Pipeline* bound = nullptr;
        for (const Batch& b : st->batches) {
            const gpu::Pipeline* p = nullptr;
            const gpu::Buffer* vertices = nullptr;
            const gpu::BindGroup* group = &st->white_group;
            switch (b.kind) {
                case ItemKind::Quad:
                    p = cache->get(st->node);
                    vertices = &st->node_vertices;
                    break;
                case ItemKind::Slice:
                    p = cache->get(st->slice);
                    vertices = &st->slice_vertices;
                    break;
                case ItemKind::Look:
                    p = st->look ? cache->get(*st->look) : nullptr;
                    vertices = &st->look_vertices;
                    break;
                case ItemKind::Material:
                    // The kind is checked against the pipelines queued this frame before it is
                    // used as an index.
                    p = b.material_kind < st->materials.size() ? cache->get(st->materials[b.material_kind]) : nullptr;
                    vertices = &st->material_vertices;
                    group = &st->material_groups[b.group];
                    break;
            }
            if (!p) continue;  // still queued, or failed: draws nothing
            if (b.kind != ItemKind::Material && b.image.valid()) {
                auto g = st->image_groups.find(b.image);
                if (g == st->image_groups.end()) continue;
                group = &g->second;
            }
            // Group 0 and the vertex buffer depend only on the batch's kind, and a change of kind
            // brings a change of pipeline, so they are set together with it. The nine-slice
            // pipeline gets the group that also holds the globals.
            if (p != bound) {
                pass->set_pipeline(*p);
                pass->set_bind_group(0, b.kind == ItemKind::Slice ? st->slice_view_group : st->view_group);
                pass->set_vertex_buffer(0, *vertices);
                bound = p;
            }
            // Set for every batch, since the texture or material group can change while the
            // pipeline stays the same.
            pass->set_bind_group(1, *group);
            pass->draw(b.count, 1, b.first);
        }
        enc.end_pass(*pass);
    }
};

}  // namespace engine::ui_draw

namespace engine {

// Does nothing in an app without a render app. The resources are created before the systems that
// read them are added.
void UiRenderPlugin::build(App& app) {
    SubApp* r = app.render_app();
    if (!r) return;
    World& rw = r->world();
    rw.init_resource<UiPipelineShaders>();
    rw.init_resource<ui_draw::ExtractedUi>();
    rw.init_resource<ui_draw::TextCache>();
    rw.init_resource<ui_draw::MaterialKinds>();
    rw.init_resource<ui_draw::DrawState>();
    if (auto* graph = rw.res_mut_untracked<render::RenderGraph>())
        graph->replace_node(render::Graph::Core2d, render::node2d::Ui, std::make_unique<ui_draw::UiPassNode>());
    r->add_systems(ExtractSchedule, system<&ui_draw::extract_ui_nodes>());
    // prepare_ui reads the ready flag and camera set here, so this system has to run before it in
    // the frame; the two sets carry that order.
    r->add_systems(Render, system<&ui_draw::queue_ui_pipelines>().in_set(render::Queue));
    r->add_systems(Render, system<&ui_draw::prepare_ui>().in_set(render::PrepareBindGroups));
}

}  // namespace engine
