// Loading the fixture models into M2 model assets: the whole loader on bytes in memory, against
// the format layer's own parse of the same file as the baseline, and the road through an archive
// and the asset server. models/s and bytes/s per size.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/assets/asset_app.hpp"
#include "quarnel_assets/m2/model.hpp"
#include "quarnel_assets/mpq_source.hpp"
#include "quarnel_m2/models/anim/animations.hpp"
#include "quarnel_m2/models/m2_batches.hpp"
#include "tests/fixtures/m2_builder.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace {

using quarnel_assets::m2::M2Model;

std::vector<uint8_t> model_of(int64_t bones) {
    quarnel_fixtures::M2SampleSize size;
    size.bones = uint32_t(bones);
    size.sequences = bones > 20 ? 40 : 3;
    size.keys_per_track = bones > 20 ? 8 : 4;
    size.quads = uint32_t(std::max<int64_t>(bones, 4));
    return quarnel_fixtures::m2_sample_model(260, size);
}

void report(benchmark::State& state, size_t bytes) {
    state.counters["models/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

struct Server {
    engine::World world;
    engine::AssetServer* server;
    Server() {
        server = &world.insert_resource(engine::AssetServer());
        engine::init_asset<M2Model>(world);
        engine::init_asset<engine::AnimationClip>(world);
        engine::init_asset<engine::AnimationGraph>(world);
        engine::init_asset<engine::SkinnedMeshInverseBindposes>(world);
        engine::init_asset<engine::Image>(world);
    }
};

// Baseline: what the format layer alone reads of the file (submeshes and sequences).
void BM_FormatParse(benchmark::State& state) {
    const auto file = model_of(state.range(0));
    for (auto _ : state) {
        auto subs = quarnel_m2::models::m2_batches::parse_m2_render_submeshes(file, "", {});
        benchmark::DoNotOptimize(subs);
        auto anims = quarnel_m2::models::anim::parse_m2_animations(file);
        benchmark::DoNotOptimize(anims);
    }
    report(state, file.size());
}
BENCHMARK(BM_FormatParse)->Arg(6)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_LoadM2Model(benchmark::State& state) {
    const auto file = model_of(state.range(0));
    auto s = std::make_unique<Server>();
    int64_t n = 0;
    for (auto _ : state) {
        if (++n % 256 == 0) {  // the server's records of failed texture loads pile up
            state.PauseTiming();
            s = std::make_unique<Server>();
            state.ResumeTiming();
        }
        engine::LoadContext ctx(s->server->state(), "mpq://bench/x.m2");
        auto m = quarnel_assets::m2::load_m2_model(file, ctx);
        benchmark::DoNotOptimize(m);
    }
    report(state, file.size());
}
BENCHMARK(BM_LoadM2Model)->Arg(6)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Through the "mpq" source: read out of the archive, load, and store with its sub-assets.
void BM_LoadThroughArchive(benchmark::State& state) {
    const auto file = model_of(state.range(0));
    quarnel_fixtures::MemoryChain data;
    data.archive("model.MPQ", {{"Bench\\X.m2", file}});
    auto chain = data.shared();
    for (auto _ : state) {
        state.PauseTiming();
        auto s = std::make_unique<Server>();
        s->server->register_source("mpq", [chain] { return std::make_unique<quarnel_assets::MpqAssetReader>(chain); });
        s->server->register_loader(quarnel_assets::m2::M2ModelLoader{});
        state.ResumeTiming();
        auto h = s->server->load<M2Model>("mpq://bench/x.m2");
        s->server->wait_idle();
        s->server->apply(s->world);
        benchmark::DoNotOptimize(h);
        state.PauseTiming();
        s.reset();
        state.ResumeTiming();
    }
    report(state, file.size());
}
BENCHMARK(BM_LoadThroughArchive)->Arg(6)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
