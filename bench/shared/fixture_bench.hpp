// What the benchmarks over the fixture installation share: the installation, written once per
// process, and the machine's load to report beside the figures.
#pragma once

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>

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

// The one-minute load average.
inline double load_average() {
    std::ifstream in("/proc/loadavg");
    double one = 0;
    in >> one;
    return one;
}

}  // namespace bench_fixture
