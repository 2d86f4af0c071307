// The booth trace lines: the bake, frame and pose formats, and the pose report that only speaks when
// a booth's skeleton extent crosses a hundredth.
#include "quarnel_app/game/portrait/trace.hpp"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/env.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/tests/game/named_systems.hpp"

namespace quarnel_app::portrait {
namespace {

// Checks the text of the booth trace lines against exact strings, then the rule for when a pose is
// worth a line. The formatting functions are called directly with hand-made riders, effects,
// anchors and joints. The PoseReport fixture instead runs log_booth_pose over a world with one
// booth and captures what goes to stderr, one frame at a time. Its frames depend on each other,
// since a pose is compared with the one last reported for that booth.
PortraitRider rider(uint16_t attach) {
    PortraitRider r;
    r.attachment = attach;
    return r;
}
PortraitEffects effects(uint16_t attach, size_t emitters) {
    PortraitEffects e;
    e.attachment = attach;
    e.emitters.resize(emitters);
    return e;
}

TEST(BoothTrace, BakeLines) {
    const std::vector<PortraitRider> riders{rider(26), rider(1)};
    const std::vector<PortraitEffects> fx{effects(1, 3)};
    // The lines take pointers into the vectors above, which must therefore stay in place and keep
    // their size while these are used.
    const std::vector<const PortraitRider*> rider_refs{&riders[0], &riders[1]};
    const std::vector<const PortraitEffects*> fx_refs{&fx[0]};
    // The attachments come out sorted, 26 and 1 as [1, 26], and 1 is listed once although the
    // effects carry it too. fx=1/3 is one set of effects with three emitters in all. Attachment 1
    // sets the first grip flag.
    EXPECT_EQ(bake_line("paperdoll", "bake", 9, rider_refs, {}, fx_refs),
              "[booth] paperdoll bake parts=9 riders=2 billboards=0 fx=1/3 at=[1, 26] grip=[true, false]\n");
    PortraitBillboard left;
    left.attachment = 2;
    // Has no attachment, so it is counted among the billboards but adds nothing to the at list.
    // The second grip flag below comes from the other card's attachment 2.
    const PortraitBillboard body_card;
    const std::vector<const PortraitBillboard*> cards{&left, &body_card};
    EXPECT_EQ(bake_line("player", "wait-anchors", 0, {}, cards, {}),
              "[booth] player wait-anchors parts=0 riders=0 billboards=2 fx=0/0 at=[2] grip=[false, true]\n");
    EXPECT_EQ(bake_line("npc", "bake", 1, {}, {}, {}), "[booth] npc bake parts=1 riders=0 billboards=0 fx=0/0 at=[] grip=[false, false]\n");
}

TEST(BoothTrace, FrameLines) {
    framing::DisplayAnchors bare;
    bare.height = 2.0f;
    bare.width = 0.5f;
    // With no head anchor the height is printed as NaN, so the line keeps the same fields either
    // way.
    EXPECT_EQ(frame_line("inspect", {0.0f, 1.25f, -3.5f}, bare),
              "[booth] inspect frame eye=(0.000,1.250,-3.500) authored_cam=false pivot=2.000 head_y=NaN gr=0.500\n");
    framing::DisplayAnchors authored = bare;
    authored.portrait_camera = framing::CameraSample{};
    authored.head = glm::vec3(0.0f, 1.75f, 0.0f);
    EXPECT_EQ(frame_line("player", {1, 2, 3}, authored),
              "[booth] player frame eye=(1.000,2.000,3.000) authored_cam=true pivot=2.000 head_y=1.750 gr=0.500\n");
}

TEST(BoothTrace, PoseExtentsInHundredths) {
    // With no joints the minimum stays above the maximum; in hundredths both end at the limits of
    // a 32-bit int.
    EXPECT_EQ(pose_extent(pose_bounds({})), (PoseExtent{2147483647, 2147483647, 2147483647, -2147483648, -2147483648, -2147483648}));
    const std::vector<glm::mat4> joints{glm::translate(glm::mat4(1), {0.004f, -1.0f, 2.0f}),
                                        glm::translate(glm::mat4(1), {0.5f, 3.0f, -0.016f})};
    const PoseBounds b = pose_bounds(joints);
    // Three minima, then three maxima, rounded to the nearest hundredth: 0.004 becomes 0, and
    // −0.016 becomes −2, where cutting off would give −1.
    EXPECT_EQ(pose_extent(b), (PoseExtent{0, -100, -2, 50, 300, 200}));
    EXPECT_EQ(pose_line("pet", 2, b), "[booth] pet posed-bones n=2 min=(0.004,-1.000,-0.016) max=(0.500,3.000,2.000)\n");
}

class PoseReport : public ::testing::Test {
protected:
    void SetUp() override {
        w.init_resource<Booths>();
        Booth b;
        b.stage = w.spawn(pose({0.004f, 0, 0}));
        w.res_mut<Booths>()->map.emplace("player", std::move(b));
    }
    static quarnel_world::rig_anim::RigPose pose(glm::vec3 at) {
        quarnel_world::rig_anim::RigPose p;
        p.locals.resize(1);
        p.joint_matrices = {glm::translate(glm::mat4(1), at)};
        return p;
    }
    std::string frame() {
        ::testing::internal::CaptureStderr();
        systems.run<&log_booth_pose>("log_booth_pose");
        return ::testing::internal::GetCapturedStderr();
    }
    engine::World w;
    testing::NamedSystems systems{w};
};

TEST_F(PoseReport, OnlyAChangeOfAHundredthIsReported) {
    // Being set is enough for this switch, even to an empty text, unlike QUARNEL_PORTRAIT_TEST,
    // where empty means off.
    engine::env::ScopedEnv env{{"QUARNEL_BOOTH_LOG", ""}};
    const engine::Entity stage = w.res<Booths>()->find("player")->stage;
    EXPECT_EQ(frame(), "[booth] player posed-bones n=1 min=(0.004,0.000,0.000) max=(0.004,0.000,0.000)\n");
    *w.get_mut<quarnel_world::rig_anim::RigPose>(stage) = pose({0.0049f, 0, 0});
    EXPECT_EQ(frame(), "") << "still 0 hundredths";
    *w.get_mut<quarnel_world::rig_anim::RigPose>(stage) = pose({0.006f, 0, 0});
    // 0.006 rounds to 1 hundredth where the last report had 0, so the line is due, though the
    // joint moved by barely a thousandth since the frame before.
    EXPECT_EQ(frame(), "[booth] player posed-bones n=1 min=(0.006,0.000,0.000) max=(0.006,0.000,0.000)\n");
    // A stage without a pose is forgotten, so its next pose is reported again.
    w.remove<quarnel_world::rig_anim::RigPose>(stage);
    EXPECT_EQ(frame(), "");
    // The same pose as in the last report; it is printed only because the frame without a pose
    // cleared the memory of it.
    w.insert(stage, pose({0.006f, 0, 0}));
    EXPECT_NE(frame(), "");
}

TEST_F(PoseReport, NothingWhileTheSwitchIsOff) {
    // The log switch is not among the variables given, so it is off. The booth has a pose never
    // reported before, which would otherwise bring a line.
    engine::env::ScopedEnv env{{"HOME", "/"}};
    EXPECT_EQ(frame(), "");
    ::testing::internal::CaptureStderr();
    // These two are called directly, past the system, so each has to check the switch for itself.
    log_bake("player", "bake", 1, {}, {}, {});
    log_frame("player", {}, framing::DisplayAnchors{});
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace quarnel_app::portrait
