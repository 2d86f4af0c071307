// The model's heading: strafe offsets of 45° and 90°, the quarter-turn lag and the catch-up at eight
// times the turn rate with the turn-in-place bits, the swim drive and movement facing straight on.
#include <gtest/gtest.h>

#include <cmath>

#include "quarnel_app/game/player/angles.hpp"
#include "quarnel_app/game/player/gait.hpp"

namespace game_player_gait_test_file {

namespace {

using namespace quarnel_app::player;
using namespace quarnel_app::player::gait;

constexpr float kQuarter = 0.7853982f, kHalf = 1.5707964f;

TEST(DriveBodyHeading, StrafeTurnsTheModelOffTheFacing) {
    struct Case {
        const char* what;
        uint32_t flags;
        float target;
    };
    const Case cases[] = {
        {"strafe left running forward", 0x1 | 0x4, kQuarter},
        {"strafe right running forward", 0x1 | 0x8, -kQuarter},
        {"strafe left backward", 0x2 | 0x4, -kQuarter},
        {"pure strafe left", 0x4, kHalf},
        {"pure strafe right", 0x8, -kHalf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Player p;
        p.facing = p.yaw2 = 0.3f;
        // Eased: one short frame goes part of the way, a long run gets there.
        drive_body_heading(p, {c.flags, 0.01f, false, true, false, false, kPi});
        const float first = wrap_pi(p.yaw2 - p.facing);
        EXPECT_NEAR(first, c.target * (1.0f - std::exp(-0.1726f)), 1e-4f);
        for (int i = 0; i < 60; ++i) drive_body_heading(p, {c.flags, 1.0f / 30, false, true, false, false, kPi});
        EXPECT_NEAR(wrap_pi(p.yaw2 - p.facing), c.target, 1e-4f);
    }
    // Standing still while strafing drops the turn bits; moving keeps them.
    Player p;
    EXPECT_EQ(drive_body_heading(p, {0x4 | 0x10, 0.01f, false, false, false, false, kPi}), 0x4u);
    EXPECT_EQ(drive_body_heading(p, {0x4 | 0x10, 0.01f, false, true, false, false, kPi}), 0x14u);
}

TEST(DriveBodyHeading, StandingStillTheModelLagsAQuarterTurnAndCatchesUp) {
    // The camera turned the player 120° to the left: the model jumps 30° and then catches up.
    Player p;
    p.facing = 2.0943952f;
    const float dt = 0.01f, rate = kPi;
    uint32_t flags = drive_body_heading(p, {0, dt, false, false, false, false, rate});
    EXPECT_NEAR(p.yaw2, 0.5235988f + dt * rate * 8, 1e-5f);
    EXPECT_EQ(flags, 0x10u) << "turning left in place";
    int frames = 1;
    while (p.yaw2 < p.facing - 1e-6f && frames < 100) {
        flags = drive_body_heading(p, {0, dt, false, false, false, false, rate});
        ++frames;
    }
    EXPECT_NEAR(p.yaw2, p.facing, 1e-6f);
    EXPECT_EQ(frames, 7) << "(120° − 30°) at eight times π per second, 0.01 s a frame";
    EXPECT_EQ(drive_body_heading(p, {0x10, dt, false, false, false, false, rate}), 0u) << "caught up: no turn bits";

    // While the player turns himself only the part beyond the quarter turn is taken.
    Player q;
    q.facing = -2.0f;
    flags = drive_body_heading(q, {0x20, dt, false, false, false, true, rate});
    EXPECT_NEAR(q.yaw2, -2.0f + kHalf, 1e-5f);
    EXPECT_EQ(flags, 0x20u);
    // The facing across ±π is the short way round.
    Player r;
    r.yaw2 = 3.0f;
    r.facing = -3.0f;
    drive_body_heading(r, {0, dt, false, false, false, false, rate});
    EXPECT_NEAR(wrap_pi(r.yaw2 - 3.0f), std::min(2 * kPi - 6.0f, dt * rate * 8), 1e-5f);
}

TEST(DriveBodyHeading, SwimmingAndMovingFaceStraightOn) {
    for (const Heading h : {Heading{0x1, 0.01f, true, true, false, false, kPi},
                            Heading{0x1, 0.01f, false, true, false, false, kPi},
                            Heading{0, 0.01f, false, false, true, false, kPi}}) {
        Player p;
        p.facing = 1.0f;
        EXPECT_EQ(drive_body_heading(p, h), h.flags);
        EXPECT_EQ(p.yaw2, 1.0f);
    }
}

}  // namespace
}  // namespace game_player_gait_test_file
