// The animation driver's per-frame cost for a crowd: 500 units with 60-joint rigs, a tenth of them
// running and the rest standing, each with a stand, a run and an attack clip carrying markers.
// `drive_animations`, `fire_anim_events` and the level-of-detail gate (half the crowd behind the
// camera) each run alone in an app frame; beside them, the baseline of the same frame with only a
// plain walk over the crowd's driver and player components.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/anim/player.hpp"
#include "engine/app/app.hpp"
#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/creature_anim/anim_events.hpp"
#include "quarnel_app/game/creature_anim/driver.hpp"
#include "quarnel_app/game/creature_anim/lod.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_world/rig_anim/pose.hpp"
#include "quarnel_world/view.hpp"
#include "bench/shared/crowd.hpp"

namespace {

namespace ca = quarnel_app::creature_anim;
using quarnel_assets::model::anims::ModelAnimations;
constexpr int kUnits = 500;
constexpr size_t kJoints = 60;

ModelAnimations crowd_clips() {
    return bench_shared::unit_clips({"$FSD", "$FSD", "$CSS", "$AH0"}, 0.2f, {0, 4, 5, 16, 17, 25, 26, 8, 9, 37, 38, 39, 187});
}

struct Crowd {
    engine::App app;
    double now = 0;
    explicit Crowd(void (*install)(engine::App&)) {
        app.world().insert_resource(engine::FrameTime{});
        app.world().insert_resource(quarnel_assets::anim_rng::AnimRng{99});
        bench_shared::add_driver_messages(app);
        app.world().spawn(quarnel_world::view::WorldCamera{}, engine::Projection{}, engine::GlobalTransform{});
        const ModelAnimations clips = crowd_clips();
        for (int i = 0; i < kUnits; ++i) {
            // Half of them in front of the camera, half behind it.
            const float z = i % 2 == 0 ? -20.0f - float(i % 40) : 20.0f + float(i % 40);
            bench_shared::spawn_unit(app.world(), clips, engine::Transform::from_translation(glm::vec3(float(i % 25) - 12.0f, 0.0f, z)),
                                     i % 10 == 0, kJoints);
        }
        install(app);
        frame();
    }
    void frame() {
        now += 1.0 / 60.0;
        app.world().res_mut<engine::FrameTime>()->advance_to(engine::duration_from_secs(now),
                                                             engine::duration_from_secs(1.0 / 60.0));
        app.update();
    }
};

// What every variant does: the seek times move on a sixtieth of a second, as the player would.
void advance_seeks(engine::Query<engine::Mut<engine::AnimationPlayer>> players) {
    for (auto [p] : players)
        for (auto& [n, a] : p.edit().playing_animations_mut()) {
            a.seek_time += 1.0f / 60.0f;
            if (a.seek_time >= 1.0f) a.seek_time -= 1.0f;
        }
}

void install_baseline(engine::App& app) {
    app.add_systems(engine::Update,
                    engine::group(engine::system("advance_seeks", &advance_seeks),
                                  engine::system("walk", [](engine::Query<const ca::AnimDriver&,
                                                                          const engine::AnimationPlayer&> q) {
                                      size_t n = 0;
                                      for (auto [d, p] : q) n += p.playing_animations().size() + d.played;
                                      benchmark::DoNotOptimize(n);
                                  }))
                        .chain());
}
void install_driver(engine::App& app) {
    app.add_systems(engine::Update, engine::group(engine::system("advance_seeks", &advance_seeks),
                                                  engine::system("drive", &ca::driver::drive_animations))
                                        .chain());
}
void install_events(engine::App& app) {
    // The driver chooses the base clips; the events follow their seek times.
    app.add_systems(engine::Update, engine::group(engine::system("advance_seeks", &advance_seeks),
                                                  engine::system("drive", &ca::driver::drive_animations),
                                                  engine::system("events", &ca::events::fire_anim_events))
                                        .chain());
}
void install_gate(engine::App& app) {
    app.add_systems(engine::Update, engine::group(engine::system("advance_seeks", &advance_seeks),
                                                  engine::system("gate", &ca::lod::gate_rig_animation))
                                        .chain());
}

void run(benchmark::State& state, void (*install)(engine::App&)) {
    Crowd c(install);
    for (auto _ : state) c.frame();
}

void BM_Baseline(benchmark::State& state) { run(state, &install_baseline); }
void BM_DriveAnimations(benchmark::State& state) {
    engine::env::ScopedEnv env({{"QUARNEL_ANIM_COST", "1"}});
    engine::log::clear_recent();
    run(state, &install_driver);
    // The cost line comes every 64th frame: rows and resting units of that frame.
    for (const auto& line : engine::log::recent()) {
        const auto at = line.find("[anim-cost] rows=");
        if (at == std::string::npos) continue;
        unsigned rows = 0, resting = 0;
        if (std::sscanf(line.c_str() + at, "[anim-cost] rows=%u resting=%u", &rows, &resting) == 2 && rows)
            state.counters["resting_share"] = double(resting) / double(rows);
    }
}
void BM_FireAnimEvents(benchmark::State& state) { run(state, &install_events); }
void BM_LodGate(benchmark::State& state) { run(state, &install_gate); }

BENCHMARK(BM_Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DriveAnimations)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FireAnimEvents)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LodGate)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
