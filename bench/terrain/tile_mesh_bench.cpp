// Terrain tile meshes built per second from a full synthetic ADT tile: 256 chunks with four texture
// layers, alpha and shadow maps and a water instance each.
#include <benchmark/benchmark.h>

#include "quarnel_formats/terrain/tile_mesh.hpp"
#include "tests/fixtures/chunk_writer.hpp"

namespace {

void BM_AdtToTileMesh(benchmark::State& state) {
    const auto bytes = quarnel_fixtures::synthetic_adt_tile(32, 32, 4, true);
    for (auto _ : state) {
        auto tile = quarnel_formats::terrain::adt_to_tile_mesh(bytes);
        benchmark::DoNotOptimize(tile);
    }
    state.counters["tiles_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_AdtToTileMesh)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
