// The render side of the interface gamma pass: the decode pipeline made once, specialised per
// target format, and the node that writes each carrying camera's finished image to its target
// through the display gamma. For the player-UI camera (output mode skip) the decode is also the
// copy of its picture to the window.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/fwd.hpp"
#include "engine/ecs/label.hpp"
#include "engine/render/gpu/device.hpp"
#include "engine/render/gpu/encoder.hpp"
#include "engine/render/gpu/pipeline.hpp"
#include "engine/render/graph.hpp"

namespace engine::render {
struct ExtractedView;
struct ViewTarget;
}  // namespace engine::render

namespace quarnel_app::ui_gamma {

inline constexpr engine::Label UiGammaLabel{"ui_gamma"};

// Render world: the lanes of this frame, by camera.
struct ExtractedUiGammaLanes {
    std::map<engine::Entity, float> lanes;
};

// Render world, from render start-up on.
struct UiGammaPipeline {
    engine::gpu::Sampler sampler;
    engine::gpu::Buffer ramp;  // "ui_gamma_ramp", 16 bytes
};

// Render world: one decode pipeline per target format, kept for the life of the program; the
// failures already reported.
struct UiGammaPipelines {
    engine::gpu::Specialized<engine::gpu::Format> by_format;
    std::set<engine::gpu::PipelineId> reported;
};

// Render world, anew every frame: the decode pipeline of each carrying view.
struct ViewUiGammaPipelines {
    std::map<engine::Entity, engine::gpu::PipelineId> views;
};

// A post-processing view's second main texture, which the decode writes and then swaps in.
struct UiGammaScratch {
    engine::gpu::Texture tex;
    engine::gpu::TextureView view, unorm;
};
struct UiGammaScratches {
    std::map<engine::Entity, UiGammaScratch> views;
};

engine::gpu::SamplerDesc sampler_desc();
engine::gpu::PipelineDesc decode_desc(const engine::gpu::Format& format);
// The 16 bytes of the ramp block: the gamma and three zeros.
std::array<uint8_t, 16> ramp_bytes(float gamma);

// Whether a view drawn before `view` this frame already wrote its output: the engine's copy out, an
// earlier decode, or a glow combine drawn straight into it. A decode that is the output step then
// draws over the picture rather than clearing it.
bool output_written_before(const engine::render::ExtractedView& view, const engine::render::ViewTarget& target,
                           engine::World& render_world);

// The render systems and the node's work for one view, callable on their own for tests.
void extract_lanes(engine::World& render_world);
void init_pipeline(engine::World& render_world);
void prepare_view_pipelines(engine::World& render_world);
void run_decode(engine::gpu::Encoder& enc, const engine::render::ExtractedView& view, engine::render::ViewTarget& target,
                engine::World& render_world);

// Registered under `UiGammaLabel` in the 2-D graph.
struct UiGammaNode final : engine::render::ViewNode {
    void run(engine::gpu::Encoder& enc, const engine::render::ExtractedView& view, engine::render::ViewTarget& target,
             engine::World& render_world) override;
};

}  // namespace quarnel_app::ui_gamma
