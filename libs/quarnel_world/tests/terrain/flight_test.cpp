// The world app over the fixture installation with the whole world group: a camera flies a
// scripted path across the tiles and back; tiles stream in and out with their cells and colliders,
// the horizon ring and ground clutter appear, nothing logs an error, and leaving the world frees
// everything.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "engine/core/log.hpp"
#include <unistd.h>

#include "engine/app/app.hpp"
#include "engine/app/default_plugins.hpp"
#include "engine/assets/plugin.hpp"
#include "engine/core/env.hpp"
#include "engine/ecs/query.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_assets/mpq_source.hpp"
#include "quarnel_assets/tests/mount_data_folder.hpp"
#include "quarnel_world/collision.hpp"
#include "quarnel_world/schedule.hpp"
#include "quarnel_world/terrain/clutter.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "quarnel_world/terrain/wdl.hpp"
#include "quarnel_world/view.hpp"
#include "quarnel_world/world_plugins.hpp"
#include "tests/fixtures/installation/installation.hpp"

namespace {

namespace qt = quarnel_world::terrain;
namespace inst = quarnel_fixtures::installation;

// The warning and error lines of the log's recent ring since it was last emptied.
struct Faults {
    std::vector<std::string> collect() const {
        std::vector<std::string> out;
        for (const std::string& l : engine::log::recent())
            if (l.find(" WARN ") != std::string::npos || l.find(" ERROR ") != std::string::npos) out.push_back(l);
        return out;
    }
};

struct Flight : ::testing::Test {
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("quarnel-flight-" + std::to_string(::getpid()));
    Faults faults;
    engine::App app;
    engine::Entity camera;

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
        camera = w.spawn(quarnel_world::view::WorldCamera{}, engine::Projection{}, engine::Transform{},
                         engine::GlobalTransform{});
        place_camera(520, 520);
        app.update();  // start-up
        w.res_mut<quarnel_world::schedule::WorldLive>()->live = true;
    }
    void TearDown() override {
        engine::log::set_ring_capacity(engine::log::DEFAULT_RING_CAPACITY);
        std::filesystem::remove_all(folder);
    }
    // Over the middle of global chunk (cx, cy), 25 yd above the rolling ground.
    void place_camera(float cx, float cy) {
        const float gx = 17066.666f - (cy + 0.5f) * 33.333332f, gy = 17066.666f - (cx + 0.5f) * 33.333332f;
        app.world().get_mut<engine::Transform>(camera)->translation = {-gy, 60.0f, -gx};
    }
    const qt::TerrainStreamer& streamer() { return *app.world().res<qt::TerrainStreamer>(); }
    std::vector<qt::TileKey> resident() {
        std::vector<qt::TileKey> out;
        for (const auto& [k, t] : streamer().tiles)
            if (t.root && t.furnished) out.push_back(k);
        return out;
    }
    // Frames until exactly these tiles are resident and furnished and the pass has settled (or a
    // minute has gone).
    void settle(const std::vector<qt::TileKey>& tiles) {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        do {
            app.update();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        } while (!(streamer().settled && resident() == tiles) && std::chrono::steady_clock::now() < give_up);
        EXPECT_EQ(resident(), tiles);
    }
};

TEST_F(Flight, TilesStreamInAndOutAlongTheFlight) {
    engine::env::ScopedEnv env({});
    const std::vector<qt::TileKey> all{{32, 32}, {32, 33}, {33, 32}, {33, 33}};
    settle(all);

    // East to the far edge of tile 33, a chunk a frame: the column of tile 32 leaves the kept square.
    for (float cx = 520; cx <= 543; cx += 1) {
        place_camera(cx, 520);
        app.update();
    }
    settle({{33, 32}, {33, 33}});
    const auto& activity = *app.world().res<qt::StreamActivity>();
    EXPECT_EQ(activity.tiles_dropped, 2u);

    // And back: tile 32's column streams in again.
    for (float cx = 543; cx >= 520; cx -= 1) {
        place_camera(cx, 520);
        app.update();
    }
    settle(all);
    EXPECT_EQ(activity.tiles_requested, 6u);
    EXPECT_EQ(activity.tiles_built, 6u);
    EXPECT_EQ(activity.cells_built, 6u * 16);

    // Colliders reach the collision world (ground and the building's tiles' terrain).
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (app.world().res<quarnel_world::collision::CollisionWorld>()->size() < 4 &&
           std::chrono::steady_clock::now() < give_up) {
        app.update();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_GE(app.world().res<quarnel_world::collision::CollisionWorld>()->size(), 4u);
    EXPECT_TRUE(app.world().res<qt::WorldLoadProgress>()->focus_ready);

    // The horizon ring (from the map's own WDL) and grass near the camera.
    ASSERT_TRUE(app.world().res<qt::WdlStreamer>());
    EXPECT_EQ(app.world().res<qt::WdlStreamer>()->ring.size(), 121u);
    size_t chunks = 0, built = 0;
    for (auto [c] : app.world().query<const qt::ClutterChunk&>()) {
        ++chunks;
        built += c.built.empty() ? 0 : 1;
        for (auto b : c.built) EXPECT_TRUE(app.world().get<engine::InheritedVisibility>(b)->v) << "grass left undrawn";
    }
    EXPECT_GT(chunks, 0u);
    EXPECT_GT(built, 0u);

    for (const auto& line : faults.collect()) {
        // Clutter built near the camera at the first frames is a note, not a fault.
        if (line.find(": clutter: ") != std::string::npos) continue;
        ADD_FAILURE() << "logged: " << line;
    }

    // Leaving the world frees every tile, placement and ring tile.
    app.world().res_mut<quarnel_world::schedule::WorldLive>()->live = false;
    app.update();
    EXPECT_TRUE(streamer().tiles.empty());
    EXPECT_TRUE(app.world().res<qt::Placements>()->by_uid.empty());
    EXPECT_TRUE(app.world().res<qt::WdlStreamer>()->ring.empty());
    EXPECT_EQ(app.world().query<const qt::ClutterChunk&>().count(), 0u);
}

}  // namespace
