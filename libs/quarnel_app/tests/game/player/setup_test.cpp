// The player's start-up: the resources, the run speed from the environment (which then outweighs
// the server's), the world camera with and without the world, and its gate.
#include <gtest/gtest.h>

#include "engine/core/env.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/player/camera.hpp"
#include "quarnel_app/game/player/setup.hpp"
#include "quarnel_app/game/player/state.hpp"
#include "quarnel_app/session/net/object_motion.hpp"
#include "quarnel_app/game/player/setup.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_app/tests/game/player/player_harness.hpp"
#include "quarnel_world/glow/ffx_glow.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "quarnel_world/view.hpp"
#include "quarnel_world/world_plugins.hpp"

namespace game_player_setup_test_file {

namespace {

using namespace quarnel_app::player;
using namespace quarnel_app::player::setup;
namespace net = quarnel_app::net;
namespace view = quarnel_world::view;

// A second setup_player call must leave the existing camera alone. The count checked after the
// loop also matters because the expectations inside the loop would pass silently if the query
// matched nothing.
TEST(SetupPlayer, WithoutTheWorldTheCameraStillSpawnsOnce) {
    engine::World w;
    w.insert_resource(view::MsaaSetting{});
    // The sample count is set before setup_player runs, so the spawned camera can take it up: 4
    // requested gives 4 on the camera.
    w.res_mut<view::MsaaSetting>()->samples = 4;
    setup_player(w);
    setup_player(w);
    int cameras = 0;
    for (auto [cam, t, fly] : w.query<const engine::Camera&, const engine::Transform&, const FlyCam&,
                                      engine::With<view::WorldCamera, engine::Camera3d, quarnel_world::ffx_glow::FfxGlow>>()) {
        ++cameras;
        EXPECT_TRUE(cam.hdr);
        EXPECT_EQ(cam.msaa, 4u);
        EXPECT_EQ(t.translation, glm::vec3(0, 50, 100));
        // The camera's view direction is its rotation applied to −z. From (0, 50, 100) the way to
        // the origin is (0, -50, -100), and a dot product of 1 between unit vectors means the two
        // directions agree.
        const glm::vec3 ahead = t.rotation * glm::vec3(0, 0, -1);
        EXPECT_NEAR(glm::dot(ahead, glm::normalize(glm::vec3(0, -50, -100))), 1.0f, 1e-5f);
        EXPECT_EQ(fly.speed, 40.0f);
        EXPECT_EQ(fly.pitch, 0.0f);
    }
    EXPECT_EQ(cameras, 1);
    for (auto [e] : w.query<engine::Entity, engine::With<view::WorldCamera>>())
        EXPECT_FALSE(w.has<engine::Projection>(e)) << "the engine's default projection";
    // The resource must exist before the next lines dereference it, so this one is an assertion
    // that ends the test.
    ASSERT_TRUE(w.res<Player>());
    EXPECT_TRUE(w.res<Player>()->inactive);
    EXPECT_FLOAT_EQ(w.res<Player>()->collision_height, 2.0277777f);
    EXPECT_TRUE(w.res<PlayerCapsule>() && w.res<PlayerClock>() && w.res<quarnel_app::player::camera::CameraControl>());
    EXPECT_EQ(w.res<quarnel_app::player::camera::CameraControl>()->zoom, 15.0f);
}

// The terrain and asset resources are what set this case apart from the one above: with them in
// place the camera gets another start position, a faster fly speed and its own projection.
TEST(SetupPlayer, WithTheWorldTheCameraLooksAtItsStart) {
    engine::World w;
    w.insert_resource(quarnel_world::terrain::RenderConfig{});
    w.insert_resource(quarnel_assets::WorldAssets{});
    setup_player(w);
    for (auto [e, t, fly] : w.query<engine::Entity, const engine::Transform&, const FlyCam&>()) {
        EXPECT_EQ(t.translation, glm::vec3(132.49f, 160.0f, 9009.95f));
        // The expected direction looks 45 degrees down along −z, while the stored fly pitch is
        // -0.5 radians, about 29 degrees. The two are separate values, so changing one does not
        // change the other.
        EXPECT_NEAR(glm::dot(t.rotation * glm::vec3(0, 0, -1), glm::normalize(glm::vec3(0, -1, -1))), 1.0f, 1e-5f);
        EXPECT_EQ(fly.speed, 100.0f);
        EXPECT_EQ(fly.pitch, -0.5f);
        const auto* projection = w.get<engine::Projection>(e);
        ASSERT_TRUE(projection);
        // std::get throws if the projection holds something other than a perspective, which fails
        // the test. The field of view below is π/4, or 45 degrees.
        const auto& p = std::get<engine::Perspective>(projection->p);
        EXPECT_FLOAT_EQ(p.fov, 0.7853982f);
        EXPECT_EQ(p.near, 0.1f);
        EXPECT_EQ(p.far, 3000.0f);
    }
}

TEST(SetupPlayer, CameraMultisampling) {
    // Requests round down to a power of two and stay within 1 to 8: 0 becomes 1, 3 becomes 2, 7
    // becomes 4 and 16 becomes 8.
    const std::vector<std::pair<uint32_t, uint32_t>> cases = {{0, 1}, {1, 1}, {2, 2}, {3, 2}, {4, 4},
                                                              {7, 4}, {8, 8}, {16, 8}};
    for (const auto& [requested, samples] : cases) EXPECT_EQ(camera_msaa(requested), samples) << requested;
}

TEST(SetupPlayer, RunSpeedFromTheEnvironmentOutweighsTheServer) {
    // An override has to be a finite number above zero. Leading blanks are accepted, while zero,
    // negatives, infinity, NaN and plain text give no override at all.
    const std::vector<std::pair<const char*, std::optional<float>>> texts = {
        {"12", 12.0f}, {" 12", 12.0f}, {"x", std::nullopt}, {"0", std::nullopt}, {"-3", std::nullopt},
        {"inf", std::nullopt}, {"nan", std::nullopt}};
    for (const auto& [text, speed] : texts) EXPECT_EQ(move_speed_override(text), speed) << text;
    EXPECT_FALSE(move_speed_override(std::nullopt));

    for (const bool set : {false, true}) {
        SCOPED_TRACE(set ? "QUARNEL_MOVE_SPEED=12" : "unset");
        // The optional lets either branch build the scope in place and keep it alive until the end
        // of the iteration, so the variable is still set when setup_player runs below.
        std::optional<engine::env::ScopedEnv> env;
        if (set) env.emplace(std::initializer_list<std::pair<std::string_view, std::string_view>>{{"QUARNEL_MOVE_SPEED", "12"}});
        else env.emplace(std::initializer_list<std::pair<std::string_view, std::string_view>>{});
        engine::World w;
        double t = 1.0;
        // The clock goes in before the setup and reads t by reference, so time stands still at 1.0
        // here.
        w.insert_resource(PlayerClock{[&t] { return t; }});
        setup_player(w);
        const MoveSpeed& m = *w.res<MoveSpeed>();
        EXPECT_EQ(m.override_set, set);
        // Walking and backing up keep their proportion to the run speed. With 12 instead of 7,
        // walking is 2.5 / 7 × 12 = 4.2857 and backward is 4.5 / 7 × 12 = 7.7143.
        EXPECT_FLOAT_EQ(m.run, set ? 12.0f : 7.0f);
        EXPECT_FLOAT_EQ(m.walk(), set ? 4.2857144f : 2.5f);
        EXPECT_FLOAT_EQ(m.backward(), set ? 7.714286f : 4.5f);
    }
}

TEST(SetupPlayer, TheWorldCameraDrawsWithoutIndirectDrawingOnlyWhenAsked) {
    // The presence of the variable decides, not its text: an empty value and "0" both switch
    // indirect drawing off. The cast gives the null entry the same type as the literals, without
    // which the list's type could not be deduced.
    for (const char* value : {static_cast<const char*>(nullptr), "", "0"}) {
        SCOPED_TRACE(value ? value : "unset");
        std::optional<engine::env::ScopedEnv> env;
        if (value) env.emplace(std::initializer_list<std::pair<std::string_view, std::string_view>>{{"QUARNEL_NO_INDIRECT", value}});
        else env.emplace(std::initializer_list<std::pair<std::string_view, std::string_view>>{});
        engine::World w;
        setup_player(w);
        size_t cameras = 0;
        for (auto [e] : w.query<engine::Entity, engine::With<quarnel_world::view::WorldCamera>>()) {
            ++cameras;
            EXPECT_EQ(w.get<quarnel_world::world_plugins::NoIndirectDrawing>(e) != nullptr, value != nullptr);
        }
        // Without this count the marker check above could be skipped unnoticed when no camera was
        // spawned.
        EXPECT_EQ(cameras, 1u);
    }
}

TEST(GateWorldCamera, ShownInTheWorldOrUnderTheCoverButNotInItsFirstTwoFrames) {
    struct Case {
        bool in_world, loading;
        uint32_t cover;
        bool visible;
    };
    // The camera shows when the player is in the world or the loading screen is up, except while
    // the cover counter is 1 or 2. A counter of 0 hides nothing, and from 3 the camera shows
    // again.
    const std::vector<Case> cases = {{false, false, 0, false}, {true, false, 0, true}, {false, true, 0, true},
                                     {true, true, 1, false},   {true, true, 2, false}, {true, true, 3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.in_world << c.loading << c.cover);
        // Each row is checked twice: first through the plain function, then through the system,
        // which has to collect the same three inputs from the world's resources.
        EXPECT_EQ(world_camera_visible(c.in_world, c.loading, c.cover), c.visible);
        engine::World w;
        w.insert_resource(engine::State<quarnel_app::char_select::ClientState>{
            c.in_world ? quarnel_app::char_select::ClientState::InWorld : quarnel_app::char_select::ClientState::Login});
        quarnel_app::loading_screen::LoadingScreen cover;
        cover.up = c.loading;
        w.insert_resource(std::move(cover));
        w.insert_resource(quarnel_app::loading_screen::EntryCover{c.cover});
        const auto camera = w.spawn(engine::Camera{}, view::WorldCamera{});
        const auto other = w.spawn(engine::Camera{});
        // The camera starts in the opposite state to the expected one, so a system that writes
        // nothing fails in both directions.
        w.get_mut<engine::Camera>(camera)->active = !c.visible;
        const auto id = w.register_system("gate", &gate_world_camera);
        ASSERT_TRUE(w.run_system(id));
        EXPECT_EQ(w.get<engine::Camera>(camera)->active, c.visible);
        EXPECT_TRUE(w.get<engine::Camera>(other)->active) << "only world cameras are gated";
    }
}

}  // namespace
}  // namespace game_player_setup_test_file
