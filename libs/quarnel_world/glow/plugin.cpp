// The glow plug-in: the controls with their starting values, the systems that keep them, and the
// render side (copies, pipelines, textures, the glow node and the interface's transparent pass).
#include <memory>
#include <optional>

#include "engine/app/app.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_world/glow/ffx_glow.hpp"
#include "quarnel_world/glow/pass.hpp"

namespace quarnel_world::ffx_glow {

namespace {

// The last dumped whole second is the system's own state.
void sync_wave_system(engine::World& w, engine::Local<std::optional<uint32_t>> last_dumped) { sync_wave(w, *last_dumped); }

}  // namespace

void FfxGlowPlugin::build(engine::App& app) {
    auto& w = app.world();
    w.insert_resource(FfxGlowGain{0.647f});
    w.init_resource<FfxDeathFade>();
    w.init_resource<GlueFfx>();
    w.init_resource<FfxHazeMix>();
    w.init_resource<FfxWave>();
    w.init_resource<FfxSwitches>();
    app.add_systems(engine::Update, engine::system<&sync_gain>("ffx_glow::sync_gain")
                                        .in_set(LightingConsumeSet));
    app.add_systems(engine::Update, engine::system<&sync_haze>("ffx_glow::sync_haze")
                                        .after(SubmersionVerdict));
    app.add_systems(engine::Update, engine::system<&sync_wave_system>("ffx_glow::sync_wave").after(SubmersionVerdict));
    app.add_systems(engine::Update, engine::system<&ensure_ffx_glow>("ffx_glow::ensure_ffx_glow"));
    add_render_side(app);
}

}  // namespace quarnel_world::ffx_glow
