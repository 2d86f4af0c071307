// Camera views and the camera file: the slots from their cvars, the view requests (and the refusal of
// a bad slot or angle), the file's lines, and the file restored at a character's next login.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "engine/app/app.hpp"
#include "engine/ecs/observer.hpp"
#include "quarnel_app/game/capture_mode.hpp"
#include "quarnel_app/session/char_select/roster.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/game/player/angles.hpp"
#include "quarnel_app/game/player/camera_file.hpp"
#include "quarnel_app/game/player/camera_views.hpp"
#include "quarnel_app/game/player/camera_zoom.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"

namespace game_player_camera_views_test_file {

namespace {

using namespace quarnel_app::player;
using namespace quarnel_app::player::camera_view;
using quarnel_app::cvars::Cvars;
using K = ViewRequest::Kind;

TEST(CameraViews, LoadFromCvars) {
    struct Case {
        const char* view;
        uint8_t want;
    };
    // Only slots 0 to 4 exist. A number outside them, or text that is no number, selects slot 1,
    // while a plus sign and surrounding blanks are accepted.
    for (const Case c : {Case{"7", 1}, Case{"x", 1}, Case{"+3", 3}, Case{"0", 0}, Case{" 4 ", 4}, Case{"-1", 1}}) {
        Cvars cvars;
        cvars.set("cameraView", c.view);
        CameraViews views;
        load_views(cvars, views);
        EXPECT_EQ(views.current, c.want) << c.view;
    }
    Cvars cvars;
    // The letters A to D stand for slots 1 to 4. Cvars hold degrees with the pitch sign reversed,
    // so 20 becomes -20 degrees in radians; distance 80 is capped at 50, and yaw 270 wraps to -90.
    cvars.set("cameraPitchB", "abc");
    cvars.set("cameraDistanceD", "80");
    cvars.set("cameraYawA", "270");
    CameraViews views;
    load_views(cvars, views);
    EXPECT_FLOAT_EQ(views.poses[2].pitch, -20.0f * 0.017453292f) << "falls back to the shipped 20.0";
    EXPECT_EQ(views.poses[4].distance, 50.0f);
    EXPECT_NEAR(views.poses[1].yaw, -kPi / 2, 1e-5f);
    // Slot C had no cvar changed, so it has to equal the shipped pose.
    EXPECT_EQ(views.poses[3], ViewPose::shipped(3));
}

struct Views : ::testing::Test {
    Cvars cvars;
    CameraViews views;
    camera::CameraControl control;
    FlyCam cam;
    // Not zero, so a yaw stored relative to the character can be told apart from an absolute one.
    float facing = 1.0f;
    void run(std::vector<ViewRequest> r) { drain(std::move(r), views, control, cam, facing, cvars); }
};

TEST_F(Views, Requests) {
    run({{K::SetView, 3}});
    EXPECT_EQ(views.current, 3);
    EXPECT_EQ(control.zoom_target, 13.88f);
    EXPECT_FLOAT_EQ(cam.pitch, -30.0f * 0.017453292f);
    // The slot's yaw is relative to the facing: 0 in the slot plus a facing of 1 gives 1.
    EXPECT_FLOAT_EQ(cam.yaw, 1.0f);
    EXPECT_EQ(cvars.get("cameraView"), std::optional<std::string>("3"));

    // Saving the shipped pose writes the shipped texts.
    cvars.set("cameraDistanceC", "1");
    run({{K::SaveView, 3}});
    EXPECT_EQ(cvars.get("cameraDistanceC"), std::optional<std::string>("13.88"));
    EXPECT_EQ(cvars.get("cameraPitchC"), std::optional<std::string>("30.0"));
    EXPECT_EQ(cvars.get("cameraYawC"), std::optional<std::string>("0.0"));
    // Another pose is written with six decimals.
    control.zoom_target = 7.5f;
    // The stored yaw is the camera's minus the facing: 1.5 - 1.0 = 0.5 rad, which is 28.647890
    // degrees.
    cam.yaw = 1.5f;
    run({{K::SaveView, 2}});
    EXPECT_EQ(cvars.get("cameraDistanceB"), std::optional<std::string>("7.500000"));
    EXPECT_EQ(cvars.get("cameraYawB"), std::optional<std::string>("28.647890"));

    // Starting from slot 3, the first request reaches 4 and the other two must stop there instead
    // of wrapping round.
    run({{K::NextView}, {K::NextView}, {K::NextView}});
    EXPECT_EQ(views.current, 4) << "no slot after 4";
    run({{K::SetView, 0}, {K::PrevView}});
    EXPECT_EQ(views.current, 0) << "no slot before 0";
    // Slot 2 still holds the 7.5 yards saved above, so the reset has to restore both the pose in
    // memory and its cvar text.
    run({{K::ResetView, 2}});
    EXPECT_EQ(views.poses[2], ViewPose::shipped(2));
    EXPECT_EQ(cvars.get("cameraDistanceB"), std::optional<std::string>("5.55"));

    cam.yaw = 0;
    // The angle is in degrees and is added to the camera's current yaw, not to the facing, so from
    // 0 it ends at a quarter turn.
    run({{K::FlipCameraYaw, 0, 90.0f}});
    EXPECT_NEAR(cam.yaw, kPi / 2, 1e-5f);
}

TEST_F(Views, ScriptsCannotBreakTheViews) {
    const auto before = views.poses;
    // Requests come from scripts, so slots and angles arrive unchecked. The low byte of 4000000000
    // is 0, which is why a slot has to be tested at full width before any narrowing. A NaN or
    // infinite angle would otherwise stay in the yaw for good.
    run({{K::SetView, 5}, {K::SaveView, 7}, {K::ResetView, 4000000000u}, {K::FlipCameraYaw, 0, std::nanf("")},
         {K::FlipCameraYaw, 0, INFINITY}});
    EXPECT_EQ(views.current, 1);
    EXPECT_EQ(views.poses, before);
    EXPECT_EQ(cam.yaw, 0.0f);
    run({{K::SetView, 9}, {K::SetView, 2}});
    EXPECT_EQ(views.current, 2) << "the next request still runs";
}

// The interface's queue as the script host would fill it.
struct FakeQueue final : ViewRequestQueue {
    std::vector<ViewRequest> queued;
    // The exchange leaves an empty vector behind, so each request is handed out once.
    std::vector<ViewRequest> take() override { return std::exchange(queued, {}); }
};

TEST(CameraViews, DrainsTheScriptQueueIntoTheCamera) {
    engine::World w;
    // Ownership is shared: the world's resource drains the queue, while the test keeps its own
    // pointer to fill and inspect it.
    auto queue = std::make_shared<FakeQueue>();
    w.insert_resource(ViewRequests{queue});
    w.init_resource<CameraViews>();
    w.init_resource<camera::CameraControl>();
    w.insert_resource(Cvars{});
    Player p;
    p.facing = 0.5f;
    w.insert_resource(p);
    const auto cam = w.spawn(FlyCam{});
    const auto id = w.register_system("drain", &drain_view_requests);
    // Order matters: the view first sets the yaw to the facing, 0.5, and the flip then adds half a
    // turn, which wraps to 0.5 - pi. The other way round, the view would overwrite the flip.
    queue->queued = {{K::SetView, 4}, {K::FlipCameraYaw, 0, 180.0f}};
    ASSERT_TRUE(w.run_system(id));
    EXPECT_TRUE(queue->queued.empty());
    EXPECT_EQ(w.res<CameraViews>()->current, 4);
    EXPECT_EQ(w.res<camera::CameraControl>()->zoom_target, 13.88f);
    EXPECT_NEAR(w.get<FlyCam>(cam)->yaw, wrap_pi(0.5f + kPi), 1e-5f);
    EXPECT_EQ(w.res<Cvars>()->get("cameraView"), std::optional<std::string>("4"));
}

TEST(CameraViews, ACaptureRunLeavesTheViewRequestsQueued) {
    for (const bool capture : {false, true}) {
        engine::App app;
        auto& w = app.world();
        auto queue = std::make_shared<FakeQueue>();
        w.insert_resource(ViewRequests{queue});
        w.init_resource<camera::CameraControl>();
        w.insert_resource(Cvars{});
        w.insert_resource(Player{});
        // The mere presence of this resource marks a capture run; it is in place before the plugin
        // is added and the app updates.
        if (capture) w.insert_resource(quarnel_app::CaptureMode{});
        w.spawn(FlyCam{});
        plugin(app);
        queue->queued = {{K::SetView, 4}};
        app.update();
        EXPECT_EQ(queue->queued.empty(), !capture) << capture;
        // The test does not insert CameraViews itself, so the plugin has to provide it in both
        // runs. In the capture run it stays on the default slot 1.
        EXPECT_EQ(w.res<CameraViews>()->current, capture ? 1 : 4) << capture;
    }
}

TEST(CameraFile, LinesWrittenAndRead) {
    EXPECT_EQ(camera_saved::format_pose(5.55f, -0.2f), "cameraDistance 5.550000\ncameraPitch 11.459156\n");
    struct Case {
        const char* text;
        std::optional<float> distance, pitch;
    };
    // A line is a name in any letter case, blanks, then a number; later words and unknown names
    // are skipped. Values are bounded on reading, and one that is no finite number leaves its
    // field empty so that the caller keeps its own. The file's pitch has the opposite sign: -10
    // becomes +10 degrees.
    const Case cases[] = {
        {"cameraDistance 80\n", 50.0f, std::nullopt},
        {"CAMERADISTANCE 4 extra words\ncameraPitch word\n", 4.0f, std::nullopt},
        {"fov 3\ncameraPitch 90\n", std::nullopt, -camera::kPitchLimit},
        {"  cameraPitch\t-10  \r\ncameraDistance nan\n", std::nullopt, 10.0f * 0.017453292f},
        {"", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto p = camera_saved::parse_pose(c.text);
        EXPECT_EQ(p.distance, c.distance) << c.text;
        // Stops the test here on a mismatch, because the next lines dereference both optionals.
        ASSERT_EQ(p.pitch.has_value(), c.pitch.has_value()) << c.text;
        if (p.pitch) {
            EXPECT_FLOAT_EQ(*p.pitch, *c.pitch) << c.text;
        }
    }
}

// A roster on realm "Realm One" holding Ann (GUID 1) and Bea (GUID 2), with a login sent for `who`.
quarnel_app::char_select::Roster entering(uint64_t who) {
    quarnel_app::char_select::Roster roster;
    roster.realm = quarnel_protocol::RealmInfo{};
    roster.realm->name = "Realm One";
    for (const auto& [guid, name] : {std::pair<uint64_t, const char*>{1, "Ann"}, {2, "Bea"}}) {
        quarnel_app::char_select::Character c;
        c.guid = guid;
        c.name = name;
        roster.characters.push_back(c);
    }
    // The pending GUID is what ties the login to one of the characters above, and so to the name
    // used in the file path.
    roster.pending = who;
    return roster;
}

// The file restored for the character that logs in, written when it logs out, per character.
TEST(CameraFile, RestoredAtTheNextLoginOfTheSameCharacter) {
    // Declared before the app so that the directory outlives it. The environment variable must be
    // set before the first load, which works out the path.
    quarnel_app_test::TempDir home;
    ::setenv("QUARNEL_HOME", home.str().c_str(), 1);
    engine::App app;
    auto& w = app.world();
    w.insert_resource(Player{});
    w.insert_resource(camera::CameraControl{});
    w.insert_resource(camera_saved::CameraPoseFile{});
    w.insert_resource(entering(1));
    auto& out = w.add_message<quarnel_app::net::LoggedOutMessage>();
    w.add_message<quarnel_app::net::DisconnectedMessage>();
    const auto cam = w.spawn(FlyCam{});
    const auto load = w.register_system("load", &camera_saved::load_camera_pose);
    const auto save = w.register_system("save", &camera_saved::save_on_session_end);

    ASSERT_TRUE(w.run_system(load));
    EXPECT_EQ(w.res<camera::CameraControl>()->zoom, 15.0f) << "no file yet";
    // Copied, because loading another character later replaces the path in the resource.
    const auto path = *w.res<camera_saved::CameraPoseFile>()->path;
    EXPECT_EQ(path, home.path() / "camera" / "Realm_One-Ann.txt");
    // The wheel's distance is the one saved.
    camera_zoom::apply_zoom_scroll(7.75f, 0.1f, *w.res_mut<camera::CameraControl>(), 15.0f);
    w.get_mut<FlyCam>(cam)->pitch = -0.3f;
    out.write({});
    ASSERT_TRUE(w.run_system(save));
    EXPECT_EQ(quarnel_app_test::slurp(path), camera_saved::format_pose(7.25f, -0.3f));
    // A second run without a new logout message; the file's identity is empty by then.
    ASSERT_TRUE(w.run_system(save));
    EXPECT_FALSE(w.res<camera_saved::CameraPoseFile>()->identity);

    // Another character starts from the defaults; the first one gets its pose back.
    w.get_mut<FlyCam>(cam)->pitch = 0;
    w.res_mut<quarnel_app::char_select::Roster>()->pending = 2;
    ASSERT_TRUE(w.run_system(load));
    // Bea has no file, so the target must go back to 15 instead of keeping Ann's 7.25, and no
    // saved pitch may be left on the player.
    EXPECT_EQ(w.res<camera::CameraControl>()->zoom_target, 15.0f);
    EXPECT_FALSE(w.res<Player>()->saved_pitch);
    w.res_mut<quarnel_app::char_select::Roster>()->pending = 1;
    ASSERT_TRUE(w.run_system(load));
    EXPECT_EQ(w.res<camera::CameraControl>()->zoom_target, 7.25f);
    // Loading sets the zoom as well as its target, so the restored camera stands at its distance
    // without a glide.
    EXPECT_EQ(w.res<camera::CameraControl>()->zoom, 7.25f);
    EXPECT_NEAR(w.get<FlyCam>(cam)->pitch, -0.3f, 1e-5f);
    EXPECT_NEAR(*w.res<Player>()->saved_pitch, -0.3f, 1e-5f);
    ::unsetenv("QUARNEL_HOME");
}

// The file is named for the character entered from the roster, as the other per-character files
// are: its realm ("Realm" when the list named none) and its name, whatever the name cache holds.
TEST(CameraFile, NamedForTheCharacterEnteredFromTheRoster) {
    quarnel_app_test::TempDir home;
    ::setenv("QUARNEL_HOME", home.str().c_str(), 1);
    engine::App app;
    auto& w = app.world();
    w.insert_resource(Player{});
    w.insert_resource(camera::CameraControl{});
    w.insert_resource(camera_saved::CameraPoseFile{});
    w.insert_resource(entering(2));
    w.insert_resource(quarnel_app::net::SelfGuid{2});
    quarnel_app::names::NameCache names;
    // The cache gives GUID 2 another name than the roster does, so a path built from the cache
    // would be noticed.
    names.insert_player(2, "Other", std::nullopt);
    w.insert_resource(std::move(names));
    w.spawn(FlyCam{});
    const auto load = w.register_system("load", &camera_saved::load_camera_pose);

    ASSERT_TRUE(w.run_system(load));
    ASSERT_TRUE(w.res<camera_saved::CameraPoseFile>()->path);
    EXPECT_EQ(*w.res<camera_saved::CameraPoseFile>()->path, home.path() / "camera" / "Realm_One-Bea.txt");
    w.res_mut<quarnel_app::char_select::Roster>()->realm.reset();
    // The path is worked out again on each load, so the missing realm shows up in the same
    // resource.
    ASSERT_TRUE(w.run_system(load));
    EXPECT_EQ(*w.res<camera_saved::CameraPoseFile>()->path, home.path() / "camera" / "Realm-Bea.txt");
    ::unsetenv("QUARNEL_HOME");
}

}  // namespace
}  // namespace game_player_camera_views_test_file
