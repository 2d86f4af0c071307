// Warm-up time to settle: the viewer boots over the fixture installation at 640 × 360 on the
// headless driver with the warm-up's plug-in, loads the world with the cover down, then raises the
// cover and steps frames until the warm-up releases it (every rig revealed, the pipeline cache
// settled). The baseline, measured in the same run, is an unchanged frame of the same application
// once the pass has finished (median over the frames after the release).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/shared/fixture_bench.hpp"
#include "engine/app/app.hpp"
#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/query.hpp"
#include "engine/render/plugin.hpp"
#include "quarnel_app/session/loading_screen.hpp"
#include "quarnel_app/game/pipe_warm.hpp"
#include "quarnel_app/game/pipe_warm/watch.hpp"
#include "quarnel_world/worldview/worldview.hpp"
#include "tests/fixtures/installation/installation.hpp"

namespace {

namespace fs = std::filesystem;
namespace pipe_warm = quarnel_app::pipe_warm;

constexpr int kLoadFrames = 30;     // the world loads with the cover down
constexpr int kMaxCoverFrames = 5000;
constexpr int kSteadyFrames = 60;

using bench_fixture::median;

struct Settle {
    int frames = 0;
    double secs = 0;
    double steady_ms = 0;
    uint64_t rigs = 0, pipelines = 0;
    bool released = false, done = false;
};

using bench_fixture::timed_update;

Settle settle(const fs::path& data) {
    engine::env::ScopedEnv env(bench_fixture::viewer_vars(data));
    engine::App app;
    bench_fixture::boot_viewer(app);
    app.add_plugin(std::make_unique<engine::FnPlugin>("quarnel_app::pipe_warm::plugin", &pipe_warm::plugin));
    auto& w = app.world();
    w.insert_resource(quarnel_app::loading_screen::EntryCover{});
    for (int i = 0; i < kLoadFrames; ++i) app.update();

    Settle s;
    const auto t0 = std::chrono::steady_clock::now();
    for (; s.frames < kMaxCoverFrames; ++s.frames) {
        w.res_mut<quarnel_app::loading_screen::EntryCover>()->frames += 1;
        app.update();
        const auto& pass = *w.res<pipe_warm::WarmPass>();
        if (!s.rigs) s.rigs = w.query<engine::Entity, engine::With<pipe_warm::WarmRig>>().count();
        if (pass.started_at && pass.released) break;
    }
    s.secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    s.released = w.res<pipe_warm::WarmPass>()->released;
    s.done = w.res<pipe_warm::WarmPass>()->done;
    s.pipelines = w.res<pipe_warm::PipeWatch>()->shared->total.load();

    std::vector<double> steady;
    for (int i = 0; i < kSteadyFrames; ++i) {
        w.res_mut<quarnel_app::loading_screen::EntryCover>()->frames += 1;
        steady.push_back(timed_update(app));
    }
    s.steady_ms = median(steady);
    quarnel_world::worldview::clear_faults();
    return s;
}

const fs::path& installation(benchmark::State& state) { return bench_fixture::installation(state, "quarnel-warm-bench"); }

void BM_WarmUpTimeToSettle(benchmark::State& state) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    engine::log::set_level(engine::log::Level::Warn);
    const fs::path& data = installation(state);
    Settle s;
    for (auto _ : state) s = settle(data);
    if (!s.released) state.SkipWithError("the warm-up never released the cover");
    state.counters["settle_s"] = s.secs;
    state.counters["settle_frames"] = s.frames;
    state.counters["steady_frame_ms"] = s.steady_ms;
    state.counters["ratio_settle_to_steady_frame"] = s.secs * 1000.0 / std::max(1e-9, s.steady_ms);
    state.counters["rigs"] = double(s.rigs);
    state.counters["pipelines"] = double(s.pipelines);
    state.SetLabel(s.done ? "completed" : "timed out");
}
BENCHMARK(BM_WarmUpTimeToSettle)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
