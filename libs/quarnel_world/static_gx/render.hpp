// The render side of the static-geometry pass: the published world copied into the render world,
// the cells assembled on the GPU as they become visible, the four pipeline variants specialised
// for the world camera's view, its view bind group, and the node that draws every visible cell at
// the start of the main pass, before the engine's own opaque draws.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "engine/app/plugin.hpp"
#include "engine/ecs/label.hpp"
#include "engine/render/graph.hpp"
#include "quarnel_assets/tex_filter.hpp"
#include "quarnel_world/static_gx/gpu.hpp"
#include "quarnel_world/static_gx/publish.hpp"

namespace engine::render {
struct GpuMesh;
struct RenderAssets;
}

namespace quarnel_world::static_gx {

inline constexpr engine::Label StaticGxLabel{"static_gx"};

// Render world: the samplers and the pipeline variants by (cutout, two-sided).
struct GxPipelines {
    engine::gpu::Sampler repeat, clamp;
    std::map<std::pair<bool, bool>, engine::gpu::PipelineId> pipelines;
    uint32_t samples = 0;
    std::optional<engine::gpu::Format> format;
};

// Render world: the view block and bind group (view block and light buffer) of each marked view.
struct GxViewBind {
    engine::gpu::Buffer buffer;
    std::map<engine::Entity, engine::gpu::BindGroup> groups;  // by main-world camera
};

// Render world: the assembled cells by kind.
struct GxGpuCache {
    std::map<CellKey, GxCellGpu> grid;
    std::map<engine::Entity, GxCellGpu> wmo, prop;
    size_t size() const { return grid.size() + wmo.size() + prop.size(); }
};

// Render world: the main-world cameras that carry StaticGxView.
struct GxMarkedViews {
    std::set<engine::Entity> cameras;
};

// Render world: textures a cell waits for, and those whose load failed (sampled as white).
struct GxTextureWaits {
    std::set<TextureId> waiting, failed;
};

// The two samplers of a filter setting: repeating in U and V, and clamped.
std::pair<engine::gpu::SamplerDesc, engine::gpu::SamplerDesc> gx_sampler_descs(const quarnel_assets::TexFilterSetting& f);

// Queues the four variants anew when the target format or sample count changed; true when it did.
bool specialize_pipelines(GxPipelines& p, engine::gpu::PipelineCache& cache, engine::gpu::Format target, uint32_t samples);

// One cell to draw: its GPU side, the engine's upload of its mesh (none while not uploaded) and,
// for WMO and prop cells, which of its groups are visible.
struct GxDrawRef {
    const GxCellGpu* cell = nullptr;
    const engine::render::GpuMesh* mesh = nullptr;
    const std::vector<uint8_t>* visible_groups = nullptr;
};
// WMO cells of the selection first, then the grid and prop cells of the visible list, each in
// list order, leaving out those not assembled or no longer published. Meshes are looked up in
// `meshes` (the render world's uploaded assets; none: no mesh yet).
std::vector<GxDrawRef> draw_list(const GxWorld& world, const GxGpuCache& cache, const engine::render::RenderAssets* meshes);
// Whether a run is drawn under a selection: an ungrouped run always, a grouped one only when its
// group's byte is set.
bool run_visible(const GxRun& run, const std::vector<uint8_t>* visible_groups);

// Records the draws into an open pass with the view group bound, skipping a cell whose mesh is not
// uploaded (it is drawn in a later frame as it is); the variants by (cutout, two-sided) must all be
// ready. Returns the number of draw calls.
uint32_t record_draws(engine::gpu::RenderPass& pass, std::span<const GxDrawRef> draws,
                      const std::map<std::pair<bool, bool>, const engine::gpu::Pipeline*>& pipelines,
                      const engine::gpu::BindGroup& view_group);

// The render-world systems (exclusive over the render world).
void extract_static_gx(engine::World& rw);
void init_pipelines(engine::World& rw);
void prepare_static_gx(engine::World& rw);
void prepare_view_bind(engine::World& rw);

struct StaticGxNode final : engine::render::ViewNode {
    void run(engine::gpu::Encoder& encoder, const engine::render::ExtractedView& view, engine::render::ViewTarget& target,
             engine::World& rw) override;
};

// The render side's registration: the main world's GxWorld and camera marking, and, with a
// render world, its resources, systems and node.
void build_render_side(engine::App& app);

}  // namespace quarnel_world::static_gx
