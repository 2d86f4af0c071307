// Per-frame costs of the table code: the blended light at the camera (a continent with a few
// hundred light spheres, a dozen around the camera) and the garbling of one chat line.
#include <benchmark/benchmark.h>

#include "quarnel_formats/languages.hpp"
#include "quarnel_formats/light.hpp"

namespace {

using namespace quarnel_formats;

// Parameter set p owns a run of consecutive 1-based band ids: 18 colour and 6 float. Set 2
// therefore starts at colour band 19 and float band 7, and the 40 sets end at 720 and 240.
light::LightCatalog continent() {
    light::LightCatalog cat;
    for (uint32_t p = 1; p <= 40; ++p) {
        for (uint32_t k = 0; k < 18; ++k) {
            cat.color_bands[18 * (p - 1) + k + 1] = {{0, 720, 1440, 2160}, {0x102030, 0x405060, 0x708090, 0xA0B0C0}};
        }
        for (uint32_t k = 0; k < 6; ++k) cat.float_bands[6 * (p - 1) + k + 1] = {{0, 1440}, {100.0f, 36000.0f}};
    }
    cat.lights.push_back({1, 0, {}, 0, 0, {1, 2, 3, 4, 5}, true});
    // A 20 by 20 grid spaced 150 apart. Ids start at 2 because the light above holds 1, and 1 + i
    // % 40 keeps each reference within the 40 sets built above.
    for (uint32_t i = 0; i < 400; ++i) {
        const float x = static_cast<float>(i % 20) * 150.0f, y = static_cast<float>(i / 20) * 150.0f;
        cat.lights.push_back({i + 2, 0, {x, y, 0}, 60.0f, 240.0f, {1 + i % 40, 0, 0, 0, 0}, false});
    }
    return cat;
}

void BM_LightSampleBlended(benchmark::State& state) {
    const auto cat = continent();
    uint32_t t = 0;
    for (auto _ : state) {
        // The point lies 10 above grid light i = 210 (column 10, row 10). Nine grid centres are
        // within 240 of it: its own, four at 150 and four at about 212.
        auto a = cat.sample_blended(0, {1500.0f, 1500.0f, 10.0f}, t, false, light::Submersion::Dry, false);
        benchmark::DoNotOptimize(a);
        // 7 shares no factor with 2880, so t visits all 2880 values before repeating, including
        // those past the last colour key at 2160.
        t = (t + 7) % 2880;
    }
}
BENCHMARK(BM_LightSampleBlended);

void BM_GarbleChatLine(benchmark::State& state) {
    languages::LanguageWords words;
    for (const char* w : {"an", "ko", "lo", "nagga", "gabil", "thrakk", "kagg", "mog", "zug", "regas", "osh", "kil"}) {
        // The pool index must match the language argument 1 given to garble_chat below.
        words.pools[1].add(w);
    }
    const std::string line = "Hello there, would you like to join our group for the dungeon tonight? We need a healer!";
    for (auto _ : state) benchmark::DoNotOptimize(garble::garble_chat(words, 1, 120, line));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(line.size()));
}
BENCHMARK(BM_GarbleChatLine);

}  // namespace
BENCHMARK_MAIN();
