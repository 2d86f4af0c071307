// The effect lane's render side: the frame's lane vertices and draws copied into the render world,
// one item per draw in the transparent phase of each view it is meant for, runs of compatible
// items merged after sorting, and one shader specialised per blend mode and depth handling.
//
// Files:
//   buffer.hpp/.cpp     the producer side: the frame's vertex list and draw records, begin_effect_frame
//   render.hpp/.cpp     the plug-in and the render side: extraction, queueing, buffers, bind groups
//   runs.hpp/.cpp       consecutive compatible items of a sorted view merged into one draw
//   decal.hpp/.cpp      decals clipped against the ground colliders into lane triangles
//   ground_fx.hpp/.cpp  ground-effect decals of spell-effect models (its own plug-in function)
// Chain, as the schedules run it:
//   PostUpdate  begin_effect_frame (BillboardPlace, after face_billboards); producers order after it,
//               among them update_ground_fx_decals (ground_fx::plugin)
//   Extract     extract_effects
//   Render      prepare_effects (PrepareResources), queue_effects (Queue),
//               prepare_effect_bind_groups (PrepareBindGroups)
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/plugin.hpp"
#include "engine/render/gpu/encoder.hpp"
#include "engine/render/gpu/pipeline.hpp"
#include "quarnel_world/lane/buffer.hpp"
#include "quarnel_world/lane/runs.hpp"
#include "quarnel_world/shaders.hpp"

namespace quarnel_world::lane {

inline constexpr std::string_view kEffectShader = shaders::game_effect;
// GL bindings of the effect shader.
inline constexpr uint32_t kViewBinding = 0, kTextureUnit = 4, kParamsBinding = 5, kLightBinding = 6;
inline constexpr uint32_t kViewBytes = 208;  // clip_from_world, view_from_world, clip_from_view, camera

struct EffectPipelineKey {
    uint32_t msaa_samples = 1;
    int32_t depth_bias = 0;
    float depth_bias_slope = 0;
    EffectBlend blend = EffectBlend::Alpha;
    bool hdr = false, lit = false, no_depth = false;
    auto operator<=>(const EffectPipelineKey&) const = default;
};
// The pipeline of a key (QUARNEL_PARTICLE_FLAT and QUARNEL_PARTICLE_NODEPTH are read here).
engine::gpu::PipelineDesc effect_pipeline(const EffectPipelineKey& key);

// Render world.
struct EffectMeta {
    std::vector<EffectVertex> vertices;
    std::vector<EffectDraw> draws;
    std::vector<uint32_t> indices;
    std::vector<MergedDraw> merged;
    engine::gpu::Buffer vertex_buffer, index_buffer, params, view_buffer;
    std::map<engine::Entity, engine::gpu::BindGroup> view_groups;  // by main-world camera
    std::map<engine::Entity, uint32_t> view_slots;
    uint32_t view_stride = 256;
    std::array<uint32_t, kFogModes> fog_offsets{};
    uint32_t params_generation = 0;
    uint32_t next_generation = 1;
    uint32_t draw_fn = ~0u;
};
struct EffectBindGroups {
    std::map<std::pair<uint64_t, uint32_t>, engine::gpu::BindGroup> groups;  // (texture id bits, light id)
    uint32_t params_generation = 0;
};

struct EffectLanePlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_world::lane::EffectLanePlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_world::lane
