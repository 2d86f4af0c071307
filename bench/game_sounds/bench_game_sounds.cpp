// The game sounds' per-frame cost for a crowd of 300 animated units, living creatures with a voiced
// display: the whole sound plug-in (every game-sound module it assembles, over the fixture
// installation's tables and sounds, with an offline mixer) in the world, beside the same crowd's animation driver and event firing alone. Both apps
// step in the same iteration; the counters give each frame's milliseconds and the sound systems'
// share as a ratio to the driver's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "engine/anim/player.hpp"
#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/state.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/creature_anim/anim_events.hpp"
#include "quarnel_app/game/creature_anim/driver.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/game_plugins.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/player/player.hpp"
#include "quarnel_app/game/sound.hpp"
#include "quarnel_app/game/sound/mixer.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/rig_anim/pose.hpp"
#include "quarnel_world/view.hpp"
#include "bench/shared/crowd.hpp"
#include "quarnel_app/tests/game/sound/sound_world.hpp"
#include "tests/fixtures/installation/game_sounds_creature.hpp"
#include "tests/fixtures/installation/installation.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace {

namespace ca = quarnel_app::creature_anim;
using quarnel_assets::model::anims::ModelAnimations;
constexpr int kUnits = 300;
constexpr size_t kJoints = 40;

// Stand, walk, run, attack and death clips, each with footsteps, a swing and a vocal marker.
ModelAnimations unit_clips() {
    return bench_shared::unit_clips({"$FSD", "$FSD", "$CSS", "$FD1", "$DTH"}, 0.15f, {0, 4, 5, 16, 17, 25, 26, 1, 8, 9, 37, 38, 39});
}

using quarnel_app_test::sound_world::offline_mixer;
using quarnel_app_test::sound_world::sound_chain;

void advance_seeks(engine::Query<engine::Mut<engine::AnimationPlayer>> players) {
    for (auto [p] : players)
        for (auto& [n, a] : p.edit().playing_animations_mut()) {
            a.seek_time += 1.0f / 60.0f;
            if (a.seek_time >= 1.0f) a.seek_time -= 1.0f;
        }
}

// The crowd with its driver and events; with `sound`, the whole sound plug-in in the world too.
struct Crowd {
    engine::App app;
    std::shared_ptr<quarnel_fixtures::MemoryChain> data;
    double now = 0;
    explicit Crowd(bool sound) {
        app.world().insert_resource(engine::FrameTime{});
        app.world().insert_resource(quarnel_assets::anim_rng::AnimRng{99});
        bench_shared::add_driver_messages(app);
        app.world().spawn(quarnel_world::view::WorldCamera{}, engine::Projection{}, engine::GlobalTransform{});
        const ModelAnimations clips = unit_clips();
        for (int i = 0; i < kUnits; ++i) {
            const engine::Entity unit = bench_shared::spawn_unit(
                app.world(), clips,
                engine::Transform::from_translation(glm::vec3(float(i % 20) * 2.0f - 20.0f, 0.0f, -5.0f - float(i / 20) * 2.0f)),
                i % 3 == 0, kJoints);
            // Every unit a living server creature with a voiced display, in both crowds alike.
            app.world().insert(unit, quarnel_app::net::NetEntity{quarnel_app::net::EntityKind::Unit,
                                                                 quarnel_fixtures::installation::kVoicedDisplay});
            app.world().insert(unit,
                               quarnel_app::net::ObjectStore{quarnel_app::net::ObjectFields::from_pairs({{22, 100}, {28, 100}})});
        }
        app.add_systems(engine::Update, engine::group(engine::system("advance_seeks", &advance_seeks),
                                                      engine::system("drive", &ca::driver::drive_animations),
                                                      engine::system("events", &ca::events::fire_anim_events))
                                            .chain());
        if (sound) {
            data = sound_chain();
            app.world().insert_resource(
                quarnel_assets::WorldAssets(std::shared_ptr<const quarnel_formats::chain::Chain>(data, &data->chain())));
            quarnel_app::player::Player player;
            player.inactive = false;
            app.world().insert_resource(std::move(player));
            engine::init_state(app.world(), quarnel_app::char_select::ClientState::InWorld);
            app.add_plugin(quarnel_app::sound::SoundPlugin{&offline_mixer});
        }
        frame();
    }
    // One frame; answers its wall time in milliseconds.
    double frame() {
        now += 1.0 / 60.0;
        app.world().res_mut<engine::FrameTime>()->advance_to(engine::duration_from_secs(now),
                                                             engine::duration_from_secs(1.0 / 60.0));
        const auto start = std::chrono::steady_clock::now();
        app.update();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
};

void BM_GameSoundsBesideTheDriver(benchmark::State& state) {
    engine::log::set_level(engine::log::Level::Warn);
    Crowd driver(false);
    Crowd with_sound(true);
    double driver_ms = 0, with_sound_ms = 0;
    for (auto _ : state) {
        const double d = driver.frame();
        const double w = with_sound.frame();
        driver_ms += d;
        with_sound_ms += w;
        state.SetIterationTime(std::max(0.0, w - d) / 1000.0);
    }
    const double n = double(state.iterations());
    state.counters["driver_ms"] = driver_ms / n;
    state.counters["with_sound_ms"] = with_sound_ms / n;
    state.counters["sound_ms"] = (with_sound_ms - driver_ms) / n;
    state.counters["sound_to_driver"] = driver_ms > 0 ? (with_sound_ms - driver_ms) / driver_ms : 0.0;
}

BENCHMARK(BM_GameSoundsBesideTheDriver)->UseManualTime()->Iterations(3000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
