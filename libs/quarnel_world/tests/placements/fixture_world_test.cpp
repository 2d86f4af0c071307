// The whole world group over the fixture installation: the tiles' doodads and the building with its
// props spawn; the static-geometry pass takes the still opaque doodads and the building's groups and
// bakes their cells, the props it refuses fold into merged blobs, animated models stay entities,
// and leaving the world frees every spawned entity and empties both stores.
#include <gtest/gtest.h>

#include "quarnel_world/tests/static_gx_switch.hpp"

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
#include "quarnel_assets/tests/mount_data_folder.hpp"
#include "quarnel_world/placements/assemble.hpp"
#include "quarnel_world/placements/merge.hpp"
#include "quarnel_world/schedule.hpp"
#include "quarnel_world/static_gx/store.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "quarnel_world/view.hpp"
#include "quarnel_world/wmo_portal/state.hpp"
#include "quarnel_world/world_plugins.hpp"
#include "tests/fixtures/installation/installation.hpp"

namespace {

namespace qt = quarnel_world::terrain;
namespace qp = quarnel_world::placements;
namespace inst = quarnel_fixtures::installation;
namespace gx = quarnel_world::static_gx;
using quarnel_world::wmo_portal::WmoGroupVis;
using quarnel_world::wmo_portal::WmoPortalInstance;
using quarnel_world::wmo_portal::pick::WorldObject;

struct FixtureWorld : ::testing::Test {
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("quarnel-placements-" + std::to_string(::getpid()));
    engine::App app;

    void SetUp() override {
        ASSERT_TRUE(inst::write_installation(folder));
        engine::log::set_ring_capacity(4096);
        engine::log::clear_recent();
        ASSERT_TRUE(quarnel_assets_test::mount_data_folder(app, folder));
        app.add_plugins(engine::default_plugins());
        app.add_plugin(engine::AssetPlugin{});
        quarnel_assets::register_asset_loaders(app);
        app.add_plugins(quarnel_world::world_plugins::WorldPlugins());
        auto& w = app.world();
        w.res_mut<quarnel_world::view::ViewDistance>()->far_clip = 177;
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
    bool all_spawned() {
        const auto& p = placements();
        if (p.by_uid.empty() || p.pending != 0) return false;
        for (const auto& [uid, pl] : p.by_uid)
            if (!pl.ready()) return false;
        return app.world().res<qt::WorldLoadProgress>()->merges_pending == 0;
    }
    // Runs frames until the fixture world stands: every placement spawned, the building among them
    // (its tile may arrive after the first ones settled), twenty quiet frames for the last
    // accumulators to flush, and every grid cell of the pass baked.
    bool settle() {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        const auto building_placed = [&] {
            for (const auto& [uid, p] : placements().by_uid)
                if (p.kind != qt::ModelKind::M2) return true;
            return false;
        };
        const auto all_baked = [&] {
            const auto* pass = app.world().res<gx::StaticGx>();
            if (!pass) return true;
            for (const auto& [key, cell] : pass->cells)
                if (!pass->grid_draws.contains(key)) return false;
            return true;
        };
        int quiet = 0;
        while (std::chrono::steady_clock::now() < give_up) {
            app.update();
            quiet = all_spawned() && building_placed() ? quiet + 1 : 0;
            if (quiet >= 20 && all_baked()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
};

TEST_F(FixtureWorld, TheStaticPassTakesStillPartsTheMergeTakesWhatItRefuses) {
    QUARNEL_NEEDS_STATIC_GX();
    engine::env::ScopedEnv env({});
    auto& w = app.world();
    // The pass refuses props (as QUARNEL_STATIC_GX_PROP=0 does), so the building's props go to the
    // merge while the doodads and the building's groups go to the pass.
    ASSERT_TRUE(w.res<gx::StaticGx>());
    w.res_mut<gx::StaticGx>()->lanes.prop_off = true;
    ASSERT_TRUE(settle());
    const auto& pl = placements();
    size_t doodads = 0, wmos = 0, props = 0;
    std::optional<engine::Entity> portal;
    for (const auto& [uid, p] : pl.by_uid) {
        EXPECT_FALSE(p.retired) << p.url;
        if (p.kind == qt::ModelKind::M2) {
            ++doodads;
            continue;
        }
        ++wmos;
        props += p.props.size();
        ASSERT_TRUE(p.portal);
        portal = p.portal;
        EXPECT_TRUE(w.get<WmoPortalInstance>(*p.portal));
        EXPECT_EQ(w.get<WmoPortalInstance>(*p.portal)->visible.size(), size_t(inst::kWmoGroups));
    }
    EXPECT_GT(doodads, 0u);
    EXPECT_EQ(wmos, 1u);
    EXPECT_GT(props, 0u);

    // The pass holds the crates (each with its fade data) and the building's groups, every cell baked.
    const auto& pass = *w.res<gx::StaticGx>();
    size_t crates = 0;
    for (const auto& [key, cell] : pass.cells) {
        EXPECT_TRUE(pass.grid_draws.contains(key));
        for (const auto& item : cell.items) {
            crates += item.world_object && item.world_object->path.find("crate.m2") != std::string::npos;
            EXPECT_TRUE(item.fader_uid);
            EXPECT_NE(item.owner, (gx::CellKey{0, 0}));
        }
    }
    EXPECT_GT(crates, 0u);
    ASSERT_TRUE(portal);
    ASSERT_TRUE(pass.wmo_cells.contains(*portal));
    EXPECT_FALSE(pass.wmo_cells.at(*portal).items.empty());
    EXPECT_TRUE(pass.wmo_draws.contains(*portal));
    EXPECT_TRUE(pass.prop_cells.empty());
    EXPECT_EQ(pass.undrawn_regions(), 0u);

    // What stays an entity says why; nothing is labelled as if the pass were off, and no crate or
    // building part is an entity.
    size_t blobs = 0, animated = 0;
    for (auto [e, o] : w.query<engine::Entity, const WorldObject&>()) {
        if (o.path == "static-merge") {
            ++blobs;
            continue;
        }
        const auto* why = w.get<qp::EntityPathWhy>(e);
        if (!why) continue;
        EXPECT_STRNE(why->why, "gx-off") << o.path;
        animated += std::string(why->why) == "no-merge-anim";
        EXPECT_FALSE(o.is_wmo) << why->why;
        if (o.detail.find("WMO prop") == std::string::npos) {
            EXPECT_EQ(o.path.find("crate.m2"), std::string::npos) << why->why;
        }
    }
    EXPECT_GT(animated, 0u);
    const auto& merge = *w.res<qp::StaticMerge>();
    EXPECT_GT(merge.batches, 0u);
    EXPECT_GT(blobs, 0u);
    EXPECT_EQ(merge.blobs, blobs);
    size_t tied = 0;
    for (auto [vis] : w.query<const WmoGroupVis&>()) tied += vis.groups && !vis.groups->empty();
    EXPECT_GT(tied, 0u);

    // Leaving the world despawns what the placements and tiles owned.
    const auto owned = pl.owned();
    ASSERT_FALSE(owned.empty());
    w.res_mut<quarnel_world::schedule::WorldLive>()->live = false;
    app.update();
    app.update();
    for (auto e : owned) EXPECT_FALSE(w.alive(e));
    EXPECT_TRUE(placements().by_uid.empty());
    EXPECT_EQ(placements().pending, 0u);
    EXPECT_EQ(w.res<qp::StaticMerge>()->batches, 0u);
    EXPECT_TRUE(pass.cells.empty() && pass.wmo_cells.empty() && pass.grid_draws.empty());
    for (const std::string& l : engine::log::recent()) EXPECT_EQ(l.find(" ERROR "), std::string::npos) << l;
}

// Tiles that leave the residency window take what the pass holds for them out of its grid cells;
// a building whose placement went has its cell dropped by the pass.
TEST_F(FixtureWorld, DroppedTilesTakeTheirDoodadsOutOfThePass) {
    QUARNEL_NEEDS_STATIC_GX();
    engine::env::ScopedEnv env({});
    auto& w = app.world();
    ASSERT_TRUE(settle());
    const auto& pass = *w.res<gx::StaticGx>();
    size_t held = 0;
    for (const auto& [key, cell] : pass.cells) held += cell.items.size();
    ASSERT_GT(held, 0u);
    // Far off the fixture's block, still on the map's grid.
    std::vector<engine::Entity> cameras;
    for (auto [e] : w.query<engine::Entity, engine::With<quarnel_world::view::WorldCamera>>()) cameras.push_back(e);
    ASSERT_EQ(cameras.size(), 1u);
    w.get_mut<engine::Transform>(cameras[0])->translation = {-(17066.666f - 20.5f * 533.3333f), 60.0f,
                                                              -(17066.666f - 20.5f * 533.3333f)};
    for (int i = 0; i < 40 && !w.res<qt::TerrainStreamer>()->tiles.empty(); ++i) app.update();
    ASSERT_TRUE(w.res<qt::TerrainStreamer>()->tiles.empty());
    for (int i = 0; i < 3; ++i) app.update();
    for (const auto& [key, cell] : pass.cells) {
        EXPECT_TRUE(cell.items.empty()) << key.first << "," << key.second;
        EXPECT_TRUE(cell.faders.empty());
    }
    EXPECT_TRUE(pass.wmo_cells.empty());
}

}  // namespace
