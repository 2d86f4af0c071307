// The whole world group over the fixture installation: the tiles' doodads and the building with its
// props spawn, still opaque doodad parts fold into merged blobs of their tile, the building's
// parts follow its portal instance, and leaving the world frees every spawned entity.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include <unistd.h>

#include "engine/app/app.hpp"
#include "engine/app/default_plugins.hpp"
#include "engine/assets/plugin.hpp"
#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/query.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_assets/mpq_source.hpp"
#include "quarnel_world/placements/assemble.hpp"
#include "quarnel_world/placements/merge.hpp"
#include "quarnel_world/schedule.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "quarnel_world/view.hpp"
#include "quarnel_world/wmo_portal/state.hpp"
#include "quarnel_world/world_plugins.hpp"
#include "tests/fixtures/installation/installation.hpp"

namespace {

namespace qt = quarnel_world::terrain;
namespace qp = quarnel_world::placements;
namespace inst = quarnel_fixtures::installation;
using quarnel_world::wmo_portal::WmoGroupVis;
using quarnel_world::wmo_portal::WmoPortalInstance;
using quarnel_world::wmo_portal::pick::WorldObject;

// Loads a generated installation through the real plugins and follows its placements from
// streaming in to being freed. Setup writes the files, registers the source over them, adds the
// plugins, places a camera and switches the world live. The test then steps frames until the
// placements report ready, counts what was spawned through queries, switches the world off and
// checks that the same entities are gone. The log ring is shared by the process, so setup enlarges
// and clears it and teardown restores its size.
struct FixtureWorld : ::testing::Test {
    // The process id keeps test processes running at the same time from writing to, or deleting,
    // each other's folder.
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("quarnel-placements-" + std::to_string(::getpid()));
    engine::App app;

    void SetUp() override {
        ASSERT_TRUE(inst::write_installation(folder));
        engine::log::set_ring_capacity(4096);
        // The final check fails on any error line still in the ring, so lines left by earlier
        // tests have to go first.
        engine::log::clear_recent();
        ASSERT_TRUE(quarnel_assets::register_mpq_source(app, folder));
        app.add_plugins(engine::default_plugins());
        app.add_plugin(engine::AssetPlugin{});
        quarnel_assets::register_asset_loaders(app);
        app.add_plugins(quarnel_world::world_plugins::WorldPlugins());
        auto& w = app.world();
        w.res_mut<quarnel_world::view::ViewDistance>()->far_clip = 177;
        // 33 × 533.3333 is about 17600, so x and z both come to about 533.33, one tile width from
        // the origin on each axis.
        engine::Transform at;
        // Over the middle of the 2 × 2 block of tiles.
        at.translation = {-(17066.666f - 33.0f * 533.3333f), 60.0f, -(17066.666f - 33.0f * 533.3333f)};
        w.spawn(quarnel_world::view::WorldCamera{}, engine::Projection{}, at, engine::GlobalTransform{});
        app.update();
        w.res_mut<quarnel_world::schedule::WorldLive>()->live = true;
    }
    void TearDown() override {
        engine::log::set_ring_capacity(engine::log::DEFAULT_RING_CAPACITY);
        std::filesystem::remove_all(folder);
    }
    const qt::Placements& placements() { return *app.world().res<qt::Placements>(); }
    // An empty map counts as not finished; otherwise the wait would end before the first placement
    // is even requested. Ready placements are not enough either, since merges may still be pending
    // after the last model has spawned.
    bool all_spawned() {
        const auto& p = placements();
        if (p.by_uid.empty() || p.pending != 0) return false;
        for (const auto& [uid, pl] : p.by_uid)
            if (!pl.ready()) return false;
        return app.world().res<qt::WorldLoadProgress>()->merges_pending == 0;
    }
};

TEST_F(FixtureWorld, DoodadsAndTheBuildingWithItsPropsSpawnAndLeaveWithTheWorld) {
    engine::env::ScopedEnv env({});
    // The wait is bounded by time, not by a number of frames, and the short sleep gives other
    // threads room to work. On a timeout the loop simply ends, and the assertion after the quiet
    // frames reports it.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!all_spawned() && std::chrono::steady_clock::now() < give_up) {
        app.update();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    for (int i = 0; i < 20; ++i) app.update();  // quiet frames: the last accumulators flush
    ASSERT_TRUE(all_spawned());
    auto& w = app.world();
    const auto& pl = placements();
    size_t doodads = 0, wmos = 0, props = 0;
    for (const auto& [uid, p] : pl.by_uid) {
        EXPECT_FALSE(p.retired) << p.url;
        if (p.kind == qt::ModelKind::M2) {
            ++doodads;
            continue;
        }
        ++wmos;
        props += p.props.size();
        // Has to be an assertion that stops the test, because the next lines dereference the
        // portal entity.
        ASSERT_TRUE(p.portal);
        EXPECT_TRUE(w.get<WmoPortalInstance>(*p.portal));
        EXPECT_EQ(w.get<WmoPortalInstance>(*p.portal)->visible.size(), size_t(inst::kWmoGroups));
    }
    EXPECT_GT(doodads, 0u);
    EXPECT_EQ(wmos, 1u);
    EXPECT_GT(props, 0u);

    // Every spawned placement's entities carry its description; the building's own parts name it.
    size_t wmo_parts = 0, prop_entities = 0, blobs = 0, labelled = 0;
    // Merged blobs are recognised by their path and counted first, so they add nothing to the part
    // and prop counts below.
    for (auto [e, o] : w.query<engine::Entity, const WorldObject&>()) {
        if (o.path == "static-merge") {
            ++blobs;
            continue;
        }
        if (o.is_wmo && w.get<qp::EntityPathWhy>(e)) ++wmo_parts;
        if (o.detail.find("WMO prop") != std::string::npos) ++prop_entities;
        // The label is a C string; wrapping it in std::string compares the text and not the
        // pointers. The result adds 0 or 1.
        if (const auto* why = w.get<qp::EntityPathWhy>(e)) labelled += std::string(why->why) == "gx-off";
    }
    EXPECT_GT(wmo_parts, 0u);
    // Props may have been folded into blobs, leaving no entity of their own, so either count will
    // do.
    EXPECT_GT(prop_entities + blobs, 0u);
    EXPECT_GT(labelled, 0u);
    const auto& merge = *w.res<qp::StaticMerge>();
    EXPECT_GT(merge.batches, 0u);
    // The merge's own counter must agree with the blob entities found in the world; a difference
    // would mean a blob was lost or counted twice.
    EXPECT_EQ(merge.blobs, blobs);
    size_t tied = 0;
    // The group list may be null, so the pointer is tested before its contents.
    for (auto [vis] : w.query<const WmoGroupVis&>()) tied += vis.groups && !vis.groups->empty();
    EXPECT_GT(tied, 0u);

    // Leaving the world despawns what the placements and tiles owned.
    const auto owned = pl.owned();
    // The list is taken before the world is switched off, because the placement map is emptied on
    // leaving. If it were empty here, the loop over it would pass without checking anything.
    ASSERT_FALSE(owned.empty());
    w.res_mut<quarnel_world::schedule::WorldLive>()->live = false;
    app.update();
    app.update();
    for (auto e : owned) EXPECT_FALSE(w.alive(e));
    EXPECT_TRUE(placements().by_uid.empty());
    EXPECT_EQ(placements().pending, 0u);
    EXPECT_EQ(w.res<qp::StaticMerge>()->batches, 0u);
    // Covers setup and loading as well as leaving, as far back as the ring reaches.
    for (const std::string& l : engine::log::recent()) EXPECT_EQ(l.find(" ERROR "), std::string::npos) << l;
}

}  // namespace
