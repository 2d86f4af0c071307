// Terrain streaming over the fixture installation's tiles: a camera flight across the four tiles
// and back, one stream pass and one cell pass a frame, reporting the tiles made resident per second
// and the worst frame's stream time; beside it the plain parse of one ADT tile (the baseline).
#include <benchmark/benchmark.h>

#include "engine/core/task_pool.hpp"
#include "quarnel_formats/terrain/tile_mesh.hpp"
#include "quarnel_world/tests/terrain_script.hpp"
#include "quarnel_world/terrain/cells.hpp"
#include "quarnel_world/terrain/clutter.hpp"
#include "quarnel_world/terrain/stream.hpp"
#include "tests/fixtures/installation/installation.hpp"

namespace {

using namespace terrain_script;
namespace inst = quarnel_fixtures::installation;

const std::vector<std::pair<qt::TileKey, std::vector<uint8_t>>>& adt_bytes() {
    static const auto files = [] {
        std::vector<std::pair<qt::TileKey, std::vector<uint8_t>>> out;
        const auto archives = inst::archives();
        for (uint32_t x = inst::kFirstTile; x < inst::kFirstTile + inst::kTilesPerSide; ++x)
            for (uint32_t y = inst::kFirstTile; y < inst::kFirstTile + inst::kTilesPerSide; ++y)
                for (const auto& a : archives)
                    for (const auto& f : a.files)
                        if (f.name == inst::adt_path(x, y)) out.push_back({{int32_t(x), int32_t(y)}, f.data});
        return out;
    }();
    return files;
}

AdtTile parsed(const std::vector<uint8_t>& bytes) {
    auto mesh = quarnel_formats::terrain::adt_to_tile_mesh(bytes);
    AdtTile t;
    t.chunks = std::move(mesh->chunks);
    t.doodads = std::move(mesh->doodads);
    t.wmos = std::move(mesh->wmos);
    t.shading.resize(t.chunks.size());
    return t;
}

void BM_ParseAdtTile(benchmark::State& state) {
    const auto& files = adt_bytes();
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(parsed(files[i++ % files.size()].second));
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_ParseAdtTile)->Unit(benchmark::kMillisecond);

// The game point over the middle of global chunk (cx, cy).
glm::vec3 over_chunk(float cx, float cy) {
    return {17066.666f - (cy + 0.5f) * 33.333332f, 17066.666f - (cx + 0.5f) * 33.333332f, 0};
}

void BM_FlightAcrossTheTiles(benchmark::State& state) {
    std::vector<std::pair<qt::TileKey, AdtTile>> tiles;
    for (const auto& [k, b] : adt_bytes()) tiles.emplace_back(k, parsed(b));
    quarnel_formats::ground_effects::GroundEffectCatalog catalog;
    catalog.effects[1].slots[0] = "World\\NoDXT\\Detail\\Grass.m2";
    catalog.effects[1].density = 4;
    auto shared_catalog = std::make_shared<const quarnel_formats::ground_effects::GroundEffectCatalog>(catalog);
    uint64_t built = 0;
    double pass_seconds = 0;
    float worst_ms = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto sw = std::make_unique<StreamWorld>(std::map<uint32_t, std::string>{{0, "Testland"}});
        sw->w.insert_resource(engine::TaskPools{});
        sw->w.init_resource<engine::Assets<engine::Mesh>>();
        sw->w.insert_resource(qt::GroundClutter{shared_catalog});
        sw->w.insert_resource(qt::ClutterConfig{});
        sw->w.insert_resource(qt::StreamClock{});  // the real clock: the budget is what is measured
        std::vector<qt::TileKey> keys;
        for (const auto& [k, t] : tiles) {
            keys.push_back(k);
            sw->io->loaded(adt_url("Testland", k.first, k.second), t);
        }
        sw->io->loaded_wdt(wdt_url("Testland"), wdt_listing(keys));
        // The tiles are in memory already: the flight measures streaming, not the loader.
        for (auto k : keys) sw->io->load_adt(adt_url("Testland", k.first, k.second));
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        // West edge of tile 32 to the east edge of tile 33 and back, a chunk a frame, at the
        // smallest far clip: every tile enters and leaves the window at least once.
        auto frame = [&](float cx) {
            sw->focus_on(over_chunk(cx, 520), false);
            qt::stream_terrain(sw->w);
            qt::furnish_tile_cells(sw->w);
        };
        for (float cx = 500; cx <= 560; cx += 1) frame(cx);
        for (float cx = 560; cx >= 500; cx -= 1) frame(cx);
        pass_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const auto& a = *sw->w.res<qt::StreamActivity>();
        built += a.tiles_built;
        worst_ms = std::max(worst_ms, a.worst_stream_ms);
        state.PauseTiming();
        sw.reset();  // cancels the collider builds still queued
        state.ResumeTiming();
    }
    state.counters["tiles_resident_per_s"] = double(built) / pass_seconds;
    state.counters["worst_stream_ms"] = worst_ms;
    state.counters["tiles_per_flight"] = double(built) / double(state.iterations());
}
BENCHMARK(BM_FlightAcrossTheTiles)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
