// The world frame's full-screen glow: the per-camera settings, the main-world controls that drive
// the pass (glow weight, haze, wave, ghost look, switches), the combine values of one view, and the
// plug-in that runs the pass after the world's main passes and draws it as the interface's backdrop.
//
// Files:
//   ffx_glow.hpp     the settings, the controls, the combine values and the plug-in
//   plugin.cpp       the plug-in's registrations
//   controls.cpp     the main-world systems that keep the controls
//   pass.hpp/.cpp    the render side: pipelines, quarter textures, the glow node, the backdrop
//   ffx_glow.glsl    the downsample, blur and combine shaders
// Chain, as the schedules run it:
//   Update         ffx_glow::sync_gain (LightingConsumeSet), ffx_glow::sync_haze and
//                  ffx_glow::sync_wave (after SubmersionVerdict), ffx_glow::ensure_ffx_glow
//   Extract        extract_ffx_glow
//   RenderStartup  ffx_glow::init_pipelines
//   Render         ffx_glow::prepare_backdrops → ffx_glow::prepare_textures (PrepareResources)
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/plugin.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/fwd.hpp"
#include "engine/ecs/label.hpp"
#include "quarnel_world/lighting/plugin.hpp"
#include "quarnel_world/lighting/time_of_day.hpp"
#include "quarnel_world/liquid/spatial.hpp"

namespace quarnel_world::ffx_glow {

// ---- per camera ----

enum Mode : uint8_t { World = 0, Glue = 1, Plain = 2 };

// Every camera whose frame ends in the glow pass carries one.
struct FfxGlow {
    float intensity = 1;  // multiplies the glow weight
    uint8_t mode = World;
    bool operator==(const FfxGlow&) const = default;
};

// On an interface camera: the world camera whose glowed frame it draws under its own items.
struct FfxBackdrop {
    std::optional<engine::Entity> source;
};

// ---- main-world controls (copied into the render world every frame) ----

struct FfxGlowGain {
    float v = 0.647f;
    bool operator==(const FfxGlowGain&) const = default;
};
struct FfxHazeMix {
    float v = 0;
    bool operator==(const FfxHazeMix&) const = default;
};
struct FfxWave {
    float phase_a = 0, phase_b = 0;
    bool active = false;
    bool operator==(const FfxWave&) const = default;
};
// 1 while the local player is a ghost.
struct FfxDeathFade {
    float v = 0;
};
// 0 no glue-screen preview, 1 a character preview, 2 a character preview in the death look.
struct GlueFfx {
    uint8_t v = 0;
};
struct FfxSwitches {
    bool master = true, glow = true, death = true;
};

// The sets the controls order themselves against (kept by the lighting and liquid plug-ins).
using lighting::LightingConsumeSet;
using liquid::SubmersionVerdict;

// ---- the pure rules ----

// While live: the lighting's glow (0.5 without lighting); else the glue table [0.3, 0.4, 0.15].
float gain_for(bool live, std::optional<float> lighting_glow, uint8_t glue);
// The larger of the drunk fraction and 84/255 while submerged, else 0.
float haze_for(float drunk, std::optional<uint8_t> verdict);
// Phases from the frame clock's elapsed seconds (periods 3174 and 2805 ms); active in a liquid while
// the world is live.
FfxWave wave_for(double elapsed_secs, std::optional<uint8_t> verdict, bool live);
// The once-a-second dump line of the wave, without its prefix handling (see sync_wave).
std::string wave_dump_line(const FfxWave& wave, std::optional<uint8_t> verdict, bool live);

// The combine uniform of one view: `lane` (weight, death gate, haze, dither) and `wave` (two phases).
struct Combine {
    std::array<float, 4> lane{};
    std::array<float, 4> wave{};
    bool warp = false;
    bool operator==(const Combine&) const = default;
};
struct Controls {
    FfxSwitches switches;
    FfxWave wave;
    float death = 0;
    float haze = 0;
    float gain = 0.647f;
    uint8_t glue = 0;
    bool dither = false;
};
Combine live_combine(const Controls& c, float intensity, uint8_t mode);
// From the render world's copies; a missing copy is a broken invariant.
Combine live_combine(engine::World& render_world, float intensity, uint8_t mode);

// Once per process: QUARNEL_DITHER / QUARNEL_NO_FFX present (any value).
bool dither_armed();
bool no_ffx();

// The 128 × 128 two-byte sine table of the underwater warp, rows top first.
inline constexpr uint32_t kWaveSize = 128;
std::vector<uint8_t> wave_table();
// One axis of the quarter textures: size >> 2, at least 8.
uint32_t quarter_extent(uint32_t full);

// ---- systems (main world) ----

void sync_gain(engine::World& world);
void sync_haze(engine::World& world);
void sync_wave(engine::World& world, std::optional<uint32_t>& last_dumped_second);
void ensure_ffx_glow(engine::World& world);

// The plug-in: the controls, their copies into the render world, and the pass's render side.
struct FfxGlowPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_world::ffx_glow::FfxGlowPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_world::ffx_glow
