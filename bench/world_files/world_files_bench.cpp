// World files from the generated installation: ADT tiles loaded and packed (per second, against
// the format layer's own parse of the same tile as the baseline), and BLP textures decoded and
// prepared for upload (MB/s of file bytes, against the format decoder alone), with and without
// block-compressed upload; plus the same textures uploaded to a headless GL device when one can
// be made (SDL_VIDEODRIVER=offscreen).
#include <benchmark/benchmark.h>

#include <map>
#include <optional>

#include "engine/platform/platform.hpp"
#include "engine/render/gpu/device.hpp"
#include "quarnel_assets/adt.hpp"
#include "quarnel_assets/blp.hpp"
#include "quarnel_assets/gpu_blp.hpp"
#include "quarnel_formats/terrain/tile_mesh.hpp"
#include "tests/fixtures/installation/installation.hpp"

namespace {

namespace inst = quarnel_fixtures::installation;
using namespace quarnel_assets;

// Copies the generated installation into memory once, so that the benchmarks time parsing,
// decoding and upload and not disk access. The file map serves the tile builder's reads, while one
// tile and the set of ground textures are picked out as fixed inputs. Each benchmark that can use
// block compression publishes that choice through gpu_blp before its loop and resets it
// afterwards, because the setting is shared beyond the single benchmark. The upload benchmark also
// needs a device, which is created on first use and kept for later runs.
struct Files {
    std::map<std::string, std::vector<uint8_t>> by_url;  // "mpq://lower/case/path"
    std::vector<uint8_t> tile;
    std::vector<std::vector<uint8_t>> ground;  // the "_s" DXT5 textures, 256 × 256
    Files() {
        for (const auto& a : inst::archives())
            for (const auto& f : a.files) {
                std::string url = "mpq://";
                for (char c : f.name) url.push_back(c == '\\' ? '/' : (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c);
                // Assignment rather than insert: when two archives hold the same path, the later
                // one in the list wins.
                by_url[url] = f.data;
            }
        // at() throws if the fixture lacks the tile, so a wrong path fails here and not as an
        // empty input.
        tile = by_url.at(adt::mpq_url(adt::normalize_path(inst::adt_path(inst::kFirstTile, inst::kFirstTile))));
        for (const auto& t : inst::ground_textures()) {
            const auto n = adt::normalize_path(t);
            // Replaces the four-character extension: "a/b.blp" becomes "a/b_s.blp".
            ground.push_back(by_url.at(adt::mpq_url(n.substr(0, n.size() - 4) + "_s.blp")));
        }
    }
};
const Files& files() {
    static Files f;
    return f;
}

// Counts file bytes, not decoded ones, so throughput stays comparable between BC and RGBA8 runs
// whose output sizes differ.
size_t ground_bytes() {
    size_t n = 0;
    for (const auto& g : files().ground) n += g.size();
    return n;
}

void BM_AdtFormatParse(benchmark::State& state) {
    const auto& f = files();
    for (auto _ : state) benchmark::DoNotOptimize(quarnel_formats::terrain::adt_to_tile_mesh(f.tile));
    // kIsRate divides the count by the elapsed time: 500 iterations in 2 s read as 250 tiles/s.
    state.counters["tiles/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_AdtLoadAndPack(benchmark::State& state) {
    gpu_blp::reset_for_tests();
    // The argument picks the path: 1 publishes block-compression support, 0 withholds it. This has
    // to happen before the loop, and after the reset that clears the previous run's choice.
    gpu_blp::publish_bc_support(state.range(0) != 0);
    const auto& f = files();
    // Returns a copy of the stored bytes, so the copying counts towards the tile's time. A path
    // that is not in the map gives nullopt.
    const adt::FileReader read = [&f](std::string_view url) -> std::optional<std::vector<uint8_t>> {
        auto it = f.by_url.find(std::string(url));
        if (it == f.by_url.end()) return std::nullopt;
        return it->second;
    };
    for (auto _ : state) benchmark::DoNotOptimize(adt::build_tile(f.tile, "mpq://bench.adt", read));
    state.counters["tiles/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(state.range(0) ? "BC" : "RGBA8");
    gpu_blp::reset_for_tests();
}

void BM_BlpFormatDecode(benchmark::State& state) {
    for (auto _ : state)
        for (const auto& g : files().ground) benchmark::DoNotOptimize(quarnel_formats::blp_bytes_to_native_chain(g));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(ground_bytes()));
}

void BM_BlpWorldArt(benchmark::State& state) {
    gpu_blp::reset_for_tests();
    gpu_blp::publish_bc_support(state.range(0) != 0);
    for (auto _ : state)
        for (const auto& g : files().ground) benchmark::DoNotOptimize(blp::load_blp_image(g, blp::BlpVariant::WorldArt, "mpq://x.blp"));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(ground_bytes()));
    state.SetLabel(state.range(0) ? "BC" : "RGBA8");
    gpu_blp::reset_for_tests();
}

// Each member depends on the one before it. Members are destroyed in reverse order, so the device
// goes before its window and the window before the platform.
struct Gpu {
    std::optional<engine::platform::Platform> platform;
    std::optional<engine::platform::NativeWindow> window;
    std::optional<engine::gpu::Device> device;
};
// Setup is tried once per process and its outcome kept, failure included. A step that fails
// returns early and leaves the later members empty, so callers need only test device.
Gpu& gpu() {
    static Gpu g = [] {
        Gpu out;
        auto p = engine::platform::Platform::init();
        if (!p) return out;
        out.platform.emplace(std::move(*p));
        engine::platform::Window desc;
        desc.title = "bench";
        desc.physical = {16, 16};
        desc.focused = false;
        desc.present = engine::platform::PresentMode::AutoNoVsync;
        auto w = out.platform->open_window(desc);
        if (!w) return out;
        out.window.emplace(std::move(*w));
        auto d = engine::gpu::Device::create(*out.window);
        if (d) out.device.emplace(std::move(*d));
        return out;
    }();
    return g;
}

// Decode, prepare and upload every level, then wait for the driver (a 1-byte readback).
void BM_BlpDecodeAndUpload(benchmark::State& state) {
    auto& g = gpu();
    if (!g.device) {
        state.SkipWithError("no GL device");
        return;
    }
    // BC needs both the argument and the driver's support. Without that support the run for 1 does
    // the same work as the run for 0, and the label, taken from this value, says RGBA8 for both.
    const bool bc = state.range(0) != 0 && g.device->caps().bc;
    gpu_blp::reset_for_tests();
    gpu_blp::publish_bc_support(bc);
    for (auto _ : state) {
        for (const auto& bytes : files().ground) {
            auto img = blp::load_blp_image(bytes, blp::BlpVariant::WorldArt, "mpq://x.blp");
            std::vector<std::span<const uint8_t>> levels;
            uint64_t at = 0;
            // Levels lie back to back in one buffer, so each offset is the sum of the sizes before
            // it. For a 256 × 256 RGBA8 image, level 0 takes 262144 bytes, level 1 starts there
            // with 65536, and level 2 starts at 327680. The clamp to 1 keeps a side from reaching
            // zero: 64 >> 7 would be 0. The spans point into img, which must live until the
            // texture call.
            for (uint32_t m = 0; m < img->desc.mips; ++m) {
                const uint64_t n = engine::gpu::region_bytes(img->desc.fmt, std::max(1u, img->desc.w >> m),
                                                             std::max(1u, img->desc.h >> m));
                levels.emplace_back(img->data.data() + at, size_t(n));
                at += n;
            }
            auto tex = g.device->texture(img->desc, levels);
            benchmark::DoNotOptimize(tex);
        }
        // Submitted once for the whole set, inside the timed loop, so the cost is spread over all
        // the textures.
        g.device->queue().submit();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(ground_bytes()));
    state.SetLabel(bc ? "BC" : "RGBA8");
    gpu_blp::reset_for_tests();
}

BENCHMARK(BM_AdtFormatParse)->Unit(benchmark::kMillisecond);
// The arguments arrive as state.range(0), so the BC run comes first and the RGBA8 run second.
BENCHMARK(BM_AdtLoadAndPack)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlpFormatDecode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlpWorldArt)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlpDecodeAndUpload)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
