// The self-update's archive test: SHA-256 of a 64 MiB file read in pieces, beside the system's
// sha256sum over the same file in the same run (wall time, since sha256sum runs as a child process).
// Report: OurDigestOfTheFile as a ratio to Sha256sumOfTheFile; OurDigestInMemory times the digest alone.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "quarnel_app/arena/skarrow/update/common.hpp"
#include "quarnel_app/arena/skarrow/update/file.hpp"

namespace {

namespace update = quarnel_app::skarrow::update;

constexpr size_t kBytes = size_t{64} << 20;

const std::filesystem::path& archive() {
    static const std::filesystem::path path = [] {
        auto p = std::filesystem::temp_directory_path() / "quarnel-digest-bench.bin";
        std::vector<char> bytes(kBytes);
        std::mt19937_64 rng(91);
        for (size_t i = 0; i + 8 <= bytes.size(); i += 8) {
            const uint64_t v = rng();
            std::memcpy(bytes.data() + i, &v, 8);
        }
        std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return p;
    }();
    return path;
}

void OurDigestOfTheFile(benchmark::State& state) {
    const auto& path = archive();
    for (auto _ : state) benchmark::DoNotOptimize(update::sha256_of_file(path));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}
BENCHMARK(OurDigestOfTheFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The digest alone, of bytes already in memory.
void OurDigestInMemory(benchmark::State& state) {
    std::vector<uint8_t> bytes(kBytes, 0x5a);
    for (auto _ : state) benchmark::DoNotOptimize(update::sha256_hex(bytes));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}
BENCHMARK(OurDigestInMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

void Sha256sumOfTheFile(benchmark::State& state) {
    const auto& path = archive();
    for (auto _ : state) {
        const auto status = update::run_tool("/usr/bin/sha256sum", {path.string()});
        if (!status || *status != 0) {
            state.SkipWithError("sha256sum did not run");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}
BENCHMARK(Sha256sumOfTheFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove(archive(), ec);
    return 0;
}
