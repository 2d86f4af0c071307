// The body's pose: its transform with the swim pitch, the movement state and twist it hands the
// animation, the hard landing, the camera pivot's clamp, and the fixed twist of QUARNEL_TWIST_GAP.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/env.hpp"
#include "quarnel_app/game/player/body_pose.hpp"

namespace game_player_body_pose_test_file {

namespace {

using namespace quarnel_app::player;
using namespace quarnel_app::player::body_pose;

// Holds the components that a body points at. The Body returned by body() carries addresses into
// this object, so the object must outlive each drive call that uses it.
struct Parts {
    engine::Transform transform;
    quarnel_app::creature_anim::MovementState movement;
    quarnel_app::dressing::BodyTwist twist;
    camera::CameraPivot pivot{2.0f, 0.5f};
    Body body(float scale = 1.0f) { return {engine::Entity{}, &transform, &movement, &twist, &pivot, scale}; }
};

TEST(BodyPose, WritesTransformMovementTwistAndLanding) {
    // The twist setting is looked up again under this environment. Otherwise a value picked up by
    // an earlier test could replace the gap worked out from the facing.
    engine::env::ScopedEnv env({});
    reset_twist_gap_for_tests();
    Player p;
    p.position = {1, 2, 3};
    p.facing = 0.5f;
    p.yaw2 = 0.2f;
    // Chosen for a whole-number length: the speed handed to the animation is √(3² + 4²) = 5, with
    // the vertical speed kept apart.
    p.horizontal_velocity = {3, 0, 4};
    p.vertical_speed = -2;
    p.jump_start_height = 6.5f;
    p.swim_speed = 1.5f;
    Parts parts;
    std::vector<HardLanding> landings;
    const Pivot pivot = drive(p, parts.body(), landings, {false, 0, 0x1, 0x11, true, 1});
    EXPECT_EQ(parts.transform.translation, p.position);
    // The nose is the model's -z axis. Turning it back into a yaw gives yaw2 and not the facing;
    // the 0.3 between the two goes into the twist.
    const glm::vec3 nose = parts.transform.rotation * glm::vec3(0, 0, -1);
    EXPECT_NEAR(std::atan2(-nose.x, -nose.z), 0.2f, 1e-5f) << "the model's yaw";
    EXPECT_EQ(parts.movement.speed, 5.0f);
    EXPECT_EQ(parts.movement.vertical_speed, -2.0f);
    EXPECT_EQ(parts.movement.flags, 0x11u) << "the heading step's flags";
    EXPECT_EQ(parts.movement.stand_state, 1);
    EXPECT_NEAR(parts.twist.yaw_gap, 0.3f, 1e-6f);
    ASSERT_EQ(landings.size(), 1u);
    // The fall is measured from the jump's start to the present height: 6.5 - 2 = 4.5.
    EXPECT_FLOAT_EQ(landings[0].height, 4.5f);
    EXPECT_TRUE(pivot.has_pivot);
    EXPECT_EQ(pivot.height, 2.0f);

    // Swimming forward: the nose follows the pitch, the speed is the swim speed, the pivot drops.
    const Pivot swim = drive(p, parts.body(), landings, {true, 0.4f, 0x200001, 0x200001, false, 0});
    const glm::vec3 up_nose = parts.transform.rotation * glm::vec3(0, 0, -1);
    EXPECT_NEAR(std::asin(up_nose.y), 0.4f, 1e-5f);
    // The horizontal velocity still has length 5 here, so 1.5 can only come from swim_speed.
    EXPECT_EQ(parts.movement.speed, 1.5f);
    EXPECT_EQ(swim.height, 1.5f);
    // The count is still the one from the first call, since this step reports no landing.
    EXPECT_EQ(landings.size(), 1u);
    // Swimming on the spot keeps the body level.
    drive(p, parts.body(), landings, {true, 0.4f, 0x200000, 0x200000, false, 0});
    // The pitch is still 0.4, but the flags lack the forward bit 0x1, so the pitch must not tilt
    // the body.
    EXPECT_NEAR((parts.transform.rotation * glm::vec3(0, 0, -1)).y, 0.0f, 1e-6f);
}

TEST(BodyPose, PivotClampAndTwistAcrossTheSeam) {
    struct Case {
        float height, scale, want;
    };
    // The height is multiplied by the scale and then kept between 0.8333 and 15: 2 × 0.1 = 0.2 is
    // raised, 2 × 10 = 20 is cut, and 2 × 2 = 4 passes unchanged.
    for (const Case c : {Case{2.0f, 0.1f, 0.8333333f}, Case{2.0f, 10.0f, 15.0f}, Case{2.0f, 2.0f, 4.0f}}) {
        Parts parts;
        parts.pivot.height = c.height;
        std::vector<HardLanding> landings;
        EXPECT_FLOAT_EQ(drive(Player{}, parts.body(c.scale), landings, {}).height, c.want);
    }
    engine::env::ScopedEnv env({});
    reset_twist_gap_for_tests();
    Player p;
    // The plain difference is -6 rad. Adding a full turn gives about 0.283, which is the gap the
    // twist must show.
    p.facing = -3.0f;
    p.yaw2 = 3.0f;
    Parts parts;
    std::vector<HardLanding> landings;
    drive(p, parts.body(), landings, {});
    EXPECT_NEAR(parts.twist.yaw_gap, 2 * 3.1415927f - 6.0f, 1e-5f) << "the short way across ±π";
    // With no body there is nothing to write to, and the caller learns from has_pivot that the
    // height means nothing.
    EXPECT_FALSE(drive(p, std::nullopt, landings, {}).has_pivot);
}

TEST(BodyPose, TwistGapSettingFixesTheTwist) {
    struct Case {
        const char* value;
        std::optional<float> want;
    };
    // Blanks around the number are dropped and negative values are allowed. Text, an empty value
    // and NaN count as no setting, so the twist is worked out as usual.
    const Case cases[] = {{" 0.25\t", 0.25f}, {"-1", -1.0f}, {"abc", std::nullopt}, {"", std::nullopt}, {"nan", std::nullopt}};
    for (const Case& c : cases) {
        engine::env::ScopedEnv env({{"QUARNEL_TWIST_GAP", c.value}});
        // The reset has to come after the variable is set, so that the lookup below sees this
        // row's value and not the last one's.
        reset_twist_gap_for_tests();
        EXPECT_EQ(twist_gap_override(), c.want) << c.value;
        Player p;
        p.facing = 0.5f;
        Parts parts;
        std::vector<HardLanding> landings;
        drive(p, parts.body(), landings, {});
        // Without a setting the gap is the facing of 0.5 less a yaw2 of zero.
        EXPECT_FLOAT_EQ(parts.twist.yaw_gap, c.want.value_or(0.5f)) << c.value;
    }
    // Clears what the last row left behind, once its environment is gone, so that later tests
    // start from a fresh lookup.
    reset_twist_gap_for_tests();
}

}  // namespace
}  // namespace game_player_body_pose_test_file
