// The minimap drawing's cost per frame indoors, where a building of ten stacked 256 × 256 yard
// rooms (each two by two minimap tiles, joined by portals) gives a 40-tile composite, against the
// outdoor frame over the map's tile window, both with their tile caches warm. Report the indoor
// figure as a ratio to the outdoor one of the same run.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include "quarnel_app/interface/minimap/view.hpp"
#include "quarnel_assets/wmo/model.hpp"

namespace {

namespace mm = quarnel_app::minimap;

mm::MinimapWidget widget() {
    mm::MinimapWidget w;
    w.placed = true;
    w.rect = {1000, 20, 1140, 160};
    w.z = 9000;
    w.alpha = 1;
    return w;
}

mm::MinimapAssets assets() {
    mm::MinimapAssets a;
    for (uint32_t x = 0; x < 64; ++x)
        for (uint32_t y = 0; y < 64; ++y)
            a.translate.entries[fmt::format("benchland\\map{}_{}.blp", x, y)] = fmt::format("{:08x}.blp", x * 64 + y);
    for (uint32_t g = 0; g < 10; ++g)
        for (uint32_t tx = 0; tx < 2; ++tx)
            for (uint32_t ty = 0; ty < 2; ++ty)
                a.translate.entries[fmt::format("world\\wmo\\bench\\tower_{:03}_{:02}_{:02}.blp", g, tx, ty)] = "t.blp";
    a.mask = mm::ImageHandle::fixed(1);
    return a;
}

// Ten rooms, each X and Y 0..256, stacked 6 yards apart; room i opens into room i + 1.
quarnel_assets::wmo::WmoModel tower() {
    quarnel_assets::wmo::WmoModel m;
    for (uint32_t i = 0; i < 10; ++i) {
        quarnel_assets::wmo::WmoGroupNav g;
        g.bounds_min = {0, 0, float(i) * 6};
        g.bounds_max = {256, 256, float(i) * 6 + 6};
        m.groups.push_back(g);
    }
    for (uint32_t i = 0; i + 1 < 10; ++i) {
        const float z = float(i) * 6 + 6;
        m.portals.push_back({uint16_t(m.portal_vertices.size()), 4, {}});
        for (auto v : {std::array{100.0f, 100.0f, z}, {110.0f, 100.0f, z}, {110.0f, 110.0f, z}, {100.0f, 110.0f, z}})
            m.portal_vertices.push_back(v);
    }
    for (uint32_t i = 0; i < 10; ++i) {
        m.groups[i].portal_start = uint16_t(m.portal_refs.size());
        if (i > 0) m.portal_refs.push_back({uint16_t(i - 1), uint16_t(i - 1), 0});
        if (i + 1 < 10) m.portal_refs.push_back({uint16_t(i), uint16_t(i + 1), 0});
        m.groups[i].portal_count = uint16_t(m.portal_refs.size() - m.groups[i].portal_start);
    }
    return m;
}

const mm::view::TileLoader kLoader = [](std::string_view) { return mm::ImageHandle::fixed(2); };

void run(benchmark::State& state, const mm::view::MapFrame& frame, size_t want_tiles) {
    mm::MinimapTileCache cache;
    mm::composite::MinimapComposite comp;
    quarnel_app::ui_pass::UiQuads quads;
    mm::view::emit_map(frame, cache, kLoader, comp, quads);  // warms the cache
    if (comp.tiles.size() != want_tiles) state.SkipWithError(fmt::format("{} composite tiles", comp.tiles.size()).c_str());
    for (auto _ : state) {
        quads.overlay.clear();
        comp.tiles.clear();
        benchmark::DoNotOptimize(mm::view::emit_map(frame, cache, kLoader, comp, quads));
        benchmark::DoNotOptimize(quads.overlay.data());
    }
    state.counters["quads"] = double(quads.overlay.size());
    state.counters["composite_tiles"] = double(comp.tiles.size());
}

void BM_MinimapOutdoorFrame(benchmark::State& state) {
    const auto w = widget();
    const auto a = assets();
    mm::view::MapFrame f;
    f.widget = &w;
    f.assets = &a;
    f.map_id = 1;
    f.directory = "BenchLand";
    f.player = {10, 0, -10};  // a tile corner: the window touches four tiles
    run(state, f, 0);
}

void BM_MinimapIndoorFrame40Tiles(benchmark::State& state) {
    const auto w = widget();
    const auto a = assets();
    const auto model = tower();
    mm::view::MapFrame f;
    f.widget = &w;
    f.assets = &a;
    f.map_id = 1;
    f.directory = "BenchLand";
    mm::interior::InteriorView view;
    view.stem = "world\\wmo\\bench\\tower";
    view.model = &model;
    view.group = 0;
    f.interior = view;
    f.player = {-128, 1, -128};  // the middle of the lowest room
    run(state, f, 40);
}

BENCHMARK(BM_MinimapOutdoorFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MinimapIndoorFrame40Tiles)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
