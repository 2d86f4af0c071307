// The render side of the glow: its pipelines, the per-view quarter textures, the node that blurs
// and combines a world view, and the backdrop that an interface camera draws under its items.
#pragma once

#include <array>
#include <compare>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/error.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/label.hpp"
#include "engine/render/gpu/device.hpp"
#include "engine/render/gpu/encoder.hpp"
#include "engine/render/gpu/pipeline.hpp"
#include "quarnel_world/glow/ffx_glow.hpp"
#include "quarnel_world/shaders.hpp"

namespace engine::render {
struct ExtractedView;
struct ViewTarget;
}  // namespace engine::render

namespace quarnel_world::ffx_glow {

inline constexpr engine::Label FfxGlowLabel{"ffx_glow"};
inline constexpr std::string_view kShader = shaders::ffx_glow;

// Specialisation of the combine: depth samples only for a backdrop (its depth state passes every
// test and writes nothing), the destination format, the premultiplied undecoded exit, the warp.
struct FfxCombineKey {
    std::optional<uint32_t> depth_samples;
    engine::gpu::Format format = engine::gpu::Format::RGBA16F;
    bool gamma_out = false;
    bool wave = false;
    auto operator<=>(const FfxCombineKey&) const = default;
};
engine::gpu::PipelineDesc combine_desc(const FfxCombineKey& key);
// "fs_downsample", "fs_gauss_h" or "fs_gauss_v" into the quarter format.
engine::gpu::PipelineDesc filter_desc(std::string_view entry, std::string label);

// The 32 bytes of the combine uniform.
std::array<uint8_t, 32> uniform_bytes(const Combine& c);

// Render world, from the first prepare on.
struct FfxGlowPipelines {
    engine::gpu::Sampler linear, wave_sampler;
    engine::gpu::Texture wave_lut;
    engine::gpu::TextureView wave_view;
    engine::gpu::PipelineId down = 0, gauss_h = 0, gauss_v = 0;
    engine::gpu::Specialized<FfxCombineKey> combine;
};
engine::gpu::SamplerDesc linear_sampler_desc();
engine::gpu::SamplerDesc wave_sampler_desc();

// One glow view's textures.
struct ViewGlow {
    std::array<engine::gpu::PipelineId, 2> combine{};  // plain, warped
    std::optional<engine::gpu::Format> combine_format;  // none: a backdrop draws the combine
    glm::uvec2 quarter{0};
    engine::gpu::Texture quarter_a, quarter_b;
    engine::gpu::TextureView view_a, view_b;
    engine::gpu::Buffer gain;
    // The combine's destination, swapped with the view's main texture once written, so that the
    // engine's later steps read the glowed frame.
    engine::gpu::Texture scratch;
    engine::gpu::TextureView scratch_view, scratch_unorm;
};
struct FfxGlowTextures {
    std::map<engine::Entity, ViewGlow> views;
};

// The main world's glow settings and backdrops of this frame, by camera.
struct ExtractedGlow {
    std::map<engine::Entity, FfxGlow> glow;
    std::map<engine::Entity, FfxBackdrop> backdrop;
};
// The glow cameras whose combine a backdrop draws this frame.
struct FfxBackdropClaims {
    std::vector<engine::Entity> list;
};
struct FfxBackdropView {
    std::optional<engine::Entity> source;
    std::array<engine::gpu::PipelineId, 2> combine{};
    uint32_t samples = 1;
    engine::gpu::Format format = engine::gpu::Format::RGBA8Srgb;
};
struct FfxBackdropViews {
    std::map<engine::Entity, FfxBackdropView> views;
};

// Quarter textures (cleared) and the gain buffer for a view of `full` pixels.
engine::Result<ViewGlow> make_view_glow(engine::gpu::Device& device, glm::uvec2 full);
// The pass's core on given textures: the three filter passes into quarter A when the weight or the
// haze is non-zero, then (given a combine pipeline) the combine of `scene` into `dst`. False when a
// pipeline is not compiled yet.
bool glow_into(engine::gpu::Encoder& enc, engine::World& render_world, const engine::gpu::TextureView& scene, ViewGlow& vg,
               const Combine& c, std::optional<engine::gpu::PipelineId> combine, const engine::gpu::TextureView* dst);

// Whether the camera's glow combine is drawn straight into its output this frame (a pass after it
// on the same output then draws over the picture instead of clearing it).
bool combined_into_output(engine::World& render_world, const engine::Entity& camera);

// The render systems and the two passes, callable on their own for tests.
void init_pipelines(engine::World& render_world);
void prepare_backdrops(engine::World& render_world);
void prepare_textures(engine::World& render_world);
// The glow node's work for one view.
void run_glow(engine::gpu::Encoder& enc, const engine::render::ExtractedView& view, engine::render::ViewTarget& target,
              engine::World& render_world);
// The interface's transparent pass with the backdrop first.
void run_transparent_2d(engine::gpu::Encoder& enc, const engine::render::ExtractedView& view,
                        engine::render::ViewTarget& target, engine::World& render_world);

// Adds the render side to the app's render sub-app (nothing without one).
void add_render_side(engine::App& app);

}  // namespace quarnel_world::ffx_glow
