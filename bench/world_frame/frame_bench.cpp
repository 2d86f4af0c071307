// The world frame through the viewer's boot and camera path over the generated fixture
// installation, at 640 × 360 on the headless driver: wall and process-CPU milliseconds per frame
// (median, 95th percentile) and GPU milliseconds per render pass, with the camera still and along
// the viewer tests' check flight (which adds the tiles made resident per second and the worst
// stream pass), and the draw calls per frame. The baseline, measured in the same run, is a bare engine
// frame: window, render plug-ins and one HDR camera, nothing else. Each world subsystem that lands
// adds its cost to the figures.
#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench/shared/fixture_bench.hpp"
#include "engine/app/app.hpp"
#include "engine/app/default_plugins.hpp"
#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/plugin.hpp"
#include "engine/render/render_plugins.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_world/static_gx/store.hpp"
#include "quarnel_world/switches.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "quarnel_world/worldview/worldview.hpp"
#include "tests/fixtures/installation/installation.hpp"
#include "tests/worldview/harness/check_flight.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int kWarmup = 30;
constexpr int kFrames = 300;

double process_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

struct Figures {
    std::vector<double> wall, cpu;
    std::map<std::string, double> gpu_total;  // by pass label
    uint64_t draw_calls = 0;                  // over the timed frames
    bool timed = false;
};

// Steps the app's frames, timing the ones after the warm-up (`warm` runs between the two).
Figures step(engine::App& app, const std::function<void()>& warm = {}) {
    Figures f;
    for (int i = 0; i < kWarmup; ++i) app.update();
    if (warm) warm();
    engine::gpu::Device* dev = nullptr;
    if (auto* r = app.render_app())
        if (auto* d = r->world().res_mut_untracked<engine::render::RenderDevice>()) dev = &d->device;
    if (dev) {
        dev->set_pass_timing(true);
        f.timed = dev->pass_timing();
    }
    const uint64_t draws_before = dev ? dev->draw_calls() : 0;
    for (int i = 0; i < kFrames; ++i) {
        const double c0 = process_cpu_ms();
        const auto t0 = std::chrono::steady_clock::now();
        app.update();
        f.wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        f.cpu.push_back(process_cpu_ms() - c0);
        if (dev)
            for (auto& [label, ms] : dev->collect_pass_times()) f.gpu_total[label] += ms;
    }
    if (dev) f.draw_calls = dev->draw_calls() - draws_before;
    return f;
}

void report(benchmark::State& state, const Figures& f, const Figures* base) {
    state.counters["frame_ms_median"] = percentile(f.wall, 0.5);
    state.counters["frame_ms_p95"] = percentile(f.wall, 0.95);
    state.counters["cpu_ms_median"] = percentile(f.cpu, 0.5);
    state.counters["cpu_ms_p95"] = percentile(f.cpu, 0.95);
    if (base) {
        state.counters["ratio_to_baseline_median"] = percentile(f.wall, 0.5) / std::max(1e-9, percentile(base->wall, 0.5));
        state.counters["ratio_to_baseline_p95"] = percentile(f.wall, 0.95) / std::max(1e-9, percentile(base->wall, 0.95));
    }
    for (const auto& [label, total] : f.gpu_total) state.counters["gpu_ms " + label] = total / kFrames;
    state.counters["draw_calls_per_frame"] = double(f.draw_calls) / kFrames;
    // The static-geometry pass follows QUARNEL_STATIC_GX ("0" switches it off), read once per process:
    // run the program once with it and once without to compare.
    std::string label = quarnel_world::static_gx::enabled() ? "static-gx on" : "static-gx off (QUARNEL_STATIC_GX=0)";
    if (!f.timed) label += "; the driver offers no pass timing";
    state.SetLabel(label);
}

Figures baseline() {
    engine::App app;
    engine::platform::Window w;
    w.physical = {640, 360};
    w.present = engine::platform::PresentMode::AutoNoVsync;
    w.focused = false;
    app.add_plugins(engine::default_plugins());
    app.add_plugins(engine::render::window_render_plugins(w));
    engine::Camera cam;
    cam.hdr = true;
    app.world().spawn(cam, engine::Camera3d{}, engine::Transform{}, engine::GlobalTransform{});
    return step(app);
}

// The viewer over the fixture installation at the anchor the golden picture uses: still, or (the
// viewer tests' check flight, in a check run) flying out across the tiles and back, streaming as
// it goes. A fixed 50 ms frame step makes the flight the same path frame by frame in every run.
struct WorldRun {
    Figures frames;
    quarnel_world::terrain::StreamActivity stream;
    double flight_secs = 0;  // wall time of the timed frames
    // The stream counts are the timed frames'; the worst stream pass is the whole run's, the
    // first load included.
};

WorldRun world_frame(const fs::path& data, bool flight) {
    std::vector<std::pair<std::string, std::string>> vars{{"QUARNEL_DATA", data.string()},
                                                          {"QUARNEL_WIN", "640x360"},
                                                          {"QUARNEL_NOVSYNC", "1"},
                                                          {"QUARNEL_FIXED_DT", "50,0"},
                                                          {"QUARNEL_CAPTURE", "1"},
                                                          {"QUARNEL_CLOCK", "720"},
                                                          {"QUARNEL_WORLDVIEW_AT", flight ? "-533,-533,40" : "-266,-300,40"}};
    if (flight) vars.emplace_back("QUARNEL_WORLDVIEW_CHECK", "100000");
    // The scoped variables replace the environment: the pass's switch is handed through.
    if (auto gx = quarnel_world::switches::static_gx.var()) vars.emplace_back("QUARNEL_STATIC_GX", *gx);
    engine::env::ScopedEnv env(vars);
    engine::App app;
    bench_fixture::boot_viewer(app);
    if (flight) app.add_plugin("worldview_harness::flight_plugin", &worldview_harness::flight_plugin);
    WorldRun run;
    const quarnel_world::terrain::StreamActivity* activity = nullptr;
    quarnel_world::terrain::StreamActivity before;
    run.frames = step(app, [&] {
        // The warm-up has loaded the start: the stream figures count the timed frames only.
        if ((activity = app.world().res<quarnel_world::terrain::StreamActivity>())) before = *activity;
    });
    for (double ms : run.frames.wall) run.flight_secs += ms / 1000.0;
    if (activity) {
        run.stream = *activity;
        run.stream.tiles_built -= before.tiles_built;
        run.stream.tiles_dropped -= before.tiles_dropped;
        run.stream.tiles_requested -= before.tiles_requested;
    }
    quarnel_world::worldview::clear_faults();
    return run;
}

const fs::path& installation(benchmark::State& state) { return bench_fixture::installation(state, "quarnel-frame-bench"); }

void world_bench(benchmark::State& state, bool flight) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    engine::log::set_level(engine::log::Level::Warn);
    const fs::path& data = installation(state);
    Figures base;
    WorldRun world;
    for (auto _ : state) {
        base = baseline();
        world = world_frame(data, flight);
    }
    report(state, world.frames, &base);
    if (flight) {
        state.counters["tiles_resident_per_s"] = double(world.stream.tiles_built) / std::max(1e-9, world.flight_secs);
        state.counters["tiles_made_resident"] = world.stream.tiles_built;
        state.counters["tiles_dropped"] = world.stream.tiles_dropped;
        state.counters["worst_stream_ms"] = world.stream.worst_stream_ms;
    }
}

// Still at the golden picture's anchor.
void BM_WorldFrame(benchmark::State& state) { world_bench(state, false); }
// Along the check flight across the tiles.
void BM_WorldFrameFlight(benchmark::State& state) { world_bench(state, true); }
BENCHMARK(BM_WorldFrame)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorldFrameFlight)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_BaselineFrame(benchmark::State& state) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    engine::log::set_level(engine::log::Level::Warn);
    Figures base;
    for (auto _ : state) base = baseline();
    report(state, base, nullptr);
}
BENCHMARK(BM_BaselineFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
