// The minimap over the fixture installation on the headless driver: the minimap plug-in reads the
// installation's md5translate.trs and art, draws the arena map's tiles around the player outdoors,
// and inside the hut (placed by hand, its interior reported) the composite of the hut's floor-plan
// tiles; both through the interface quad pass into the window, against golden pictures.
//
// To take new golden pictures, run with QUARNEL_UPDATE_GOLDEN=1 (never under CI), look at
// libs/quarnel_app/tests/golden/minimap_outdoors_256.png and minimap_hut_256.png and commit them.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/gpu/testing/gpu_required.hpp"
#include "engine/render/gpu/testing/test_window.hpp"
#include "engine/render/plugin.hpp"
#include "engine/render/render_plugins.hpp"
#include "quarnel_app/interface/minimap/composite.hpp"
#include "quarnel_app/interface/minimap/plugin.hpp"
#include "quarnel_app/interface/minimap/types.hpp"
#include "quarnel_app/game/player/player.hpp"
#include "quarnel_app/render2d/shaders/plugin.hpp"
#include "quarnel_app/tests/game/golden_picture.hpp"
#include "quarnel_app/render2d/ui_pass/plugin.hpp"
#include "quarnel_assets/mpq_source.hpp"
#include "quarnel_assets/paths.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/glow/ffx_glow.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "quarnel_world/wmo_portal/state.hpp"
#include "quarnel_world/wmo_portal/tracking.hpp"
#include "tests/fixtures/installation/arena_world.hpp"
#include "tests/fixtures/installation/installation.hpp"

namespace quarnel_app::minimap {
namespace {

namespace golden = quarnel_app::testing::golden;
namespace inst = quarnel_fixtures::installation;
namespace wp = quarnel_world::wmo_portal;

// Runs the minimap plug-in in a whole app that renders to a square test window of this side
// length, and compares captures with stored pictures. The installation is written once for the
// suite, while SetUp builds a new app per test, runs one update and then places the widget by
// hand. A test positions the player and any building, calls shot() to let assets load and take a
// capture, and then checks both the minimap's resources and the picture.
constexpr uint32_t kSize = 256;

// Carries captures from the screenshot observer, which runs inside an app update, to shot(), which
// polls from outside.
struct Shots {
    std::vector<engine::Image> images;
};

class MinimapScenario : public ::testing::Test {
protected:
    // Writing the installation is done once here, and the tests share the folder through the
    // static path.
    static void SetUpTestSuite() {
        auto folder = inst::write_temp_installation("quarnel-minimap");
        ASSERT_TRUE(folder) << folder.error().to_string();
        data_ = new std::filesystem::path(*folder);
    }
    static void TearDownTestSuite() { delete data_; }

    void SetUp() override {
        ASSERT_TRUE(quarnel_assets::register_mpq_source(app, *data_));
        app.add_plugins(engine::render::window_render_plugins(engine::gpu::testing::test_window(kSize, kSize)));
        quarnel_assets::register_asset_loaders(app);
        shaders::plugin(app);
        app.add_plugin(quarnel_world::ffx_glow::FfxGlowPlugin{});
        app.add_plugin(ui_pass::PlayerUiPlugin{});
        // A reader opened on the same folder lends its archive chain to WorldAssets, so both asset
        // routes see the same files.
        auto reader = quarnel_assets::MpqAssetReader::open(*data_);
        ASSERT_TRUE(reader);
        app.insert_resource(quarnel_assets::WorldAssets(reader->chain()));
        app.add_plugin(MinimapPlugin{});
        auto catalog = std::make_shared<quarnel_formats::maps::MapCatalog>();
        // The catalog is filled by hand with just the arena. Outdoor tiles are looked up by the
        // map's directory, so without this entry none would be drawn.
        catalog->directories = {{inst::kArenaMapId, std::string(inst::kArenaMapDirectory)}};
        app.insert_resource(quarnel_world::terrain::MapCatalogRes{catalog});
        app.insert_resource(quarnel_world::terrain::CurrentMap{inst::kArenaMapId});
        player::Player p;
        p.inactive = false;
        p.facing = 0.6f;
        app.insert_resource(std::move(p));
        app.init_resource<Shots>();
        // One update has to run before the checks below, which look for resources the plug-ins
        // make while running.
        app.update();
        // Comes before the index check, so a machine without a GPU is reported as that and not as
        // a failed load.
        if (!w().res<engine::render::RenderCaps>()) QUARNEL_NO_GPU("the render plug-in made none");
        ASSERT_TRUE(w().res<MinimapAssets>()) << "the installation's index loads";
        MinimapWidget& widget = *w().res_mut<MinimapWidget>();
        // The rectangle is 200 pixels wide and high with a margin of 28 on each side, so its
        // centre is the window's centre, (128, 128).
        widget = MinimapWidget{true, {28, 28, 228, 228}, 10, 1.0f, 3, 3};
    }
    engine::World& w() { return app.world(); }
    // Takes served coordinates and stores engine ones, where up is the second axis: (100, -50, 10)
    // becomes (50, 10, -100).
    void stand_at(float x, float y, float z) { w().res_mut<player::Player>()->position = {-y, z, -x}; }

    // Meant for one call per test: the images are not cleared, so a second call would find the
    // earlier capture and not wait for its own.
    golden::Picture shot() {
        for (int i = 0; i < 12; ++i) app.update();  // tiles load asynchronously
        const engine::Entity e = w().spawn(engine::Screenshot::primary_window());
        // The capture arrives in a later update than the request, so the observer only stores the
        // image and the loop below waits for it.
        w().observe(e, "keep", [](engine::Trigger<engine::ScreenshotCaptured> t, engine::ResMut<Shots> s) {
            s->images.push_back(t.event().image);
        });
        // Stops at the first stored image and gives up after 8 updates. A missing capture then
        // fails the expectation and yields an empty picture, instead of calling back() on an empty
        // vector.
        for (int i = 0; i < 8 && w().res<Shots>()->images.empty(); ++i) app.update();
        EXPECT_FALSE(w().res<Shots>()->images.empty()) << "no capture";
        return w().res<Shots>()->images.empty() ? golden::Picture{} : golden::rgb_of(w().res<Shots>()->images.back());
    }

    static inline std::filesystem::path* data_ = nullptr;
    // A member, not a static, so one test's player, widget and spawned building are gone before
    // the next starts.
    engine::App app;
};

TEST_F(MinimapScenario, OutdoorsTheArenaTilesShowAroundThePlayer) {
    // Served x grows to the north and y to the west, so the player stands 40 yards north and 25
    // yards east of the arena's origin.
    stand_at(inst::kArenaOrigin[0] + 40, inst::kArenaOrigin[1] - 25, inst::kArenaOrigin[2]);
    const golden::Picture got = shot();
    EXPECT_FALSE(w().res<composite::MinimapComposite>()->active);
    EXPECT_FALSE(w().res<MinimapTileCache>()->outdoor.empty());
    // The corners outside the round mask stay black; the middle shows ground.
    EXPECT_LT(golden::pixel(got, 2, 2)[0], 8);
    // The point is 32 pixels below the widget's centre, well within its radius of 100, while (2,
    // 2) lies outside even the widget's rectangle.
    EXPECT_GT(golden::pixel(got, 128, 160)[0], 40);
    golden::match_golden(got, "minimap_outdoors_256.png", golden::update_requested());
}

TEST_F(MinimapScenario, InsideTheHutItsFloorPlanIsComposited) {
    auto* server = w().res_mut<engine::AssetServer>();
    const auto model = server->load<wp::WmoModel>(quarnel_assets::wmo_url(inst::kWmoPath));
    // The building and its interior report are put in place directly, so the picture does not
    // depend on portal tracking finding the player indoors.
    w().spawn(wp::WmoPortalInstance::spawned(wp::Affine{}, model, inst::kWmoGroups));
    w().insert_resource(wp::interior::CurrentAreaInterior{wp::interior::WmoInteriorKeys{inst::kWmoId, 0, 100}});
    stand_at(5, 5, 0.1f);
    w().res_mut<MinimapWidget>()->inside_zoom = 5;  // 25 yards: the 20-yard hut fills most of the map
    // The model loads asynchronously. Waiting here keeps the frames in shot() for the tiles, and a
    // model that fails to load stops the test with its own message instead of a picture mismatch.
    for (int i = 0; i < 20 && !w().res<engine::Assets<wp::WmoModel>>()->get(model.id()); ++i) app.update();
    ASSERT_TRUE(w().res<engine::Assets<wp::WmoModel>>()->get(model.id())) << "the hut loads";
    const golden::Picture got = shot();
    EXPECT_TRUE(w().res<composite::MinimapComposite>()->active);
    // The stem is the building's path as the tile index spells it: lower case, backslashes and no
    // file extension.
    EXPECT_EQ(w().res<MinimapTileCache>()->stem, std::optional<std::string>("world\\wmo\\testland\\buildings\\hut"));
    EXPECT_EQ(w().res<composite::CompositeRig>()->spawned.size(), size_t(inst::kWmoGroups)) << "one tile per room";
    golden::match_golden(got, "minimap_hut_256.png", golden::update_requested());
}

}  // namespace
}  // namespace quarnel_app::minimap
