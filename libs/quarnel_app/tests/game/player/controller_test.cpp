// The control loop's frame over a floor: the speeds it moves at (the defaults without server speeds,
// the start-up override), keyboard turning at the turn rate, both mouse buttons walking, mouse look
// held back while seated, dead, stunned or without control, the mount flourish, and the
// movement-start flags for casts and loot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/env.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/function_system.hpp"
#include "engine/ecs/world.hpp"
#include "engine/platform/input_state.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/bindings/script_input.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_app/game/dressing/types.hpp"
#include "quarnel_app/session/net/motion/spline.hpp"
#include "quarnel_app/session/net/object_motion.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/player/angles.hpp"
#include "quarnel_app/game/player/camera.hpp"
#include "quarnel_app/game/player/camera_views.hpp"
#include "quarnel_app/game/player/setup.hpp"
#include "quarnel_app/game/player/state.hpp"
#include "quarnel_app/game/player/view.hpp"
#include "quarnel_app/game/player/controller.hpp"
#include "quarnel_app/game/player/mouse_wiring.hpp"
#include "quarnel_app/game/player/plugin.hpp"
#include "quarnel_app/game/player/server_ride.hpp"
#include "quarnel_app/game/player/world_focus.hpp"
#include "quarnel_app/game/spell/inflight.hpp"
#include "quarnel_app/tests/game/player/player_harness.hpp"
#include "quarnel_app/tests/game/player/world_loaded.hpp"
#include "quarnel_app/game/ui_loot/move_start.hpp"
#include "quarnel_app/game/ui_script/resources.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_world/collision.hpp"
#include "quarnel_world/liquid/query.hpp"
#include "quarnel_world/liquid/spatial.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace player_controller_test {
namespace {

using namespace quarnel_app;
using namespace quarnel_app::player;
using bindings::Input;
using player_test::names;
using player_test::Recorder;

constexpr uint64_t kOwn = 0x10;
constexpr float kDt = 0.1f;

// The unit fields the loop reads: health 22, flags 46 (0x40000 stunned), mount display 133, stand
// state 138 (low byte); field 28 non-zero with no health reads dead.
net::ObjectStore store(std::vector<std::pair<uint16_t, uint32_t>> pairs) {
    net::ObjectStore s;
    s.fields = net::ObjectFields::from_pairs(pairs);
    return s;
}

// A placed player standing on a wide floor at height 0.
struct Rig {
    engine::World world;
    double t = 10.0;
    Recorder rec;
    engine::Entity body;

    // settled: the world around the placed body has loaded, so the placement's hold is over.
    explicit Rig(bool with_speeds = false, bool settled = true) {
        world.insert_resource(PlayerClock{[this] { return t; }});
        setup::setup_player(world);
        world.init_resource<bindings::BindingsState>();
        world.init_resource<spell::inflight::LocalMoveStart>();
        world.init_resource<ui_loot::LootMoveStart>();
        world.insert_resource(rec.commands);
        world.insert_resource(net::SelfGuid{kOwn});
        world.insert_resource(engine::Messages<creature_anim::MountFlourish>{});
        world.init_resource<camera::LookConfig>();
        quarnel_world::collision::CollisionWorld ground;
        ground.add_box(engine::Entity{900, 0}, {0, -0.5f, 0}, {200, 0.5f, 200});
        world.insert_resource(std::move(ground));
        body = world.spawn(net::Embodied{}, net::ActiveMover{}, engine::Transform{});
        if (with_speeds) world.insert(body, net::UnitSpeeds{});
        frame();
        frame();
        rec.take();
        if (!settled) return;
        p().snap_hold = false;
        p().hold_start.reset();
        p().settle_pending = false;
    }
    Player& p() { return *world.res_mut<Player>(); }
    bindings::BindingsState& b() { return *world.res_mut<bindings::BindingsState>(); }
    engine::Entity camera() {
        std::optional<engine::Entity> found;
        for (auto [e] : world.query<engine::Entity, engine::With<FlyCam>>()) found = e;
        return *found;
    }
    FlyCam& cam() { return *world.get_mut<FlyCam>(camera()); }
    // The camera sits on the pivot (no distance), and takes a new pivot at once.
    void sit_on_pivot() {
        auto& cc = *world.res_mut<camera::CameraControl>();
        cc.zoom = cc.zoom_target = 0.0f;
        cc.pivot_seen = false;
    }
    void frame() {
        t += kDt;
        controller::control(world);
    }
    glm::vec2 ground_pos() { return {p().position.x, p().position.z}; }
    // Holds the inputs for one frame and returns how far the feet moved over the ground.
    float walk_one_frame(std::vector<Input> held) {
        b().inputs_held = std::move(held);
        const glm::vec2 before = ground_pos();
        frame();
        b().inputs_held.clear();
        return glm::length(ground_pos() - before);
    }
};

TEST(ControlLoop, SpeedsWithoutServerSpeedsAndWithTheOverride) {
    struct Case {
        const char* what;
        std::vector<Input> held;
        bool walking;
        float want;  // yards in one frame
    };
    const Case cases[] = {
        {"run", {Input::MoveForward}, false, 0.7f},
        {"walk", {Input::MoveForward}, true, 0.25f},
        {"backward", {Input::MoveBackward}, false, 0.45f},
        {"strafe", {Input::StrafeRight}, false, 0.7f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        rig.p().walking = c.walking;
        rig.walk_one_frame(c.held);  // the first frame starts the motion
        EXPECT_NEAR(rig.walk_one_frame(c.held), c.want, 1e-3f);
    }
    // The start-up override beats the body's own speeds.
    Rig rig(true);
    rig.world.get_mut<net::UnitSpeeds>(rig.body)->run = 12.0f;
    rig.walk_one_frame({Input::MoveForward});
    EXPECT_NEAR(rig.walk_one_frame({Input::MoveForward}), 1.2f, 1e-3f) << "the body's server speed";
    rig.world.insert_resource(MoveSpeed{10.0f, true});
    rig.walk_one_frame({Input::MoveForward});
    EXPECT_NEAR(rig.walk_one_frame({Input::MoveForward}), 1.0f, 1e-3f) << "the override";
    rig.p().walking = true;
    EXPECT_NEAR(rig.walk_one_frame({Input::MoveForward}), 0.35714287f, 1e-3f);
}

TEST(ControlLoop, TheCameraDumpsTurnLineHasFixedDecimals) {
    Rig rig;
    std::string dumped;
    {
        const engine::env::ScopedEnv env{{"QUARNEL_CAM_DUMP", "1"}};
        rig.t = 12.3456789 - kDt;
        testing::internal::CaptureStderr();
        rig.frame();
        dumped = testing::internal::GetCapturedStderr();
    }
    for (const char* part : {"[turn] t=12.345679 dt=", " dx=0.000 dy=0.000 look=- face=", " pivot=1.6944->"})
        EXPECT_NE(dumped.find(part), std::string::npos) << part << " in\n" << dumped;
}

TEST(ControlLoop, KeyboardTurning) {
    struct Case {
        const char* what;
        std::vector<Input> held;
        float want;
    };
    const Case cases[] = {
        {"left at π per second", {Input::TurnLeft}, kPi * kDt},
        {"right", {Input::TurnRight}, -kPi * kDt},
        {"both keys: no turn", {Input::TurnLeft, Input::TurnRight}, 0.0f},
        {"left while running: 0.75", {Input::TurnLeft, Input::MoveForward}, 0.75f * kPi * kDt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        const float before = rig.p().facing;
        rig.walk_one_frame(c.held);
        EXPECT_NEAR(wrap_pi(rig.p().facing - before), c.want, 1e-5f);
    }
    Rig rig(true);
    rig.world.get_mut<net::UnitSpeeds>(rig.body)->turn_rate = 2.0f;
    const float before = rig.p().facing;
    rig.walk_one_frame({Input::TurnLeft});
    EXPECT_NEAR(rig.p().facing - before, 2.0f * kDt, 1e-5f) << "the body's turn rate";
}

// Turning by the keys turns the character alone: the camera comes round through its swing, at once
// under the smoothing style 1 and never under the style 0.
TEST(ControlLoop, KeyTurningLeavesTheCameraToItsSwing) {
    for (const uint8_t style : {uint8_t(0), uint8_t(1)}) {
        SCOPED_TRACE(int(style));
        Rig rig;
        rig.world.insert_resource(camera::FollowConfig{180.0f, style, 1});
        const float yaw = rig.cam().yaw;
        for (int i = 0; i < 3; ++i) rig.walk_one_frame({Input::TurnLeft});
        EXPECT_NEAR(wrap_pi(rig.p().facing - yaw), 3.0f * kPi * kDt, 1e-4f);
        if (style == 0)
            EXPECT_EQ(rig.cam().yaw, yaw) << "the camera stays";
        else
            EXPECT_NEAR(wrap_pi(rig.cam().yaw - rig.p().facing), 0.0f, 1e-4f) << "the camera is behind";
    }
}

TEST(ControlLoop, ThePlacementHoldKeepsTheBodyStillUntilTheWorldHasLoaded) {
    Rig rig(false, false);
    ASSERT_TRUE(rig.p().hold_start);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(rig.walk_one_frame({Input::MoveForward}), 0.0f) << "held, frame " << i;
    world_focus::HoldMemo memo;
    ASSERT_EQ(world_focus::release_hold(rig.p(), player_test::loaded_around(rig.p().position), rig.t, false, memo, nullptr),
              world_focus::HoldEnd::Ready);
    rig.walk_one_frame({Input::MoveForward});
    EXPECT_NEAR(rig.walk_one_frame({Input::MoveForward}), 0.7f, 1e-3f) << "released: the body runs";
}

TEST(ControlLoop, BothMouseButtonsWalkForwardAndEndAutorun) {
    Rig rig;
    rig.p().autorun = true;
    rig.b().inputs_began = {Input::CameraOrSelectOrMove};
    const float first = rig.walk_one_frame({Input::TurnOrAction, Input::CameraOrSelectOrMove});
    rig.b().inputs_began.clear();
    EXPECT_FALSE(rig.p().autorun);
    EXPECT_GT(first + rig.walk_one_frame({Input::TurnOrAction, Input::CameraOrSelectOrMove}), 0.6f);
    EXPECT_NEAR(rig.walk_one_frame({}), 0.0f, 1e-4f) << "releasing stops";
}

TEST(ControlLoop, MouseLookDoesNotTurnTheCharacterWhoMayNotTurn) {
    struct Case {
        const char* what;
        std::vector<std::pair<uint16_t, uint32_t>> fields;
        bool control_lost;
        bool turns;
    };
    const Case cases[] = {
        {"standing", {{22, 100}}, false, true},
        {"seated", {{22, 100}, {138, 1}}, false, false},
        {"dead", {{22, 0}, {28, 1}}, false, false},
        {"stunned", {{22, 100}, {46, 0x40000}}, false, false},
        {"control lost", {{22, 100}}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        rig.world.insert(rig.body, store(c.fields));
        rig.p().control_lost = c.control_lost;
        auto& cc = *rig.world.res_mut<camera::CameraControl>();
        cc.right_latched = true;
        rig.world.res_mut<camera::MouseFrame>()->motion = {200, 0};
        rig.world.res_mut<camera::MouseFrame>()->right_down = true;
        const float before = rig.p().facing;
        rig.frame();
        EXPECT_EQ(std::fabs(wrap_pi(rig.p().facing - before)) > 0.01f, c.turns);
    }
}

TEST(ControlLoop, JumpWhileMountedAndStillRearsTheMount) {
    struct Case {
        const char* what;
        bool mounted;
        std::vector<Input> held;
        bool flourish;
    };
    const Case cases[] = {
        {"mounted and still", true, {}, true},
        {"mounted and moving jumps", true, {Input::MoveForward}, false},
        {"on foot jumps", false, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        rig.world.insert(rig.body, store({{22, 100}, {133, c.mounted ? 2402u : 0u}}));
        rig.walk_one_frame(c.held);
        rig.rec.take();
        rig.b().inputs_fired = {Input::Jump};
        rig.walk_one_frame(c.held);
        rig.b().inputs_fired.clear();
        const auto sent = names(rig.rec.take());
        EXPECT_EQ(std::count(sent.begin(), sent.end(), "MountSpecial"), c.flourish ? 1 : 0);
        EXPECT_EQ(rig.p().airborne, !c.flourish);
        const auto* flourishes = rig.world.res<engine::Messages<creature_anim::MountFlourish>>();
        engine::MessageCursor cursor;
        EXPECT_EQ(flourishes->read(cursor).size(), c.flourish ? 1u : 0u);
    }
}

TEST(ControlLoop, MovementStartRaisesTheCastAndLootFlags) {
    Rig rig;
    auto raised = [&] {
        auto& cast = rig.world.res_mut<spell::inflight::LocalMoveStart>()->raised;
        auto& loot = rig.world.res_mut<ui_loot::LootMoveStart>()->raised;
        return std::pair{std::exchange(cast, false), std::exchange(loot, false)};
    };
    rig.walk_one_frame({Input::MoveForward});
    EXPECT_EQ(raised(), std::pair(true, true)) << "starting to walk";
    rig.walk_one_frame({Input::MoveForward});
    EXPECT_EQ(raised(), std::pair(false, false)) << "walking on";
    rig.walk_one_frame({});
    rig.walk_one_frame({Input::TurnLeft});
    EXPECT_EQ(raised(), std::pair(false, true)) << "a turn closes the loot only";
    rig.walk_one_frame({});
    rig.b().inputs_fired = {Input::Jump};
    rig.walk_one_frame({});
    rig.b().inputs_fired.clear();
    EXPECT_EQ(raised(), std::pair(true, true)) << "a jump";
    rig.walk_one_frame({Input::MoveForward});
    ASSERT_TRUE(rig.p().airborne);
    EXPECT_EQ(raised(), std::pair(true, true)) << "pressing forward in the air";
    rig.walk_one_frame({Input::MoveForward});
    ASSERT_TRUE(rig.p().airborne);
    EXPECT_EQ(raised(), std::pair(false, false)) << "holding it on in the air";
}

// The first-person head bob follows the player's own walking keys, and stays still on a mount or a
// taxi flight; its pace comes from the body's speed for its movement flags.
TEST(ControlLoop, WalkingInFirstPersonBobsTheHeadOnFootOnly) {
    struct Case {
        const char* what;
        uint32_t mount_display;
        uint32_t unit_flags;
        std::vector<Input> held;
        bool bobs;
    };
    const Case cases[] = {
        {"walking on foot", 0, 0, {Input::MoveForward}, true},
        {"standing on foot", 0, 0, {}, false},
        {"walking mounted", 2402, 0, {Input::MoveForward}, false},
        {"on a taxi flight", 0, 0x100000, {Input::MoveForward}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig(true);
        rig.world.insert(rig.body, store({{22, 100}, {46, c.unit_flags}, {133, c.mount_display}}));
        camera::CameraOptions options;
        options.bobbing = true;
        rig.world.insert_resource(options);
        auto& cc = *rig.world.res_mut<camera::CameraControl>();
        cc.zoom = cc.zoom_target = 0.0f;
        float largest = 0.0f;
        for (int i = 0; i < 4; ++i) {
            rig.walk_one_frame(c.held);
            largest = std::max(largest, glm::length(rig.world.res<camera::CameraControl>()->head_bob.offset));
        }
        EXPECT_EQ(largest > 0.001f, c.bobs) << largest;
    }
}

// The views and the wheel steer one distance: a view glides the camera to its own distance, and a
// saved view keeps the distance the wheel chose.
TEST(ControlLoop, ViewsAndTheWheelSteerOneCameraDistance) {
    using K = camera_view::ViewRequest::Kind;
    Rig rig;
    camera_view::CameraViews views;
    cvars::Cvars cvars;
    auto request = [&](camera_view::ViewRequest r) {
        camera_view::drain({r}, views, *rig.world.res_mut<camera::CameraControl>(), rig.cam(), rig.p().facing, cvars);
    };
    auto settle = [&] {
        for (int i = 0; i < 12; ++i) rig.frame();
        return rig.world.res<camera::CameraControl>()->zoom;
    };
    rig.b().amounts = {{Input::CameraZoomIn, 5.0f}};
    rig.frame();
    rig.b().amounts.clear();
    EXPECT_FLOAT_EQ(settle(), 10.0f) << "the wheel";
    request({K::SaveView, 2});
    EXPECT_FLOAT_EQ(views.poses[2].distance, 10.0f) << "the saved view keeps the wheel's distance";
    request({K::SetView, 3});
    EXPECT_FLOAT_EQ(settle(), 13.88f) << "the view's own distance";
    request({K::SetView, 2});
    EXPECT_FLOAT_EQ(settle(), 10.0f) << "and back to the saved one";
}

// The camera's pivot keeps clear of the water over the feet: with the surface at the pivot it is
// lifted above it, with the surface a little higher it is pushed under it, and a camera that passes
// through water is not held at all.
TEST(ControlLoop, ThePivotKeepsClearOfTheWaterSurface) {
    namespace liquid = quarnel_world::liquid;
    struct Case {
        const char* what;
        std::optional<float> surface;  // above the feet
        bool water_collision;
        float pivot;
    };
    const Case cases[] = {
        {"dry", std::nullopt, true, 1.0f},
        {"the surface at the pivot", 1.0f, true, 1.3333333f},
        {"the surface a little above the pivot", 1.4f, true, 0.9444444f},
        {"the camera passes water", 1.0f, false, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        rig.world.insert(rig.body, camera::CameraPivot{1.0f, 0.0f});
        if (c.surface) {
            const float z = rig.p().position.y + *c.surface;
            const auto lake = rig.world.spawn(liquid::WaterChunkInfo::make(
                std::nullopt, liquid::LiquidKind::Still, 2, 2, {{-20, -20, z}, {20, -20, z}, {-20, 20, z}, {20, 20, z}},
                {true}));
            rig.world.init_resource<liquid::WaterIndex>().insert(lake, -20, 20, -20, 20);
        }
        camera::CameraOptions options;
        options.water_collision = c.water_collision;
        rig.world.insert_resource(options);
        rig.sit_on_pivot();
        rig.frame();
        EXPECT_NEAR(rig.world.get<engine::Transform>(rig.camera())->translation.y - rig.p().position.y, c.pivot, 1e-4f);
    }
}

// The camera swings behind the player by what drives him: a server ride (tracking) and lost
// control (fear) swing it slowly after a delay under the tracking style, never when that style is
// 0, and autorun (moving) swings it at once under the smoothing style.
TEST(ControlLoop, TheCameraSwingsBehindThePlayerByWhatDrivesHim) {
    struct Case {
        const char* what;
        void (*drive)(Player&);
        uint8_t tracking_style;
        bool swung_by_0_3s, swung_by_1_5s;
    };
    const Case cases[] = {
        {"server ride", [](Player& p) { p.server_ride = true; }, 1, false, true},
        {"control lost", [](Player& p) { p.control_lost = true; }, 1, false, true},
        {"server ride, tracking style 0", [](Player& p) { p.server_ride = true; }, 0, false, false},
        {"autorun", [](Player& p) { p.autorun = true; }, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        rig.world.insert_resource(camera::FollowConfig{180.0f, 1, c.tracking_style});
        c.drive(rig.p());
        rig.cam().yaw = rig.p().facing + 1.0f;
        auto offset = [&] { return std::fabs(wrap_pi(rig.cam().yaw - rig.p().facing)); };
        for (int i = 0; i < 3; ++i) rig.frame();
        EXPECT_EQ(offset() < 0.5f, c.swung_by_0_3s) << offset();
        for (int i = 0; i < 12; ++i) rig.frame();
        EXPECT_EQ(offset() < 0.7f, c.swung_by_1_5s) << offset();
    }
}

// A look begun with the left button turns the character once both buttons steer, as one begun
// with the right button does; the left button alone turns only the camera.
TEST(ControlLoop, SteeringWithBothButtonsTurnsTheCharacterWhicheverWentDownFirst) {
    struct Case {
        const char* what;
        bool then_right;
        bool turns;
    };
    const Case cases[] = {
        {"left button alone", false, false},
        {"left, then the right as well", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        auto& cc = *rig.world.res_mut<camera::CameraControl>();
        cc.left_latched = cc.left_pressed_world = true;
        rig.b().inputs_held = {Input::CameraOrSelectOrMove};
        rig.frame();
        cc.left_pressed_world = false;
        ASSERT_EQ(cc.look, camera::LookButton::Left);
        if (c.then_right) {
            cc.right_latched = true;
            rig.b().inputs_held = {Input::CameraOrSelectOrMove, Input::TurnOrAction};
        }
        rig.world.res_mut<camera::MouseFrame>()->motion = {200, 0};
        const float before = rig.p().facing;
        rig.frame();
        EXPECT_EQ(cc.look, camera::LookButton::Left);
        EXPECT_EQ(std::fabs(wrap_pi(rig.p().facing - before)) > 0.01f, c.turns);
        if (c.turns) {
            EXPECT_NEAR(wrap_pi(rig.p().facing - rig.cam().yaw), 0.0f, 1e-5f);
        }
    }
}

// A mouse look before the server has placed the player leaves the cursor shown; once placed, the
// look hides it.
TEST(ControlLoop, TheCursorStaysShownUntilThePlayerIsPlaced) {
    for (const bool placed : {false, true}) {
        SCOPED_TRACE(placed ? "placed" : "not placed");
        Rig rig;
        rig.world.init_resource<camera::LookEffects>();
        rig.p().inactive = !placed;
        auto& cc = *rig.world.res_mut<camera::CameraControl>();
        cc.right_pressed_world = cc.right_latched = true;
        rig.frame();
        EXPECT_EQ(rig.world.res<camera::CameraControl>()->look, camera::LookButton::Right);
        EXPECT_EQ(rig.world.res<camera::LookEffects>()->hide_cursor, placed ? std::optional(true) : std::nullopt);
    }
}

// Without a model pivot (or without a body) the camera's pivot stands 1.6944444 over the feet, in
// driven and undriven frames alike.
TEST(ControlLoop, WithoutAModelPivotThePivotStandsOverTheFeet) {
    struct Case {
        const char* what;
        bool body, control_lost;
    };
    const Case cases[] = {
        {"driven", true, false},
        {"control lost", true, true},
        {"no body", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        if (!c.body) rig.world.despawn(rig.body);
        rig.p().control_lost = c.control_lost;
        rig.sit_on_pivot();
        rig.frame();
        EXPECT_NEAR(rig.world.get<engine::Transform>(rig.camera())->translation.y - rig.p().position.y, 1.6944444f,
                    1e-4f);
    }
}

// A knockback ordered while the player does not drive his body waits for the first driven frame,
// which flies it and tells the server.
TEST(ControlLoop, AKnockbackWaitsForTheFirstDrivenFrame) {
    struct Case {
        const char* what;
        void (*undrive)(Player&);
        void (*drive)(Player&);
    };
    const Case cases[] = {
        {"control lost", [](Player& p) { p.control_lost = true; }, [](Player& p) { p.control_lost = false; }},
        {"free flight", [](Player& p) { p.free_fly = true; }, [](Player& p) { p.free_fly = false; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        c.undrive(rig.p());
        rig.p().knockback = PendingKnockBack{{-6.0f, 1.0f, 0.0f, 0.0f}, kOwn, 3};
        rig.frame();
        rig.frame();
        ASSERT_TRUE(rig.p().knockback) << "kept while undriven";
        rig.rec.take();
        c.drive(rig.p());
        rig.frame();
        EXPECT_FALSE(rig.p().knockback);
        EXPECT_GT(rig.p().position.y, 0.1f) << "flown";
        std::string sent;
        for (const std::string& name : names(rig.rec.take())) sent += name + " ";
        EXPECT_NE(sent.find("KnockBackAck"), std::string::npos) << sent;
    }
}

// While far sight names another unit the camera sits on that unit's pivot, not on the body.
TEST(ControlLoop, FarSightSeatsTheCameraOnItsSubject) {
    Rig rig;
    const engine::Entity eye = rig.world.spawn(engine::Transform{});
    rig.world.insert_resource(view::ViewSubject{view::Subject{eye, {30.0f, 2.0f, -4.0f}, 1.5f}});
    rig.sit_on_pivot();
    rig.frame();
    const glm::vec3 at = rig.world.get<engine::Transform>(rig.camera())->translation;
    EXPECT_LT(glm::length(at - glm::vec3(30.0f, 3.5f, -4.0f)), 1e-4f) << at.x << " " << at.y << " " << at.z;
}

// The pivot of a swimmer the player does not drive drops by the model's swim drop, as his own
// movement flags say, whatever was last told to the server.
TEST(ControlLoop, AnUndrivenSwimmersPivotDropsBySwimDrop) {
    Rig rig;
    rig.world.insert(rig.body, camera::CameraPivot{2.0f, 0.5f});
    rig.p().control_lost = true;
    rig.p().move_flags = 0x200000;
    rig.p().sent.flags = 0;
    rig.sit_on_pivot();
    rig.frame();
    EXPECT_NEAR(rig.world.get<engine::Transform>(rig.camera())->translation.y - rig.p().position.y, 1.5f, 1e-4f);
}

// Sitting is refused while the player's own movement flags say he moves, even in the air where the
// server hears only the take-off's direction.
TEST(ControlLoop, SittingIsRefusedWhileMovingInTheAir) {
    Rig rig;
    rig.world.init_resource<engine::Messages<StandStateRequest>>();
    rig.b().inputs_fired = {Input::Jump};
    rig.walk_one_frame({});
    rig.b().inputs_fired.clear();
    rig.walk_one_frame({Input::MoveForward});
    rig.world.res_mut<engine::Messages<StandStateRequest>>()->write({1});
    rig.rec.take();
    rig.walk_one_frame({Input::MoveForward});
    ASSERT_TRUE(rig.p().airborne);
    for (const auto& c : rig.rec.take()) EXPECT_NE(c.kind(), net::ClientCommandKind::StandStateChange);
}

// A left press on the world starts the left look (and so, released at once, a world click) unless
// the interface took the press, as it does when it drops the item on its cursor.
TEST(ControlLoop, ALeftPressTheInterfaceTookStartsNoLook) {
    for (const bool taken : {false, true}) {
        SCOPED_TRACE(taken ? "taken by the interface" : "on the world");
        Rig rig;
        rig.world.insert_resource(ui_script::PlayerUiClickConsumed{taken});
        auto& cc = *rig.world.res_mut<camera::CameraControl>();
        cc.left_pressed_world = cc.left_latched = true;
        rig.world.res_mut<camera::MouseFrame>()->left_down = true;
        rig.frame();
        EXPECT_EQ(rig.world.res<camera::CameraControl>()->look, taken ? camera::LookButton::None : camera::LookButton::Left);
    }
}

TEST(ControlLoop, StandingStillLeavesTheAnimationStateUnmarked) {
    Rig rig;
    rig.world.insert(rig.body, creature_anim::MovementState{});
    rig.world.insert(rig.body, dressing::BodyTwist{});
    rig.frame();
    size_t changed = 0;
    auto watch = engine::make_system(
        "watch", [&](engine::Query<engine::Entity, engine::Changed<creature_anim::MovementState>> moves,
                     engine::Query<engine::Entity, engine::Changed<dressing::BodyTwist>> twists,
                     engine::Query<engine::Entity, engine::Changed<net::UnitSpeeds>> speeds) {
            changed = moves.count() + twists.count() + speeds.count();
        });
    watch->run(rig.world, nullptr);
    rig.frame();
    watch->run(rig.world, nullptr);
    EXPECT_EQ(changed, 0u) << "nothing moved";
    rig.walk_one_frame({Input::MoveForward});
    watch->run(rig.world, nullptr);
    EXPECT_EQ(changed, 1u) << "the movement state took the walk";
}

// Billboards and everything else that follows the camera redo their work when its transform is
// marked changed: a camera that did not move, seated or flying free, must leave it unmarked.
TEST(ControlLoop, AStillCameraLeavesItsTransformUnmarked) {
    for (const bool flying : {false, true}) {
        SCOPED_TRACE(flying ? "flying free" : "seated on the player");
        Rig rig;
        rig.p().free_fly = flying;
        for (int i = 0; i < 5; ++i) rig.frame();  // the seat's glides settle
        size_t moved = 0;
        auto watch = engine::make_system(
            "watch", [&](engine::Query<engine::Entity, engine::With<FlyCam>, engine::Changed<engine::Transform>> cams) {
                moved = cams.count();
            });
        watch->run(rig.world, nullptr);
        rig.frame();
        watch->run(rig.world, nullptr);
        EXPECT_EQ(moved, 0u) << "nothing moved";
        rig.cam().yaw += 0.5f;
        rig.frame();
        watch->run(rig.world, nullptr);
        EXPECT_EQ(moved, 1u) << "the camera turned";
    }
}

TEST(ChooseWater, BreachSwimOrLandMover) {
    struct Case {
        const char* what;
        bool swimming, hovering, jump, lift, knockback;
        bool breach, drive, still_swimming;
    };
    const Case cases[] = {
        {"on land", false, false, true, false, false, false, false, false},
        {"swimming", true, false, false, false, false, false, true, true},
        {"a jump breaches", true, false, true, false, false, true, false, false},
        {"a jump while hovering swims on", true, true, true, false, false, false, true, true},
        {"a jump with a lift while hovering breaches", true, true, true, true, false, true, false, false},
        {"a lift alone breaches", true, false, false, true, false, true, false, false},
        {"a knockback ends the swim", true, false, false, false, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Player p;
        p.swimming = c.swimming;
        p.hovering = c.hovering;
        const auto w = controller::choose_water(p, {}, {true, 5.0f}, true, c.jump, c.lift, c.knockback, {}, 0.0f);
        EXPECT_EQ(w.breach, c.breach);
        EXPECT_EQ(w.drive, c.drive);
        EXPECT_EQ(p.swimming, c.still_swimming);
    }
    // The drive's axes: the turn keys add to the strafe while they strafe; nothing when not allowed.
    input::MoveAxes axes;
    axes.forward = 2;
    axes.strafe_left_held = true;
    axes.turn_right_held = true;
    axes.turn_keys_strafe = true;
    axes.moving = true;
    Player p;
    p.swimming = true;
    auto w = controller::choose_water(p, axes, {true, 5.0f}, true, false, false, false, {}, 0.25f);
    EXPECT_EQ(w.input.forward_sign, 1.0f);
    EXPECT_EQ(w.input.strafe, 0.0f) << "left key and right turn key cancel";
    EXPECT_EQ(w.input.sway, 0.25f);
    axes.turn_keys_strafe = false;
    w = controller::choose_water(p, axes, {true, 5.0f}, true, false, false, false, {}, 0.25f);
    EXPECT_EQ(w.input.strafe, -1.0f);
    w = controller::choose_water(p, axes, {true, 5.0f}, false, false, false, false, {}, 0.25f);
    EXPECT_EQ(w.input.forward_sign, 0.0f);
    EXPECT_EQ(w.input.strafe, 0.0f);
}

TEST(MoveSpeedSetting, ReadsTheRunSpeedOverride) {
    struct Case {
        const char* value;
        float run;
        bool override_set;
    };
    const Case cases[] = {{"10", 10.0f, true}, {" 3.5 ", 3.5f, true}, {"fast", 7.0f, false}, {"", 7.0f, false}};
    for (const Case& c : cases) {
        engine::env::ScopedEnv env({{"QUARNEL_MOVE_SPEED", c.value}});
        const MoveSpeed m = MoveSpeed::from_environment();
        EXPECT_EQ(m.run, c.run) << c.value;
        EXPECT_EQ(m.override_set, c.override_set) << c.value;
    }
    const MoveSpeed defaults;
    EXPECT_FLOAT_EQ(defaults.walk(), 2.5f);
    EXPECT_FLOAT_EQ(defaults.backward(), 4.5f);
}

// While the turn keys strafe, the swim pitch is the pitch the player sees: the camera's pitch plus the
// smart pivot's offset, clamped to the pitch limit, taken only when it changed.
TEST(ControlLoop, SwimPitchIsTheCameraPitchWithTheSmartPivotOffset) {
    struct Case {
        const char* name;
        bool strafe;
        float cam_pitch, offset, seen;
        float swim;  // the expected swim pitch (starting at 0.25)
    };
    const Case cases[] = {
        {"offset added", true, 0.5f, 0.25f, 0.0f, 0.75f},
        {"offset lowers it", true, -0.25f, -0.5f, 0.0f, -0.75f},
        {"clamped with the offset", true, 1.5f, 0.2f, 0.0f, camera::kPitchLimit},
        {"not strafing: kept", false, 0.5f, 0.25f, 0.0f, 0.25f},
        {"unchanged view pitch: kept", true, 0.5f, 0.25f, 0.75f, 0.25f},
        {"the camera pitch alone was seen: taken", true, 0.5f, 0.25f, 0.5f, 0.75f},
    };
    for (const Case& c : cases) {
        Player p;
        p.swim_pitch = 0.25f;
        p.camera_pitch_seen = c.seen;
        FlyCam cam;
        cam.pitch = c.cam_pitch;
        camera::CameraControl cc;
        cc.smart_pivot.channel.current = c.offset;
        controller::take_mouse_pitch(p, c.strafe, cam, cc);
        EXPECT_FLOAT_EQ(p.swim_pitch, c.swim) << c.name;
        if (c.swim != 0.25f) {
            EXPECT_FLOAT_EQ(p.camera_pitch_seen, c.cam_pitch + c.offset) << c.name << ": remembered unclamped";
        }
    }
}

// Free flight moves on W and S along the view, on A and D across it and on Space and C along the
// world's up axis, at the fly speed, five times as fast while the left Control key is held; the
// movement bindings do not steer it.
TEST(ControlLoop, FreeFlightFliesOnItsOwnKeys) {
    using engine::platform::KeyCode;
    Rig rig;
    rig.p().free_fly = true;
    auto& input = rig.world.insert_resource(engine::platform::InputState{});
    rig.frame();
    const engine::Entity cam = rig.camera();
    const float speed = rig.cam().speed;
    const glm::quat view = rig.world.get<engine::Transform>(cam)->rotation;
    struct Case {
        const char* what;
        std::vector<KeyCode> keys;
        std::vector<Input> bound;
        glm::vec3 along;  // yards per second at the fly speed of 1
    };
    const glm::vec3 up(0, 1, 0), forward = view * glm::vec3(0, 0, -1), right = view * glm::vec3(1, 0, 0);
    const Case cases[] = {
        {"W", {KeyCode::KeyW}, {}, forward},
        {"S", {KeyCode::KeyS}, {}, -forward},
        {"D", {KeyCode::KeyD}, {}, right},
        {"A", {KeyCode::KeyA}, {}, -right},
        {"Space", {KeyCode::Space}, {}, up},
        {"Space with Control", {KeyCode::Space, KeyCode::ControlLeft}, {}, 5.0f * up},
        {"C", {KeyCode::KeyC}, {}, -up},
        {"nothing", {}, {}, glm::vec3(0.0f)},
        {"the movement bindings", {}, {Input::MoveForward, Input::StrafeLeft}, glm::vec3(0.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        input.keys.release_all();
        for (const auto k : c.keys) input.keys.press(k);
        rig.b().inputs_held = c.bound;
        const glm::vec3 before = rig.world.get<engine::Transform>(cam)->translation;
        rig.frame();
        const glm::vec3 moved = rig.world.get<engine::Transform>(cam)->translation - before;
        const float tolerance = glm::length(c.along) > 1.0f ? 1e-3f : 1e-4f;  // the hurried step is five times longer
        EXPECT_LE(glm::length(moved - c.along * speed * kDt), tolerance) << moved.x << " " << moved.y << " " << moved.z;
    }
}

// A placed player whose body is missing for a while still steps on his own position.
TEST(ControlLoop, WithoutABodyThePlayerStillSteps) {
    Rig rig;
    rig.world.despawn(rig.body);
    rig.walk_one_frame({Input::MoveForward});
    EXPECT_NEAR(rig.walk_one_frame({Input::MoveForward}), 0.7f, 1e-3f);
}

// Before the server has placed the player there is no body to drive, and the free camera flies.
TEST(ControlLoop, TheFreeCameraFliesBeforeThePlacement) {
    Rig rig;
    rig.world.despawn(rig.body);
    rig.p().inactive = true;
    auto& input = rig.world.insert_resource(engine::platform::InputState{});
    input.keys.press(engine::platform::KeyCode::Space);
    const engine::Entity cam = rig.camera();
    const float before = rig.world.get<engine::Transform>(cam)->translation.y;
    rig.frame();
    EXPECT_NEAR(rig.world.get<engine::Transform>(cam)->translation.y - before, rig.cam().speed * kDt, 1e-4f);
    EXPECT_TRUE(rig.p().inactive);
}

// A held mouse button beyond the five the game knows is logged with its code on every frame the
// player drives, from the press the window reported until its release.
TEST(ControlLoop, AHeldUnmappedMouseButtonIsLoggedWithItsCode) {
    namespace ep = engine::platform;
    Rig rig;
    auto& input = rig.world.insert_resource(ep::InputState{});
    rig.world.init_resource<engine::Messages<ep::MouseButtonInput>>();
    rig.world.init_resource<camera::MouseFrame>();
    const auto read = rig.world.register_system("read", &mouse_wiring::read_world_mouse);
    auto frame_with = [&](std::optional<bool> press) {
        if (press) {
            const ep::MouseButtonInput event{ep::MouseButton::Other, *press, 8};
            input.apply(event);
            rig.world.res_mut<engine::Messages<ep::MouseButtonInput>>()->write(event);
        }
        ASSERT_TRUE(rig.world.run_system(read));
        rig.frame();
    };
    const std::string line = "mouse: unmapped button Other(8)";
    size_t seen = quarnel_fixtures::log_lines_with(line);
    frame_with(true);
    EXPECT_EQ(quarnel_fixtures::log_lines_with(line) - seen, 1u) << "the frame it went down";
    frame_with(std::nullopt);
    EXPECT_EQ(quarnel_fixtures::log_lines_with(line) - seen, 2u) << "and every frame it stays down";
    frame_with(false);
    frame_with(std::nullopt);
    EXPECT_EQ(quarnel_fixtures::log_lines_with(line) - seen, 2u) << "nothing once it is released";
}

// The server ride leaves the movement stream its own record of what it told the server: a speed
// acknowledgement during the ride carries the flags last sent, and a player who was running when
// the ride took him sends the stop he still owes once he is back under local control.
TEST(ControlLoop, AServerRideLeavesTheStreamItsRecordOfWhatItSent) {
    struct Case {
        const char* what;
        bool running;
        uint32_t acked;  // the flags of the acknowledgement sent during the ride
        long stops;      // Stop messages once the ride has ended
    };
    const Case cases[] = {{"standing", false, 0x0u, 0}, {"running", true, 0x1u, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        rig.world.insert_resource(engine::Messages<net::SpeedChangeMessage>{});
        // The ride runs before the control loop, as in the frame.
        const auto frame = [&] {
            server_ride::drive_self_ride(rig.world);
            rig.frame();
        };
        if (c.running) rig.b().inputs_held = {Input::MoveForward};
        frame();
        ASSERT_EQ(names(rig.rec.take()), c.running ? std::vector<std::string>{"StartForward"} : std::vector<std::string>{});

        // The server takes the body along a path; the key is let go meanwhile.
        net::motion::spline::Spline path;
        path.id = 31;
        path.points = {{0, 0, 0}, {4, 0, 0}};
        path.duration = std::chrono::milliseconds(1000);
        path.start = net::motion::spline::Clock::now();
        path.linear = true;
        path.run = true;
        rig.world.insert(rig.body, path);
        rig.b().inputs_held.clear();
        frame();
        ASSERT_TRUE(rig.p().server_ride);
        rig.world.res_mut<engine::Messages<net::SpeedChangeMessage>>()->write(
            {kOwn, 7, 9.0f, quarnel_protocol::messages::movement::SpeedKind::Run});
        frame();
        const auto during = rig.rec.take();
        ASSERT_EQ(names(during), std::vector<std::string>{"ForceSpeedAck"});
        EXPECT_EQ(std::get<4>(*during[0].get<net::ClientCommandKind::ForceSpeedAck>()), c.acked);

        rig.world.remove<net::motion::spline::Spline>(rig.body);
        frame();
        const auto after = names(rig.rec.take());
        EXPECT_EQ(std::ranges::count(after, "MoveSplineDone"), 1);
        EXPECT_EQ(std::ranges::count(after, "Stop"), c.stops);
        EXPECT_FALSE(rig.p().server_ride);
    }
}

}  // namespace
}  // namespace player_controller_test
