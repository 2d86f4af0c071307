// Auto-follow: the shortest-way turn, the arrive and resume hysteresis at three run speeds, the
// endings, the cancel test on the player's own input, and the system's wiring to the world.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/env.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/world.hpp"
#include "engine/platform/input_state.hpp"
#include "quarnel_app/game/bindings/script_input.hpp"
#include "quarnel_app/game/player/camera.hpp"
#include "quarnel_app/game/player/setup.hpp"
#include "quarnel_app/game/player/state.hpp"
#include "quarnel_app/game/player/follow.hpp"
#include "quarnel_app/game/player/view.hpp"
#include "tests/fixtures/switch_cases.hpp"

namespace player_follow_test {
namespace {

using namespace quarnel_app::player;
using namespace quarnel_app::player::follow;
namespace net = quarnel_app::net;
using quarnel_app::bindings::Input;

// Tests following from the inside out: the angle step alone, then the steer step on a hand-made
// frame, then the cancel rule on plain facts, and last the steer_follow system that gathers all
// this from a world. The follow state remembers whether the player is running, so the same
// distance can give different answers depending on the calls before it. Each layer sets up by hand
// what the next one derives, which keeps a failure close to its cause.
constexpr float kPi = std::numbers::pi_v<float>;

TEST(FollowSteer, TurnsTheShortWayAndNeverOvershoots) {
    struct Case {
        const char* what;
        float current, desired, rate, dt;
        float want;
    };
    // From 3.0 to -3.0 the plain difference is -6, but the short way is 2π - 6, about +0.283, so
    // the angle grows. In the last case it grows past π to about 3.183 and stays there.
    const Case cases[] = {
        {"a small turn completes", 0.0f, 0.1f, kPi, 0.1f, 0.1f},
        {"a large one is capped at rate × dt", 0.0f, 1.0f, kPi, 0.1f, 0.1f * kPi},
        {"the short way through ±π", 3.0f, -3.0f, kPi, 0.01f, 3.0f + 0.01f * kPi},
        {"to the right", 0.0f, -0.5f, 1.0f, 0.1f, -0.1f},
        {"within 0.001 it does not move", 1.0f, 1.0005f, kPi, 1.0f, 1.0f},
        {"the result is not wrapped", 3.1f, -3.1f, kPi, 1.0f, 3.1f + (2 * kPi - 6.2f)},
    };
    for (const auto& c : cases) {
        const auto [angle, left] = steer(c.current, c.desired, c.rate, c.dt);
        EXPECT_NEAR(angle, c.want, 1e-5f) << c.what;
        // The second result is bounded by half a turn whichever way the angles lie.
        EXPECT_LE(std::fabs(left), kPi) << c.what;
    }
}

// A player at the origin following a unit along -z.
struct Walk {
    FollowState state;
    Player p;
    FollowFrame f;
    Walk(float run_speed) {
        state.start(0x42, "Dalia");
        // At π per second one call can turn the player by at most about 0.314.
        f.dt = 0.1f;
        f.run_speed = run_speed;
    }
    // The followee is placed straight ahead of a player facing 0, so only the distance matters.
    // The player is not moved by steer; the test shortens the gap by moving the followee, and the
    // state carries over from call to call.
    bool at(float distance) {
        f.followee = glm::vec3(0.0f, 0.0f, -distance);
        steer(state, p, f);
        // The state's own flag and the player's drive flag must agree after every step.
        EXPECT_EQ(state.moving, p.auto_forward);
        return p.auto_forward;
    }
};

TEST(FollowSteer, ArriveAndResumeDistancesScaleWithTheRunSpeed) {
    struct Case {
        float run_speed, arrive, resume;
    };
    // Both distances are 3 and 4.5 at speed 7 and double at 14. At 2.5 the arrive distance shrinks
    // to about 1.07, but the resume distance stays at 4.5.
    const Case cases[] = {{7.0f, 3.0f, 4.5f}, {14.0f, 6.0f, 9.0f}, {2.5f, 3.0f * 2.5f / 7.0f, 4.5f}};
    for (const auto& k : cases) {
        EXPECT_NEAR(arrive_distance(k.run_speed), k.arrive, 1e-5f);
        EXPECT_NEAR(resume_distance(k.run_speed), k.resume, 1e-5f);
        // The limits are taken from the functions again, since the steps below test them exactly
        // and the typed values may differ by a rounding error.
        const Case c{k.run_speed, arrive_distance(k.run_speed), resume_distance(k.run_speed)};
        Walk w(c.run_speed);
        EXPECT_FALSE(w.at(c.resume - 0.01f)) << c.run_speed << ": not yet past the resume distance";
        EXPECT_TRUE(w.at(c.resume)) << c.run_speed << ": runs from the resume distance";
        // The order matters from here on: the walk is running now, so the same zone that kept it
        // still in the first step keeps it going.
        EXPECT_TRUE(w.at(c.arrive + 0.01f)) << c.run_speed << ": between the two it keeps running";
        EXPECT_FALSE(w.at(c.arrive)) << c.run_speed << ": arrives at the arrive distance";
        EXPECT_FALSE(w.at((c.arrive + c.resume) / 2)) << c.run_speed << ": between the two it stays";
        EXPECT_EQ(w.state.followee, std::optional<uint64_t>(0x42)) << "arriving does not end following";
    }
}

TEST(FollowSteer, EndingsAndStillFrames) {
    {
        Walk w(7.0f);
        // Only the height differs, so there is no horizontal direction to turn toward. The next
        // block sets the two positions fully equal and expects the opposite result.
        w.p.position = {1, 0, 1};
        w.f.followee = glm::vec3(1, 5, 1);
        steer(w.state, w.p, w.f);
        EXPECT_FALSE(w.state.followee) << "straight overhead ends following";
        EXPECT_EQ(w.state.followee_name, "Dalia") << "the name stays";
    }
    {
        Walk w(7.0f);
        // A facing other than 0 makes an unwanted turn visible.
        w.p.facing = 0.7f;
        w.f.followee = glm::vec3(0.0f);
        steer(w.state, w.p, w.f);
        EXPECT_TRUE(w.state.followee) << "at the same position nothing ends";
        EXPECT_EQ(w.p.facing, 0.7f) << "nor turns";
        EXPECT_FALSE(w.p.auto_forward);
    }
    {
        Walk w(7.0f);
        // Gets the player running first, so that the loss of the followee has both flags to clear.
        w.at(10.0f);
        w.f.followee.reset();
        steer(w.state, w.p, w.f);
        EXPECT_FALSE(w.state.followee) << "gone";
        EXPECT_FALSE(w.state.moving || w.p.auto_forward);
    }
    {
        Walk w(7.0f);
        ASSERT_TRUE(w.at(10.0f));
        w.f.cancels = true;
        // The distance of 10 is far beyond the resume distance of 4.5, so only the cancel can stop
        // the run.
        EXPECT_FALSE(w.at(10.0f));
        EXPECT_FALSE(w.state.followee) << "the player's own input ends it";
    }
    {
        Walk w(7.0f);
        w.f.followee = glm::vec3(10.0f, 0.0f, 0.0f);  // due -π/2 from facing 0 (+x is to the right)
        steer(w.state, w.p, w.f);
        // The full turn would be about -1.571; one frame of 0.1 s allows only -0.314 of it.
        EXPECT_NEAR(w.p.facing, -0.1f * kPi, 1e-6f) << "turns at π per second";
    }
}

TEST(FollowCancel, OwnInputAndState) {
    // Several facts count only in combination: dead needs a known store, the Forward button needs
    // autorun off, another unit's view needs no possession, and a stun needs the root as well.
    struct Case {
        const char* what;
        CancelFacts facts;
        Player player;
        bool cancels;
    };
    // Builds a default player and applies one edit, so that a case shows just the field it is
    // about.
    const auto with = [](auto edit) {
        Player p;
        edit(p);
        return p;
    };
    const Player plain;
    const Case cases[] = {
        {"nothing", {}, plain, false},
        {"a movement binding held", {.movement_held = true}, plain, true},
        {"the Forward button", {.forward_button = true}, plain, true},
        {"the Forward button with autorun on", {.forward_button = true}, with([](Player& p) { p.autorun = true; }),
         false},
        {"the right-button look", {.right_look = true}, plain, true},
        {"both buttons", {.both_buttons_drive = true}, plain, true},
        {"a server ride", {}, with([](Player& p) { p.server_ride = true; }), true},
        {"dead", {.store_known = true, .dead = true}, plain, true},
        {"dead but no store", {.dead = true}, plain, false},
        {"viewing another unit", {.store_known = true, .viewing_other = true}, plain, true},
        {"viewing another unit while possessing", {.store_known = true, .viewing_other = true},
         with([](Player& p) { p.possessed = 9; }), false},
        {"stunned alone", {.store_known = true, .stunned = true}, plain, false},
        {"rooted and stunned", {.store_known = true, .stunned = true}, with([](Player& p) { p.rooted = true; }), true},
    };
    for (const auto& c : cases) EXPECT_EQ(cancels(c.facts, c.player), c.cancels) << c.what;
}

// The system over a world: bindings, the followee's entity and the clock.
struct FollowWorld : ::testing::Test {
    engine::World w;
    engine::SystemId id;
    engine::Entity followee;
    // The mouse state and the camera control are left out on purpose of the shared set-up: the
    // system has to run without them, and a later test adds them one at a time.
    FollowWorld() {
        w.init_resource<Player>();
        w.init_resource<MoveSpeed>();
        w.init_resource<FollowState>();
        w.init_resource<net::GuidIndex>();
        w.init_resource<quarnel_app::bindings::BindingsState>();
        w.init_resource<engine::FrameTime>();
        // Gives the system a frame of 0.1 s to work with.
        w.res_mut<engine::FrameTime>()->advance_by(engine::duration_from_secs(0.1));
        followee = w.spawn(engine::Transform::from_translation({0, 0, -10}));
        // The index entry must carry the GUID that following is started with below, since the
        // system finds the followee's position through it.
        w.res_mut<net::GuidIndex>()->map[0x42] = followee;
        id = w.register_system("steer_follow", &steer_follow);
        w.res_mut<FollowState>()->start(0x42, "Dalia");
    }
    void run() { ASSERT_TRUE(w.run_system(id)); }
};

TEST_F(FollowWorld, DrivesTowardTheFolloweeUntilInputTakesOver) {
    run();
    EXPECT_TRUE(w.res<Player>()->auto_forward);
    EXPECT_TRUE(w.res<FollowState>()->moving);

    w.res_mut<quarnel_app::bindings::BindingsState>()->inputs_held = {Input::Jump};
    run();
    EXPECT_TRUE(w.res<FollowState>()->followee) << "Jump alone does not cancel";

    // The assignment replaces the whole list, so Jump is no longer held and StrafeLeft acts alone.
    w.res_mut<quarnel_app::bindings::BindingsState>()->inputs_held = {Input::StrafeLeft};
    run();
    EXPECT_FALSE(w.res<FollowState>()->followee) << "StrafeLeft ends following in the same frame";
    EXPECT_FALSE(w.res<Player>()->auto_forward);

    // Following has already ended here; the flag is raised by hand to show that the system still
    // resets it.
    w.res_mut<Player>()->auto_forward = true;
    run();
    EXPECT_FALSE(w.res<Player>()->auto_forward) << "cleared every frame, following or not";
}

TEST_F(FollowWorld, TheBodysStoreTheMouseAndTheCameraReachTheCancelTest) {
    using quarnel_protocol::messages::update_object::fields::ObjectFields;
    const net::ObjectStore dead{ObjectFields::from_pairs({{22, 0}, {28, 100}})};  // health 0 of 100
    // This entity is not in the GUID index, so the system has to find the body by its component.
    const engine::Entity body = w.spawn(net::Embodied{}, dead);
    run();
    EXPECT_FALSE(w.res<FollowState>()->followee) << "a dead body ends following";

    // Each ending needs a clean start: the dead body must go and following must begin again, or
    // the next check would see the old cause.
    w.despawn(body);
    w.res_mut<FollowState>()->start(0x42, "Dalia");
    w.init_resource<engine::platform::InputState>();
    w.res_mut<engine::platform::InputState>()->mouse.press(engine::platform::MouseButton::Forward);
    // The button stays pressed over both runs; switching autorun off is the only difference
    // between them.
    w.res_mut<Player>()->autorun = true;
    run();
    EXPECT_TRUE(w.res<FollowState>()->followee) << "the Forward button while autorun is on";
    w.res_mut<Player>()->autorun = false;
    run();
    EXPECT_FALSE(w.res<FollowState>()->followee) << "the Forward button";

    w.res_mut<FollowState>()->start(0x42, "Dalia");
    // Released so that the right-button look is the only thing left that can end following.
    w.res_mut<engine::platform::InputState>()->mouse.release(engine::platform::MouseButton::Forward);
    w.init_resource<camera::CameraControl>();
    w.res_mut<camera::CameraControl>()->look = camera::LookButton::Right;
    run();
    EXPECT_FALSE(w.res<FollowState>()->followee) << "steering with the right-button look";
}

TEST_F(FollowWorld, TheFolloweeLeavingTheIndexEndsFollowing) {
    run();
    // The followee's entity still exists with its transform, but its GUID no longer leads to it,
    // and that is enough to end following.
    w.res_mut<net::GuidIndex>()->map.clear();
    run();
    EXPECT_FALSE(w.res<FollowState>()->followee);
}

// The follow trace reacts to the variable's presence alone.
TEST(FollowTrace, AnyValueSwitchesItOn) {
    quarnel_fixtures::expect_switch_test("QUARNEL_FOLLOW_TRACE", quarnel_fixtures::SwitchTest::Presence, [] { return follow_trace_on(); });
}

}  // namespace
}  // namespace player_follow_test
