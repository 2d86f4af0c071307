// Releasing streamed content: placement references and the pending count, what a tile owns, the
// whole world with a map's global WMO; the art scope's eviction of far and old entries; and the
// terrain plug-in's resources and live-world gating.
#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/app/default_plugins.hpp"
#include "engine/assets/assets.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_assets/adt.hpp"
#include "quarnel_assets/m2/model.hpp"
#include "quarnel_world/colliders.hpp"
#include "quarnel_world/lighting/interior/parts.hpp"
#include "quarnel_world/placements/forms.hpp"
#include "quarnel_world/schedule.hpp"
#include "quarnel_world/terrain/art_scope.hpp"
#include "quarnel_world/terrain/clutter.hpp"
#include "quarnel_world/terrain/plugin.hpp"
#include "quarnel_world/terrain/release.hpp"
#include "quarnel_world/terrain/state.hpp"

namespace {

using namespace quarnel_world::terrain;

// Checks the release functions on a world filled by hand: a test puts tiles and placements into
// the resources, calls one function, then reads back which entities are alive, the pending count
// and the StreamActivity counters. The fixture's four resources are shared state, so counters add
// up across calls within a test. The tests outside the fixture build their own cache, world or App
// for the art scope, the clutter and the plug-in. The App test is where the order of frames
// matters, since it drives the same state through app.update().
struct Release : ::testing::Test {
    engine::World w;
    Placements& placements() { return *w.res_mut<Placements>(); }
    StreamActivity& activity() { return *w.res_mut<StreamActivity>(); }
    void SetUp() override {
        w.init_resource<TerrainStreamer>();
        w.init_resource<Placements>();
        w.init_resource<StreamActivity>();
        w.init_resource<quarnel_world::terrain_stream::weld::HullWelds>();
    }
};

TEST_F(Release, PendingFollowsWhatWasNotSpawned) {
    struct Case {
        bool done;
        std::vector<bool> props;
        uint64_t lowered;
    };
    // The lowered figure is one for a placement that is not done, plus one for each prop that is
    // not done. In the second row the placement is done and props 3 and 5 are not, so pending goes
    // from 10 to 8.
    const Case cases[] = {
        {false, {false, false}, 3},                    // never spawned: itself and its props
        {true, {true, true, false, true, false}, 2},  // a spawned WMO with two props pending
        {true, {}, 0},
    };
    for (const auto& c : cases) {
        // The release at the end of the loop body erases uid 1, so each row starts from a fresh
        // entry. If the entry survived, the props of one row would pile up in the next.
        auto& p = placements().by_uid[1];
        p.done = c.done;
        for (bool d : c.props) {
            PlacementProp prop;
            prop.done = d;
            p.props.push_back(prop);
        }
        p.entities = {w.spawn_empty(), w.spawn_empty()};
        // Set anew for each row and well above the largest lowered figure, so the subtraction
        // shows without reaching zero.
        placements().pending = 10;
        release_placement(w, placements(), 1, activity());
        EXPECT_EQ(placements().pending, 10 - c.lowered);
        EXPECT_FALSE(placements().by_uid.contains(1));
    }
    // The counters run over all three rows: three placements with two entities each.
    EXPECT_EQ(activity().placements_released, 3u);
    EXPECT_EQ(activity().entities_despawned, 6u);
    release_placement(w, placements(), 42, activity());  // no such placement: nothing happens
    EXPECT_EQ(activity().placements_released, 3u);
}

TEST_F(Release, SharedDoodadLivesUntilItsLastTileGoes) {
    auto& p = placements().by_uid[7];
    // Two tiles hold this doodad. The first release just takes the count from 2 to 1 and keeps
    // both entry and entity; the second finds the last reference and despawns.
    p.refs = 2;
    const auto part = w.spawn_empty();
    p.entities = {part};
    release_placement(w, placements(), 7, activity());
    EXPECT_TRUE(w.alive(part));
    EXPECT_EQ(placements().by_uid.at(7).refs, 1u);
    release_placement(w, placements(), 7, activity());
    EXPECT_FALSE(w.alive(part));
}

TEST_F(Release, DroppingTheWorldTakesTheGlobalWmoAndEveryTileOwnedEntity) {
    auto& s = *w.res_mut<TerrainStreamer>();
    TileState t;
    t.root = w.spawn_empty();
    t.wall = w.spawn_empty();
    t.clutter = {w.spawn_empty()};
    t.welds = {w.spawn_empty()};
    // A stale id left in a tile's list must not upset the drop. It is kept out of the owned list
    // below because it is dead before the drop and would prove nothing there.
    const auto gone = w.spawn_empty();
    w.despawn(gone);
    t.liquids = {gone};  // already despawned: skipped
    t.uids = {3};
    const std::vector<engine::Entity> owned{*t.root, *t.wall, t.clutter[0], t.welds[0]};
    // The streamer gets a copy of the tile.
    s.tiles[{1, 1}] = t;
    placements().by_uid[3];
    register_wmo(w, placements(), {"World\\wmo\\Hall.wmo", {}, {}, kGlobalWmoUid, 0});
    s.wmo_world = true;
    // The WMO alone is counted: uid 3 was created straight in the map, without the registration
    // that raises pending.
    EXPECT_EQ(placements().pending, 1u);
    drop_streamed_world(w);
    for (auto e : owned) EXPECT_FALSE(w.alive(e));
    EXPECT_TRUE(placements().by_uid.empty());
    EXPECT_FALSE(s.wmo_world);
    EXPECT_EQ(placements().pending, 0u);
    // The global WMO is a placement and not a tile, so it adds nothing here.
    EXPECT_EQ(activity().tiles_dropped, 1u);
}

TEST_F(Release, ResidencyStepsOnlyWhenTheDoneBuildingsChange) {
    using quarnel_world::lighting::interior::WmoResidency;
    engine::Assets<int> models;  // any asset kind: only the ids matter
    auto wmo = [&](uint32_t uid, bool done) {
        auto& p = placements().by_uid[uid];
        p.kind = ModelKind::Wmo;
        p.model = models.add(int(uid)).untyped();
        p.done = done;
    };
    wmo(1, true);
    wmo(2, false);
    placements().by_uid[3].done = true;  // a doodad never counts
    sync_interior_volumes(w);
    // The fixture does not insert this resource, so the sync has to create it. The assertion ends
    // the test before the null pointer would be dereferenced.
    ASSERT_NE(w.res<WmoResidency>(), nullptr);
    EXPECT_EQ(w.res<WmoResidency>()->resident.size(), 1u);
    // Later checks compare against this value, so the number the generation starts from does not
    // matter.
    const uint32_t first = w.res<WmoResidency>()->generation;
    sync_interior_volumes(w);
    EXPECT_EQ(w.res<WmoResidency>()->generation, first);
    placements().by_uid[2].done = true;
    sync_interior_volumes(w);
    // One building turning done is one step, and the resident set grows from uid 1 to uids 1 and
    // 2.
    EXPECT_EQ(w.res<WmoResidency>()->generation, first + 1);
    EXPECT_EQ(w.res<WmoResidency>()->resident.size(), 2u);
}

TEST(ArtScope, DropsEntriesFarAndOldOnly) {
    quarnel_assets::spatial_cache::SpatialCache<int, int> cache;
    cache.insert(1, 1);
    cache.insert(2, 2);
    ArtScopeState state{true, {0, 0, 0}, 2666.6665f, 0, 0, true};
    ArtCensus census;
    apply_art_scope(state, census, cache, 3);  // stamps both at the origin, t = 0
    cache.fetch(2);                            // used again: its stamp goes
    state.now = 20;
    apply_art_scope(state, census, cache, 3);  // entry 2 stamped at t = 20
    state.focus = {3000, 0, 900};              // far away horizontally; height does not count
    state.now = 40;
    // Both stamps were taken at the origin, so both entries are equally far from the new focus and
    // age alone parts them: 40 - 0 = 40 s is dropped, 40 - 20 = 20 s is kept.
    apply_art_scope(state, census, cache, 3);
    EXPECT_FALSE(cache.contains(1));  // scoped 40 s ago, 3000 yd away
    EXPECT_TRUE(cache.contains(2));   // scoped 20 s ago
    EXPECT_EQ(census.live[3], 1u);
    EXPECT_EQ(census.dropped_total(), 1u);
    // By t = 100 entry 2 is 80 s old and still far away, so the cleared tick flag is all that
    // keeps it.
    state.tick = false;  // only on tick frames
    state.now = 100;
    apply_art_scope(state, census, cache, 3);
    EXPECT_TRUE(cache.contains(2));
}

TEST(ClutterRescatter, OnlyAChangedDensityRescattersAndOnlyOnce) {
    engine::World w;
    w.init_resource<TerrainStreamer>();
    w.init_resource<engine::Assets<quarnel_assets::adt::AdtTile>>();
    quarnel_formats::ground_effects::GroundEffectCatalog catalog;
    w.insert_resource(GroundClutter{std::make_shared<const quarnel_formats::ground_effects::GroundEffectCatalog>(catalog)});
    w.insert_resource(ClutterConfig{});
    auto& s = *w.res_mut<TerrainStreamer>();
    auto& tile = s.tiles[{1, 1}];
    tile.root = w.spawn_empty();
    tile.adt = w.res_mut<engine::Assets<quarnel_assets::adt::AdtTile>>()->add({});
    const auto old = w.spawn_empty();
    tile.clutter = {old};
    rescatter_clutter(w);  // the first frame only remembers
    EXPECT_TRUE(w.alive(old));
    rescatter_clutter(w);  // the same value: nothing
    EXPECT_TRUE(w.alive(old));
    // The value has to differ from the remembered one, or this call would end like the second.
    w.res_mut<ClutterConfig>()->set_frill_density(64);
    rescatter_clutter(w);
    // Entity and list are checked separately: clearing the list alone would leave an entity that
    // no tile owns.
    EXPECT_FALSE(w.alive(old));
    EXPECT_TRUE(tile.clutter.empty());  // an empty catalog scatters nothing back
}

TEST(TerrainPluginBuild, KeepsEarlierResourcesAndRunsTheChainOnlyWhileLive) {
    engine::App app;
    app.add_plugins(engine::default_plugins());
    ViewFocus focus;
    // Set before the plug-in is added, so a plug-in that replaced the resource instead of keeping
    // it would lose the flag.
    focus.settled = true;
    app.insert_resource(focus);
    app.add_plugin(quarnel_world::schedule::SchedulePlugin{});
    app.add_plugin(TerrainPlugin{});
    auto& w = app.world();
    EXPECT_TRUE(w.res<ViewFocus>()->settled);
    // The cast to a plain pointer lets resources of different types share one list.
    for (auto* present : {(const void*)w.res<WorldLoadProgress>(), (const void*)w.res<TerrainStreamer>(),
                          (const void*)w.res<StreamActivity>(), (const void*)w.res<Placements>(),
                          (const void*)w.res<CurrentArea>()})
        EXPECT_NE(present, nullptr);
    // The weld counter is the witness that the chain ran: it stays 0 over two updates while not
    // live and reaches 1 after a single live one.
    auto& welds = *w.res_mut<quarnel_world::terrain_stream::weld::HullWelds>();
    // Built forms of a model its store reports removed: the furnishing forgets them, live or not.
    using quarnel_assets::m2::M2Model;
    engine::Assets<M2Model> store;
    const auto model = store.add(M2Model{});
    auto& forms = *w.res_mut<quarnel_world::placements::ModelForms>();
    forms.entries[{0, model.id().untyped()}].built = quarnel_world::placements::kStaticForm;
    // The store is a local object and not a resource of the app, so this event is how the app
    // learns of the removal.
    w.write(engine::AssetEvent<M2Model>{engine::AssetEvent<M2Model>::Removed, model.id()});
    app.update();
    app.update();
    EXPECT_EQ(welds.counter, 0u);  // not live: no member of the chain ran
    EXPECT_TRUE(forms.entries.empty()) << "the model forms are furnished while the world is not live";
    w.res_mut<quarnel_world::schedule::WorldLive>()->live = true;
    app.update();
    EXPECT_EQ(welds.counter, 1u);
    // Leaving with something streamed runs the release once.
    w.res_mut<TerrainStreamer>()->map_dir = "Testland";
    // The directory set above stands for streamed content; turning live off is what sets off the
    // release that clears it.
    w.res_mut<quarnel_world::schedule::WorldLive>()->live = false;
    app.update();
    EXPECT_FALSE(w.res<TerrainStreamer>()->map_dir);
    // The world is still not live here. The directory surviving the next update shows that the
    // release answers the change from live to not live, not every frame spent outside the world.
    w.res_mut<TerrainStreamer>()->map_dir = "Testland";
    app.update();
    EXPECT_EQ(w.res<TerrainStreamer>()->map_dir, "Testland");
}

}  // namespace
