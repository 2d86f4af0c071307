// Placement spawning over the fixture installation: the whole world group boots and streams the
// four tiles until everything has spawned (forms and materials warm), then each iteration takes
// one tile's placements back to waiting and runs one spawner pass over them: the spawn cost per
// tile, the static-geometry pass and the merge taking their parts. The baseline, in the same run,
// is the plain parse of that tile's ADT.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/app/app.hpp"
#include "engine/app/default_plugins.hpp"
#include "engine/assets/plugin.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_assets/mpq_source.hpp"
#include "quarnel_assets/tests/mount_data_folder.hpp"
#include "quarnel_formats/terrain/tile_mesh.hpp"
#include "quarnel_world/placements/merge.hpp"
#include "quarnel_world/placements/spawner.hpp"
#include "quarnel_world/schedule.hpp"
#include "quarnel_world/static_gx/store.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "quarnel_world/view.hpp"
#include "quarnel_world/world_plugins.hpp"
#include "tests/fixtures/installation/installation.hpp"

namespace {

namespace fs = std::filesystem;
namespace qt = quarnel_world::terrain;
namespace qp = quarnel_world::placements;
namespace inst = quarnel_fixtures::installation;

struct Booted {
    fs::path folder = fs::temp_directory_path() / ("quarnel-spawn-bench-" + std::to_string(::getpid()));
    engine::App app;
    bool ok = false;

    Booted() {
        if (!inst::write_installation(folder)) return;
        if (!quarnel_assets_test::mount_data_folder(app, folder)) return;
        app.add_plugins(engine::default_plugins());
        app.add_plugin(engine::AssetPlugin{});
        quarnel_assets::register_asset_loaders(app);
        app.add_plugins(quarnel_world::world_plugins::WorldPlugins());
        auto& w = app.world();
        w.res_mut<quarnel_world::view::ViewDistance>()->far_clip = 177;
        engine::Transform at;
        at.translation = {-(17066.666f - 33.0f * 533.3333f), 60.0f, -(17066.666f - 33.0f * 533.3333f)};
        w.spawn(quarnel_world::view::WorldCamera{}, engine::Projection{}, at, engine::GlobalTransform{});
        app.update();
        w.res_mut<quarnel_world::schedule::WorldLive>()->live = true;
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (std::chrono::steady_clock::now() < give_up) {
            app.update();
            const auto& p = *w.res<qt::Placements>();
            if (!p.by_uid.empty() && p.pending == 0 && w.res<qt::TerrainStreamer>()->tiles.size() == 4) {
                ok = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        for (int i = 0; i < 20; ++i) app.update();
    }
    ~Booted() {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    // Takes a tile's placements back to waiting (their entities gone) and returns how many.
    size_t unspawn(qt::TileKey tile) {
        auto& w = app.world();
        auto& p = *w.res_mut_untracked<qt::Placements>();
        size_t n = 0;
        for (uint32_t uid : w.res<qt::TerrainStreamer>()->tiles.at(tile).uids) {
            auto& pl = p.by_uid.at(uid);
            if (!pl.done) continue;
            for (auto e : pl.entities)
                if (w.alive(e)) engine::despawn_recursive(w, e);
            pl.entities.clear();
            pl.props.clear();
            pl.portal.reset();
            pl.done = false;
            p.pending += 1;
            ++n;
        }
        return n;
    }
};

Booted& booted() {
    static Booted b;
    return b;
}

const std::vector<qt::TileKey> kTiles{{32, 32}, {32, 33}, {33, 32}, {33, 33}};

void BM_SpawnOneTile(benchmark::State& state) {
    engine::log::set_level(engine::log::Level::Error);
    auto& b = booted();
    if (!b.ok) {
        state.SkipWithError("the fixture world did not finish spawning");
        return;
    }
    auto& w = b.app.world();
    size_t i = 0, placements = 0, items = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto tile = kTiles[i++ % kTiles.size()];
        placements += b.unspawn(tile);
        w.res_mut_untracked<qp::StaticMerge>()->clear();
        // The static-geometry pass takes the still parts: emptied like the merge, so every pass
        // files into the same cells.
        if (auto* gx = w.res_mut_untracked<quarnel_world::static_gx::StaticGx>()) gx->clear();
        state.ResumeTiming();
        // A WMO's props come in the run after it only when their forms are new; here they are
        // warm, so one pass spawns the tile whole.
        while (w.res<qt::Placements>()->pending != 0) items += qp::spawn_loaded_placements(w).spawned;
    }
    state.counters["placements_per_tile"] = double(placements) / double(state.iterations());
    state.counters["items_per_tile"] = double(items) / double(state.iterations());
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_SpawnOneTile)->Unit(benchmark::kMillisecond);

void BM_ParseAdtTileBaseline(benchmark::State& state) {
    std::vector<std::vector<uint8_t>> files;
    for (const auto& a : inst::archives())
        for (const auto& f : a.files)
            for (const auto& t : kTiles)
                if (f.name == inst::adt_path(uint32_t(t.first), uint32_t(t.second))) files.push_back(f.data);
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(quarnel_formats::terrain::adt_to_tile_mesh(files[i++ % files.size()]));
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_ParseAdtTileBaseline)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
