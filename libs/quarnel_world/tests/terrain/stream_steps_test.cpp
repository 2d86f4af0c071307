// The stream pass's steps called alone: the shown map's directory, the wanted tiles behind the WDT
// gate, the drop choice under its budget, the requests (all at once, or the nearest once settled)
// and the skip test of a steady pass.
#include <gtest/gtest.h>

#include "engine/core/env.hpp"
#include "quarnel_world/terrain/stream_steps.hpp"
#include "quarnel_world/tests/terrain_script.hpp"

namespace {

using namespace terrain_script;
using qt::TileKey;
namespace st = qt::stream_steps;

// Calls the steps of the stream pass one at a time with a hand-made focus, gate and streamer. A
// ViewFocus goes through focus_window, and the resulting FocusWindow feeds the choice of wanted
// tiles, the drops and the skip test; the requests take a wanted list directly. Results are
// compared as whole vectors, so their order is part of what is tested. Besides returning its list,
// wanted_tiles also writes the streamer's off_grid_tile. The table tests build a fresh streamer
// for each row, so no row sees another's tiles.
TEST(StreamSteps, MapDirectoryFollowsTheRosterWithoutAPlayerAndHasNoneForAnUnknownMap) {
    StreamWorld sw;
    qt::ViewFocus focus;
    EXPECT_EQ(st::map_directory(sw.w, focus), std::optional<std::string>("Testland"));

    focus.roster = std::pair<uint32_t, glm::vec3>{1, glm::vec3(0)};
    EXPECT_EQ(st::map_directory(sw.w, focus), std::optional<std::string>("Otherland"));
    // The roster entry is still set, so this shows that the player takes precedence over it.
    focus.player = glm::vec3(0);  // a player: the shown map again
    EXPECT_EQ(st::map_directory(sw.w, focus), std::optional<std::string>("Testland"));

    // An id the map table does not know gives no directory, even with a player present; going back
    // to id 0 below gives one again, so the miss leaves nothing behind.
    sw.w.insert_resource(qt::CurrentMap{7});
    EXPECT_FALSE(st::map_directory(sw.w, focus));
    sw.w.insert_resource(qt::CurrentMap{0});
    EXPECT_TRUE(st::map_directory(sw.w, focus));
}

TEST(StreamSteps, WantedTilesAreTheOnesTheWdtListsOnceItsGateCloses) {
    StreamWorld sw;
    qt::ViewFocus focus;
    // The centre of tile 31 is chunk 31 * 16 + 8 = 504. The reach of 8 gives chunks 496 to 512,
    // and 512 is the first chunk of tile 32, hence a window of two by two tiles.
    focus.player = tile_centre(31, 31);
    focus.follow_player = true;
    const st::FocusWindow fw = st::focus_window(sw.w, focus);
    // Chunk 504 ± 8 spans tiles 31 and 32 on both axes.
    const std::vector<TileKey> window{{31, 31}, {31, 32}, {32, 31}, {32, 32}};
    qt::TerrainStreamer& s = sw.streamer();
    // A leftover note from an earlier focus; the pass with the gate still open has to clear it
    // while it returns the whole window.
    s.off_grid_tile = TileKey{1, 1};
    EXPECT_EQ(st::wanted_tiles(s, fw, st::WdtGate{}), window);
    EXPECT_FALSE(s.off_grid_tile);

    // The result is the overlap in window order: (40, 40) is listed but outside the window, while
    // (31, 32) and (32, 31) are inside it but not listed.
    const auto listing = wdt_listing({{31, 31}, {32, 32}, {40, 40}});
    // The gate holds a pointer, so the listing must outlive it.
    const st::WdtGate closed{false, &listing};
    EXPECT_EQ(st::wanted_tiles(s, fw, closed), (std::vector<TileKey>{{31, 31}, {32, 32}}));

    // A focus the WDT lists nothing around is noted once, with its tile.
    const auto elsewhere = wdt_listing({{5, 5}});
    EXPECT_TRUE(st::wanted_tiles(s, fw, st::WdtGate{false, &elsewhere}).empty());
    EXPECT_EQ(s.off_grid_tile, std::optional<TileKey>(fw.focus_tile));
    s.wmo_world = true;  // a map that is one WMO has no grid to be off
    // The call before left the note set; without this reset the last check would read that old
    // value.
    s.off_grid_tile.reset();
    EXPECT_TRUE(st::wanted_tiles(s, fw, st::WdtGate{false, &elsewhere}).empty());
    EXPECT_FALSE(s.off_grid_tile);
}

TEST(StreamSteps, DropsAreTheTilesPastTheWindowFarthestFirstUnderTheBudget) {
    struct Case {
        const char* name;
        std::optional<uint64_t> budget;  // none: no render configuration
        bool no_drop_switch;
        std::vector<TileKey> drops;
    };
    // Measured from the focus tile (31, 31), (40, 40) is 9 away on both axes, (35, 31) is 4 away,
    // and (28, 31) and (31, 28) are 3 away. A budget of 3 therefore takes 9, 4 and the first of
    // the tied pair. When every tile goes, the order stays that of the map.
    const Case cases[] = {
        {"no configuration: one a pass", std::nullopt, false, {{40, 40}}},
        {"budget 1", 1, false, {{40, 40}}},
        {"budget 3: ties keep the map's order", 3, false, {{40, 40}, {35, 31}, {28, 31}}},
        {"no limit: every tile in the map's order", 0, false, {{28, 31}, {31, 28}, {35, 31}, {40, 40}}},
        {"a budget above the count", 10, false, {{28, 31}, {31, 28}, {35, 31}, {40, 40}}},
        {"the no-drop switch", 0, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::pair<std::string, std::string>> vars =
            c.no_drop_switch ? std::vector<std::pair<std::string, std::string>>{{"QUARNEL_NO_TILE_DROP", "1"}}
                             : std::vector<std::pair<std::string, std::string>>{};
        // Lives for one iteration, so the switch of the last row cannot reach another.
        engine::env::ScopedEnv env(vars);
        StreamWorld sw;
        // Without this resource the choice behaves as with a budget of 1.
        if (c.budget) sw.w.insert_resource(qt::RenderConfig{*c.budget});
        qt::ViewFocus focus;
        focus.player = tile_centre(31, 31);
        focus.follow_player = true;
        const st::FocusWindow fw = st::focus_window(sw.w, focus);
        // (31, 31) and (32, 32) lie in the window and must never appear among the drops. The
        // insertion order is mixed on purpose, since the map sorts by key.
        for (TileKey k : {TileKey{31, 31}, TileKey{32, 32}, TileKey{28, 31}, TileKey{31, 28}, TileKey{35, 31},
                          TileKey{40, 40}})
            sw.streamer().tiles[k];
        EXPECT_EQ(st::choose_drops(sw.w, sw.streamer(), fw), c.drops);
    }
}

TEST(StreamSteps, RequestsWaitForTheWdtThenTakeEveryMissingTileOrTheNearestOnceSettled) {
    const std::vector<TileKey> wanted{{1, 1}, {1, 2}, {2, 1}, {2, 2}, {3, 3}};
    const auto listing = wdt_listing(wanted);
    const st::WdtGate closed{false, &listing};
    struct Case {
        const char* name;
        st::WdtGate gate;
        bool wdt_missing, settled;
        TileKey focus;
        std::vector<TileKey> present, requested;
    };
    // With the focus on (3, 3) the missing tile (2, 2) is one step away and wins. With the focus
    // on (1, 1), (1, 2) and (2, 1) are equally near, and (1, 2) comes first in the wanted list.
    const Case cases[] = {
        {"the WDT is still loading", st::WdtGate{}, false, false, {2, 2}, {}, {}},
        {"no WDT: ungated, everything missing", st::WdtGate{}, true, false, {2, 2}, {{1, 1}},
         {{1, 2}, {2, 1}, {2, 2}, {3, 3}}},
        {"gated, moving: every missing tile at once", closed, false, false, {2, 2}, {{2, 2}},
         {{1, 1}, {1, 2}, {2, 1}, {3, 3}}},
        {"settled: the nearest", closed, false, true, {3, 3}, {{3, 3}}, {{2, 2}}},
        {"settled: ties keep the wanted order", closed, false, true, {1, 1}, {{1, 1}}, {{1, 2}}},
        {"settled with one missing", closed, false, true, {1, 1}, {{1, 1}, {1, 2}, {2, 1}, {2, 2}}, {{3, 3}}},
        {"nothing missing", closed, false, true, {1, 1}, wanted, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qt::TerrainStreamer s;
        s.wdt_missing = c.wdt_missing;
        // A default entry is enough: a tile with a record counts as present, whether or not it has
        // loaded.
        for (TileKey k : c.present) s.tiles[k];
        EXPECT_EQ(st::tiles_to_request(s, wanted, c.gate, c.settled, c.focus), c.requested);
    }
}

TEST(StreamSteps, ASteadyPassEndsEarlyOnlyOnceTheLoadIsComplete) {
    struct Case {
        const char* name;
        bool focus_moved, gate_open, progress, complete;
        bool skipped;
    };
    // The first row is the one that may be skipped; the last three each change a single field of
    // it, so a failure points at one condition.
    const Case cases[] = {
        {"steady and complete", false, false, true, true, true},
        {"steady without a progress to report to", false, false, false, false, true},
        {"steady, still loading", false, false, true, false, false},
        {"the focus moved", true, false, true, true, false},
        {"the WDT still loading", false, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StreamWorld sw;
        // A world without this resource has no load to report, so an unfinished load cannot hold
        // the pass back.
        if (!c.progress) sw.w.remove_resource<qt::WorldLoadProgress>();
        // A row that sets complete must also keep the progress, because the resource is
        // dereferenced here.
        if (c.complete) {
            auto& p = *sw.w.res_mut<qt::WorldLoadProgress>();
            p.complete = true;
            p.near_ready = true;
        }
        qt::ViewFocus focus;
        focus.player = tile_centre(31, 31);
        focus.follow_player = true;
        focus.settled = true;
        const st::FocusWindow fw = st::focus_window(sw.w, focus);
        qt::TerrainStreamer& s = sw.streamer();
        // The window key below still matches in the moved row, so the differing focus tile alone
        // has to stop the skip.
        s.focus_tile = c.focus_moved ? TileKey{30, 30} : fw.focus_tile;
        s.window = fw.key;
        // Both flags agree with the settled focus above, so settling does not count as a change in
        // any row.
        s.settled = true;
        s.focus_was_settled = true;
        // An empty listing will do, since what counts here is that the gate is closed.
        const auto listing = wdt_listing({});
        const st::WdtGate gate = c.gate_open ? st::WdtGate{} : st::WdtGate{false, &listing};
        EXPECT_EQ(st::skip_steady_pass(sw.w, s, focus, fw, gate), c.skipped);
    }
}

}  // namespace
