// The camera's dynamics: the terrain tilt's sampling and its easing by style and motion, the smart
// pivot's absorbing of mouse-look steps, the head bob's gates, and the settings table.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/env.hpp"
#include "quarnel_app/game/player/camera_dynamics.hpp"
#include "quarnel_world/collision.hpp"
#include "tests/fixtures/switch_cases.hpp"

namespace game_player_camera_dynamics_test_file {

namespace {

using namespace quarnel_app::player::camera_dynamics;
namespace collision = quarnel_world::collision;

constexpr float kDeg = std::numbers::pi_v<float> / 180.0f;
constexpr uint32_t kForward = 0x1, kJumping = 0x2000, kSwimming = 0x200000;

// A block ahead of a player standing at the origin facing -z: its top 1.5 yd up is a slope of
// 0.45 at the probe, a 20° tilt.
struct Ramp {
    // The world has to be declared before the view, because members are initialised in that order
    // and the view is built from the world.
    collision::CollisionWorld world;
    collision::WorldCollision view{world, nullptr};
    // The box is given by its centre and half sizes: it reaches from z = -2.5 to -5.5 and its top
    // is at 1.5.
    Ramp() { world.add_box({0.0f, 0.75f, -4.0f}, {1.0f, 0.75f, 1.5f}); }
};

TEST(TerrainTilt, SamplesTheSlopeAhead) {
    Ramp ramp;
    EXPECT_NEAR(sample_tilt({0, 0, 0}, 0.0f, &ramp.view), 20 * kDeg, 1e-6f) << "up the block";
    // Standing at 3 the top is 1.5 below, as far as it is above a player at 0, so the angle is the
    // same with the sign reversed.
    EXPECT_NEAR(sample_tilt({0, 3.0f, 0}, 0.0f, &ramp.view), -20 * kDeg, 1e-6f) << "down onto it";
    EXPECT_EQ(sample_tilt({0, 1.5f, 0}, 0.0f, &ramp.view), 0.0f) << "level with its top";
    EXPECT_EQ(sample_tilt({0, 0, 0}, std::numbers::pi_v<float>, &ramp.view), -20 * kDeg)
        << "facing away: nothing below within reach reads as the deepest drop";
    collision::CollisionWorld wall_world;
    // The wall's near face is at z = -1 and its top at 5. A probe that went through it would meet
    // something other than the floor, whose top is level with the player.
    wall_world.add_box({0.0f, 0.0f, -1.5f}, {5.0f, 5.0f, 0.5f});
    wall_world.add_box({0.0f, -0.5f, 0.0f}, {5.0f, 0.5f, 5.0f});
    const collision::WorldCollision wall(wall_world, nullptr);
    EXPECT_EQ(sample_tilt({0, 0, 0}, 0.0f, &wall), 0.0f) << "a wall ahead: the probe stops short of it, on the floor";
}

// Runs the tilt until it rests or `seconds` pass; returns the seconds from the start of its easing.
struct TiltRun {
    // Declared first, so the world that step probes exists before the rest.
    Ramp ramp;
    TerrainTilt tilt;
    CameraOptions options;
    SubjectSnapshot subject;
    uint8_t style = 1;
    float step(float dt) {
        return tilt.advance({0, 0, 0}, 0.0f, &ramp.view, options.terrain_tilt, subject, style, options, dt);
    }
    // Returns the tilt after the last step, or 0 when no time is asked for.
    float run(float seconds, float dt = 0.01f) {
        float v = 0;
        for (float t = 0; t < seconds; t += dt) v = step(dt);
        return v;
    }
};

TEST(TerrainTilt, EasesOverTheClampedTime) {
    // The flags decide the least time: 3 s on the ground, and 3 × 0.75 = 2.25 s in a jump.
    for (const auto& [flags, duration] : {std::pair{kForward, 3.0f}, std::pair{kJumping, 2.25f}}) {
        TiltRun r;
        r.options.terrain_tilt = true;
        r.subject.move_flags = flags;
        // The slope is not sampled on every step. Two steps of 0.05 s bring the first sample,
        // which arms the easing.
        r.step(0.05f);
        r.step(0.05f);  // the first sample, after 0.1 s
        ASSERT_TRUE(r.tilt.channel.easing());
        // 20° at 7.5°/s is 2.67 s: raised to the least time (3 s, × 0.75 in a jump).
        EXPECT_NEAR(r.tilt.channel.duration, duration, 1e-5f);
        // The step that armed the easing has already spent 0.05 s of it, so that much is left out
        // to land on the middle of the curve.
        r.run(duration / 2 - 0.05f);
        EXPECT_NEAR(r.tilt.channel.current, 10 * kDeg, 0.003f) << "half way at half the time";
        r.run(duration / 2 + 0.05f);
        EXPECT_NEAR(r.tilt.channel.current, 20 * kDeg, 1e-6f);
    }
}

// Each row starts at 10° on a slope of 20°, so the result tells three behaviours apart: 10° is
// frozen, 20° follows the slope, 0° levels out.
TEST(TerrainTilt, StylesAndLevelling) {
    struct Case {
        const char* what;
        uint8_t style;
        uint32_t flags;
        bool taxi;
        float want;  // after 5 s from a tilt of 10°
    };
    const Case cases[] = {
        {"style 1 freezes while standing", 1, 0, false, 10 * kDeg},
        {"style 2 keeps following while standing", 2, 0, false, 20 * kDeg},
        {"style 0 never moves", 0, kForward, false, 10 * kDeg},
        {"moving follows the slope", 1, kForward, false, 20 * kDeg},
        {"swimming levels", 1, kSwimming | kForward, false, 0.0f},
        {"a taxi flight levels", 2, 0, true, 0.0f},
    };
    for (const auto& c : cases) {
        // Five seconds are enough for the first sample and the 3 s least time of a 10° change.
        TiltRun r;
        r.options.terrain_tilt = true;
        r.tilt.channel.set(10 * kDeg);
        r.style = c.style;
        r.subject.move_flags = c.flags;
        r.subject.taxi = c.taxi;
        EXPECT_NEAR(r.run(5.0f), c.want, 1e-6f) << c.what;
    }
    // The options are left at their defaults here, with the tilt off. Unlike style 0, which holds
    // the tilt, this eases it back to level.
    TiltRun off;
    off.tilt.channel.set(10 * kDeg);
    off.subject.move_flags = kForward;
    EXPECT_NEAR(off.run(5.0f), 0.0f, 1e-6f) << "disabled: the target is level";
}

// route_pitch takes the pitch step, the yaw step, the present pitch, the movement flags, whether
// the camera is blocked, and the options. It answers with the step and whether the camera should
// apply it; a step not applied is added to the pivot's offset.
TEST(SmartPivot, RoutesMouseLookSteps) {
    const CameraOptions o;
    {
        SmartPivot p;
        // The camera is blocked here, so only the yaw step keeps the pivot from engaging. The
        // limit itself already counts as too much yaw.
        const auto [step, apply] = p.route_pitch(0.01f, o.pivot_dx_max, 0.2f, 0, true, o);
        EXPECT_TRUE(apply) << "a yaw step equal to dx max is not a vertical gesture";
        EXPECT_EQ(step, 0.01f);
        EXPECT_EQ(p.offset(), 0.0f);
    }
    {
        SmartPivot p;
        EXPECT_FALSE(p.route_pitch(0.01f, 0.0f, 0.2f, 0, true, o).second) << "pressed against the world: absorbed";
        EXPECT_EQ(p.offset(), 0.01f);
        // Blocked is now false: engaging needs contact with the world, but carrying on needs only
        // an offset that is not zero.
        EXPECT_FALSE(p.route_pitch(0.01f, 0.0f, 0.2f, 0, false, o).second) << "a held offset keeps absorbing";
        EXPECT_NEAR(p.offset(), 0.02f, 1e-7f);
        EXPECT_FALSE(p.route_pitch(0.01f, 0.0f, 0.2f, kForward, false, o).second)
            << "moving does not engage, but a held offset above the horizon still absorbs";
        // The sign of the pitch is what differs from the absorbing calls above. The step goes to
        // the camera again while the channel eases the offset back.
        EXPECT_TRUE(p.route_pitch(0.01f, 0.0f, -0.2f, 0, false, o).second) << "below the horizon it lets go";
        EXPECT_TRUE(p.channel.easing()) << "and the offset returns to zero";
    }
    {
        SmartPivot p;
        // The steps ask for 1 rad in all, but a pitch of 1.5 leaves only 1.553343 - 1.5 = 0.053
        // below 89°. The lower bound after it shows that the room is really used.
        for (int i = 0; i < 100; ++i) p.route_pitch(0.01f, 0.0f, 1.5f, 0, true, o);
        EXPECT_LE(p.offset(), 1.553343f - 1.5f + 1e-6f) << "never past 89° with the pitch";
        EXPECT_GT(p.offset(), 0.05f);
    }
    {
        CameraOptions off = o;
        off.pivot = false;
        SmartPivot p;
        // Contact and yaw are as in the absorbing case, so the setting alone sends the step to the
        // camera.
        EXPECT_TRUE(p.route_pitch(0.01f, 0.0f, 0.2f, 0, true, off).second) << "the pivot setting off";
    }
}

TEST(SmartPivot, AdvanceHoldsWhileBlockedAndReturnsAfter) {
    const CameraOptions o;
    SmartPivot p;
    p.channel.set(0.3f);
    SubjectSnapshot s;
    // A whole second passes, more than five times what the return would take, so an unchanged
    // offset means it was held and not merely slow.
    p.advance(0.2f, s, true, 1, o, 1.0f);
    EXPECT_EQ(p.offset(), 0.3f) << "held while the camera is pressed against the world";
    p.advance(0.2f, s, false, 1, o, 0.1f);
    EXPECT_TRUE(p.channel.easing());
    // 0.3 rad at 90°/s is 0.19 s.
    EXPECT_NEAR(p.channel.duration, 0.3f / (90 * kDeg), 1e-5f);
    // Together with the 0.1 s above this makes 0.4 s, more than the 0.19 s the return takes.
    for (int i = 0; i < 30; ++i) p.advance(0.2f, s, false, 1, o, 0.01f);
    EXPECT_EQ(p.offset(), 0.0f);

    p.channel.set(0.3f);
    // The ride has to outweigh the other conditions: the pitch is below the horizon and the camera
    // is free, which would otherwise let the offset return.
    s.server_ride = true;
    p.advance(-0.2f, s, false, 0, o, 1.0f);
    EXPECT_EQ(p.offset(), 0.3f) << "a ride with tracking style 0 holds even when not engaged";
}

TEST(HeadBob, GatesOfTheBob) {
    struct Case {
        const char* what;
        float distance;
        uint32_t flags;
        bool mounted, scoped, enabled;
        bool bobs;
    };
    // Each row after the first changes one condition of a case that bobs. The distance limit is
    // 1/6, about 0.167, so 0.17 is just beyond it.
    const Case cases[] = {
        {"first person, walking", 0.1f, kForward, false, false, true, true},
        {"zoomed out past 1/6 yd", 0.17f, kForward, false, false, true, false},
        {"mounted", 0.1f, kForward, true, false, true, false},
        {"jumping", 0.1f, kForward | kJumping, false, false, true, false},
        {"swimming", 0.1f, kForward | kSwimming, false, false, true, false},
        {"scoped", 0.1f, kForward, false, true, true, false},
        {"the setting off", 0.1f, kForward, false, false, false, false},
    };
    for (const auto& c : cases) {
        CameraOptions o;
        o.bobbing = c.enabled;
        SubjectSnapshot s;
        s.look_bits = 0x10;  // forward
        s.move_flags = c.flags;
        s.mounted = c.mounted;
        s.scoped = c.scoped;
        s.speed = 7.0f;
        HeadBob bob;
        float largest = 0;
        // The offset swings through zero, so its largest length over one second is taken and not
        // the last value.
        for (int i = 0; i < 100; ++i) {
            bob.advance(c.distance, s, o, 0.01f);
            largest = std::max(largest, glm::length(bob.offset));
        }
        EXPECT_EQ(largest > 0.01f, c.bobs) << c.what;
        // Each of two directions swings by at most 2/36; both at their peak together give √2 times
        // that, about 0.079.
        EXPECT_LE(largest, std::sqrt(2.0f) * 2.0f / 36.0f + 1e-6f) << c.what << ": within the two amplitudes";
    }
}

TEST(HeadBob, SettlesAfterStopping) {
    CameraOptions o;
    o.bobbing = true;
    SubjectSnapshot s;
    s.look_bits = 0x10;
    s.speed = 7.0f;
    HeadBob bob;
    for (int i = 0; i < 30; ++i) bob.advance(0.0f, s, o, 0.01f);
    const glm::vec3 moving = bob.offset;
    ASSERT_GT(glm::length(moving), 0.01f);
    // The look bits are what keep the bob going in this test; clearing them starts the settling on
    // the next step.
    s.look_bits = 0;
    bob.advance(0.0f, s, o, 0.01f);
    EXPECT_FALSE(bob.bobbing);
    // Settling begins from the last offset of the bob, so the view does not jump when the player
    // stops.
    EXPECT_EQ(bob.settle_start, moving);
    const float largest = std::max({std::fabs(moving.x), std::fabs(moving.y), std::fabs(moving.z)});
    // The largest component sets the time at 0.8 per second: an offset of 0.04 would settle in
    // 0.05 s.
    EXPECT_NEAR(bob.settle_duration, largest / 0.8f, 1e-6f);
    // Two seconds are far more than settling needs, and the offset must end at exactly zero, not
    // just near it.
    for (int i = 0; i < 200; ++i) bob.advance(0.0f, s, o, 0.01f);
    EXPECT_EQ(bob.offset, glm::vec3(0.0f));
}

TEST(CameraOptionsCvars, FourteenNamesOthersIgnored) {
    CameraOptions o;
    // The answer says whether the name is known, in any case of letters. It does not say whether
    // the value could be read.
    EXPECT_TRUE(apply_cvar("CAMERAPIVOT", "0", o));
    EXPECT_FALSE(o.pivot);
    EXPECT_TRUE(apply_cvar("cameraTerrainTilt", " 2 ", o));
    EXPECT_TRUE(o.terrain_tilt);
    // An unreadable value still counts as handled and overwrites the option with 0; the old value
    // is not kept.
    EXPECT_TRUE(apply_cvar("cameraBobbingFrequency", "fast", o));
    EXPECT_EQ(o.bobbing_frequency, 0.0f) << "a value that does not read is 0";
    EXPECT_TRUE(apply_cvar("cameraTargetSmoothSpeed", "inf", o));
    EXPECT_EQ(o.target_smooth_speed, 0.0f) << "nor does one that is not finite";
    // Comparing the whole set shows that an unknown or empty name leaves every option alone, not
    // just the ones tried above.
    const CameraOptions before = o;
    EXPECT_FALSE(apply_cvar("cameraDistanceMax", "30", o));
    EXPECT_FALSE(apply_cvar("", "1", o));
    EXPECT_EQ(o, before);
}

// The camera dump reacts to the variable's presence alone.
TEST(CameraDump, AnyValueSwitchesItOn) {
    // The switch is handed over as a callable, so it is evaluated when the helper calls it and not
    // while the arguments are being built.
    quarnel_fixtures::expect_switch_test("QUARNEL_CAM_DUMP", quarnel_fixtures::SwitchTest::Presence, [] { return cam_dump_enabled(); });
}

}  // namespace
}  // namespace game_player_camera_dynamics_test_file
