// The booths' share of a world frame. The viewer boots over the fixture installation at 640 × 360
// on the headless driver with the portrait plug-in, in the portrait test mode with the fixture's
// creature model: once it has loaded, the bake test puts the model into the fourteen portrait
// booths and the paper doll, and the gating keeps every booth camera rendering. The five booths the
// bake leaves empty (inspection, pet, stable, pre-game scene, dressing room) are taken out of the
// gating and switched off for the whole run.
//
// Each iteration times blocks of frames in turn: the fifteen booths live, then every booth gated
// off (their cameras taken out of the gating and inactive, as the gating leaves a booth nothing
// wants), the same world and camera in both. Reported: the median frame of each, their ratio, and
// the machine's one-minute load average at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "bench/shared/fixture_bench.hpp"
#include "engine/app/app.hpp"
#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/query.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/hierarchy.hpp"
#include "quarnel_app/game/portrait/booths.hpp"
#include "quarnel_app/game/portrait/plugin.hpp"
#include "quarnel_world/worldview/worldview.hpp"
#include "tests/fixtures/installation/installation.hpp"

namespace {

namespace fs = std::filesystem;
namespace portrait = quarnel_app::portrait;

constexpr int kLoadFrames = 2000;   // at most, until the world around the camera has loaded
constexpr int kBakeFrames = 600;    // at most, until the bake filled the booths
constexpr int kBlockFrames = 24;    // timed frames per block
constexpr int kSwitchFrames = 3;    // frames after a switch that are not timed

// The booths the bake fills: the fourteen portraits and the paper doll.
constexpr std::array<std::string_view, 15> kLive = {"player",    "target",    "targettarget", "pet",       "npc",
                                                    "party1",    "party2",    "party3",       "party4",    "partypet1",
                                                    "partypet2", "partypet3", "partypet4",    "LOOT",      "paperdoll"};

bool live_booth(std::string_view name) { return std::find(kLive.begin(), kLive.end(), name) != kLive.end(); }

using bench_fixture::median;

using bench_fixture::timed_update;

using bench_fixture::load_average;

// The cameras the gating drives, by booth name, with those the bench took out of it.
struct BoothCameras {
    std::vector<std::pair<engine::Entity, std::string>> all;

    void collect(engine::World& w) {
        for (auto [e, cam] : w.query<engine::Entity, const portrait::BoothCam&>()) all.emplace_back(e, cam.name);
    }
    // Takes the camera out of the gating and switches it off.
    static void gate_off(engine::World& w, engine::Entity e) {
        w.remove<portrait::BoothCam>(e);
        if (auto* cam = w.get_mut<engine::Camera>(e)) cam->active = false;
    }
    // The fifteen back under the gating (which renders them every frame in the test mode), or off.
    void set_live(engine::World& w, bool live) {
        for (const auto& [e, name] : all) {
            if (!live_booth(name)) continue;
            if (live) w.insert(e, portrait::BoothCam{name});
            else gate_off(w, e);
        }
    }
};

// Whether every booth of the fifteen holds the baked model.
bool baked(engine::World& w) {
    const auto* booths = w.res<portrait::Booths>();
    if (!booths || booths->map.empty()) return false;
    for (const std::string_view name : kLive) {
        const portrait::Booth* b = booths->find(name);
        const auto* kids = b ? w.get<engine::Children>(b->stage) : nullptr;
        if (!kids || kids->begin() == kids->end()) return false;
    }
    return true;
}

const fs::path& installation(benchmark::State& state) { return bench_fixture::installation(state, "quarnel-booths-bench"); }

void BM_BoothsLiveVersusGatedOff(benchmark::State& state) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    engine::log::set_level(engine::log::Level::Warn);
    const fs::path& data = installation(state);
    if (data.empty()) return;
    engine::env::ScopedEnv env(bench_fixture::viewer_vars(
        data, {{"QUARNEL_NO_PARTICLES", "1"},
               {"QUARNEL_PORTRAIT_TEST", std::string(quarnel_fixtures::installation::kCreatureModel)}}));
    engine::App app;
    bench_fixture::boot_viewer(app);
    app.add_plugin(portrait::PortraitPlugin{});
    engine::World& w = app.world();

    int ready = 0;
    for (int i = 0; i < kLoadFrames && ready < 10; ++i) {
        app.update();
        ready = quarnel_world::worldview::world_loaded(w) ? ready + 1 : 0;
    }
    if (ready < 10) {
        state.SkipWithError("the world never loaded");
        return;
    }
    for (int i = 0; i < kBakeFrames && !baked(w); ++i) app.update();
    if (!baked(w)) {
        state.SkipWithError("the bake test never filled the fifteen booths");
        return;
    }
    BoothCameras cameras;
    cameras.collect(w);
    for (const auto& [e, name] : cameras.all)
        if (!live_booth(name)) BoothCameras::gate_off(w, e);

    std::vector<double> live, gated;
    for (auto _ : state) {
        for (const bool on : {true, false}) {
            cameras.set_live(w, on);
            for (int i = 0; i < kSwitchFrames; ++i) app.update();
            for (int i = 0; i < kBlockFrames; ++i) (on ? live : gated).push_back(timed_update(app));
        }
    }
    size_t active = 0;
    cameras.set_live(w, true);
    app.update();
    for (const auto& [e, name] : cameras.all)
        if (const auto* cam = w.get<engine::Camera>(e); cam && cam->active) ++active;

    const double live_ms = median(live), gated_ms = median(gated);
    state.counters["live_frame_ms"] = live_ms;
    state.counters["gated_off_frame_ms"] = gated_ms;
    state.counters["ratio_live_to_gated_off"] = live_ms / std::max(1e-9, gated_ms);
    state.counters["live_booths"] = double(active);
    state.counters["load_1min"] = load_average();
    quarnel_world::worldview::clear_faults();
}
BENCHMARK(BM_BoothsLiveVersusGatedOff)->Iterations(8)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
