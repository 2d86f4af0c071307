// Parsing throughput of large synthetic models: thousands of bones, many sequences and tracks.
// The byte rate must stay flat as the model grows (parsing is linear in the file size).
#include <benchmark/benchmark.h>

#include "quarnel_m2/model.hpp"
#include "quarnel_m2/models/anim/animations.hpp"
#include "quarnel_m2/models/anim/global_bones.hpp"
#include "quarnel_m2/models/m2_batches.hpp"
#include "quarnel_m2/particles.hpp"
#include "quarnel_m2/skin.hpp"
#include "tests/fixtures/m2_builder.hpp"

namespace {

std::vector<uint8_t> model_of(int64_t bones) {
    quarnel_fixtures::M2SampleSize size;
    size.bones = uint32_t(bones);
    size.sequences = 40;
    size.keys_per_track = 8;
    size.quads = uint32_t(bones);
    return quarnel_fixtures::m2_sample_model(260, size);
}

void report(benchmark::State& state, size_t bytes) {
    state.counters["models/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void BM_ParseM2(benchmark::State& state) {
    const auto file = model_of(state.range(0));
    for (auto _ : state) {
        auto m = quarnel_m2::parse_m2(file);
        benchmark::DoNotOptimize(m);
        auto s = m->parse_embedded_skin(file, 0);
        benchmark::DoNotOptimize(s);
    }
    report(state, file.size());
}
BENCHMARK(BM_ParseM2)->Arg(500)->Arg(2000)->Arg(8000);

// What a model load reads: the container, the submeshes, every sequence's bone keys and the
// global-sequence bones.
void BM_LoadModelRecords(benchmark::State& state) {
    const auto file = model_of(state.range(0));
    for (auto _ : state) {
        auto subs = quarnel_m2::models::m2_batches::parse_m2_render_submeshes(file, "", {});
        benchmark::DoNotOptimize(subs);
        auto anims = quarnel_m2::models::anim::parse_m2_animations(file);
        benchmark::DoNotOptimize(anims);
        auto global = quarnel_m2::models::anim::parse_m2_global_sequence_bones(file);
        benchmark::DoNotOptimize(global);
    }
    report(state, file.size());
}
BENCHMARK(BM_LoadModelRecords)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

// Hostile models whose records all point at the same bytes: the work budget keeps each reader
// linear in the file, so these byte rates stay of the order of the plain parse above.
void BM_SharedBytes(benchmark::State& state) {
    using quarnel_fixtures::M2SharedBytes;
    struct Case {
        const char* name;
        M2SharedBytes kind;
        uint32_t records, shared;
        void (*read)(quarnel_m2::Bytes);
    };
    static const Case cases[] = {
        {"parse_m2 colours", M2SharedBytes::Colors, 4000, 8000,
         [](quarnel_m2::Bytes b) { benchmark::DoNotOptimize(quarnel_m2::parse_m2(b)); }},
        {"parse_m2 texture names", M2SharedBytes::TextureNames, 12000, 100000,
         [](quarnel_m2::Bytes b) { benchmark::DoNotOptimize(quarnel_m2::parse_m2(b)); }},
        {"animations", M2SharedBytes::BoneTracks, 2000, 4000,
         [](quarnel_m2::Bytes b) { benchmark::DoNotOptimize(quarnel_m2::models::anim::parse_m2_animations(b)); }},
        {"render submeshes", M2SharedBytes::Batches, 8000, 60000,
         [](quarnel_m2::Bytes b) {
             benchmark::DoNotOptimize(quarnel_m2::models::m2_batches::parse_m2_render_submeshes(b, "", {}));
         }},
        {"slots over long curves", M2SharedBytes::SequenceSlots, 4000, 20000,
         [](quarnel_m2::Bytes b) {
             benchmark::DoNotOptimize(quarnel_m2::models::m2_batches::parse_m2_render_submeshes(b, "", {}));
             benchmark::DoNotOptimize(quarnel_m2::particles::parse_m2_particle_emitters(b));
         }},
    };
    const Case& c = cases[state.range(0)];
    state.SetLabel(c.name);
    const auto file = quarnel_fixtures::m2_shared_bytes_model(c.kind, c.records, c.shared);
    for (auto _ : state) c.read(file);
    report(state, file.size());
}
BENCHMARK(BM_SharedBytes)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
