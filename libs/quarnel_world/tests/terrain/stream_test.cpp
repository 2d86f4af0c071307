// The stream pass against a scripted asset server and clock: the WDT gate, requests (all at once,
// then nearest first one a pass once settled), the make-resident budget, drops under the budget,
// the straddler handoff, a map switch, failed tiles and models, and the load progress it feeds.
#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_world/liquid/surface.hpp"
#include "quarnel_world/wmo_portal/exterior_cull.hpp"
#include "quarnel_world/terrain/cells.hpp"
#include "quarnel_world/terrain/progress.hpp"
#include "quarnel_world/terrain/release.hpp"
#include "quarnel_world/terrain/stream.hpp"
#include "quarnel_world/tests/terrain_script.hpp"

namespace {

using namespace terrain_script;
using qt::TileKey;

void pass(StreamWorld& sw) {
    qt::stream_terrain(sw.w);
    qt::furnish_tile_cells(sw.w);
}

// Makes every wanted tile of the script loaded (empty tiles unless given) and the WDT list them.
void list_tiles(StreamWorld& sw, const std::string& dir, const std::vector<TileKey>& tiles,
                const std::map<TileKey, AdtTile>& content = {}) {
    sw.io->loaded_wdt(wdt_url(dir), wdt_listing(tiles));
    for (auto t : tiles) {
        auto it = content.find(t);
        sw.io->loaded(adt_url(dir, t.first, t.second), it == content.end() ? AdtTile{} : it->second);
    }
}

TEST(StreamPass, WaitsForTheWdtThenRequestsTheWindowAtOnce) {
    engine::env::ScopedEnv env({});
    StreamWorld sw;
    sw.focus_on(tile_centre(31, 31), false);
    pass(sw);  // the WDT is still loading: nothing is requested
    EXPECT_EQ(sw.io->requested, (std::vector<std::string>{wdt_url("Testland")}));
    EXPECT_FALSE(sw.w.res<qt::WorldLoadProgress>()->focus_ready);

    list_tiles(sw, "Testland", {{31, 31}, {31, 32}, {32, 31}, {32, 32}});
    pass(sw);
    pass(sw);  // the progress sees the cells the previous pass built
    // Chunk 504 ± 8 spans tiles 31 and 32 on both axes; x outer, y inner.
    EXPECT_EQ(sw.io->requested, (std::vector<std::string>{wdt_url("Testland"), adt_url("Testland", 31, 31),
                                                          adt_url("Testland", 31, 32), adt_url("Testland", 32, 31),
                                                          adt_url("Testland", 32, 32)}));
    EXPECT_EQ(sw.streamer().residency(), (std::pair<std::size_t, std::size_t>{4, 4}));
    EXPECT_EQ(sw.w.res<qt::StreamActivity>()->tiles_built, 4u);
    const auto& p = *sw.w.res<qt::WorldLoadProgress>();
    EXPECT_TRUE(p.focus_ready);
    EXPECT_TRUE(p.complete);
    EXPECT_EQ(p.total, 4u);
}

TEST(StreamPass, SettledRequestsTrickleNearestFirst) {
    engine::env::ScopedEnv env({});
    StreamWorld sw;
    // The focus at the corner of tile (31, 31) nearest (32, 32): chunk 511 ± 8 spans tiles 31..32.
    sw.focus_on({17066.666f - 511.5f * 33.333332f, 17066.666f - 511.5f * 33.333332f, 0}, true);
    list_tiles(sw, "Testland", {{31, 31}, {31, 32}, {32, 31}, {32, 32}});
    std::vector<std::string> order;
    for (int i = 0; i < 6; ++i) pass(sw);
    EXPECT_EQ(std::vector<std::string>(sw.io->requested.begin() + 1, sw.io->requested.end()),
              (std::vector<std::string>{adt_url("Testland", 31, 31), adt_url("Testland", 31, 32),
                                        adt_url("Testland", 32, 31), adt_url("Testland", 32, 32)}));
    EXPECT_TRUE(sw.streamer().settled);
}

TEST(StreamPass, MakesTilesResidentWithinTheBudget) {
    engine::env::ScopedEnv env({});
    StreamWorld sw;
    sw.focus_on(tile_centre(31, 31), false);
    list_tiles(sw, "Testland", {{31, 31}, {31, 32}, {32, 31}, {32, 32}});
    sw.clock->step = std::chrono::milliseconds(3);
    qt::stream_terrain(sw.w);  // the WDT lands this pass and the tiles are requested
    // Each tile costs 3 ms of the 4 ms budget, so a pass makes two resident: the budget is tested
    // after a tile, never before the first.
    auto resident = [&] {
        int n = 0;
        for (const auto& [k, t] : sw.streamer().tiles) n += t.root.has_value();
        return n;
    };
    EXPECT_EQ(resident(), 2);
    qt::stream_terrain(sw.w);
    EXPECT_EQ(resident(), 4);
    EXPECT_GT(sw.w.res<qt::StreamActivity>()->stream_ms, 0.0f);
}

TEST(StreamPass, ATileRootPassesVisibilityOnWithoutBeingDrawnItself) {
    engine::env::ScopedEnv env({});
    StreamWorld sw;
    engine::App app;  // its visibility hook gives every Visibility a view-visibility
    app.add_plugin(engine::VisibilityPlugin{});
    sw.w.set_hooks<engine::Visibility>(app.world().hooks<engine::Visibility>());
    sw.focus_on(tile_centre(31, 31), false);
    list_tiles(sw, "Testland", {{31, 31}});
    pass(sw);
    const auto root = *sw.streamer().tiles.at({31, 31}).root;
    ASSERT_TRUE(sw.w.get<engine::Visibility>(root));
    EXPECT_EQ(*sw.w.get<engine::Visibility>(root), engine::Visibility::Inherited);
    EXPECT_TRUE(sw.w.has<engine::InheritedVisibility>(root));
    EXPECT_FALSE(sw.w.has<engine::ViewVisibility>(root));
}

TEST(StreamPass, DropsFarthestFirstUnderTheBudget) {
    struct Case {
        uint64_t budget;
        std::vector<std::vector<TileKey>> left_after_each_pass;
    };
    // Three resident tiles in a row; the focus jumps far to the east. With a budget of 1 the
    // farthest goes first; without a limit all go in one pass.
    const Case cases[] = {
        {1, {{{11, 20}, {12, 20}}, {{12, 20}}, {}}},
        {0, {{}}},
    };
    for (const auto& c : cases) {
        engine::env::ScopedEnv env({});
        StreamWorld sw;
        sw.w.insert_resource(qt::RenderConfig{c.budget});
        sw.w.res_mut<quarnel_world::view::ViewDistance>()->far_clip = 350;  // radius 13: three tiles wide
        std::vector<TileKey> all{{10, 20}, {11, 20}, {12, 20}, {40, 20}};
        list_tiles(sw, "Testland", all);
        sw.focus_on(tile_centre(11, 20), false);
        pass(sw);
        ASSERT_EQ(sw.tiles(), (std::vector<TileKey>{{10, 20}, {11, 20}, {12, 20}}));
        sw.focus_on(tile_centre(40, 20), false);
        for (const auto& expected : c.left_after_each_pass) {
            pass(sw);
            std::vector<TileKey> old;
            for (auto t : sw.tiles())
                if (t.first < 40) old.push_back(t);
            EXPECT_EQ(old, expected) << "budget " << c.budget;
        }
        EXPECT_EQ(sw.w.res<qt::StreamActivity>()->tiles_dropped, 3u);
    }
}

TEST(StreamPass, NoTileDropSwitchKeepsEverything) {
    engine::env::ScopedEnv env({{"QUARNEL_NO_TILE_DROP", ""}});
    StreamWorld sw;
    list_tiles(sw, "Testland", {{10, 20}, {40, 20}});
    sw.focus_on(tile_centre(10, 20), false);
    pass(sw);
    sw.focus_on(tile_centre(40, 20), false);
    pass(sw);
    EXPECT_EQ(sw.tiles(), (std::vector<TileKey>{{10, 20}, {40, 20}}));
}

TEST(StreamPass, StraddlerHandoffReownsTheDoodadAndRespawnsIt) {
    engine::env::ScopedEnv env({});
    StreamWorld sw;
    // Doodad 7 straddles tiles 10 and 11 and was placed by tile 10; doodad 8 lies on 10 alone.
    list_tiles(sw, "Testland", {{10, 20}, {11, 20}},
               {{{10, 20}, tile_with({{7, "World\\Crate.mdx"}, {8, "World\\Crate.mdx"}})},
                {{11, 20}, tile_with({{7, "World\\Crate.mdx"}})}});
    sw.focus_on({17066.666f - 20.5f * 533.3333f, 17066.666f - 11.01f * 533.3333f, 0}, false);
    pass(sw);
    auto& pl = sw.placements();
    ASSERT_EQ(pl.by_uid.size(), 2u);
    EXPECT_EQ(pl.by_uid.at(7).refs, 2u);
    EXPECT_EQ(pl.by_uid.at(7).owner, (TileKey{10, 20}));
    EXPECT_EQ(pl.pending, 2u);
    // The spawner has placed doodad 7: a host with a bone anchor under it.
    const auto part = sw.w.spawn_empty();
    engine::install_hierarchy_hooks(sw.w);
    const auto anchor = sw.w.spawn(engine::ChildOf{part});
    pl.by_uid.at(7).entities.push_back(part);
    pl.by_uid.at(7).done = true;
    pl.pending -= 1;

    sw.focus_on(tile_centre(12, 20), false);  // keeps tiles 11..13 only
    pass(sw);
    EXPECT_EQ(sw.tiles(), (std::vector<TileKey>{{11, 20}}));
    ASSERT_TRUE(pl.by_uid.contains(7));
    EXPECT_FALSE(pl.by_uid.contains(8));
    const auto& moved = pl.by_uid.at(7);
    EXPECT_EQ(moved.owner, (TileKey{11, 20}));
    EXPECT_EQ(moved.refs, 1u);
    EXPECT_FALSE(moved.done);
    EXPECT_TRUE(moved.entities.empty());
    EXPECT_FALSE(sw.w.alive(part));
    EXPECT_FALSE(sw.w.alive(anchor));  // the old spawn's children go with it, not left as roots
    EXPECT_EQ(pl.pending, 1u);  // 8 went (-1), 7 waits for its new owner (+1)
}

TEST(StreamPass, MapSwitchReleasesEverythingBeforeTheNewWdt) {
    engine::env::ScopedEnv env({});
    StreamWorld sw;
    list_tiles(sw, "Testland", {{31, 31}, {31, 32}}, {{{31, 31}, tile_with({{1, "A.mdx"}})}, {{31, 32}, tile_with({{2, "B.mdx"}})}});
    sw.focus_on(tile_centre(31, 31), false);
    pass(sw);
    ASSERT_EQ(sw.placements().by_uid.size(), 2u);
    const auto root = *sw.streamer().tiles.at({31, 31}).root;
    sw.w.res_mut<qt::CurrentMap>()->id = 1;
    pass(sw);
    EXPECT_EQ(sw.streamer().map_dir, "Otherland");
    EXPECT_TRUE(sw.streamer().tiles.empty());
    EXPECT_TRUE(sw.placements().by_uid.empty());
    EXPECT_EQ(sw.placements().pending, 0u);
    EXPECT_FALSE(sw.w.alive(root));
    EXPECT_EQ(sw.io->requested.back(), wdt_url("Otherland"));
}

TEST(StreamPass, MapWithoutTilesIsOneGlobalWmo) {
    engine::env::ScopedEnv env({});
    StreamWorld sw;
    auto index = wdt_listing({});
    index.file.global_wmo = quarnel_wdt::GlobalWmo{"World\\wmo\\Dungeon\\Hall.wmo", {1, 2, 3}, {0, 0, 0}, 1, 0};
    sw.io->loaded_wdt(wdt_url("Testland"), index);
    sw.focus_on(tile_centre(31, 31), false);
    pass(sw);
    pass(sw);
    EXPECT_TRUE(sw.streamer().wmo_world);
    EXPECT_FALSE(sw.streamer().off_grid_tile);
    ASSERT_TRUE(sw.placements().by_uid.contains(qt::kGlobalWmoUid));
    EXPECT_EQ(sw.placements().by_uid.at(qt::kGlobalWmoUid).url, "mpq://world/wmo/dungeon/hall.wmo");
    EXPECT_EQ(sw.io->requested.size(), 1u);  // no ADT
    const auto& p = *sw.w.res<qt::WorldLoadProgress>();
    EXPECT_EQ(p.total, 1u);
    EXPECT_FALSE(p.complete);
    sw.placements().by_uid.at(qt::kGlobalWmoUid).done = true;
    pass(sw);
    EXPECT_TRUE(sw.w.res<qt::WorldLoadProgress>()->complete);
}

TEST(StreamPass, FailedTileCountsAsAnEmptyTileThatIsDone) {
    engine::env::ScopedEnv env({});
    StreamWorld sw;
    sw.io->loaded_wdt(wdt_url("Testland"), wdt_listing({{31, 31}, {31, 32}}));
    sw.io->loaded(adt_url("Testland", 31, 31), AdtTile{});
    sw.io->failed(adt_url("Testland", 31, 32));
    sw.focus_on(tile_centre(31, 31), true);
    for (int i = 0; i < 4; ++i) pass(sw);
    const auto& t = sw.streamer().tiles.at({31, 32});
    EXPECT_TRUE(t.failed);
    EXPECT_TRUE(t.furnished);
    EXPECT_FALSE(t.root);
    const auto& p = *sw.w.res<qt::WorldLoadProgress>();
    EXPECT_EQ(p.done, p.total);
    EXPECT_TRUE(p.complete);
    EXPECT_TRUE(sw.streamer().settled);
}

TEST(StreamPass, PlacementsWhoseModelIsSlowOrFailedAreLeftToTheSpawner) {
    engine::env::ScopedEnv env({});
    StreamWorld sw;
    sw.io->failed("mpq://broken.m2");
    list_tiles(sw, "Testland", {{31, 31}}, {{{31, 31}, tile_with({{1, "Broken.mdx"}, {2, "Slow.mdx"}})}});
    sw.focus_on(tile_centre(31, 31), false);
    pass(sw);
    auto& pl = sw.placements();
    // The spawner retires a failed model, with its warning; a model that is only slow is waited
    // for however long it takes.
    sw.clock->t += std::chrono::hours(1);
    pass(sw);
    EXPECT_FALSE(pl.by_uid.at(1).retired);
    EXPECT_FALSE(pl.by_uid.at(2).retired);
    EXPECT_EQ(pl.pending, 2u);
    EXPECT_FALSE(sw.w.res<qt::WorldLoadProgress>()->complete);
}

TEST(StreamPass, UnknownMapStreamsNothingAndLogsNothing) {
    engine::env::ScopedEnv env({});
    StreamWorld sw;
    sw.w.res_mut<qt::CurrentMap>()->id = 9;
    engine::log::clear_recent();
    pass(sw);
    pass(sw);
    EXPECT_TRUE(engine::log::recent().empty());
    EXPECT_TRUE(sw.io->requested.empty());
    EXPECT_FALSE(sw.streamer().map_dir);
    sw.w.res_mut<qt::CurrentMap>()->id = 0;
    pass(sw);
    EXPECT_EQ(sw.io->requested.size(), 1u);
}

// A chunk liquid of one wet cell between game (x0, y0) and (x0 + 10, y0 + 10) at height z.
quarnel_formats::liquid::LiquidMesh one_cell(quarnel_formats::liquid::LiquidKind kind, float x0, float y0, float z) {
    quarnel_formats::liquid::LiquidMesh m;
    m.width = m.height = 2;
    m.positions = {{x0, y0, z}, {x0 + 10, y0, z}, {x0, y0 + 10, z}, {x0 + 10, y0 + 10, z}};
    m.cells = {1};
    m.indices = {0, 2, 3, 0, 3, 1};
    m.kind = kind;
    return m;
}

TEST(StreamPass, ResidentTilesSpawnTheLiquidSurfacesOfTheirChunksAndReleaseThemWithTheTile) {
    engine::env::ScopedEnv env({});
    namespace liq = quarnel_world::liquid;
    using quarnel_formats::liquid::LiquidKind;
    StreamWorld sw;
    sw.w.init_resource<engine::Assets<engine::Mesh>>();
    // Still water has its material; magma's frames are missing, so its surface is left out.
    auto& materials = sw.w.init_resource<engine::Assets<liq::LiquidMaterial>>();
    liq::LiquidAssets assets;
    assets.entries[{LiquidKind::Still, liq::LiquidPath::Terrain, false}] = materials.add(liq::LiquidMaterial{});
    sw.w.insert_resource(std::move(assets));
    const glm::vec3 c = tile_centre(10, 20);
    AdtTile wet;
    wet.chunks.resize(2);
    wet.chunks[0].liquids = {one_cell(LiquidKind::Magma, c.x, c.y, 5)};
    wet.chunks[1].liquids = {one_cell(LiquidKind::Still, c.x, c.y, 7), one_cell(LiquidKind::Still, c.x + 20, c.y, 8)};
    list_tiles(sw, "Testland", {{10, 20}, {40, 20}}, {{{10, 20}, wet}});
    sw.focus_on(c, false);
    pass(sw);
    const std::vector<engine::Entity> surfaces = sw.streamer().tiles.at({10, 20}).liquids;
    ASSERT_EQ(surfaces.size(), 2u);
    for (size_t i = 0; i < surfaces.size(); ++i) {
        const engine::Entity e = surfaces[i];
        EXPECT_TRUE(sw.w.has<liq::LiquidSurface>(e));
        EXPECT_TRUE(sw.w.has<quarnel_world::wmo_portal::exterior_cull::ExteriorScene>(e));
        EXPECT_TRUE(sw.w.has<liq::FoamPatch>(e));
        EXPECT_TRUE(sw.w.has<engine::Mesh3d>(e));
        const auto* info = sw.w.get<liq::WaterChunkInfo>(e);
        ASSERT_NE(info, nullptr);
        EXPECT_FALSE(info->pool);
        // In chunk order: the first still surface is the one at height 7.
        EXPECT_EQ(info->surface_z_at(c.x + 5 + 20.0f * float(i), c.y + 5), 7.0f + float(i));
    }
    // The tile leaves the window: its surfaces go with it.
    sw.focus_on(tile_centre(40, 20), false);
    for (int i = 0; i < 3 && sw.streamer().tiles.contains({10, 20}); ++i) pass(sw);
    ASSERT_FALSE(sw.streamer().tiles.contains({10, 20}));
    for (auto e : surfaces) EXPECT_FALSE(sw.w.alive(e));
}

TEST(StreamPass, LeavingTheWorldReleasesEverythingOnce) {
    engine::env::ScopedEnv env({});
    StreamWorld sw;
    list_tiles(sw, "Testland", {{31, 31}}, {{{31, 31}, tile_with({{1, "A.mdx"}})}});
    sw.focus_on(tile_centre(31, 31), false);
    pass(sw);
    qt::release_world(sw.w);
    EXPECT_TRUE(sw.streamer().tiles.empty());
    EXPECT_FALSE(sw.streamer().map_dir);
    EXPECT_FALSE(sw.streamer().wdt);
    EXPECT_TRUE(sw.placements().by_uid.empty());
    EXPECT_EQ(*sw.w.res<qt::WorldLoadProgress>(), qt::WorldLoadProgress{});
    const auto released = sw.w.res<qt::StreamActivity>()->tiles_dropped;
    qt::release_world(sw.w);  // nothing streamed any more: nothing to do
    EXPECT_EQ(sw.w.res<qt::StreamActivity>()->tiles_dropped, released);
}

}  // namespace
