// The third-person camera: the settings table, click or drag, the pitch bound, the pivot glide and
// the surface limits, the swing styles, the pull-in at a wall and the glide back out, the self-fade.
#include <gtest/gtest.h>

#include <cmath>

#include "quarnel_app/game/player/angles.hpp"
#include "quarnel_app/game/player/camera.hpp"
#include "quarnel_world/collision.hpp"

namespace player_camera_test {
namespace {

using namespace quarnel_app::player;
using namespace quarnel_app::player::camera;

// on_cvar has to turn any text into a usable number: out-of-range speeds are clamped ("2" gives
// 1.5) and text that is no finite number ends on a fixed value. The table covers the look speeds
// row by row; after it, one set of configs takes a sequence of settings, so the later expectations
// there depend on the earlier calls.
TEST(CameraSettings, CvarTable) {
    struct Case {
        const char* name;
        const char* value;
        // A pointer to member lets one table check several float fields; each row must name its
        // field, because the loop dereferences it without a null check.
        float LookConfig::*look = nullptr;
        float want = 0;
    };
    // Blanks around the value and the case of the name do not matter, but a trailing letter voids
    // the whole number: "0.25x" gives 90, not 0.25. NaN compares false with both ends of a range,
    // so a plain bounds check would let it through.
    const Case looks[] = {
        {"mousespeed", "2", &LookConfig::mouse_speed, 1.5f},
        {"MouseSpeed", " 0.75\t", &LookConfig::mouse_speed, 0.75f},
        {"mousespeed", "nan", &LookConfig::mouse_speed, 0.5f},
        {"mousespeed", "inf", &LookConfig::mouse_speed, 0.5f},
        {"cameraYawMoveSpeed", "90", &LookConfig::yaw_move_speed, 90.0f},
        {"cameraYawMoveSpeed", "500", &LookConfig::yaw_move_speed, 180.0f},
        {"cameraYawMoveSpeed", "abc", &LookConfig::yaw_move_speed, 180.0f},
        {"cameraPitchMoveSpeed", "0.1", &LookConfig::pitch_move_speed, 0.1f},
        {"cameraPitchMoveSpeed", "-inf", &LookConfig::pitch_move_speed, 90.0f},
        {"cameraPitchMoveSpeed", "+0.25", &LookConfig::pitch_move_speed, 0.25f},
        {"cameraPitchMoveSpeed", "0.25x", &LookConfig::pitch_move_speed, 90.0f},
    };
    for (const auto& c : looks) {
        // Fresh configs for each row, so a value left by the row before cannot pass for this row's
        // result.
        LookConfig look;
        ZoomLimit zoom;
        FollowConfig follow;
        on_cvar(c.name, c.value, look, zoom, follow);
        EXPECT_EQ(look.*c.look, c.want) << c.name << "=" << c.value;
        EXPECT_TRUE(std::isfinite(look.mouse_speed) && std::isfinite(look.yaw_move_speed));
    }
    LookConfig look;
    ZoomLimit zoom;
    FollowConfig follow;
    on_cvar("mouseInvertPitch", "1", look, zoom, follow);
    EXPECT_TRUE(look.invert_pitch);
    // The effective limit is max times factor, capped at 50: 40 * 2 = 80 becomes 50. The refused
    // 60 leaves max at 40, and the NaN factor then gives 40 * 0 = 0.
    on_cvar("cameraDistanceMax", "40", look, zoom, follow);
    on_cvar("cameraDistanceMaxFactor", "2", look, zoom, follow);
    EXPECT_EQ(zoom.effective_max, 50.0f);
    on_cvar("cameraDistanceMax", "60", look, zoom, follow);
    EXPECT_EQ(zoom.max, 40.0f) << "refused";
    on_cvar("cameraDistanceMaxFactor", "nan", look, zoom, follow);
    EXPECT_EQ(zoom.effective_max, 0.0f) << "a NaN factor counts as 0, never NaN";
    on_cvar("cameraYawSmoothSpeed", "500", look, zoom, follow);
    EXPECT_EQ(follow.yaw_smooth_speed, 270.0f);
    on_cvar("cameraYawSmoothSpeed", "nan", look, zoom, follow);
    EXPECT_EQ(follow.yaw_smooth_speed, 90.0f);
    struct Style {
        const char* value;
        uint8_t want;
    };
    // The same follow config serves all rows, so "3" after "2" must actively write 0 rather than
    // leave the old style standing. The second call spells its name in capitals to show that the
    // lookup ignores case.
    for (const Style s : {Style{"0", 0}, {"1", 1}, {"2", 2}, {"3", 0}, {"4", 1}, {"9", 1}, {"-2", 0}, {"x", 0}}) {
        on_cvar("cameraSmoothStyle", s.value, look, zoom, follow);
        EXPECT_EQ(follow.smooth_style, s.want) << s.value;
        on_cvar("CAMERASMOOTHTRACKINGSTYLE", s.value, look, zoom, follow);
        EXPECT_EQ(follow.tracking_style, s.want) << s.value;
    }
    // An unknown name carries no expectation; the call only has to return normally.
    on_cvar("somethingElse", "5", look, zoom, follow);

    CameraOptions options;
    // These settings go through a separate entry point into CameraOptions, with the same tolerance
    // for blanks and letter case, and with NaN stored as 0.
    camera_dynamics::apply_cvar("camerabobbing", "1", options);
    camera_dynamics::apply_cvar("cameraWaterCollision", "0", options);
    camera_dynamics::apply_cvar("cameraPivotDXMax", "nan", options);
    camera_dynamics::apply_cvar("cameraGroundSmoothSpeed", " 12.5 ", options);
    EXPECT_TRUE(options.bobbing);
    EXPECT_FALSE(options.water_collision);
    EXPECT_EQ(options.pivot_dx_max, 0.0f);
    EXPECT_EQ(options.ground_smooth_speed, 12.5f);
}

// A right or left press on the world, mouse motion, and the release after a while.
struct Look {
    CameraControl c;
    FlyCam cam;
    float facing = 0;
    LookConfig config;
    // Seconds. A press and its release are told apart as click or drag by the difference between
    // two of these values, so a test moves time by hand.
    double now = 0;
    LookEffects step(MouseFrame m, bool ui_holds = false) {
        // The latch decides whether a press belongs to the world, and the look session then acts
        // on that state, so it has to see the frame first.
        latch_world_mouse(c, m, {});
        return run_look_session(c, cam, facing, config, {&m, ui_holds, false, true, now});
    }
    // Press, hold for `held` seconds moving `pixels` in total, release.
    LookEffects gesture(bool right, double held, glm::vec2 pixels, bool over_ui = false) {
        // The gesture is three frames: press, motion, release. Time advances once, before the
        // motion frame, so motion and release share a timestamp and the press lasted exactly
        // `held` seconds.
        MouseFrame down;
        (right ? down.right_down : down.left_down) = true;
        (right ? down.right_went_down : down.left_went_down) = true;
        down.over_ui = over_ui;
        // The session remembers where the cursor was at the press; the release frame returns this
        // point as the place to warp back to.
        down.cursor = {100, 50};
        step(down);
        MouseFrame hold;
        (right ? hold.right_down : hold.left_down) = true;
        hold.motion = pixels;
        now += held;
        step(hold);
        MouseFrame up;
        // Only a right release is flagged as an edge here. For a left gesture the frame simply no
        // longer has left_down set.
        up.right_went_up = right;
        return step(up);
    }
};

TEST(CameraLook, ClickOrDrag) {
    {
        Look l;
        // Short and nearly still, so it counts as a click, yet the motion is applied as well: 10
        // pixels to the right at 0.003 rad each turn the yaw by -0.03.
        const auto e = l.gesture(true, 0.1, {10, 0});
        EXPECT_TRUE(e.right_click);
        EXPECT_NEAR(l.cam.yaw, -10 * 0.003f, 1e-6f) << "turned by the few pixels";
        EXPECT_NEAR(l.facing, l.cam.yaw, 1e-6f) << "a right look turns the character";
        // The optional separates "show the cursor again" (false) from "leave the cursor alone"
        // (empty), so the comparison is with an engaged false.
        EXPECT_EQ(e.hide_cursor, std::optional<bool>(false));
        EXPECT_EQ(e.warp_cursor, std::optional<glm::vec2>(glm::vec2(100, 50))) << "the cursor comes back";
        EXPECT_EQ(l.c.look, LookButton::None);
    }
    {
        Look l;
        EXPECT_FALSE(l.gesture(true, 1.0, {0, 0}).right_click) << "held a second: a drag";
    }
    {
        Look l;
        EXPECT_FALSE(l.gesture(false, 0.5, {30, 0}).left_click) << "moved too far";
        Look m;
        // The same half second as above with 5 pixels instead of 30 is a click, so it was the
        // distance and not the time that ruled the first one out.
        EXPECT_TRUE(m.gesture(false, 0.5, {5, 0}).left_click);
        EXPECT_EQ(m.facing, 0.0f) << "a left look leaves the character";
    }
    {
        Look l;
        MouseFrame down;
        down.right_down = down.right_went_down = true;
        down.over_ui = true;
        l.step(down);
        EXPECT_FALSE(l.c.right_pressed_world) << "no world press over an interface frame";
        EXPECT_EQ(l.c.look, LookButton::None);
    }
    {
        Look l;
        MouseFrame down;
        down.right_down = down.right_went_down = true;
        l.step(down);
        // Each motion is far larger than the whole pitch range, so the bound must hold after a
        // single frame in either direction. Upward motion (negative y) raises the pitch, so the
        // last pass ends exactly on the upper limit.
        for (float dy : {-1e6f, 1e6f, -1e6f}) {
            MouseFrame hold;
            hold.right_down = true;
            hold.motion = {0, dy};
            l.step(hold);
            EXPECT_LE(std::fabs(l.cam.pitch), kPitchLimit);
        }
        EXPECT_EQ(l.cam.pitch, kPitchLimit);
    }
}

struct Seat {
    CameraControl c;
    FlyCam cam;
    engine::Transform t;
    FollowConfig follow;
    std::optional<float> wall;  // the distance a cast stops at
    // Stands in for the world: it ignores the ray and answers with `wall`, where an empty optional
    // means nothing was hit. The lambda captures `this`, so a Seat must not be copied or moved;
    // the copy's cast would still read the first object's wall.
    CameraCast cast = [this](glm::vec3, glm::vec3, bool) { return wall; };
    SeatFrame f;
    Seat() { c.zoom = 10.0f; }
    void step(float dt = 0.1f) {
        f.dt = dt;
        // Glides, delays and the blocked flag live in `c` and carry over from step to step, so the
        // order and length of the steps are part of what a test checks.
        seat_on_subject(c, cam, t, follow, cast, f);
    }
    // Measured from the pivot's current height, not its target, so the result is the orbit
    // distance even while the pivot glides.
    float distance() const { return glm::distance(t.translation, f.feet + glm::vec3(0, c.pivot_height.current, 0)); }
};

TEST(CameraSeat, PivotGlideAndSurfaceLimits) {
    Seat s;
    s.f.pivot_height = 2.0f;
    s.step();
    EXPECT_EQ(s.c.pivot_height.current, 2.0f) << "the first height at once";
    s.f.pivot_height = 3.2f;  // 1.2 yards: a glide of one second
    s.step(0.5f);
    EXPECT_NEAR(s.c.pivot_height.current, 2.6f, 1e-5f) << "half way after half the time";
    s.step(0.5f);
    EXPECT_NEAR(s.c.pivot_height.current, 3.2f, 1e-5f);

    // A change under 0.001 is taken at once, at rest and in the middle of a glide.
    s.f.pivot_height = 3.2005f;
    // With a time step of 0 a glide cannot advance, so reaching the new height proves that it was
    // taken at once.
    s.step(0.0f);
    EXPECT_EQ(s.c.pivot_height.current, 3.2005f);
    // Half of the 1.2 yard glide from 3.2005 stands at 3.8005. Lowering the target by 0.0005
    // shifts the running glide by the same amount, to 3.8, and the remaining half second still
    // completes it.
    s.f.pivot_height = 4.4005f;
    s.step(0.5f);
    s.f.pivot_height = 4.4f;
    s.step(0.0f);
    EXPECT_NEAR(s.c.pivot_height.current, 3.8f, 1e-5f) << "moved by the small change, still half way";
    s.step(0.5f);
    EXPECT_EQ(s.c.pivot_height.current, 4.4f);
    // Back to 3.2 with a full second for the 1.2 yards, so the surface cases below start from a
    // pivot at rest.
    s.f.pivot_height = 3.2f;
    s.step(1.0f);

    struct Case {
        float surface, want_pivot_y;
    };
    // Feet at 0, pivot 3.2, a water surface above the feet: close above the pivot lifts the pivot
    // clear over it, a little higher keeps it clear under it, far above leaves it.
    for (const Case c : {Case{3.3f, 3.6333334f}, Case{3.5f, 2.6666667f}, Case{10.0f, 3.2f}}) {
        // With the pivot at 3.2, a surface at 3.3 puts it 0.3333 above the surface (3.6333), one
        // at 3.5 puts it 0.8333 below (2.6667), and one at 10 is out of reach.
        s.f.surface = c.surface;
        s.cam = {};
        s.step(0.0f);
        // The camera sits `zoom` yards along its own +z axis from the pivot, so taking that offset
        // back out yields the pivot. This holds only while no wall shortens the distance.
        const glm::vec3 pivot = s.t.translation - s.t.rotation * glm::vec3(0, 0, s.c.zoom);
        EXPECT_NEAR(pivot.y, c.want_pivot_y, 1e-4f) << c.surface;
    }
}

TEST(CameraSeat, SwingStyles) {
    struct Case {
        const char* what;
        uint8_t style;
        uint32_t bits;
        // A value of -1 means the exact angle is not checked, only that the offset has dropped
        // below the starting 1 rad.
        float after_short;  // yaw offset from the facing after 0.2 s
        bool swung_at_end;
    };
    const Case cases[] = {
        {"style 1 turning swings at once", 1, 0x1, -1, true},
        {"style 1 tracking waits 0.4 s", 1, 0x100000, 1.0f, true},
        {"style 0 never swings", 0, 0x1, 1.0f, false},
        {"style 2 swings at once for every kind", 2, 0x100000, -1, true},
    };
    for (const auto& c : cases) {
        Seat s;
        // Both styles are set alike, so a row does not depend on which of the two its follow bits
        // select.
        s.follow.smooth_style = s.follow.tracking_style = c.style;
        s.cam.yaw = 1.0f;
        // Places the camera once before any follow bits are set, so the swing or its delay starts
        // with the next step.
        s.step();
        s.f.follow_bits = c.bits;
        s.step(0.2f);
        if (c.after_short >= 0)
            EXPECT_NEAR(wrap_pi(s.cam.yaw - s.f.facing), c.after_short, 1e-5f) << c.what;
        else
            EXPECT_LT(wrap_pi(s.cam.yaw - s.f.facing), 1.0f) << c.what;
        // Six more seconds, enough for a delayed swing to wait out its 0.4 s and finish. Style 0
        // must still be off the facing after that.
        for (int i = 0; i < 60; ++i) s.step(0.1f);
        EXPECT_EQ(std::fabs(wrap_pi(s.cam.yaw - s.f.facing)) < 1e-4f, c.swung_at_end) << c.what;
    }
}

TEST(CameraSeat, WallPullsInAtOnceAndGlidesOut) {
    Seat s;
    s.step();
    EXPECT_NEAR(s.distance(), 10.0f, 1e-4f);
    EXPECT_FALSE(s.c.blocked);
    s.wall = 3.0f;
    s.step();
    EXPECT_NEAR(s.distance(), 3.0f, 1e-4f) << "pulled in at once";
    EXPECT_TRUE(s.c.blocked);
    s.wall.reset();
    s.step(0.1f);
    // The gap closes exponentially at 6 per second: over 0.1 s the camera regains 1 - exp(-0.6),
    // about 45 percent, of the missing 7 yards and stands near 6.16.
    const float expect = 3.0f + 7.0f * (1.0f - std::exp(-0.6f));
    EXPECT_NEAR(s.distance(), expect, 1e-3f) << "glides back out";
    for (int i = 0; i < 50; ++i) s.step(0.1f);
    EXPECT_NEAR(s.distance(), 10.0f, 1e-3f);
}

TEST(CameraSeat, PullsInAtACollisionWall) {
    quarnel_world::collision::CollisionWorld world;
    // A wall 4 yards behind a player facing 0 (the camera sits toward +z).
    world.add_box({0, 1, 4.5f}, {5, 5, 0.5f});
    const quarnel_world::collision::WorldCollision collision(world, nullptr);
    Seat s;
    // The real cast replaces the fake one. It holds `collision` by reference, which is declared
    // before the Seat and therefore outlives it.
    s.cast = [&](glm::vec3 o, glm::vec3 m, bool water) { return collision.cast_camera(o, m, water); };
    s.step();
    EXPECT_TRUE(s.c.blocked);
    EXPECT_LT(s.t.translation.z, 4.0f);
    // The full distance would be 10 yards; the camera must stop short of the face at 4, but by
    // less than a yard.
    EXPECT_GT(s.t.translation.z, 3.0f);
    EXPECT_NEAR(s.t.translation.x, 0.0f, 1e-4f) << "still straight behind the player";
}

TEST(CameraSeat, DynamicsTiltTheOrbitAndTurnTheViewAlone) {
    const CameraOptions options;
    Seat plain;
    plain.f.pivot_height = 2.0f;
    plain.step();
    Seat pivoted;
    pivoted.f.pivot_height = 2.0f;
    // Dynamics keeps a pointer to the options, so they must outlive the steps. The null last
    // member means there is no ground to sample.
    pivoted.f.dynamics = SeatFrame::Dynamics{&options, {}, nullptr};
    // The offset is put into the channel directly instead of being built up by dragging against a
    // wall.
    pivoted.c.smart_pivot.channel.set(0.2f);
    pivoted.step();
    EXPECT_EQ(pivoted.t.translation, plain.t.translation) << "the pivot offset leaves the seat where it was";
    // Multiplying on the right turns about the camera's own x axis, after the orbit rotation. For
    // unit quaternions a dot product of 1 means the same orientation.
    const glm::quat turned = plain.t.rotation * glm::angleAxis(0.2f, glm::vec3(1, 0, 0));
    EXPECT_NEAR(glm::dot(pivoted.t.rotation, turned), 1.0f, 1e-6f) << "and pitches the view by its value";
    EXPECT_TRUE(pivoted.c.smart_pivot.channel.easing()) << "then starts back toward zero";

    // A held tilt of 0.1 rad (standing, style 1) places the seat as a pitch 0.1 higher would.
    CameraOptions tilting;
    tilting.terrain_tilt = true;
    // The smart pivot is switched off so that only the tilt can move the seat.
    tilting.pivot = false;
    Seat tilted;
    tilted.f.pivot_height = 2.0f;
    tilted.f.dynamics = SeatFrame::Dynamics{&tilting, {}, nullptr};
    tilted.c.terrain_tilt.channel.set(0.1f);
    tilted.step();
    Seat raised;
    raised.f.pivot_height = 2.0f;
    raised.cam.pitch = 0.1f;
    raised.step();
    EXPECT_NEAR(glm::distance(tilted.t.translation, raised.t.translation), 0.0f, 1e-5f);
    EXPECT_EQ(tilted.cam.pitch, 0.0f) << "the tilt is an offset, not a change of the look pitch";
}

// When the look takes the character over, the tilt held at that moment is folded into the pitch
// once; when the look lets go, it is taken out again.
TEST(CameraSeat, TheLooksHoldOnTheCharacterFoldsTheTiltIntoThePitch) {
    CameraOptions tilting;
    tilting.terrain_tilt = true;
    tilting.pivot = false;
    Seat s;
    s.f.pivot_height = 2.0f;
    s.f.dynamics = SeatFrame::Dynamics{&tilting, {}, nullptr};
    s.c.terrain_tilt.channel.set(0.1f);
    s.step();
    EXPECT_EQ(s.cam.pitch, 0.0f);
    // Set by hand, without a look session. The fold happens on the change of this flag, not while
    // it is held: folding on every step would reach 0.2 on the next one.
    s.c.look_turns_character = true;
    s.step();
    EXPECT_NEAR(s.cam.pitch, 0.1f, 1e-6f);
    s.step();
    EXPECT_NEAR(s.cam.pitch, 0.1f, 1e-6f) << "folded in once";
    s.c.look_turns_character = false;
    s.step();
    EXPECT_NEAR(s.cam.pitch, 0.0f, 1e-6f);
}

// The tilt samples the ground from the subject's feet, not from the pivot up at its head: level
// ground reads level at any pivot height, a step up ahead still reads as a slope.
TEST(CameraSeat, TerrainTiltReadsTheGroundFromTheFeet) {
    constexpr float kDeg = 3.14159265f / 180.0f;
    struct Case {
        const char* what;
        bool step_ahead;
        float pivot_height, tilt;
    };
    const Case cases[] = {
        {"level ground", false, 1.8f, 0.0f},
        {"level ground, a tall pivot", false, 3.0f, 0.0f},
        {"a step 1.5 yd up ahead", true, 1.8f, 20 * kDeg},
    };
    for (const Case& c : cases) {
        quarnel_world::collision::CollisionWorld world;
        // A floor whose top is at y = 0, level with the feet. The step below spans z from -2.5 to
        // -5.5 and is 1.5 high.
        world.add_box({0, -0.5f, 0}, {20, 0.5f, 20});
        if (c.step_ahead) world.add_box({0.0f, 0.75f, -4.0f}, {1.0f, 0.75f, 1.5f});  // the player faces -z
        const quarnel_world::collision::WorldCollision collision(world, nullptr);
        CameraOptions options;
        options.terrain_tilt = true;
        camera_dynamics::SubjectSnapshot walking;
        walking.move_flags = 0x1;
        Seat s;
        s.f.pivot_height = c.pivot_height;
        s.f.dynamics = SeatFrame::Dynamics{&options, walking, &collision};
        s.step(0.1f);  // one ground sample
        // The target is checked rather than the applied offset, since it is what the sample sets
        // directly.
        EXPECT_NEAR(s.c.terrain_tilt.target, c.tilt, 1e-6f) << c.what;
    }
}

TEST(CameraLook, SmartPivotTakesVerticalStepsAgainstTheWorld) {
    const CameraOptions options;
    Look l;
    l.cam.pitch = 0.2f;
    l.c.blocked = true;
    MouseFrame down;
    down.right_down = down.right_went_down = true;
    latch_world_mouse(l.c, down, {});
    // Called directly because Look::step passes no options, and without them the smart pivot takes
    // no part. `blocked` is set by hand above, as no seat step runs here.
    run_look_session(l.c, l.cam, l.facing, l.config, {&down, false, false, true, 0, &options, 0});
    MouseFrame drag;
    drag.right_down = true;
    drag.motion = {0, -100};
    latch_world_mouse(l.c, drag, {});
    run_look_session(l.c, l.cam, l.facing, l.config, {&drag, false, false, true, 0.1, &options, 0});
    EXPECT_EQ(l.cam.pitch, 0.2f) << "the camera pressed against the world does not orbit";
    // 100 pixels at 90 * 3.3333334e-05 = 0.003 rad each make 0.3 rad, all of it in the pivot's
    // offset and none in the pitch.
    EXPECT_NEAR(l.c.smart_pivot.offset(), 100 * 90.0f * 3.3333334e-05f, 1e-5f) << "the pivot turns the view instead";
    run_look_session(l.c, l.cam, l.facing, l.config, {&drag, false, false, true, 0.2, nullptr, 0});
    EXPECT_GT(l.cam.pitch, 0.2f) << "without the options the step orbits as before";
}

TEST(CameraFly, FreeFlightMovesAlongTheViewAndTheWorldUp) {
    CameraControl c;
    // Yaw, pitch and speed. Half a second at 10 yards per second covers the 5 yards expected
    // below.
    FlyCam cam{kPi / 2, 0, 10};
    engine::Transform t;
    fly_free(c, cam, t, {.forward = true}, false, 0.5f);
    EXPECT_TRUE(c.free_flight);
    EXPECT_NEAR(t.translation.x, -5.0f, 1e-4f) << "facing a quarter turn left looks along -x";
    // Forward and up are normalised together, so a diagonal is no faster. The fast flag multiplies
    // by five: 10 * 5 * 0.1 = 5 yards, of which 5 / sqrt(2) go upward.
    fly_free(c, cam, t, {.forward = true, .up = true, .fast = true}, false, 0.1f);
    EXPECT_NEAR(t.translation.y, 5.0f / std::sqrt(2.0f), 1e-4f);
    const glm::vec3 held = t.translation;
    fly_free(c, cam, t, {.back = true}, true, 1.0f);
    EXPECT_EQ(t.translation, held) << "the interface holds the keyboard";
}

TEST(CameraSeat, SelfFadeCurveAndPivotHeights) {
    struct Case {
        float e, want;
    };
    // The half-way value fits e / 1.8315, measured from zero and not from the lower edge. At
    // 0.00278 that ratio would be about 0.0015, so the expected 0 shows a cut-off there.
    for (const Case c : {Case{-1, 0}, Case{0.00278f, 0}, Case{1.8315f / 2, 0.5f}, Case{1.8315f, 1}, Case{5, 1}})
        EXPECT_NEAR(self_fade_amount(c.e), c.want, 1e-6f) << c.e;
    // With no height given the result is a fixed 1.8, even with 2 as the second argument. Given
    // heights are bounded to between 0.8333 and 15.
    EXPECT_EQ(head_height(std::nullopt, 2.0f), 1.8f);
    EXPECT_EQ(head_height(0.1f, 1.0f), 0.8333333f);
    EXPECT_EQ(head_height(20.0f, 1.0f), 15.0f);
    EXPECT_EQ(model_pivot_height({3.0f, 1.0f}, 2.0f, true), 4.0f);
    EXPECT_EQ(model_pivot_height({3.0f, 1.0f}, 2.0f, false), 6.0f);
}

}  // namespace
}  // namespace player_camera_test
