// The device side of one baked cell: the item records and the cell uniform, one bind group per
// texture class it samples, and the pipeline of each variant; its vertices and indices are the
// engine's upload of the cell's mesh asset, named by identity. Also the texture pool's array
// textures.
#pragma once

#include <deque>
#include <functional>
#include <memory>

#include "engine/core/error.hpp"
#include "engine/render/gpu/device.hpp"
#include "engine/render/gpu/encoder.hpp"
#include "engine/render/gpu/pipeline.hpp"
#include "quarnel_world/static_gx/pool.hpp"
#include "quarnel_world/shaders.hpp"

namespace quarnel_world::static_gx {

inline constexpr std::string_view kStaticShader = shaders::static_gx;
// GL bindings of the static-geometry shader.
inline constexpr uint32_t kViewBinding = 0, kCellBinding = 5, kLightBinding = 6, kRecordsBinding = 7;
inline constexpr uint32_t kRepeatUnit = 4, kClampUnit = 5;
// The view block: view_from_world, clip_from_view, camera position with the mip bias in w.
inline constexpr uint32_t kViewBytes = 144;

const engine::gpu::VertexLayout& gx_vertex_layout();

struct GxPipelineKey {
    engine::gpu::Format target = engine::gpu::Format::RGBA16F;
    uint32_t samples = 1;
    bool depth = true;
    bool cutout = false, two_sided = false;
    auto operator<=>(const GxPipelineKey&) const = default;
};
engine::gpu::PipelineDesc static_gx_pipeline(const GxPipelineKey& key);

// The view block of one camera (kViewBytes).
std::vector<uint8_t> view_block(const glm::mat4& world_from_view, const glm::mat4& clip_from_view, float mip_bias);

// The pool's array textures on the device, one per ledger class, and the copies into their layers.
// The textures live in deques so that bind groups may point at them while classes are added.
struct GxTexturePool {
    GxPoolLedger ledger;
    std::deque<engine::gpu::Texture> arrays;
    std::deque<engine::gpu::TextureView> views;

    static GxPoolKey key_of(const engine::gpu::Texture& t);
    // Places the texture (or the white layer for none / a failed load) and copies it in when new;
    // none while the texture is still loading.
    engine::Result<std::optional<GxLayer>> layer_for(engine::gpu::Device& device, std::optional<TextureId> id,
                                                     const engine::gpu::Texture* source, GxPoolLedger::Source state);
    // Drops every class, texture and layer.
    void clear();

private:
    engine::Result<void> ensure_class(engine::gpu::Device& device, uint16_t cls);
};

// Where an item's texture stands on the render side.
struct GxTextureState {
    const engine::gpu::Texture* texture = nullptr;
    GxPoolLedger::Source source = GxPoolLedger::Source::Loading;
};
using GxTextureLookup = std::function<GxTextureState(TextureId)>;

// The samplers every cell's bind groups take.
struct GxSamplers {
    const engine::gpu::Sampler* repeat = nullptr;
    const engine::gpu::Sampler* clamp = nullptr;
};

struct GxCellGpu {
    engine::gpu::Buffer records_buffer, cell_buffer;
    // Per slot: its pool class and the bind group over the cell's buffers and that class's array.
    std::vector<std::pair<uint16_t, engine::gpu::BindGroup>> slots;
    std::vector<uint16_t> item_slots;
    std::vector<GxRun> runs;
    std::vector<glm::uvec4> records;
    std::vector<uint8_t> fog_applied;
    // The mesh of the bake it was built from (a re-bake brings a new one).
    engine::AssetId<engine::Mesh> mesh_id;
    uint32_t mask_version = 0;

    GxCellGpu() = default;
    GxCellGpu(GxCellGpu&&) = default;
    GxCellGpu& operator=(GxCellGpu&&) = default;
    // The bind groups point into the cell: build them again after moving it (bind_slots).
    GxCellGpu(const GxCellGpu&) = delete;
};

// Uploads one cell: places every item's texture in the pool (copying new ones in), builds its
// records, buffers, slots and runs. None while a texture of the cell still loads; layers already
// placed for its other textures stay for the next attempt.
engine::Result<std::optional<GxCellGpu>> assemble_region(engine::gpu::Device& device, GxTexturePool& pool,
                                                         const GxCellDraw& draw, const GxTextureLookup& lookup);
// The slot bind groups of a cell at its final place.
void bind_slots(GxCellGpu& cell, const GxTexturePool& pool, const GxSamplers& samplers);
// Brings the records and runs in step with a rewritten item mask.
engine::Result<void> refresh_mask(engine::gpu::Device& device, GxCellGpu& cell, const GxCellDraw& draw);
// Brings bit 14 of the records in step with the view's interior-fog bytes.
engine::Result<void> refresh_fog(engine::gpu::Device& device, GxCellGpu& cell, const GxCellDraw& draw,
                                 std::span<const uint8_t> interior_fog);

}  // namespace quarnel_world::static_gx
