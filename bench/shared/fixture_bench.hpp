// What the benchmarks over the fixture installation share: the installation, written once per
// process, the world viewer booted over it, the timing of samples and their median, and the
// machine's load to report beside the figures.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/env.hpp"
#include "quarnel_world/worldview/worldview.hpp"
#include "tests/fixtures/installation/installation.hpp"

namespace bench_fixture {

// The fixture installation under a temporary folder named after `tag`, written at the first call;
// an empty path (and the benchmark marked as failed) when it could not be written.
inline const std::filesystem::path& installation(benchmark::State& state, std::string_view tag) {
    static std::map<std::string, std::filesystem::path, std::less<>> written;
    static const std::filesystem::path none;
    auto at = written.find(tag);
    if (at == written.end()) {
        auto data = quarnel_fixtures::installation::write_temp_installation(std::string(tag));
        at = written.emplace(std::string(tag), data ? *data : std::filesystem::path()).first;
    }
    if (at->second.empty()) {
        state.SkipWithError("the fixture installation could not be written");
        return none;
    }
    return at->second;
}

// The viewer's settings over `data`: a 640 × 360 window without vsync at noon, over the fixture's
// entry point, followed by `extra`.
inline std::vector<std::pair<std::string, std::string>> viewer_vars(const std::filesystem::path& data,
                                                                    std::vector<std::pair<std::string, std::string>> extra = {}) {
    std::vector<std::pair<std::string, std::string>> vars = {{"QUARNEL_DATA", data.string()},
                                                             {"QUARNEL_WIN", "640x360"},
                                                             {"QUARNEL_NOVSYNC", "1"},
                                                             {"QUARNEL_CLOCK", "720"},
                                                             {"QUARNEL_WORLDVIEW_AT", "-266,-300,40"}};
    for (auto& v : extra) vars.push_back(std::move(v));
    return vars;
}

// The world viewer booted into `app` as the benchmarks' build.
inline void boot_viewer(engine::App& app) {
    quarnel_world::worldview::boot(app, {"0.0.1", "bench", "bench", "bench", "", "bench", "", false});
}

// The median of the samples; 0 for none.
inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The milliseconds `f` takes.
template <class F>
double timed_ms(F&& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// The milliseconds one frame of `app` takes.
inline double timed_update(engine::App& app) {
    return timed_ms([&] { app.update(); });
}

// The one-minute load average.
inline double load_average() {
    std::ifstream in("/proc/loadavg");
    double one = 0;
    in >> one;
    return one;
}

}  // namespace bench_fixture
