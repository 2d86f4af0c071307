// One compose of the arena minimap's picture at the widest zoom: four cached tiles, the disc mask,
// the hero's arrow and 171 foes in range. The baseline is the least the picture needs: the same
// 192 × 192 loop reading four texels of one tile per pixel and interpolating them, with no mask,
// tile seams, arrow or dots. The compose runs twelve times a second, so a ratio near 1 means the
// layering costs little beside the sampling itself.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "quarnel_app/arena/skarrow/minimap.hpp"

namespace {

namespace mm = quarnel_app::skarrow::minimap;

std::vector<std::uint8_t> tile(std::uint8_t seed) {
    std::vector<std::uint8_t> px(std::size_t(mm::kTileSide) * mm::kTileSide * 4);
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = std::uint8_t(i * 7 + seed);
    return px;
}

mm::Rgba sprite(std::uint32_t side, bool round) {
    mm::Rgba r{{}, side, side};
    for (std::uint32_t y = 0; y < side; ++y)
        for (std::uint32_t x = 0; x < side; ++x) {
            const float dx = float(x) + 0.5f - float(side) / 2, dy = float(y) + 0.5f - float(side) / 2;
            const bool in = !round || std::sqrt(dx * dx + dy * dy) < float(side) / 2;
            r.pixels.insert(r.pixels.end(), {200, 100, 50, std::uint8_t(in ? 255 : 0)});
        }
    return r;
}

void BM_PlainSampling(benchmark::State& state) {
    const auto src = tile(1);
    std::vector<std::uint8_t> out(mm::kPixelBytes);
    float ox = 17.25f;
    for (auto _ : state) {
        for (std::uint32_t r = 0; r < mm::kSide; ++r)
            for (std::uint32_t c = 0; c < mm::kSide; ++c) {
                const float sx = float(c) * 1.1f + ox, sy = float(r) * 1.1f + ox;
                const auto gx = std::int32_t(sx), gy = std::int32_t(sy);
                const float fx = sx - float(gx), fy = sy - float(gy);
                const std::size_t i00 = (std::size_t(gy) * mm::kTileSide + std::size_t(gx)) * 4;
                const std::size_t i01 = i00 + std::size_t(mm::kTileSide) * 4;
                std::uint8_t* o = &out[(std::size_t(r) * mm::kSide + c) * 4];
                for (std::size_t ch = 0; ch < 3; ++ch) {
                    const float top = float(src[i00 + ch]) + (float(src[i00 + 4 + ch]) - float(src[i00 + ch])) * fx;
                    const float bottom = float(src[i01 + ch]) + (float(src[i01 + 4 + ch]) - float(src[i01 + ch])) * fx;
                    o[ch] = std::uint8_t(top + (bottom - top) * fy);
                }
                o[3] = 255;
            }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

void BM_Compose(benchmark::State& state) {
    mm::MiniMap map;
    map.zoom = 0;
    map.pixels.assign(mm::kPixelBytes, 0);
    map.art = mm::Art{sprite(128, true), sprite(32, false), sprite(64, false), {}};
    // A hero at the grid's middle corner: the picture takes a quarter from each of four tiles.
    for (std::uint32_t y = 31; y <= 32; ++y)
        for (std::uint32_t x = 31; x <= 32; ++x) map.tiles[{x, y}] = tile(std::uint8_t(x + y));
    std::vector<mm::Blip> foes;
    for (int i = 0; i < 171; ++i) {
        const float a = float(i) * 0.37f, d = 20.0f + float(i % 19) * 10.0f;
        foes.push_back({d * std::cos(a), d * std::sin(a), i % 17 == 0});
    }
    const mm::Viewer hero{0.0f, 0.0f, 0.6f};
    for (auto _ : state) {
        mm::paint(map, hero, foes);
        benchmark::DoNotOptimize(map.pixels.data());
        benchmark::ClobberMemory();
    }
}

}  // namespace

BENCHMARK(BM_PlainSampling)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Compose)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
