// Rig poses: composition with parent-inheritance modes, anchors and posed points, pose evaluation
// (direct and blend paths, masks, weights), global sequences, billboard bases, the world pass and
// the frame order in a headless app.
#include <gtest/gtest.h>

#include <chrono>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/anim/player.hpp"
#include "engine/app/app.hpp"
#include "engine/app/time_plugin.hpp"
#include "engine/assets/plugin.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/query.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_world/billboard.hpp"
#include "quarnel_world/rig_anim/compose.hpp"
#include "quarnel_world/rig_anim/global_seq.hpp"
#include "quarnel_world/rig_anim/pose.hpp"
#include "quarnel_world/rig_anim/world_pass.hpp"
#include "quarnel_world/rig_palette.hpp"

namespace {

using namespace quarnel_world;
using namespace quarnel_world::rig_anim;
namespace qpose = quarnel_assets::model::pose;
using engine::Entity;
using quarnel_assets::model::ModelJoint;

// Compares element by element. glm indexes the column first, so the printed [c][r] is column, then
// row.
void expect_near(const glm::mat4& a, const glm::mat4& b, const char* what = "") {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(a[c][r], b[c][r], 1e-5f) << what << " [" << c << "][" << r << "]";
}
void expect_near(glm::vec3 a, glm::vec3 b, const char* what = "") { EXPECT_NEAR(glm::distance(a, b), 0.0f, 1e-5f) << what; }

glm::mat4 translate(glm::vec3 t) { return glm::translate(glm::mat4(1.0f), t); }

// A parent counts only if its index is lower than the joint's own. That lets one pass from front
// to back find each parent's matrix ready, and keeps self-references and indices past the end from
// being followed.
TEST(RigPose, ComposesParentsFirstAndTreatsBadParentsAsRoots) {
    const std::vector<ModelJoint> joints = {
        {{1, 0, 0}, -1, {}, {}},
        {{0, 2, 0}, 0, {}, {}},
        {{0, 0, 3}, 2, {}, {}},  // its own index: a root
        {{5, 0, 0}, 9, {}, {}},  // past itself: a root
    };
    auto pose = RigPose::make(Entity{}, joints);
    // A new pose starts dirty, so it gets handled once even if no clip ever writes to it.
    EXPECT_TRUE(pose.dirty);
    EXPECT_FALSE(pose.has_special_joints);
    expect_near(pose.joint_matrices[1], translate({1, 2, 0}));
    expect_near(pose.joint_matrices[2], translate({0, 0, 3}));
    expect_near(pose.joint_matrices[3], translate({5, 0, 0}));
    pose.locals[0].rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));
    // Changing locals does not touch joint_matrices; they follow when compose() runs.
    pose.compose();
    expect_near(glm::vec3(pose.joint_matrices[1][3]), {-1, 0, 0});  // (0,2,0) turned a quarter about z, plus (1,0,0)
    // An empty joint list is valid and gives an empty pose.
    EXPECT_TRUE(RigPose::make(Entity{}, {}).joint_matrices.empty());
}

TEST(RigPose, ParentArmModes) {
    // Parent P: scaled by 2, turned a quarter about z, at (1, 2, 3); rest offset p = (1, 0, 0).
    const glm::mat4 P = translate({1, 2, 3}) * glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(0, 0, 1)) *
                        glm::scale(glm::mat4(1.0f), glm::vec3(2));
    const glm::mat4 R(1.0f);
    const glm::vec3 p(1, 0, 0);
    const glm::vec3 rest = glm::vec3(P * glm::vec4(p, 1));  // where P puts the rest origin: (1, 4, 3)
    // x, y, z and t are the expected columns of the adjusted parent matrix.
    struct Case {
        const char* what;
        bool drop;
        uint8_t mode;
        glm::vec3 x, y, z, t;
    } cases[] = {
        {"0: all of P", false, 0, {0, 2, 0}, {-2, 0, 0}, {0, 0, 2}, {1, 2, 3}},
        {"1: scale dropped", false, 1, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, rest - glm::vec3(0, 1, 0)},
        {"2: rotation dropped", false, 2, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}, rest - glm::vec3(2, 0, 0)},
        {"3: both dropped", false, 3, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, rest - glm::vec3(1, 0, 0)},
        {"translation dropped", true, 0, {0, 2, 0}, {-2, 0, 0}, {0, 0, 2}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        // Modes 1 to 3 change the axes but still have to put the rest offset where P did. In mode
        // 1 the X axis is (0, 1, 0) and the translation (1, 3, 3), so (1, 0, 0) lands on (1, 4,
        // 3), the same as `rest`. Dropping the translation gives up that property.
        const glm::mat4 m = billboard::parent_arm_matrix(c.drop, c.mode, P, R, p);
        expect_near(glm::vec3(m[0]), c.x, c.what);
        expect_near(glm::vec3(m[1]), c.y, c.what);
        expect_near(glm::vec3(m[2]), c.z, c.what);
        expect_near(glm::vec3(m[3]), c.t, c.what);
    }
    // Mode 1 leaves columns of length 2^-22 or less as they are.
    glm::mat4 tiny(1.0f);
    // 2.0e-7 is just under 2^-22, about 2.38e-7, so the column is left alone instead of being
    // divided by its tiny length. The comparison is exact because nothing may be computed on it.
    tiny[0] = glm::vec4(2.0e-7f, 0, 0, 0);
    EXPECT_EQ(billboard::parent_arm_matrix(false, 1, tiny, R, glm::vec3(0))[0].x, 2.0e-7f);
    // A rig composes a flagged joint with the adjusted parent.
    const std::vector<ModelJoint> joints = {{{0, 0, 0}, -1, {}, {}}, {{1, 0, 0}, 0, {}, ParentArm{false, 3}}};
    auto pose = RigPose::make(Entity{}, joints);
    EXPECT_TRUE(pose.has_special_joints);
    pose.locals[0].scale = glm::vec3(4);
    pose.compose();
    // The scaled parent puts the rest origin at (4, 0, 0). With both parts dropped, the parent arm
    // becomes a plain shift by (3, 0, 0), and the joint's own (1, 0, 0) brings it back to 4 with
    // unit axes.
    expect_near(pose.joint_matrices[1], translate({4, 0, 0}));  // unscaled, but still at the scaled rest origin
}

TEST(RigPose, AnchorsPosedPointsAndMirroredDecomposition) {
    engine::World w;
    // This is a bare world without the hierarchy plug-in, so the hooks are installed by hand
    // before an anchor is parented.
    engine::install_hierarchy_hooks(w);
    Entity host = w.spawn(engine::Transform::from_xyz(10, 0, 0));
    const std::vector<ModelJoint> joints = {{{0, 1, 0}, -1, {}, {}}};
    auto pose = RigPose::make(host, joints);
    engine::CommandQueue queue;
    engine::Commands cmds(w, queue);
    auto a = pose.anchor_for(cmds, host, 0);
    // The second request comes before the queue has run, so the pose itself must remember the
    // anchor it handed out; otherwise a joint would get two.
    auto again = pose.anchor_for(cmds, host, 0);
    ASSERT_TRUE(a);
    EXPECT_EQ(*a, *again);
    // The rig has one joint, so index 1 is out of range and gives no anchor.
    EXPECT_FALSE(pose.anchor_for(cmds, host, 1));
    // The anchor's components exist in the world once the queue is applied, so the reads below
    // have to wait for it.
    queue.apply(w);
    EXPECT_EQ(pose.anchors.size(), 1u);
    EXPECT_EQ(w.get<engine::ChildOf>(*a)->parent, host);
    EXPECT_EQ(w.get<RigAnchor>(*a)->joint, 0);
    EXPECT_EQ(w.get<engine::Transform>(*a)->translation, glm::vec3(0, 1, 0));

    const auto g = engine::GlobalTransform::from(engine::Transform::from_xyz(10, 0, 0));
    // Host (10, 0, 0), joint (0, 1, 0) and local point (0, 0, 1) add up to (10, 1, 1).
    expect_near(*pose.posed_point(g, 0, {0, 0, 1}), {10, 1, 1});
    EXPECT_FALSE(pose.posed_point(g, 1, {0, 0, 0}));

    // The determinant is -24: a mirrored matrix, which no rotation with positive scales can
    // express. The minus sign has to survive, and it ends up in the x scale.
    const auto t = decompose(glm::scale(glm::mat4(1.0f), glm::vec3(-2, 3, 4)));
    EXPECT_NEAR(t.scale.x, -2, 1e-5f);
    EXPECT_NEAR(t.scale.y, 3, 1e-5f);

    const std::vector<ModelJoint> bb = {{{}, -1, BillboardKind::Spherical, {}}};
    // The billboard was the joint's one special feature, so switching it off clears both flags.
    // The per-joint entry stays in place but is empty, which keeps the list parallel to the
    // joints.
    auto off = RigPose::make(host, bb).without_camera_billboards();
    EXPECT_FALSE(off.has_billboards);
    EXPECT_FALSE(off.has_special_joints);
    EXPECT_FALSE(off.billboards[0]);
}

// Each track has a single key at 0, so it gives the same value at any clip time and the tests need
// not advance the player. A part passed as nullopt gets no track and is not animated.
qpose::PoseBone bone(uint16_t j, std::optional<glm::vec3> t, std::optional<glm::quat> r = {},
                  std::optional<glm::vec3> s = {}) {
    qpose::PoseBone b;
    b.bone = j;
    if (t) b.translation = qpose::VecTrack::make({{0.0f, *t}});
    if (r) b.rotation = qpose::RotTrack::make({{0.0f, *r}});
    if (s) b.scale = qpose::VecTrack::make({{0.0f, *s}});
    return b;
}

struct Source {
    qpose::PoseSource src;
    // Adds a clip and ties `node` to it. The clip is pushed first because the node stores its
    // index, which is size() - 1 afterwards. `mask` holds the joint groups this node must not
    // write.
    uint32_t add(std::vector<qpose::PoseBone> bones, uint32_t node, uint64_t mask = 0) {
        qpose::PoseClip c;
        for (auto& b : bones) c.push(std::move(b));
        src.clips.push_back(std::move(c));
        src.set_node(node, uint32_t(src.clips.size() - 1), mask);
        return node;
    }
};

// Node 1 moves joints 0 and 1 and names bone 7, which a three-joint rig does not have and which
// must be skipped. Node 2 moves joint 0 and turns joint 2. Node 3 moves joint 1 but is masked for
// its group.
TEST(PoseEvaluation, DirectPathBlendPathMasksAndWeights) {
    const glm::quat y90 = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    const glm::quat y45 = glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0));
    Source s;
    s.add({bone(0, glm::vec3(2, 0, 0), glm::quat(1, 0, 0, 0), glm::vec3(1)), bone(1, glm::vec3(1, 1, 1)),
           bone(7, glm::vec3(9))},
          1);
    s.add({bone(0, glm::vec3(0, 2, 0), y90, glm::vec3(3)), bone(2, std::nullopt, y90)}, 2);
    s.add({bone(1, glm::vec3(5, 5, 5))}, 3, 0b1);
    // Makes room for nodes 4 and 5. Node 4 keeps its default and has no clip; node 5 points at
    // clip 99 of three. Neither may write anything.
    s.src.nodes.resize(6);
    s.src.nodes[5] = qpose::PoseNode{0, 99};  // clip out of range
    // Indexed by joint, one bit per group. Joint 1's bit matches node 3's mask 0b1, so node 3
    // leaves that joint alone.
    s.src.joint_masks = {0, 0b1};          // joint 1 in group 0
    // The rest offset (0, 0, 7) occurs in no clip, so a joint that was not written is easy to
    // recognise.
    const std::vector<ModelJoint> joints(3, ModelJoint{{0, 0, 7}, -1, {}, {}});

    // Weights are normalised per joint over the clips that write it. With weights 1 and 3, joint 0
    // gets (2, 0, 0) / 4 + (0, 2, 0) * 3 / 4 = (0.5, 1.5, 0) and scale (1 + 9) / 4 = 2.5, while
    // joint 1, moved by node 1 alone, gets its full (1, 1, 1). `written` is true even if a mask
    // held back each joint.
    struct Case {
        const char* what;
        std::vector<std::pair<engine::AnimationNodeIndex, float>> play;
        bool written;
        glm::vec3 t0, s0, t1;
        std::optional<glm::quat> r0;
    } cases[] = {
        {"nothing plays", {}, false, {0, 0, 7}, {1, 1, 1}, {0, 0, 7}, {}},
        {"no clip / out of range", {{4, 1}, {5, 1}}, false, {0, 0, 7}, {1, 1, 1}, {0, 0, 7}, {}},
        {"one clip ignores its weight", {{1, 0.1f}}, true, {2, 0, 0}, {1, 1, 1}, {1, 1, 1}, glm::quat(1, 0, 0, 0)},
        {"weight 0 leaves the other alone", {{1, 0}, {2, 1}}, true, {0, 2, 0}, {3, 3, 3}, {0, 0, 7}, y90},
        {"equal weights: means and halfway", {{1, 1}, {2, 1}}, true, {1, 1, 0}, {2, 2, 2}, {1, 1, 1}, y45},
        {"weights 1 and 3", {{1, 1}, {2, 3}}, true, {0.5f, 1.5f, 0}, {2.5f, 2.5f, 2.5f}, {1, 1, 1}, {}},
        {"masked joint keeps its transform", {{3, 1}}, true, {0, 0, 7}, {1, 1, 1}, {0, 0, 7}, {}},
        {"masked node in a blend", {{1, 1}, {3, 1}}, true, {2, 0, 0}, {1, 1, 1}, {1, 1, 1}, {}},
    };
    // Shared by the cases, so entries from a case with two clips must not leak into a later one
    // with fewer.
    std::vector<Active> scratch;
    for (const auto& c : cases) {
        auto pose = RigPose::make(Entity{}, joints);
        // make() returns a dirty pose. Clearing the flag shows whether evaluate_pose set it, which
        // it may do only when it reports a write.
        pose.dirty = false;
        engine::AnimationPlayer p;
        for (auto [n, wt] : c.play) p.play(n).set_weight(wt);
        EXPECT_EQ(evaluate_pose(p, s.src, pose, scratch), c.written) << c.what;
        EXPECT_EQ(pose.dirty, c.written) << c.what;
        expect_near(pose.locals[0].translation, c.t0, c.what);
        expect_near(pose.locals[0].scale, c.s0, c.what);
        expect_near(pose.locals[1].translation, c.t1, c.what);
        if (c.r0) {
            // A quaternion and its negative are the same rotation, so the absolute value of the
            // dot product is compared with 1.
            EXPECT_NEAR(std::abs(glm::dot(pose.locals[0].rotation, *c.r0)), 1.0f, 1e-5f) << c.what;
        }
    }
    // A rotation-only track changes only the rotation.
    auto pose = RigPose::make(Entity{}, joints);
    engine::AnimationPlayer p;
    p.play(2);
    evaluate_pose(p, s.src, pose, scratch);
    expect_near(pose.locals[2].translation, {0, 0, 7});
    EXPECT_NEAR(std::abs(glm::dot(pose.locals[2].rotation, y90)), 1.0f, 1e-5f);
}

TEST(GlobalSequences, LoopTimesAndDriveConstruction) {
    EXPECT_NEAR(loop_time(2.5, 1.0f), 0.5f, 1e-6f);
    EXPECT_NEAR(loop_time(-0.25, 1.0f), -0.25f, 1e-6f);  // keeps the sign; the sampler wraps it
    // With the length raised to 0.001 s, 0.0025 s is two whole loops and a rest of 0.0005 s. The
    // minimum also avoids dividing by zero.
    EXPECT_NEAR(loop_time(0.0025, 0.0f), 0.0005f, 1e-6f);  // length below 1 ms counts as 1 ms
    quarnel_assets::model::GlobalBone b;
    b.joint = 3;
    // Joint 3 needs a rig of at least four joints. With three it is out of range and no drive is
    // made, and the same goes for the list of two joint entities below.
    EXPECT_FALSE(GlobalSeqDrive::make_rig(std::span(&b, 1), 3));
    EXPECT_TRUE(GlobalSeqDrive::make_rig(std::span(&b, 1), 4));
    const Entity joints[2] = {};
    EXPECT_FALSE(GlobalSeqDrive::make(std::span(&b, 1), joints));
}

TEST(BillboardBasis, KindsFaceTheCamera) {
    // Camera looking along -z with right +x and up +y.
    const glm::vec3 f(0, 0, -1), r(1, 0, 0), u(0, 1, 0);
    // An arbitrary tilt. The spherical kind must ignore it and take its axes from the camera
    // alone.
    const glm::quat base = glm::angleAxis(0.7f, glm::normalize(glm::vec3(1, 2, 3)));
    const glm::mat3 sph = glm::mat3_cast(billboard::billboard_basis(BillboardKind::Spherical, base, f, r, u));
    // X is -right and not right, because with Y up and Z forward that is what makes the basis
    // right-handed: (-1, 0, 0) x (0, 1, 0) = (0, 0, -1). A mirrored basis could not be stored as a
    // quaternion.
    expect_near(sph[0], -r);
    expect_near(sph[1], u);
    expect_near(sph[2], f);
    // LockZ keeps its base Y axis; looking straight down it, Z becomes (-right) × Y.
    const glm::quat up_y(1, 0, 0, 0);
    const glm::mat3 lz = glm::mat3_cast(billboard::billboard_basis(BillboardKind::LockZ, up_y, {0, -1, 0}, r, {0, 0, -1}));
    expect_near(lz[1], {0, 1, 0});
    expect_near(lz[2], glm::cross(-r, glm::vec3(0, 1, 0)));
    // LockX looking along its lock axis (+z) takes the camera's up as Y.
    const glm::mat3 lx = glm::mat3_cast(billboard::billboard_basis(BillboardKind::LockX, up_y, {0, 0, 1}, r, u));
    expect_near(lx[1], u);
    expect_near(lx[2], {0, 0, 1});
}

// Smaller than the frame test's fixture: there are no palette or billboard plug-ins, so a test
// that needs palettes creates them itself. Updates advance 0.1 s each after a first one at 0.
struct RigApp : ::testing::Test {
    engine::App app;
    engine::World& w = app.world();
    void SetUp() override {
        app.add_plugin(engine::TimePlugin{})
            .add_plugin(engine::HierarchyPlugin{})
            .add_plugin(engine::TransformPlugin{})
            .add_plugin(engine::AnimationPlugin{});
        app.insert_resource(engine::TimeUpdateStrategy::manual_duration(std::chrono::milliseconds(100)));
        rig_anim::plugin(app);
    }
};

TEST_F(RigApp, GlobalSequenceWinsOverTheClipAndParkingKeepsThePhase) {
    Entity host = w.spawn(engine::Transform{});
    const std::vector<ModelJoint> joints = {{{0, 0, 0}, -1, {}, {}}};
    quarnel_assets::model::GlobalBone gb;
    gb.joint = 0;
    // One loop lasts 1 s and runs from x = 0 to 10, so x is ten times the phase in seconds.
    gb.translation = quarnel_assets::model::GlobalSeqChannel<glm::vec3>{{{0.0f, glm::vec3(0)}, {1.0f, glm::vec3(10, 0, 0)}}, 1.0f};
    auto drive = *GlobalSeqDrive::make_rig(std::span(&gb, 1), 1);
    quarnel_assets::model::anims::ModelAnimations anims;
    auto src = std::make_shared<qpose::PoseSource>();
    qpose::PoseClip clip;
    // The clip writes translation and scale, the sequence translation alone. The sequence must
    // therefore run after the clip and replace just that part.
    clip.push(bone(0, glm::vec3(0, 5, 0), std::nullopt, glm::vec3(2)));
    src->clips.push_back(clip);
    src->set_node(1, 0, 0);
    anims.pose = src;
    engine::AnimationPlayer player;
    player.play(1).repeat_forever();
    Entity rig = w.spawn(RigPose::make(host, joints), drive, anims, player);
    // Looks the component up on each call, since inserting or removing AnimParked may move the
    // entity's components in memory.
    auto x = [&] { return w.get<RigPose>(rig)->locals[0].translation.x; };
    app.update();  // t = 0: drive starts
    app.update();  // 0.1 s
    EXPECT_NEAR(x(), 1.0f, 1e-4f);
    EXPECT_EQ(w.get<RigPose>(rig)->locals[0].scale, glm::vec3(2));  // the clip's scale stays
    expect_near(glm::vec3(w.get<RigPose>(rig)->joint_matrices[0][3]), {1, 0, 0});  // composed after the sequence
    w.insert(rig, AnimParked{});
    app.update();
    app.update();
    EXPECT_NEAR(x(), 1.0f, 1e-4f);  // parked: nothing sampled
    w.remove<AnimParked>(rig);
    app.update();  // 0.4 s: the phase it would have had
    // The phase comes from the running clock and not from a count of sampled frames: after two
    // parked frames x goes from 1 to 4. A drive that paused would show 2.
    EXPECT_NEAR(x(), 4.0f, 1e-4f);
}

TEST_F(RigApp, WorldPassKeepsARigDirtyUntilItsBindPosesLoad) {
    // The fixture has no palette plug-in, so the resource is made here and finalize_rig_worlds is
    // called by hand.
    w.init_resource<rig_palette::RigPalettes>();
    auto& pal = *w.res_mut_untracked<rig_palette::RigPalettes>();
    auto& ibps = *w.res_mut_untracked<engine::Assets<engine::SkinnedMeshInverseBindposes>>();  // from the animation plug-in
    // Reserves an id with no asset behind it, which is how bind poses look while they are still
    // loading.
    auto handle = ibps.reserve_handle();
    Entity host = w.spawn(engine::Transform::from_xyz(100, 0, 0));
    const std::vector<ModelJoint> joints = {{{0, 1, 0}, -1, {}, {}}};
    auto skin = *rig_palette::RigSkin::allocate_bones(pal, 1, handle);
    Entity rig = w.spawn(RigPose::make(host, joints), skin);
    RigWorldScratch scratch;
    app.update();
    finalize_rig_worlds(w, scratch);
    // The rows cannot be computed without bind poses. If the flag were cleared here, a rig that
    // stops moving would never get its rows.
    EXPECT_TRUE(w.get<RigPose>(rig)->dirty);  // rows owed
    EXPECT_EQ(pal.computed_rigs(), 0u);
    // Inserted under the reserved id, so the handle the skin already holds now finds it.
    ibps.insert(handle.id(), engine::SkinnedMeshInverseBindposes{{glm::mat4(1.0f)}});
    // No app.update() comes in between: the flag that stayed set is what brings the rig back into
    // this pass.
    finalize_rig_worlds(w, scratch);
    EXPECT_FALSE(w.get<RigPose>(rig)->dirty);
    EXPECT_EQ(pal.computed_rigs(), 1u);
    const auto placed = pal.row_placement(skin.slot, 0);
    ASSERT_TRUE(placed);
    expect_near(placed->first, {100, 0, 0});  // origin: the host
    expect_near(placed->second, {0, 1, 0});   // the joint relative to it
}

}  // namespace
