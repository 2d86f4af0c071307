// The eased camera value: the half-cosine curve, the short way round for angles, and the three
// answers of arming (started, refreshed, snapped) with the duration clamp.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "quarnel_app/game/player/camera_channel.hpp"

namespace player_camera_channel_test {
namespace {

using namespace quarnel_app::player::camera_channel;

constexpr float kPi = std::numbers::pi_v<float>;

// The two angles lie on either side of ±π: 6 rad apart as plain numbers, but only 0.283 rad apart
// on the circle.
TEST(SmoothChannel, WrappingAngleTravelsTheShortWayThroughPi) {
    SmoothChannel c;
    c.wraps = true;
    c.set(3.0f);
    // The request lists an optional duration clamp, the target, the delay, the time scale and the
    // speed, in that order.
    ASSERT_EQ(c.arm({std::nullopt, -3.0f, 0.0f, 1.0f, 1.0f}), kArmStarted);
    // 2π − 6 ≈ 0.283 rad to go, at 1 rad/s.
    EXPECT_NEAR(c.duration, 2 * kPi - 6.0f, 1e-5f);
    EXPECT_NEAR(c.from, 3.0f - 2 * kPi, 1e-5f) << "the start is brought within π of the target";
    // The range starts from the value right after arming, so current must already have been moved
    // by the full turn along with from. Left at 3.0 it would make the range more than 6.
    float lowest = c.current, highest = c.current;
    // Forty steps make 0.4 s, beyond the 0.283 s of the easing, so the value ends exactly on the
    // target.
    for (int i = 0; i < 40; ++i) {
        const float v = c.advance(0.01f);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    EXPECT_FALSE(c.easing());
    EXPECT_EQ(c.current, -3.0f);
    EXPECT_GT(highest - lowest, 0.27f);
    EXPECT_LT(highest - lowest, 0.29f) << "never the long way of 6 rad";

    SmoothChannel plain;
    plain.set(3.0f);
    plain.arm({std::nullopt, -3.0f, 0.0f, 1.0f, 1.0f});
    EXPECT_NEAR(plain.duration, 6.0f, 1e-5f) << "a value that does not wrap goes the whole way";
}

TEST(SmoothChannel, HalfCosineCurveAfterTheDelay) {
    SmoothChannel c;
    c.set(0.0f);
    // Two units at 1 per second take 2 s, after a delay of 0.5 s. The two quarter-second steps
    // below use up the delay exactly.
    ASSERT_EQ(c.arm({std::nullopt, 2.0f, 0.5f, 1.0f, 1.0f}), kArmStarted);
    EXPECT_EQ(c.advance(0.25f), 0.0f) << "nothing moves during the delay";
    // A waiting channel already counts as easing; moving becomes true only after the delay.
    EXPECT_TRUE(c.easing() && !c.moving());
    EXPECT_EQ(c.advance(0.25f), 0.0f);
    // At 0.5 s of 2 s the curve gives 2 × (1 - cos(π/4)) / 2, about 0.293, where a straight line
    // would give 0.5.
    EXPECT_NEAR(c.advance(0.5f), 1 - std::cos(kPi * 0.25f), 1e-5f) << "a quarter of the way in time";
    EXPECT_NEAR(c.advance(0.5f), 1.0f, 1e-5f) << "half way at half the time";
    EXPECT_EQ(c.advance(1.0f), 2.0f);
    EXPECT_FALSE(c.easing());
    EXPECT_EQ(c.advance(1.0f), 2.0f) << "idle holds";
}

TEST(SmoothChannel, ArmAnswers) {
    {
        SmoothChannel c;
        c.set(0.0f);
        c.arm({std::nullopt, 1.0f, 0.0f, 1.0f, 1.0f});
        c.advance(0.5f);
        const float mid = c.current;
        // The new target is only 0.0005 away from the running one, so it counts as the same
        // request. The higher speed is ignored too: the duration stays at 1 s.
        EXPECT_EQ(c.arm({std::nullopt, 1.0005f, 0.0f, 1.0f, 5.0f}), kArmRefreshed) << "the same easing";
        EXPECT_EQ(c.elapsed, 0.5f) << "the curve is not restarted";
        EXPECT_EQ(c.from, 0.0f);
        EXPECT_EQ(c.duration, 1.0f);
        EXPECT_EQ(c.arm({std::nullopt, 1.0f, 0.0f, 2.0f, 1.0f}), kArmStarted)
            << "another time scale is another request";
        // A restart sets out from where the value is now, not from the old start, so the camera
        // does not jump.
        EXPECT_EQ(c.from, mid);
        EXPECT_EQ(c.elapsed, 0.0f);
    }
    {
        SmoothChannel c;
        c.set(1.0f);
        // A target this close is taken over at once without easing, and the exact new value is
        // stored.
        EXPECT_EQ(c.arm({std::nullopt, 1.0009f, 0.0f, 1.0f, 1.0f}), kArmSnapped);
        EXPECT_FALSE(c.easing());
        EXPECT_EQ(c.to, 1.0009f);
    }
    struct Case {
        const char* what;
        float distance, speed, time_scale, min_factor, max_factor, want;
    };
    // The time is distance / speed, held between the two factors times the time scale: 1 s at a
    // scale of 0.75 is raised to 3 × 0.75 = 2.25. A speed of zero gives a huge time, not a
    // division by zero, and is cut to 10.
    const Case clamps[] = {
        {"within the bounds", 5.0f, 1.0f, 1.0f, 3.0f, 10.0f, 5.0f},
        {"raised to the least", 1.0f, 1.0f, 1.0f, 3.0f, 10.0f, 3.0f},
        {"cut to the most", 20.0f, 1.0f, 1.0f, 3.0f, 10.0f, 10.0f},
        {"bounds scale with the time scale", 1.0f, 1.0f, 0.75f, 3.0f, 10.0f, 2.25f},
        {"a zero speed is the least positive", 1.0f, 0.0f, 1.0f, 3.0f, 10.0f, 10.0f},
    };
    for (const auto& k : clamps) {
        SmoothChannel c;
        c.set(0.0f);
        c.arm({DurationClamp{k.min_factor, k.max_factor}, k.distance, 0.0f, k.time_scale, k.speed});
        EXPECT_NEAR(c.duration, k.want, 1e-5f) << k.what;
    }
    // A running easing asked again with a clamp takes the clamp's bounds.
    SmoothChannel c;
    c.set(0.0f);
    // Armed without a clamp this takes 1 s; the refresh then raises it to the clamp's lower bound
    // of 3 s.
    c.arm({std::nullopt, 1.0f, 0.0f, 1.0f, 1.0f});
    EXPECT_EQ(c.arm({DurationClamp{3.0f, 10.0f}, 1.0f, 0.0f, 1.0f, 1.0f}), kArmRefreshed);
    EXPECT_EQ(c.duration, 3.0f);
}

TEST(SmoothChannel, FarOffAngleStillArms) {
    SmoothChannel c;
    c.wraps = true;
    // At this size neighbouring floats lie much further apart than 2π, so taking off one turn at a
    // time would never change the value. The reduction has to work in one go.
    c.set(1e30f);
    EXPECT_EQ(c.arm({std::nullopt, 0.5f, 0.0f, 1.0f, 1.0f}), kArmStarted);
    EXPECT_LE(std::fabs(c.from - 0.5f), kPi + 1e-4f);
    // No difference from NaN can be eased, so arming must replace it with the target.
    c.set(std::nanf(""));
    c.arm({std::nullopt, 0.5f, 0.0f, 1.0f, 1.0f});
    EXPECT_EQ(c.current, 0.5f) << "a NaN angle snaps to the target";
}

}  // namespace
}  // namespace player_camera_channel_test
