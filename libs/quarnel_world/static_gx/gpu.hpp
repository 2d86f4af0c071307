// The device side of one baked cell: its own vertex and index buffers (drawn with base-vertex
// indexed draws), the item records and the cell uniform, and the pipeline of each variant.
#pragma once

#include "engine/core/error.hpp"
#include "engine/render/gpu/device.hpp"
#include "engine/render/gpu/encoder.hpp"
#include "engine/render/gpu/pipeline.hpp"
#include "quarnel_world/static_gx/pool.hpp"

namespace quarnel_world::static_gx {

inline constexpr std::string_view kStaticShader = "embedded://quarnel_assets/shaders/static_gx.glsl";
// GL bindings of the static-geometry shader.
inline constexpr uint32_t kViewBinding = 0, kCellBinding = 5, kLightBinding = 6, kRecordsBinding = 7;
inline constexpr uint32_t kRepeatUnit = 4, kClampUnit = 5;

const engine::gpu::VertexLayout& gx_vertex_layout();

struct GxPipelineKey {
    engine::gpu::Format target = engine::gpu::Format::RGBA16F;
    uint32_t samples = 1;
    bool depth = true;
    bool cutout = false, two_sided = false;
    auto operator<=>(const GxPipelineKey&) const = default;
};
engine::gpu::PipelineDesc static_gx_pipeline(const GxPipelineKey& key);

struct GxCellGpu {
    engine::gpu::Buffer vertices, indices, records_buffer, cell_buffer;
    std::vector<glm::uvec4> records;
    std::vector<uint16_t> item_slots;
    std::vector<GxRun> runs;
    uint32_t mask_version = 0;
    uint32_t index_count = 0;
};

// Uploads one cell with the given array layer per item.
engine::Result<GxCellGpu> upload_cell(engine::gpu::Device& device, const GxCellDraw& draw,
                                      std::span<const uint16_t> layers);
// Brings the records and runs in step with a rewritten item mask.
engine::Result<void> refresh_mask(engine::gpu::Device& device, GxCellGpu& cell, const GxCellDraw& draw);

// The pool's array textures on the device, one per ledger class, and the copies into their layers.
struct GxPoolGpu {
    GxPoolLedger ledger;
    std::vector<engine::gpu::Texture> arrays;
    std::vector<engine::gpu::TextureView> views;

    static GxPoolKey key_of(const engine::gpu::Texture& t);
    // Places the texture (or the white layer for none / a failed load) and copies it in when new;
    // none while the texture is still loading.
    engine::Result<std::optional<GxLayer>> layer_for(engine::gpu::Device& device, std::optional<TextureId> id,
                                                     const engine::gpu::Texture* source, GxPoolLedger::Source state);

private:
    engine::Result<void> ensure_class(engine::gpu::Device& device, uint16_t cls);
};

}  // namespace quarnel_world::static_gx
