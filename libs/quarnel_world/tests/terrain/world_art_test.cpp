// Start-up and map changes: the tile drop budget, the map catalog and the start map (a bad QUARNEL_MAP
// stops start-up through the program's fatal path), the announcement of a changed map, and the
// distant-terrain ring that follows the shown map's WDL.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/app/app.hpp"
#include "engine/app/default_plugins.hpp"
#include "engine/core/env.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_formats/world_tables.hpp"
#include "quarnel_world/terrain/art_scope.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "quarnel_world/terrain/switches.hpp"
#include "quarnel_world/terrain/wdl.hpp"
#include "quarnel_world/terrain/world_art.hpp"
#include "tests/fixtures/installation/installation.hpp"
#include "tests/fixtures/log_lines.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace {

using namespace quarnel_world::terrain;
namespace inst = quarnel_fixtures::installation;

// setup_wdl needs this file even when map 0's own horizon is present under its own directory;
// without it no streamer is created.
constexpr std::string_view kFirstContinentWdl = "World\\Maps\\Azeroth\\Azeroth.wdl";

// The map table and the horizons: map 0's own and the copy the first continent's start-up reads.
std::vector<quarnel_fixtures::NamedBytes> installation_files(bool with_wdl, bool with_first_continent = true) {
    // The result holds Map.dbc and the chosen horizons and leaves out the rest of the
    // installation, so these tests run without tiles or textures.
    std::vector<quarnel_fixtures::NamedBytes> out;
    for (const auto& a : inst::archives())
        for (const auto& f : a.files) {
            const bool own = f.name == inst::wdl_path(), first = f.name == kFirstContinentWdl;
            // Without with_wdl both horizons go, so with_first_continent makes a difference only
            // when with_wdl is true.
            if ((own || first) && !with_wdl) continue;
            if (first && !with_first_continent) continue;
            if (f.name == "DBFilesClient\\Map.dbc" || own || first) out.emplace_back(f.name, f.data);
        }
    return out;
}

// The chain is declared before the world and is therefore destroyed after it, so the archives
// outlive the assets opened from them.
struct Startup : ::testing::Test {
    quarnel_fixtures::MemoryChain chain{installation_files(true)};
    engine::World w;
    void SetUp() override {
        w.insert_resource(quarnel_assets::WorldAssets::open(chain.shared()));
        w.add_message<MapChange>();
        // 0xFFFFFFFF stands for no chosen start map, which lets QUARNEL_MAP decide. The setter
        // takes no world, so the value is not tied to this fixture's world and is reset both
        // before and after each test.
        set_start_map(0xFFFFFFFFu);
    }
    void TearDown() override { set_start_map(0xFFFFFFFFu); }
};

TEST_F(Startup, DropBudgetAndStartMap) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> env;
        std::optional<uint32_t> start;
        uint64_t budget;
        uint32_t map;
    };
    // A start map that was set beats QUARNEL_MAP. The last row proves it with "Kalimdor", a text
    // that would stop start-up if it were read.
    const Case cases[] = {
        {{}, std::nullopt, 1, 0},
        {{{"QUARNEL_TILE_UNLOAD", "+3"}, {"QUARNEL_MAP", " 1 "}}, std::nullopt, 3, 1},
        {{{"QUARNEL_TILE_UNLOAD", "0"}, {"QUARNEL_MAP", "+0"}}, std::nullopt, 0, 0},
        {{{"QUARNEL_MAP", "Kalimdor"}}, 1u, 1, 1},  // the arena's start map: QUARNEL_MAP is not read
    };
    for (const auto& c : cases) {
        // The variables last for one pass of the loop, so no row sees those of the row before.
        engine::env::ScopedEnv env(c.env);
        set_start_map(c.start.value_or(0xFFFFFFFFu));
        // The previous row's map is taken out so that the checks below see what load_world_map
        // inserts itself.
        w.remove_resource<CurrentMap>();
        open_world_assets(w);
        load_world_map(w);
        EXPECT_EQ(w.res<RenderConfig>()->tile_drop_budget, c.budget);
        ASSERT_TRUE(w.res<CurrentMap>());
        EXPECT_EQ(w.res<CurrentMap>()->id, c.map);
        EXPECT_EQ(w.res<MapCatalogRes>()->catalog->directory(inst::kMapId), inst::kMapDirectory);
        EXPECT_TRUE(w.res<SharedLight>());
    }
}

TEST_F(Startup, BadMapIdStopsStartUpWithTheText) {
    // In the threadsafe style the child process starts the test program afresh and runs this test
    // up to the death statement, SetUp included, instead of forking in the middle of it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A set but empty variable is fatal too; it does not count as unset. The exit happens in the
    // child process, so one loop can go through all four texts.
    for (const char* raw : {"Kalimdor", "-1", "", "4294967296"}) {
        engine::env::ScopedEnv env({{"QUARNEL_MAP", raw}});
        EXPECT_DEATH(load_world_map(w), std::string("QUARNEL_MAP=\"") + raw + "\" is not a Map.dbc id") << raw;
    }
}

TEST_F(Startup, MapChangeIsAnnouncedOncePerChange) {
    // The caller owns the last seen id, and each call compares it with the world's current one. A
    // change is therefore reported by the first call that sees a different id, and the next call
    // is quiet again.
    std::optional<uint32_t> seen;
    w.insert_resource(CurrentMap{0});
    EXPECT_FALSE(announce_map_change(w, seen));  // the first id is only remembered
    w.res_mut<CurrentMap>()->id = 1;
    w.res_mut<CurrentMap>()->id = 0;  // 0 → 1 → 0 within a frame
    EXPECT_FALSE(announce_map_change(w, seen));
    w.res_mut<CurrentMap>()->id = 1;
    EXPECT_TRUE(announce_map_change(w, seen));
    EXPECT_FALSE(announce_map_change(w, seen));
    // A missing CurrentMap is not a change, and neither is its return with the id that was last
    // announced.
    w.remove_resource<CurrentMap>();
    EXPECT_FALSE(announce_map_change(w, seen));
    w.insert_resource(CurrentMap{1});  // back with the same id
    EXPECT_FALSE(announce_map_change(w, seen));
}

TEST(WorldArt, MapChangeEmptiesTheTextureAndMaterialCaches) {
    engine::env::ScopedEnv env({});
    quarnel_fixtures::MemoryChain chain(installation_files(false));
    engine::App app;
    // The default plugins and the opened assets are in place before WorldArtPlugin is added, so
    // its start-up finds both.
    app.add_plugins(engine::default_plugins());
    app.insert_resource(quarnel_assets::WorldAssets::open(chain.shared()));
    app.add_plugin(WorldArtPlugin{});
    app.update();
    // With QUARNEL_TILE_UNLOAD absent from the test's settings the budget is the default of 1.
    EXPECT_EQ(app.world().res<RenderConfig>()->tile_drop_budget, 1u);
    // Both cache references are used across later updates, so they rely on the WorldAssets
    // resource staying in place. A system that replaced the resource would leave them dangling.
    auto& cache = app.world().res_mut<quarnel_assets::WorldAssets>()->textures;
    cache.insert({"tileset\\grass.blp", true, true}, {});
    auto& materials = app.world().res_mut<quarnel_assets::WorldAssets>()->materials;
    materials.insert(quarnel_assets::world_assets::MaterialKey::make(std::nullopt, 0, false, std::nullopt, std::nullopt,
                                                                     false, false, false, false),
                     {});
    // A frame without a message comes first: the entries survive it, so the emptying below is due
    // to the MapChange and not to ordinary upkeep.
    app.update();
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(materials.size(), 1u);
    app.world().write(MapChange{});
    app.update();
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_EQ(materials.size(), 0u);
}

// The art scope trims the world assets' materials under their own tag as it trims their textures.
TEST(WorldArt, TheArtScopeTrimsTheWorldMaterials) {
    engine::env::ScopedEnv env({});
    quarnel_fixtures::MemoryChain chain(installation_files(false));
    engine::App app;
    app.add_plugins(engine::default_plugins());
    app.insert_resource(quarnel_assets::WorldAssets::open(chain.shared()));
    app.add_plugin(WorldArtPlugin{});
    app.update();
    auto& w = app.world();
    // The initialisers are positional, so a reordered field in ArtScopeState would change this
    // test without an error wherever the types still convert. The focus starts at the origin with
    // a radius of 100.
    w.insert_resource(ArtScopeState{true, glm::vec3(0.0f), 100.0f, 0.0f, 0.0f, true});
    w.init_resource<ArtCensus>();
    // The scope state and the census are inserted only after the first update, so start-up cannot
    // overwrite them with its own values.
    auto& materials = w.res_mut<quarnel_assets::WorldAssets>()->materials;
    materials.insert(quarnel_assets::world_assets::MaterialKey::make(std::nullopt, 0, false, std::nullopt, std::nullopt,
                                                                     false, false, false, false),
                     {});
    app.update();  // stamped where the focus stands
    // Slot 3 of the census counts the world materials here. Slot 4 has to stay at zero below,
    // which shows that the drop is booked under the right tag.
    EXPECT_EQ(w.res<ArtCensus>()->live[3], 1u);
    *w.res_mut<ArtScopeState>() = ArtScopeState{true, glm::vec3(1000.0f, 0.0f, 0.0f), 100.0f, 0.0f, 60.0f, true};
    // The focus is now 1000 yards from where the material was stamped, ten times the radius, and
    // the fifth value has gone from 0 to 60. The material goes within this one frame.
    app.update();
    EXPECT_EQ(materials.size(), 0u);
    EXPECT_EQ(w.res<ArtCensus>()->dropped[3], 1u);
    EXPECT_EQ(w.res<ArtCensus>()->dropped[4], 0u);
}

// Without world data the world says so, so that nothing waits on ground: no installation, or
// archives that do not open; an installation that opens leaves no such mark. The drop budget is
// read once an installation is found, whether or not its archives open.
TEST(WorldArt, NoWorldDataMarksAStartWithoutAnInstallationOrWithArchivesThatDoNotOpen) {
    quarnel_fixtures::MemoryChain good(installation_files(true));
    // The folder exists and holds a file with an archive's name, so the installation is found and
    // only the opening fails.
    const auto broken = std::filesystem::temp_directory_path() / "quarnel-world-art-broken";
    std::filesystem::create_directories(broken);
    { std::ofstream(broken / "dbc.MPQ") << "not an archive"; }
    struct Case {
        const char* name;
        std::string data;
        bool marked;
        // An empty value means that no RenderConfig was inserted at all, which is different from a
        // budget of 0.
        std::optional<uint64_t> budget;
    };
    const Case cases[] = {
        {"QUARNEL_DATA set but empty", "", true, std::nullopt},
        {"archives that do not open", broken.string(), true, 0},
        {"an installation", good.folder().string(), false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The budget is set to 0 because the default is 1: a 0 in the result proves that the
        // variable was read.
        engine::env::ScopedEnv env({{"QUARNEL_DATA", c.data}, {"QUARNEL_TILE_UNLOAD", "0"}});
        // Each case gets a fresh world, otherwise a NoWorldData mark or a config left by one case
        // would show up in the next.
        engine::World w;
        open_world_assets(w);
        EXPECT_EQ(w.has_resource<NoWorldData>(), c.marked);
        EXPECT_EQ(w.has_resource<quarnel_assets::WorldAssets>(), !c.marked);
        const auto* config = w.res<RenderConfig>();
        EXPECT_EQ(config ? std::optional<uint64_t>(config->tile_drop_budget) : std::nullopt, c.budget);
    }
    std::filesystem::remove_all(broken);
}

TEST(WorldArt, CandidateListQuotesAndDoublesBackslashes) {
    // The list is in a quoted debug form, so each backslash of a Windows path is doubled while
    // forward slashes stay as they are. No candidates give a bare pair of brackets.
    EXPECT_EQ(candidate_list({"C:\\Games\\Data", "/opt/game/Data"}), "[\"C:\\\\Games\\\\Data\", \"/opt/game/Data\"]");
    EXPECT_EQ(candidate_list({}), "[]");
}

// The catalog, the map and the focus are built by hand, so the tests can call setup_wdl and
// stream_wdl directly without running an app or load_world_map.
struct DistantTerrain : ::testing::Test {
    quarnel_fixtures::MemoryChain chain{installation_files(true)};
    engine::World w;
    void SetUp() override {
        w.insert_resource(quarnel_assets::WorldAssets::open(chain.shared()));
        w.insert_resource(RenderConfig{});
        auto catalog = std::make_shared<quarnel_formats::maps::MapCatalog>();
        catalog->directories[0] = std::string(inst::kMapDirectory);
        catalog->directories[5] = "Nowhere";  // a map without a WDL
        w.insert_resource(MapCatalogRes{catalog});
        w.insert_resource(CurrentMap{0});
        ViewFocus f;
        // 32.5 tiles from the grid's origin is the middle of tile (32, 32), about -266.67 on both
        // axes, so small rounding cannot move the focus to another tile.
        f.player = glm::vec3(17066.666f - 32.5f * 533.3333f, 17066.666f - 32.5f * 533.3333f, 0);
        f.follow_player = true;
        w.insert_resource(f);
    }
    // This dereferences the streamer, so it may be called only after a setup_wdl that succeeded.
    std::size_t ring() { return w.res<WdlStreamer>()->ring.size(); }
};

TEST_F(DistantTerrain, StartUpReadsTheFirstContinentsHorizonAndStreamsItsRing) {
    quarnel_fixtures::DebugLines lines;
    setup_wdl(w);
    ASSERT_TRUE(w.res<WdlStreamer>());
    ASSERT_TRUE(w.res<WdlStreamer>()->horizon);
    EXPECT_EQ(w.res<WdlStreamer>()->map_id, 0u);
    EXPECT_EQ(quarnel_fixtures::log_lines_with("WDL: Azeroth.wdl loaded ("), 1u);
    stream_wdl(w);
    EXPECT_EQ(ring(), kWdlTilesPerFrame);
    // At 8 tiles a frame the 121 tiles need 16 calls; the 21 made here leave room and also show
    // that a full ring stops growing.
    for (int i = 0; i < 20; ++i) stream_wdl(w);
    EXPECT_EQ(ring(), 121u);  // 11 × 11 around tile (32, 32), all inside the fixture's horizon
    // Moving one tile east despawns the column that left at once; of the 11 new tiles the first 8
    // come in that frame and the rest in the next.
    w.res_mut<ViewFocus>()->player->y -= 533.3333f;
    stream_wdl(w);
    // 121 - 11 + 8 = 118, and the next call brings the remaining 3.
    EXPECT_EQ(ring(), 118u);
    stream_wdl(w);
    EXPECT_EQ(ring(), 121u);
    // The ring now spans columns 28 to 38, five on each side of the new centre 33. Game y moved,
    // yet the tile's first index changed, because the axes cross over.
    EXPECT_TRUE(w.res<WdlStreamer>()->ring.contains({38, 32}));
    EXPECT_FALSE(w.res<WdlStreamer>()->ring.contains({27, 32}));
}

TEST(DistantTerrainStart, WithoutTheFirstContinentsHorizonTheRunShowsNone) {
    quarnel_fixtures::MemoryChain chain{installation_files(true, false)};
    engine::World w;
    w.insert_resource(quarnel_assets::WorldAssets::open(chain.shared()));
    w.insert_resource(RenderConfig{});
    auto catalog = std::make_shared<quarnel_formats::maps::MapCatalog>();
    catalog->directories[0] = std::string(inst::kMapDirectory);  // map 0's own horizon is there
    w.insert_resource(MapCatalogRes{catalog});
    w.insert_resource(CurrentMap{0});
    // One matching line is expected, so older log lines are cleared before setup_wdl runs.
    engine::log::clear_recent();
    setup_wdl(w);
    EXPECT_EQ(quarnel_fixtures::log_lines_with("WDL unavailable, no distant terrain: "), 1u);
    EXPECT_FALSE(w.res<WdlStreamer>());
    // Streaming does not create the missing streamer later and does not fail for want of it.
    for (int i = 0; i < 3; ++i) stream_wdl(w);
    EXPECT_FALSE(w.res<WdlStreamer>());
}

TEST_F(DistantTerrain, MapWithoutAWdlShowsNoHorizonNotThePreviousOne) {
    setup_wdl(w);
    for (int i = 0; i < 20; ++i) stream_wdl(w);
    ASSERT_EQ(ring(), 121u);
    w.res_mut<CurrentMap>()->id = 5;
    // A single call clears all 121 tiles; the per-frame limit holds for tiles coming in and not
    // for those going out.
    stream_wdl(w);
    EXPECT_EQ(ring(), 0u);
    EXPECT_FALSE(w.res<WdlStreamer>()->horizon);
    // The new id is recorded although the map has no horizon, so the streamer no longer stands for
    // map 0.
    EXPECT_EQ(w.res<WdlStreamer>()->map_id, 5u);
    // Releasing an already empty ring changes nothing.
    release_wdl_ring(w);
    EXPECT_EQ(ring(), 0u);
}

}  // namespace
