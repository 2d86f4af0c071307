/*
 * Exercises facing angles in radians: stepping a shown angle toward its goal frame by frame,
 * reading the yaw out of a quaternion, and turning a monster's facing kind into an angle. The step
 * test feeds each result back in as the next current angle, while one DisplayFacing carries the
 * state between calls. The resolve test needs a world and a GUID index, since a target is found by
 * id and then by its transform.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/ecs/world.hpp"
#include "quarnel_app/net/motion/facing.hpp"

namespace {

using namespace quarnel_app::net::motion;
using facing::DisplayFacing;
constexpr float kPi = std::numbers::pi_v<float>;

TEST(Facing, TurnsHalfTheRemainderAndSnaps) {
    DisplayFacing s;
    float cur = 0;
    // The first step covers half of π/2, the second half of the π/4 still left: π/4 + π/8 = 3π/8.
    const std::vector<float> expected = {kPi / 4, 3 * kPi / 8};
    for (float e : expected) {
        cur = facing::turn_step(s, cur, kPi / 2);
        EXPECT_NEAR(cur, e, 1e-5f);
    }
    // Starts at 2 for the steps taken above; the cap ends the loop if the angle never lands
    // exactly on the goal.
    int frames = 2;
    while (cur != facing::wrap_2pi(kPi / 2) && frames < 40) {
        cur = facing::turn_step(s, cur, kPi / 2);
        ++frames;
    }
    EXPECT_LT(frames, 40);
    EXPECT_EQ(s.recent_steps, (std::array<float, 4>{0, 0, 0, 0}));

    // Across the 0/2π seam the short way round.
    DisplayFacing seam;
    // The short way is 0.1 + 2π - 6.2 = 0.1832; half of it gives 6.2916, which wraps to 0.0084.
    const float next = facing::turn_step(seam, 6.2f, 0.1f);
    EXPECT_NEAR(next, 0.0084f, 1e-3f);
}

TEST(Facing, YawOfAndRotations) {
    for (float yaw : {0.0f, 0.5f, -2.0f, 3.0f}) {
        const glm::quat turn(std::cos(yaw / 2), 0.0f, std::sin(yaw / 2), 0.0f);
        EXPECT_NEAR(yaw_of(turn), yaw, 1e-5f);
        // The yaw survives a pitch and a roll applied after it (the Y, X, Z order).
        const glm::quat full = turn * glm::angleAxis(0.4f, glm::vec3(1, 0, 0)) * glm::angleAxis(-0.3f, glm::vec3(0, 0, 1));
        EXPECT_NEAR(yaw_of(full), yaw, 1e-5f);
    }
    // With x, y and z all zero the quaternion gives no turn, so the yaw comes from the second
    // argument, as it does for nullopt.
    const glm::quat flat = gameobject_rotation(std::array<float, 4>{0, 0, 0, 0.1f}, 1.0f);
    EXPECT_NEAR(yaw_of(flat), 1.0f, 1e-6f);
    EXPECT_NEAR(yaw_of(gameobject_rotation(std::nullopt, -1.0f)), -1.0f, 1e-6f);
    EXPECT_NEAR(facing::wrap_pi(3 * kPi), kPi, 1e-5f);
    EXPECT_NEAR(facing::wrap_2pi(-0.5f), 2 * kPi - 0.5f, 1e-5f);
}

TEST(Facing, ResolveMoveFacing) {
    engine::World world;
    quarnel_app::net::GuidIndex index;
    const auto target = world.spawn(quarnel_app::net::game_transform(0, 10, 0, 0));
    index.map[42] = target;
    index.map[43] = world.spawn();
    using K = facing::MonsterFacing::Kind;
    facing::MonsterFacing f;
    EXPECT_FALSE(facing::resolve_facing(f, {0, 0}, index, world));
    f.kind = K::Angle;
    f.angle = 1.25f;
    EXPECT_EQ(facing::resolve_facing(f, {0, 0}, index, world), 1.25f);
    f.kind = K::Spot;
    f.spot = {-5, 0, 0};
    EXPECT_NEAR(*facing::resolve_facing(f, {0, 0}, index, world), kPi, 1e-6f);
    f.spot = {0, 0, 3};
    EXPECT_FALSE(facing::resolve_facing(f, {0, 0}, index, world)) << "no horizontal direction";
    f.kind = K::Target;
    f.target = 42;
    // The target stands at (0, 10) seen from (0, 0), a quarter turn from the x axis.
    EXPECT_NEAR(*facing::resolve_facing(f, {0, 0}, index, world), kPi / 2, 1e-6f);
    f.target = 43;
    EXPECT_FALSE(facing::resolve_facing(f, {0, 0}, index, world)) << "no transform";
    f.target = 44;
    EXPECT_FALSE(facing::resolve_facing(f, {0, 0}, index, world)) << "not indexed";
}

}  // namespace
