// The arena's colour grade: one full-screen pass over the world camera's image after tone mapping
// (sharpening, vibrance, an S-curve, warmth and a vignette). It is on unless QUARNEL_GRADE is
// exactly "0", the grade action switches it in play, and every switch fades over about a quarter
// of a second of real time, so it also fades while the arena is paused.
#pragma once

#include <string_view>

#include "engine/app/fwd.hpp"
#include "engine/ecs/fwd.hpp"

namespace engine::gpu {
class Device;
class Encoder;
class PipelineCache;
class TextureView;
class Sampler;
class Buffer;
enum class Format : unsigned char;
}  // namespace engine::gpu

namespace quarnel_app::skarrow::grade {

inline constexpr std::string_view SHADER = "embedded://quarnel_app/shaders/skarrow_grade.glsl";
// The grade's node in the 3-D render graph, between tone mapping and the end of post-processing.
inline constexpr std::string_view NODE = "quarnel_app::skarrow::grade::Grade";

// On the world camera; also the pass's uniform, four floats in this order. Only `amount` changes
// after `attach` (0 is the identity, 1 the full grade).
struct Grade {
    float amount = 0.0f;
    float sharpness = 0.4f;
    float vibrance = 0.18f;
    float curve = 0.12f;
    bool operator==(const Grade&) const = default;
};
static_assert(sizeof(Grade) == 16);

// Whether the grade is wanted (resource).
struct GradeOn {
    bool on = true;
};

// GradeOn at start: false only when QUARNEL_GRADE holds exactly "0".
[[nodiscard]] bool starts_on();

// One frame of the fade: amount eased toward 1 (on) or 0 (off) at rate 12 per second, snapped to
// the target once within 0.001.
[[nodiscard]] float ease(float amount, bool on, float dt);

// The pass on the GPU: grades `src` into `dst` (of format `fmt`, the same size) with `params` (a
// uniform buffer of 16 bytes, written here) through the pipeline cache; false when the pipeline or
// the upload failed. `sampler` fills the image's unused sampler slot.
bool draw(engine::gpu::Device& device, engine::gpu::Encoder& encoder, engine::gpu::PipelineCache& cache,
          const engine::gpu::TextureView& src, const engine::gpu::TextureView& dst, engine::gpu::Format fmt,
          const engine::gpu::Sampler& sampler, engine::gpu::Buffer& params, const Grade& grade);

// The plug-in: the pass and its node, GradeOn, and attach, toggle and drive chained in Update.
void plugin(engine::App& app);

engine::SystemConfigs make_attach();
engine::SystemConfigs make_toggle();
engine::SystemConfigs make_drive();

}  // namespace quarnel_app::skarrow::grade
