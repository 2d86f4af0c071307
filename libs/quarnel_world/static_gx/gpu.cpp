/*
 * Puts one baked cell and the shared texture pool on the device. assemble_region first asks
 * GxTexturePool::layer_for for a layer for every item, and only then builds the records, buffers,
 * slots and runs. The cell must next be moved to its final place and given to bind_slots, because
 * the bind groups hold pointers to its buffers and to the pool's views. From then on refresh_mask
 * and refresh_fog edit the CPU copy of the records and upload it whole, each skipping the work
 * when its input is unchanged.
 */
#include "quarnel_world/static_gx/gpu.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

#include <glm/gtc/matrix_inverse.hpp>

#include "quarnel_world/static_gx/bake.hpp"

namespace quarnel_world::static_gx {

namespace gpu = engine::gpu;

const gpu::VertexLayout& gx_vertex_layout() {
    // The layout the engine gives the bake's mesh, so the pipelines read what is uploaded.
    static const gpu::VertexLayout layout = render_mesh(GxBakedMesh{}).layout();
    return layout;
}

// A cutout, one-sided key gives the label "static_gx c1 t0". Target, sample count and depth are
// not in the label, so pipelines that differ only in those share it. Both shader stages come from
// the same file, and GX_CUTOUT is the only define that varies.
gpu::PipelineDesc static_gx_pipeline(const GxPipelineKey& key) {
    gpu::PipelineDesc d;
    d.label = fmt::format("static_gx c{} t{}", key.cutout ? 1 : 0, key.two_sided ? 1 : 0);
    d.vs.path = d.fs.path = std::string(kStaticShader);
    if (key.cutout) d.defs.push_back("GX_CUTOUT");
    d.vertex = {gx_vertex_layout()};
    d.cull = key.two_sided ? gpu::Cull::None : gpu::Cull::Back;
    if (key.depth) d.depth = gpu::DepthState{};
    d.samples = key.samples;
    d.targets = {gpu::ColorTarget{key.target}};
    return d;
}

namespace {

// The span looks into the vector's own storage, so it must be used before the vector is resized or
// destroyed. Three uvec4 records give 48 bytes.
template <class T>
std::span<const uint8_t> bytes(const std::vector<T>& v) {
    return {reinterpret_cast<const uint8_t*>(v.data()), v.size() * sizeof(T)};
}

// The buffer is never smaller than 16 bytes, so empty data still yields a buffer of non-zero size.
// CopyDst is added to every usage because the first fill, and the later record refreshes, go
// through write_buffer.
engine::Result<gpu::Buffer> filled(gpu::Device& device, const char* label, std::span<const uint8_t> data, uint32_t usage) {
    auto b = device.buffer(label, std::max<uint64_t>(data.size(), 16), usage | gpu::CopyDst);
    if (!b) return std::unexpected(b.error());
    if (!data.empty())
        if (auto w = device.queue().write_buffer(*b, 0, data); !w) return std::unexpected(w.error());
    return b;
}

}  // namespace

std::vector<uint8_t> view_block(const glm::mat4& world_from_view, const glm::mat4& clip_from_view, float mip_bias) {
    std::vector<uint8_t> out(kViewBytes, 0);
    // Two matrices of 64 bytes and one vec4 of 16 fill the 144 bytes of kViewBytes exactly; a new
    // field needs that constant and the shader's block changed with it.
    const glm::mat4 block[2] = {glm::inverse(world_from_view), clip_from_view};
    const glm::vec4 camera(glm::vec3(world_from_view[3]), mip_bias);
    std::memcpy(out.data(), block, sizeof block);
    std::memcpy(out.data() + sizeof block, &camera, sizeof camera);
    return out;
}

engine::Result<std::optional<GxCellGpu>> assemble_region(gpu::Device& device, GxTexturePool& pool, const GxCellDraw& draw,
                                                         const GxTextureLookup& lookup) {
    // Every item's place in the pool first: a texture still loading defers the whole cell.
    std::vector<GxLayer> at;
    at.reserve(draw.items.size());
    for (const auto& item : draw.items) {
        GxTextureState state;
        // An item without a texture keeps the default state, and layer_for then ignores that state
        // and gives the white layer.
        if (item.texture) state = lookup(*item.texture);
        auto placed = pool.layer_for(device, item.texture, state.texture, state.source);
        if (!placed) return std::unexpected(placed.error());
        // An empty optional is not an error: it tells the caller to try again later. No buffer has
        // been created yet at this point.
        if (!*placed) return std::optional<GxCellGpu>{};
        at.push_back(**placed);
    }

    GxCellGpu out;
    std::vector<uint16_t> layers;
    layers.reserve(at.size());
    for (const auto& a : at) layers.push_back(a.layer);
    // Record i belongs to item i, an order that the mask, fog and run code all index by. No fog
    // bit is set here, which agrees with fog_applied starting out empty.
    out.records = item_records(draw.items, layers, draw.item_mask);
    // A storage block of no records cannot be bound: one masked record stands in.
    if (out.records.empty()) out.records.push_back(glm::uvec4(0, 0, 0, kRecMasked));
    auto r = filled(device, "static_gx_records", bytes(out.records), gpu::Storage);
    if (!r) return std::unexpected(engine::Error(r.error()).context("static-gx records"));
    // The fourth float pads the origin to the 16 bytes that bind_slots binds for the cell uniform.
    const std::vector<float> origin{draw.origin.x, draw.origin.y, draw.origin.z, 0.0f};
    auto c = filled(device, "static_gx_cell", bytes(origin), gpu::Uniform);
    if (!c) return std::unexpected(engine::Error(c.error()).context("static-gx cell"));
    out.records_buffer = std::move(*r);
    out.cell_buffer = std::move(*c);
    out.item_slots.reserve(at.size());
    // Slots are numbered in order of first use. Items in classes 2, 5, 2 give slots for 2 and 5,
    // and item_slots 0, 1, 0. The bind groups stay empty until bind_slots runs.
    for (const auto& a : at) {
        size_t slot = 0;
        while (slot < out.slots.size() && out.slots[slot].first != a.cls) ++slot;
        if (slot == out.slots.size()) out.slots.emplace_back(a.cls, gpu::BindGroup{});
        out.item_slots.push_back(uint16_t(slot));
    }
    out.runs = build_runs(draw.items, out.item_slots, draw.item_mask);
    out.mesh_id = draw.mesh.id();
    out.mask_version = draw.mask_version;
    return std::optional<GxCellGpu>{std::move(out)};
}

// Entries are cleared first, so this can be repeated after the cell has moved or the pool has
// changed.
void bind_slots(GxCellGpu& cell, const GxTexturePool& pool, const GxSamplers& samplers) {
    for (auto& [cls, group] : cell.slots) {
        group.entries.clear();
        group.entries.push_back({kCellBinding, gpu::BufferBinding{&cell.cell_buffer, gpu::URange{0, 16}, false, false}});
        group.entries.push_back({kRecordsBinding, gpu::BufferBinding{&cell.records_buffer, gpu::URange{0, cell.records.size() * 16}, true, false}});
        // A class without a valid array gets no texture entries, while its buffers and samplers
        // are still bound.
        if (cls < pool.views.size() && pool.views[cls].valid()) {
            // The same view goes on both units; only the sampler bound to each tells repeat from
            // clamp.
            group.entries.push_back({kRepeatUnit, &pool.views[cls]});
            group.entries.push_back({kClampUnit, &pool.views[cls]});
        }
        if (samplers.repeat) group.entries.push_back({kRepeatUnit, samplers.repeat});
        if (samplers.clamp) group.entries.push_back({kClampUnit, samplers.clamp});
    }
}

engine::Result<void> refresh_mask(gpu::Device& device, GxCellGpu& cell, const GxCellDraw& draw) {
    if (cell.mask_version == draw.mask_version) return {};
    // Only the mask bit of each record changes, so fog bits applied earlier survive.
    apply_mask(cell.records, draw.item_mask);
    if (auto w = device.queue().write_buffer(cell.records_buffer, 0, bytes(cell.records)); !w) return w;
    // Runs leave masked items out, so they have to be rebuilt with the mask.
    cell.runs = build_runs(draw.items, cell.item_slots, draw.item_mask);
    // Set last: if the upload fails the old version stays, and the next call does the whole step
    // again.
    cell.mask_version = draw.mask_version;
    return {};
}

engine::Result<void> refresh_fog(gpu::Device& device, GxCellGpu& cell, const GxCellDraw& draw, std::span<const uint8_t> interior_fog) {
    // Lengths are compared as well as bytes. As with the mask version, fog_applied is replaced
    // only after a successful upload, so a failed one is repeated.
    if (std::equal(interior_fog.begin(), interior_fog.end(), cell.fog_applied.begin(), cell.fog_applied.end())) return {};
    apply_fog(cell.records, draw.items, interior_fog);
    if (auto w = device.queue().write_buffer(cell.records_buffer, 0, bytes(cell.records)); !w) return w;
    cell.fog_applied.assign(interior_fog.begin(), interior_fog.end());
    return {};
}

// Textures share a class only when format, size and mip count all agree, since the layers of one
// array must have these in common.
GxPoolKey GxTexturePool::key_of(const gpu::Texture& t) {
    const auto& d = t.desc();
    return {uint32_t(d.fmt), d.w, d.h, 1, d.mips};
}

engine::Result<void> GxTexturePool::ensure_class(gpu::Device& device, uint16_t cls) {
    // The arrays keep the ledger's class indices: a class whose texture the device refused stays an
    // empty slot, made again when next needed, so that later classes still find their own array.
    while (arrays.size() <= cls) {
        arrays.emplace_back();
        views.emplace_back();
    }
    if (arrays[cls].valid()) return {};
    const auto& c = ledger.classes()[cls];
    gpu::TextureDesc d;
    d.label = "static_gx_pool_array";
    d.w = c.key.width;
    d.h = c.key.height;
    d.layers = c.capacity;
    d.mips = c.key.mip_count;
    d.fmt = gpu::Format(c.key.format);
    d.usage = gpu::Sampled | gpu::CopyDst;
    d.array = true;
    auto t = device.texture(d);
    if (!t) return std::unexpected(engine::Error(t.error()).context("static-gx pool array"));
    auto v = device.view(*t);
    if (!v) return std::unexpected(engine::Error(v.error()).context("static-gx pool view"));
    if (gx_perf_enabled()) {
        const gpu::Format f = d.fmt;
        // Twice the bytes per texel, which keeps BC1's half byte a whole number: 1 for BC1, 2 for
        // BC2 and BC3, and 8, meaning four bytes, for the rest.
        const uint32_t x2 = f == gpu::Format::BC1 ? 1 : (f == gpu::Format::BC2 || f == gpu::Format::BC3) ? 2 : 8;
        GX_VRAM.fetch_add(pool_class_bytes(c.key, c.capacity, x2));
    }
    // Texture and view are stored together once both exist. If the view fails, the slot stays
    // invalid and the next call makes both again.
    arrays[cls] = std::move(*t);
    views[cls] = std::move(*v);
    return {};
}

engine::Result<std::optional<GxLayer>> GxTexturePool::layer_for(gpu::Device& device, std::optional<TextureId> id,
                                                            const gpu::Texture* source, GxPoolLedger::Source state) {
    // Without a source there is no size or format to make a key from, so a Ready state is lowered
    // to Loading. The default key below therefore never opens a class: resolve returns an existing
    // layer, the white one or nothing.
    if (id && state == GxPoolLedger::Source::Ready && !source) state = GxPoolLedger::Source::Loading;
    const GxPoolKey key = source ? key_of(*source) : GxPoolKey{};
    auto placed = ledger.resolve(id, state, key, uint32_t(gpu::Format::RGBA8Srgb));
    if (!placed) return std::optional<GxLayer>{};
    const bool white = !id || state == GxPoolLedger::Source::Failed;
    // A layer handed out without its copy would be sampled as garbage for good: it is filled again
    // the next time it is asked for.
    const auto give_back = [&](engine::Error e) -> engine::Result<std::optional<GxLayer>> {
        // Only a fresh layer is handed back; one that was filled earlier keeps its contents and
        // its place.
        if (placed->fresh && white) ledger.unfilled_white();
        else if (placed->fresh) ledger.unfilled(*id);
        return std::unexpected(std::move(e));
    };
    if (auto r = ensure_class(device, placed->at.cls); !r) return give_back(r.error());
    // Fresh means that the layer has no contents yet. Layers placed and filled before skip the
    // upload.
    if (placed->fresh) {
        const gpu::Texture& dst = arrays[placed->at.cls];
        if (white) {
            const uint8_t texel[4] = {255, 255, 255, 255};
            if (auto w = device.queue().write_texture(dst, 0, placed->at.layer, gpu::URect{0, 0, 1, 1}, texel); !w)
                return give_back(w.error());
        } else {
            // The copy takes each level's own size, so 2x2 and 1x1 levels of a block format copy
            // as they are rather than as a whole 4x4 block.
            const uint32_t mips = std::min(source->desc().mips, dst.desc().mips);
            if (auto c = device.queue().copy_texture(*source, 0, dst, placed->at.layer, mips); !c)
                return give_back(engine::Error(c.error()).context("static-gx pool copy"));
        }
    }
    return std::optional<GxLayer>{placed->at};
}

// Cells assembled earlier still hold layer numbers and bind groups from the old arrays, so they
// must be assembled again before they are drawn.
void GxTexturePool::clear() {
    ledger.clear();
    views.clear();
    arrays.clear();
}

}  // namespace quarnel_world::static_gx
