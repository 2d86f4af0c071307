// Bowstrings: the string's ends from the bow's pose or transform, and its middle pulled to the
// wielder's nock point only while it is nocked.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_app/game/bowstring/string.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_app/game/entities/equipment/attach_types.hpp"
#include "quarnel_app/game/world_touch/props.hpp"
#include "quarnel_world/rig_anim/pose.hpp"

namespace game_bowstring_string_test_file {

namespace {

using namespace quarnel_app::bowstring;
namespace wt = quarnel_app::world_touch;

// A pose of `n` joints, each moved by the given translation.
quarnel_world::rig_anim::RigPose pose_of(engine::Entity host, std::vector<glm::vec3> moves) {
    // The locals are sized but left at their defaults; the movement is carried by the joint
    // matrices alone.
    quarnel_world::rig_anim::RigPose pose;
    pose.host = host;
    pose.locals.resize(moves.size());
    for (const glm::vec3& m : moves) pose.joint_matrices.push_back(glm::translate(glm::mat4(1.0f), m));
    return pose;
}

// The unit stands at z = 10 and the bow at x = 5, so a result shows whose transform was applied.
// The last list in the bow's string holds the pivots of its two joints, at y = 0.5 and −0.5.
struct BowWorld : ::testing::Test {
    engine::World w;
    engine::Entity unit, bow;
    BowWorld() {
        unit = w.spawn(engine::GlobalTransform::from(engine::Transform::from_translation({0, 0, 10})));
        bow = w.spawn(wt::Bowstring{unit, {wt::StringJoint{0, {0, 1, 0}}, wt::StringJoint{1, {0, -1, 0}}}, {glm::vec3(0, 0.5f, 0), glm::vec3(0, -0.5f, 0)}},
                      engine::GlobalTransform::from(engine::Transform::from_translation({5, 0, 0})), engine::InheritedVisibility{true});
    }
};

// With a pose, the first end (0, 1, 0) less its pivot (0, 0.5, 0) is (0, 0.5, 0); joint 0 moves it
// by z = 2 and the bow by x = 5, giving (5, 0.5, 2). Without a pose the pivots play no part. The
// middle is the mean of both ends, hence z = 1.
TEST_F(BowWorld, EndsFollowThePoseOrTheTransformAndMeetAtTheMidpoint) {
    auto p = string_points(w, bow);
    ASSERT_TRUE(p);
    EXPECT_EQ((*p)[0], glm::vec3(5, 1, 0)) << "no pose: the bow's transform";
    EXPECT_EQ((*p)[2], glm::vec3(5, -1, 0));
    EXPECT_EQ((*p)[1], glm::vec3(5, 0, 0));

    // The posed point is taken relative to the joint's pivot.
    w.insert(bow, pose_of(bow, {{0, 0, 2}, {0, 0, 0}}));
    p = string_points(w, bow);
    ASSERT_TRUE(p);
    EXPECT_EQ((*p)[0], glm::vec3(5, 0.5f, 2));
    EXPECT_EQ((*p)[2], glm::vec3(5, -0.5f, 0));
    EXPECT_EQ((*p)[1], glm::vec3(5, 0, 1));

    w.insert(bow, engine::InheritedVisibility{false});
    EXPECT_FALSE(string_points(w, bow)) << "a hidden bow draws no string";
}

// The pull needs the attachment and the latch together. The offset (0, 1, 0) moved by joint 0's
// (1, 0, 0) and the unit's (0, 0, 10) gives (1, 1, 10), with nothing of the bow's own position in
// it.
TEST_F(BowWorld, ANockedWielderPullsTheMiddleToItsNockPoint) {
    quarnel_app::entities::equipment::BoneAttach attach;
    attach.attachments[kNockPoint] = {0, glm::vec3(0, 1, 0)};
    w.insert(unit, attach);
    w.insert(unit, pose_of(unit, {{1, 0, 0}}));
    EXPECT_EQ((*string_points(w, bow))[1], glm::vec3(5, 0, 0)) << "not nocked: straight";
    w.insert(unit, quarnel_app::creature_anim::NockLatch{});
    EXPECT_EQ((*string_points(w, bow))[1], glm::vec3(1, 1, 10)) << "pulled to attachment 35 through the unit's pose";
    // The latch stays on the unit, so the string straightens because of the missing attachment
    // alone.
    w.get_mut<quarnel_app::entities::equipment::BoneAttach>(unit)->attachments.clear();
    EXPECT_EQ((*string_points(w, bow))[1], glm::vec3(5, 0, 0)) << "no attachment 35: straight";
}

TEST(Bowstring, ColourIsTheDarkStringInLinearLight) {
    const glm::vec4 c = string_colour();
    EXPECT_NEAR(c.r, 0.0134f, 1e-4f);
    EXPECT_NEAR(c.g, 0.0100f, 1e-4f);
    EXPECT_NEAR(c.b, 0.0072f, 1e-4f);
    EXPECT_EQ(c.a, 1.0f);
}

}  // namespace
}  // namespace game_bowstring_string_test_file
