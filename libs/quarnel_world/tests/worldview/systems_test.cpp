// The stand-alone viewer: the environment's texts, the camera it boots with and where it stands,
// free flight on synthetic input, the screenshot's timing, the check deadline and the check run's
// fault list and report.
#include <gtest/gtest.h>

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "engine/app/app.hpp"
#include "engine/app/app_exit.hpp"
#include "engine/app/error_handler.hpp"
#include "engine/app/default_plugins.hpp"
#include "engine/core/env.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/query.hpp"
#include "engine/platform/input_state.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/plugin.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_world/glow/ffx_glow.hpp"
#include "quarnel_world/schedule.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "quarnel_world/view.hpp"
#include "quarnel_world/world_plugins.hpp"
#include "quarnel_world/worldview/worldview.hpp"

namespace {

namespace wv = quarnel_world::worldview;

// Compares each component on its own within eps. The text in what goes into the failure message,
// because the line reported is this helper's and would not tell which case failed.
void expect_vec(glm::vec3 got, glm::vec3 want, const std::string& what, float eps = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, eps) << what;
    EXPECT_NEAR(got.y, want.y, eps) << what;
    EXPECT_NEAR(got.z, want.z, eps) << what;
}

TEST(WorldviewEnv, AnchorWindowDeadlineAndShotTime) {
    // An empty want means that the text must be rejected as a whole.
    struct Anchor {
        std::string_view text;
        std::optional<glm::vec3> want;
    };
    // The number of pieces that parse decides the result. Two give x and y with a height of 100,
    // three are taken as they stand, and one or four are refused. Blanks and tabs around a piece
    // are ignored.
    const Anchor anchors[] = {
        {"1,2", glm::vec3(1, 2, 100)},
        {" 1.5 ,\t-2 ", glm::vec3(1.5f, -2, 100)},
        {"abc,1,2", glm::vec3(1, 2, 100)},  // the unparsable piece is dropped
        {"1,2,3", glm::vec3(1, 2, 3)},
        {"1,2,3,4", std::nullopt},
        {"", std::nullopt},
        {"7", std::nullopt},
    };
    for (const auto& a : anchors) {
        const auto got = wv::parse_anchor(a.text);
        // Stops at the first mismatch, so that past this line got and want are either both filled
        // or both empty and the comparison can dereference them.
        ASSERT_EQ(got.has_value(), a.want.has_value()) << a.text;
        if (got) expect_vec(*got, *a.want, std::string(a.text));
    }
    {
        // view_start reads the variable itself, and a text that parse_anchor refuses counts the
        // same as no text.
        engine::env::ScopedEnv env({{"QUARNEL_WORLDVIEW_AT", "1,2,3,4"}});
        expect_vec(wv::view_start(), wv::kDefaultAnchor, "four numbers keep the default");
    }
    {
        engine::env::ScopedEnv env({});
        expect_vec(wv::view_start(), wv::kDefaultAnchor, "unset");
    }
    // The form is strict: two unsigned numbers around one lower-case x. A missing side, a third
    // number, a sign or a capital X gives no size at all, not a partly filled one.
    const std::pair<std::string_view, std::optional<glm::uvec2>> windows[] = {
        {"800x600", glm::uvec2(800, 600)}, {"800X600", std::nullopt}, {"x600", std::nullopt},
        {"800x", std::nullopt},            {"8x6x4", std::nullopt},   {"-8x6", std::nullopt},
    };
    for (const auto& [text, want] : windows) EXPECT_EQ(wv::parse_window_size(text), want) << text;
    // The deadline's text is trimmed before it is parsed, and a text that is not a number falls
    // back to 10 seconds.
    EXPECT_FLOAT_EQ(wv::parse_deadline(""), 10.0f);
    EXPECT_FLOAT_EQ(wv::parse_deadline(" 3.5\n"), 3.5f);
    EXPECT_FLOAT_EQ(wv::parse_deadline("soon"), 10.0f);
    // The shot time falls back to 20 seconds both when the variable is missing and when its text
    // does not parse. Unlike the deadline it takes no surrounding blanks, so \" 3\" gives 20 and
    // not 3.
    EXPECT_EQ(wv::parse_shot_at(std::nullopt), 20.0);
    EXPECT_EQ(wv::parse_shot_at(" 3"), 20.0) << "not trimmed";
    EXPECT_EQ(wv::parse_shot_at("3"), 3.0);
    // A setting is rounded down to a power of two and kept within 1 to 8: 3 becomes 2, 7 becomes
    // 4, 16 becomes 8, and 0 is raised to 1.
    const std::pair<uint32_t, uint32_t> samples[] = {{0, 1}, {1, 1}, {2, 2}, {3, 2}, {4, 4}, {7, 4}, {8, 8}, {16, 8}};
    for (auto [setting, want] : samples) EXPECT_EQ(wv::camera_samples(setting), want) << setting;
}

TEST(WorldviewCamera, StandsAboveAndBehindTheAnchorLookingAtIt) {
    const glm::vec3 anchor(-8949.95f, -132.49f, 100.0f);
    const engine::Transform t = wv::camera_transform(anchor);
    // The same point in engine axes: game (x, y, z) becomes (-y, z, -x), so the game's height
    // turns into the engine's y and the game's -x into the engine's +z.
    const glm::vec3 at(132.49f, 100.0f, 8949.95f);
    // The looser tolerance is needed because z is about 9010 here, where neighbouring floats lie
    // almost 0.001 apart.
    expect_vec(t.translation, at + glm::vec3(0, 60, 60), "60 up, 60 towards the game's -x", 1e-3f);
    expect_vec(t.forward(), glm::normalize(glm::vec3(0, -60, -60)), "looks at the anchor");
    // The camera's right axis stays on the world's x axis. The forward check alone would also pass
    // for a camera tilted about its line of sight.
    expect_vec(t.rotation * glm::vec3(1, 0, 0), glm::vec3(1, 0, 0), "no roll");
}

TEST(WorldviewFly, SyntheticInput) {
    // One flight step and its result. moved is a difference from the starting place, while pitch,
    // yaw and speed are the values the camera must hold afterwards.
    struct Case {
        const char* name;
        wv::FlyInput in;
        wv::ViewCam cam;
        glm::vec3 moved;  // the translation's change
        float pitch, yaw, speed;
    };
    // Each input lasts half a second, so at the starting speed of 100 one held key covers 50
    // units.
    auto input = [](auto f) {
        wv::FlyInput in;
        in.dt = 0.5f;
        f(in);
        return in;
    };
    // The pitch a fresh ViewCam starts with. The expected rotation applies pitch first and then
    // yaw, so forward is about (0, -0.479, -0.878) and half a second of W moves the camera by
    // about (0, -24.0, -43.9).
    const float p0 = -0.5f;
    const glm::quat r0 = glm::angleAxis(0.0f, glm::vec3(0, 1, 0)) * glm::angleAxis(p0, glm::vec3(1, 0, 0));
    const glm::vec3 fwd = r0 * glm::vec3(0, 0, -1);
    // Worked numbers: Control gives 100 * 5 * 0.5 = 250 units. Looking turns 0.003 radians per
    // unit of motion, so (100, 50) takes 0.3 off the yaw and 0.15 off the pitch. Two wheel notches
    // give 100 * 1.1 * 1.1 = 121. The extreme motions and wheel values run far past the limits, to
    // show that pitch is held within 1.54 either way and speed between 1 and 2000.
    const Case cases[] = {
        {"still", input([](auto&) {}), {}, glm::vec3(0), p0, 0, 100},
        {"W tilts with the pitch", input([](auto& i) { i.w = true; }), {}, fwd * 50.0f, p0, 0, 100},
        {"W and S cancel", input([](auto& i) { i.w = i.s = true; }), {}, glm::vec3(0), p0, 0, 100},
        {"Space climbs straight up", input([](auto& i) { i.up = true; }), {}, glm::vec3(0, 50, 0), p0, 0, 100},
        {"C with Control goes down five times faster", input([](auto& i) { i.down = i.fast = true; }), {}, glm::vec3(0, -250, 0), p0, 0, 100},
        {"D goes right", input([](auto& i) { i.d = true; }), {}, glm::vec3(50, 0, 0), p0, 0, 100},
        {"motion without a button does not look", input([](auto& i) { i.motion = {100, 100}; }), {}, glm::vec3(0), p0, 0, 100},
        {"looking turns", input([](auto& i) { i.look = true; i.motion = {100, 50}; }), {}, glm::vec3(0), p0 - 0.15f, -0.3f, 100},
        {"pitch stops at 1.54", input([](auto& i) { i.look = true; i.motion = {0, -1e6f}; }), {}, glm::vec3(0), 1.54f, 0, 100},
        {"pitch stops at -1.54", input([](auto& i) { i.look = true; i.motion = {0, 1e6f}; }), {}, glm::vec3(0), -1.54f, 0, 100},
        {"wheel up", input([](auto& i) { i.wheel = {1, 1}; }), {}, glm::vec3(0), p0, 0, 121},
        {"speed floor", input([](auto& i) { i.wheel = {-50}; }), {}, glm::vec3(0), p0, 0, 1},
        {"speed ceiling", input([](auto& i) { i.wheel = std::vector<float>(100, 10.0f); }), {}, glm::vec3(0), p0, 0, 2000},
    };
    for (const auto& c : cases) {
        wv::ViewCam cam = c.cam;
        // No rotation is set here, yet W must move along the pitched direction. The step therefore
        // has to take its heading from the ViewCam's angles and not from the rotation it finds in
        // the transform.
        engine::Transform t;
        // A start away from the origin shows that the step adds to the translation and does not
        // overwrite it.
        t.translation = glm::vec3(10, 20, 30);
        wv::fly_step(cam, t, c.in);
        expect_vec(t.translation - glm::vec3(10, 20, 30), c.moved, c.name, 1e-3f);
        EXPECT_NEAR(cam.pitch, c.pitch, 1e-5f) << c.name;
        EXPECT_NEAR(cam.yaw, c.yaw, 1e-5f) << c.name;
        EXPECT_NEAR(cam.speed, c.speed, 1e-3f) << c.name;
    }
}

// The viewer's plug-in in a headless world app: the camera it spawns at start-up, and flight in the
// Input stage from the input state, with the cursor locked only while looking.
TEST(WorldviewBoot, CameraSpawnedAtStartAndFlownFromInput) {
    engine::env::ScopedEnv env({{"QUARNEL_WORLDVIEW_AT", "10,20,30"}, {"QUARNEL_MSAA", "4"}});
    engine::App app;
    app.add_plugins(engine::default_plugins());
    app.add_plugins(quarnel_world::world_plugins::WorldPlugins());
    app.add_plugin("quarnel_world::worldview::plugin", &wv::plugin);
    auto& w = app.world();
    // The window and the input state are put in by hand, so the test can press buttons directly
    // and read the cursor settings back from this entity.
    const engine::Entity window = w.spawn(engine::platform::Window{}, engine::platform::PrimaryWindow{});
    w.init_resource<engine::platform::InputState>();
    // The first update runs the start-up systems, which spawn the camera, and then already one
    // flight step with no key held. The checks below see the state after both.
    app.update();
    std::vector<engine::Entity> cams;
    for (auto [e] : w.query<engine::Entity, engine::With<wv::ViewCam>>()) cams.push_back(e);
    ASSERT_EQ(cams.size(), 1u);
    const engine::Entity cam = cams[0];
    // Every component dereferenced below has to be found first, so this is an assertion that ends
    // the test.
    ASSERT_TRUE(w.get<engine::Camera>(cam) && w.get<engine::Camera3d>(cam) && w.get<quarnel_world::view::WorldCamera>(cam));
    EXPECT_TRUE(w.get<engine::Camera>(cam)->hdr);
    // Comes from QUARNEL_MSAA, set to 4 above.
    EXPECT_EQ(w.get<engine::Camera>(cam)->msaa, 4u);
    EXPECT_EQ(*w.get<quarnel_world::ffx_glow::FfxGlow>(cam), (quarnel_world::ffx_glow::FfxGlow{1.0f, 0}));
    const auto& persp = std::get<engine::Perspective>(w.get<engine::Projection>(cam)->p);
    // The field of view is in radians and equals 70 degrees.
    EXPECT_FLOAT_EQ(persp.fov, 1.2217305f);
    EXPECT_FLOAT_EQ(persp.near, 0.1f);
    EXPECT_FLOAT_EQ(persp.far, 3000.0f);
    const wv::ViewCam& vc = *w.get<wv::ViewCam>(cam);
    EXPECT_EQ(vc.pitch, -0.5f);
    EXPECT_EQ(vc.speed, 100.0f);
    // The first flight replaced the look-at rotation with yaw 0, pitch −0.5.
    const glm::vec3 start = w.get<engine::Transform>(cam)->translation;
    // Anchor (10, 20, 30) is (-20, 30, -10) in engine axes, which puts the camera at (-20, 90,
    // 50).
    expect_vec(start, glm::vec3(-20, 30, -10) + glm::vec3(0, 60, 60), "over the anchor", 1e-3f);

    auto& input = *w.res_mut<engine::platform::InputState>();
    // Space climbs straight up whatever the heading, so looking at the height is enough. The right
    // button, held in the same frame, is what starts the look and with it the cursor lock.
    input.keys.press(engine::platform::KeyCode::Space);
    input.mouse.press(engine::platform::MouseButton::Right);
    app.update();
    // How far the camera climbs depends on the frame's length, which this test does not fix, so
    // the check is on the direction.
    EXPECT_GT(w.get<engine::Transform>(cam)->translation.y, start.y);
    EXPECT_EQ(w.get<engine::platform::Window>(window)->cursor.grab, engine::platform::CursorGrab::Locked);
    EXPECT_FALSE(w.get<engine::platform::Window>(window)->cursor.visible);
    // Space stays down, so the cursor's release below follows from the button alone and not from
    // input having stopped.
    w.res_mut<engine::platform::InputState>()->mouse.release(engine::platform::MouseButton::Right);
    app.update();
    EXPECT_EQ(w.get<engine::platform::Window>(window)->cursor.grab, engine::platform::CursorGrab::None);
    EXPECT_TRUE(w.get<engine::platform::Window>(window)->cursor.visible);
}

// A check run without a screenshot leaves the camera to the keys: it moves while W is held and
// then stays where W left it, frame after frame on a running clock.
TEST(WorldviewBoot, CheckRunCameraStaysWhereTheKeysLeaveIt) {
    engine::env::ScopedEnv env({{"QUARNEL_WORLDVIEW_CHECK", "5"}, {"QUARNEL_WORLDVIEW_AT", "10,20,30"}});
    engine::App app;
    app.add_plugins(engine::default_plugins());
    app.add_plugins(quarnel_world::world_plugins::WorldPlugins());
    app.add_plugin("quarnel_world::worldview::plugin", &wv::plugin);
    auto& w = app.world();
    // A fixed 100 ms per frame makes the run repeatable. The test's 33 updates come to at most 3.3
    // seconds on this clock, which stays below the 5 second deadline.
    w.insert_resource(engine::TimeUpdateStrategy::manual_duration(std::chrono::milliseconds(100)));
    w.init_resource<engine::platform::InputState>();
    app.update();
    std::vector<engine::Entity> cams;
    for (auto [e] : w.query<engine::Entity, engine::With<wv::ViewCam>>()) cams.push_back(e);
    ASSERT_EQ(cams.size(), 1u);
    // Looks the transform up on each call, so every comparison sees the current frame's place.
    auto place = [&] { return w.get<engine::Transform>(cams[0])->translation; };
    app.update();
    const glm::vec3 start = place();
    expect_vec(start, glm::vec3(-20, 30, -10) + glm::vec3(0, 60, 60), "over the anchor", 1e-3f);
    w.res_mut<engine::platform::InputState>()->keys.press(engine::platform::KeyCode::KeyW);
    app.update();
    const glm::vec3 left = place();
    // At the starting speed of 100, a step of 0.1 seconds covers about 10 units, so one unit is a
    // wide margin against rounding.
    EXPECT_GT(glm::length(left - start), 1.0f) << "W flies the camera";
    w.res_mut<engine::platform::InputState>()->keys.release(engine::platform::KeyCode::KeyW);
    for (int frame = 0; frame < 30; ++frame) {
        app.update();
        // Each frame is compared with the place where W was released and not with the frame
        // before, so a slow drift adds up and fails.
        expect_vec(place(), left, "frame " + std::to_string(frame) + " after W");
    }
    // Without this the test would also pass on a stopped clock, where nothing could move in any
    // case.
    EXPECT_GT(w.res<engine::FrameTime>()->elapsed_secs_f64(), 3.0) << "the clock ran";
}

// The start-up's order: the tuned engine defaults, the thread-priority, background-window and
// quit-routing plug-ins, the world group (the shader library first), the viewer's own plug-in, then
// the asset loaders; the world counts as entered and the build record is a resource.
TEST(WorldviewBoot, StartUpOrder) {
    engine::env::ScopedEnv env({{"QUARNEL_DATA", ""}, {"QUARNEL_WIN", "64x36"}});
    engine::App app;
    quarnel_world::build_id::BuildId build;
    build.version = "9.9.9";
    // No update follows, so all that is checked below, the window included, has to be in place
    // when boot returns.
    wv::boot(app, build);
    const auto names = app.plugin_names();
    // Gives a plug-in's position in the order of registration. A missing name fails the
    // expectation and then counts as standing after all the others.
    auto at = [&](std::string_view name) {
        auto it = std::find(names.begin(), names.end(), name);
        EXPECT_NE(it, names.end()) << name;
        return it - names.begin();
    };
    const std::string_view order[] = {"engine::TimePlugin",
                                      "engine::WindowPlugin",
                                      "engine::RenderPlugin",
                                      "quarnel_world::thread_qos::ThreadQosPlugin",
                                      "quarnel_world::bgwin::BgWinPlugin",
                                      "quarnel_world::mac_quit::MacQuitPlugin",
                                      "quarnel_world::shaders::plugin",
                                      "quarnel_world::ffx_glow::FfxGlowPlugin",
                                      "quarnel_world::worldview::plugin",
                                      "BlpGpuSupportPlugin"};
    // Comparing neighbours is enough, because the order carries over from pair to pair. Other
    // plug-ins may stand between the listed ones.
    for (size_t i = 1; i < std::size(order); ++i) EXPECT_LT(at(order[i - 1]), at(order[i])) << order[i - 1] << " before " << order[i];
    ASSERT_TRUE(app.world().res<quarnel_world::schedule::WorldLive>());
    EXPECT_TRUE(app.world().res<quarnel_world::schedule::WorldLive>()->live);
    ASSERT_TRUE(app.world().res<quarnel_world::build_id::BuildId>());
    EXPECT_EQ(app.world().res<quarnel_world::build_id::BuildId>()->version, "9.9.9");
    // The window of the table: title and the size QUARNEL_WIN asks for.
    size_t windows = 0;
    for (auto [win] : app.world().query<const engine::platform::Window&, engine::With<engine::platform::PrimaryWindow>>()) {
        EXPECT_EQ(win.title, "quarnel worldview");
        EXPECT_EQ(win.physical, glm::uvec2(64, 36));
        ++windows;
    }
    // If the query matched no window, the loop's checks would not run at all and the test would
    // pass without them.
    EXPECT_EQ(windows, 1u);
}

// Survey mode only for exactly "1"; a check run's handler records faults and replaces the survey's.
TEST(WorldviewBoot, SurveyAndCheckHandlers) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> env;
        // The three outcomes of reporting an error: Fatal throws, Warn neither throws nor records,
        // and Record adds an entry to the fault list.
        enum { Fatal, Warn, Record } handler;
        std::optional<float> deadline;
    };
    const Case cases[] = {
        {{}, Case::Fatal, std::nullopt},
        {{{"QUARNEL_WORLDVIEW_SURVEY", "1"}}, Case::Warn, std::nullopt},
        {{{"QUARNEL_WORLDVIEW_SURVEY", "true"}}, Case::Fatal, std::nullopt},
        {{{"QUARNEL_WORLDVIEW_SURVEY", "11"}}, Case::Fatal, std::nullopt},
        {{{"QUARNEL_WORLDVIEW_CHECK", ""}}, Case::Record, 10.0f},
        {{{"QUARNEL_WORLDVIEW_SURVEY", "1"}, {"QUARNEL_WORLDVIEW_CHECK", " 3 "}}, Case::Record, 3.0f},
    };
    for (const auto& c : cases) {
        auto vars = c.env;
        vars.emplace_back("QUARNEL_DATA", "");
        vars.emplace_back("QUARNEL_WIN", "64x36");
        engine::env::ScopedEnv env(vars);
        // The last variable of a case names it in failures; it is taken from c.env so that the two
        // variables added above do not hide it.
        const std::string label = c.env.empty() ? "none" : c.env.back().first + "=" + c.env.back().second;
        // The fault list is reached without a world or an app, so entries from an earlier case
        // would still be there and spoil the count.
        wv::clear_faults();
        engine::App app;
        wv::boot(app, {});
        bool threw = false;
        try {
            // A made-up failure sent through the world's own error path, so it lands in whichever
            // handler boot has installed.
            app.world().report_error(engine::Error("probe failed"), {engine::ErrorContext::Kind::System, "probe"});
        } catch (const engine::FatalError&) {
            threw = true;
        }
        EXPECT_EQ(threw, c.handler == Case::Fatal) << label;
        // Together with the check above this tells the three handlers apart: Warn is the case
        // where nothing was thrown and the list is still empty.
        EXPECT_EQ(wv::faults().size(), c.handler == Case::Record ? 1u : 0u) << label;
        const auto* deadline = app.world().res<wv::CheckDeadline>();
        // The resource exists in check runs alone, so its presence is compared before its value.
        ASSERT_EQ(deadline != nullptr, c.deadline.has_value()) << label;
        if (deadline) {
            EXPECT_FLOAT_EQ(deadline->secs, *c.deadline) << label;
        }
    }
    wv::clear_faults();
}

TEST(WorldviewShot, RequestedAtTheShotTimeAndExitTwoSecondsLater) {
    for (const auto& [at, shot_secs] : {std::pair<std::optional<std::string>, double>{std::nullopt, 20.0}, {"3", 3.0}}) {
        std::vector<std::pair<std::string, std::string>> vars{{"QUARNEL_WORLDVIEW_SHOT", "/nonexistent/shot.png"}};
        if (at) vars.emplace_back("QUARNEL_WORLDVIEW_SHOT_AT", *at);
        engine::env::ScopedEnv env(vars);
        // A bare world with a clock and an exit queue. With no plug-ins in it the screenshot
        // request stays an entity that can be counted.
        engine::World w;
        w.insert_resource(engine::FrameTime{});
        w.add_message<engine::AppExit>();
        // Carries the time of the shot from one call to the next. Without it each later frame
        // would ask for another picture, and the exit would have nothing to count from.
        wv::ShotState shot;
        // Sets the clock to an absolute time and runs one frame's worth of the shot logic, so the
        // times passed in have to rise.
        auto step_to = [&](double secs) {
            w.res_mut<engine::FrameTime>()->advance_to(engine::duration_from_secs(secs));
            wv::shoot_and_exit(w, shot);
        };
        auto screenshots = [&] { return w.query<engine::Entity, engine::With<engine::Screenshot>>().count(); };
        auto exits = [&] { return w.res<engine::Messages<engine::AppExit>>()->len(); };
        // With a shot time of 3 the steps are 2.99, 3, 4.99 and 5 seconds: nothing, the shot,
        // still running, then the exit. Both limits include the exact moment.
        step_to(shot_secs - 0.01);
        EXPECT_EQ(screenshots(), 0u);
        step_to(shot_secs);
        EXPECT_EQ(screenshots(), 1u);
        ASSERT_EQ(shot.taken, shot_secs);
        step_to(shot_secs + 1.99);
        EXPECT_EQ(screenshots(), 1u) << "one shot only";
        EXPECT_EQ(exits(), 0u);
        step_to(shot_secs + 2.0);
        EXPECT_EQ(exits(), 1u);
    }
}

// What a picture that must not depend on streaming speed waits for: a world without terrain is
// loaded; a streaming one once its stream pass has settled and its focus tile is done.
TEST(WorldviewShot, WorldLoadedOnceSettledWithTheFocusTileDone) {
    engine::World w;
    EXPECT_TRUE(wv::world_loaded(w)) << "no terrain: nothing to wait for";
    // Once the streamer is there, both flags are needed. They are raised one at a time, so each
    // half of the condition is seen to hold the result back.
    w.init_resource<quarnel_world::terrain::TerrainStreamer>().map_dir = "Testland";
    w.init_resource<quarnel_world::terrain::WorldLoadProgress>();
    EXPECT_FALSE(wv::world_loaded(w)) << "the stream pass has not settled";
    w.res_mut<quarnel_world::terrain::TerrainStreamer>()->settled = true;
    EXPECT_FALSE(wv::world_loaded(w)) << "the focus tile is not done";
    w.res_mut<quarnel_world::terrain::WorldLoadProgress>()->focus_ready = true;
    EXPECT_TRUE(wv::world_loaded(w));
}

// A capture run takes its shot at the shot time like any other: a streaming world that has not
// settled, and whose focus tile is not done, does not hold it.
TEST(WorldviewShot, CaptureRunShootsAtTheShotTimeWithTheWorldStillLoading) {
    engine::env::ScopedEnv env({{"QUARNEL_WORLDVIEW_SHOT", "/nonexistent/shot.png"}, {"QUARNEL_WORLDVIEW_SHOT_AT", "1"}, {"QUARNEL_CAPTURE", "1"}});
    engine::World w;
    w.insert_resource(engine::FrameTime{});
    w.add_message<engine::AppExit>();
    w.init_resource<quarnel_world::terrain::TerrainStreamer>().map_dir = "Testland";
    w.init_resource<quarnel_world::terrain::WorldLoadProgress>();
    // The premise of the test: if this world already counted as loaded, a shot taken on time would
    // prove nothing about waiting.
    ASSERT_FALSE(wv::world_loaded(w));
    wv::ShotState shot;
    auto screenshots = [&] { return w.query<engine::Entity, engine::With<engine::Screenshot>>().count(); };
    // Just before the shot time of one second there must be no request yet; reaching it exactly is
    // enough below.
    w.res_mut<engine::FrameTime>()->advance_to(engine::duration_from_secs(0.95));
    wv::shoot_and_exit(w, shot);
    EXPECT_EQ(screenshots(), 0u);
    w.res_mut<engine::FrameTime>()->advance_to(engine::duration_from_secs(1.0));
    wv::shoot_and_exit(w, shot);
    EXPECT_EQ(screenshots(), 1u);
    EXPECT_EQ(shot.taken, 1.0);
}

TEST(WorldviewCheck, DeadlineOnRealTime) {
    engine::World w;
    // The deadline is measured on RealTime. This world has no FrameTime, so the check cannot lean
    // on the paced clock.
    w.insert_resource(engine::RealTime{});
    w.insert_resource(wv::CheckDeadline{2.5f});
    w.add_message<engine::AppExit>();
    // Called at time zero, before the deadline, and must not ask for an exit. Of the three calls,
    // the two made at exactly 2.5 seconds account for the two messages.
    wv::end_check(w);
    w.res_mut<engine::RealTime>()->advance_to(engine::duration_from_secs(2.5));
    wv::end_check(w);
    wv::end_check(w);
    EXPECT_EQ(w.res<engine::Messages<engine::AppExit>>()->len(), 2u) << "again on every later frame";
}

TEST(WorldviewCheck, FaultsSortedOnceEachAndTheReport) {
    wv::clear_faults();
    const engine::Error missing("missing resource Foo");
    using Kind = engine::ErrorContext::Kind;
    // The same fault on 50 frames must end up as one line, or a system failing every frame would
    // bury the rest of the report.
    for (int frame = 0; frame < 50; ++frame) wv::record_fault(missing, {Kind::System, "zeta::tick"});
    wv::record_fault(engine::Error("bad"), {Kind::Observer, "alpha"});
    wv::record_fault(engine::Error("no"), {Kind::RunCondition, "in_world"});
    wv::record_fault(engine::Error("late"), {Kind::Command, "insert"});
    const auto list = wv::faults();
    // The entries come back sorted by their full text, so the kind of context comes before the
    // name. They were recorded in another order, with the system's fault first.
    EXPECT_EQ(list, (std::vector<std::string>{"command `insert`: late", "observer `alpha`: bad", "run condition `in_world`: no",
                                              "system `zeta::tick`: missing resource Foo"}));
    // The second argument says whether game data was there. It decides whether a report with
    // faults also mentions the missing installation.
    const std::string with_data = wv::check_report(list, true);
    EXPECT_TRUE(with_data.starts_with("WORLDVIEW_CHECK fault command `insert`: late\n"));
    // The count is that of distinct faults: 53 were recorded and 4 are reported.
    EXPECT_NE(with_data.find("WORLDVIEW_CHECK 4 fault(s) \u2014 a game concept is wired into the engine, or an engine fact is "
                             "parked on the game side.\n"),
              std::string::npos);
    EXPECT_EQ(with_data.find("without a game installation"), std::string::npos);
    EXPECT_NE(wv::check_report(list, false).find("without a game installation"), std::string::npos);
    EXPECT_EQ(wv::check_report({}, false), "WORLDVIEW_CHECK ok \u2014 the engine booted and ran with no game attached\n");
    // The list outlives this test, so it is emptied for those that run after it.
    wv::clear_faults();
    EXPECT_TRUE(wv::faults().empty());
}

}  // namespace
