// The rig frame in a headless app: a skinned rig plays, blends and cross-fades clips through the
// engine's player into its palette rows; cards and joint-entity rigs face the camera.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/anim/player.hpp"
#include "engine/app/app.hpp"
#include "engine/app/time_plugin.hpp"
#include "engine/assets/plugin.hpp"
#include "engine/core/env.hpp"
#include "engine/core/task_pool.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/query.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "engine/render/mesh.hpp"
#include "quarnel_assets/trace.hpp"
#include "quarnel_world/billboard.hpp"
#include "quarnel_world/rig_anim/compose.hpp"
#include "quarnel_world/rig_anim/global_seq.hpp"
#include "quarnel_world/rig_anim/pose.hpp"
#include "quarnel_world/rig_palette.hpp"
#include "quarnel_world/rig_palette_plugin.hpp"

namespace {

using namespace quarnel_world;
using namespace quarnel_world::rig_anim;
namespace qpose = quarnel_assets::model::pose;
using engine::Entity;
using quarnel_assets::model::ModelJoint;

// Measures one distance instead of three components, so the 1e-4 tolerance bounds the combined
// error of x, y and z. `what` names the failing check in the output.
void expect_frame_point(glm::vec3 a, glm::vec3 b, const char* what = "") { EXPECT_NEAR(glm::distance(a, b), 0.0f, 1e-4f) << what; }

// Fixture for the tests in this file: the engine's time, hierarchy, transform and animation
// plug-ins, then the three rig plug-ins under test. Nothing opens a window, and a frame runs when
// a test calls app.update().
struct FrameApp : ::testing::Test {
    engine::App app;
    // Bound to the world inside `app`, so it has to be declared after it: members are initialised
    // in declaration order.
    engine::World& w = app.world();
    void SetUp() override {
        app.add_plugin(engine::TimePlugin{})
            .add_plugin(engine::HierarchyPlugin{})
            .add_plugin(engine::TransformPlugin{})
            .add_plugin(engine::AnimationPlugin{});
        // Time is stepped by hand. The first update has delta 0 and each later one adds 0.25 s, so
        // the nth update runs at (n - 1) * 0.25 s. The expected positions in the tests are worked
        // out from this step.
        app.insert_resource(engine::TimeUpdateStrategy::manual_duration(std::chrono::milliseconds(250)));
        rig_anim::plugin(app);
        billboard::plugin(app);
        rig_palette::plugin(app);
    }
};

// A clip moving joint 1 from (0, 1, 0) to `to` over one second, as engine clip and baked pose clip.
struct TwoBoneModel {
    engine::Handle<engine::AnimationGraph> graph;
    // Shared, because each rig's ModelAnimations is given this same source instead of a copy of
    // the baked clips.
    std::shared_ptr<qpose::PoseSource> pose = std::make_shared<qpose::PoseSource>();
    // Parallel to the `ends` passed in: nodes[i] plays the clip that ends at ends[i]. The same
    // index addresses the engine's graph and the pose source.
    std::vector<engine::AnimationNodeIndex> nodes;
    std::vector<ModelJoint> joints = {{{0, 0, 0}, -1, {}, {}}, {{0, 1, 0}, 0, {}, {}}};

    // Dereferences the clip and graph asset stores without a check, so the world must already have
    // them; the fixture's SetUp has run by the time a test builds a model.
    TwoBoneModel(engine::World& w, std::vector<glm::vec3> ends) {
        auto& clips = *w.res_mut_untracked<engine::Assets<engine::AnimationClip>>();
        engine::AnimationGraph g;
        for (auto to : ends) {
            engine::AnimationClip c;
            // This curve and the VecTrack below hold the same two keys. Change one and the other
            // must follow, or the engine clip and the baked clip describe different motion.
            c.add_curve_to_target(quarnel_assets::model::bone_target_id(1),
                                  {engine::AnimatedField::Translation, engine::Vec3Curve{{0, 1}, {glm::vec3(0, 1, 0), to}}});
            const auto node = g.add_clip(clips.add(std::move(c)), 1.0f, g.root());
            qpose::PoseBone b;
            b.bone = 1;
            // Keys are in seconds and blend linearly: towards (4, 1, 0), a time of 0.25 s gives
            // (1, 1, 0).
            b.translation = qpose::VecTrack::make({{0.0f, glm::vec3(0, 1, 0)}, {1.0f, to}});
            qpose::PoseClip pc;
            pc.push(std::move(b));
            pose->clips.push_back(std::move(pc));
            // The index is that of the clip just pushed, so this has to come after push_back. Mask
            // 0 excludes no joint.
            pose->set_node(node, uint32_t(pose->clips.size() - 1), 0);
            nodes.push_back(node);
        }
        // The graph is moved into the store last, once it holds a node for each end position.
        graph = w.res_mut_untracked<engine::Assets<engine::AnimationGraph>>()->add(std::move(g));
    }
};

TEST_F(FrameApp, SkinnedRigPlaysBlendsAndCrossFadesIntoItsPaletteRows) {
    TwoBoneModel model(w, {glm::vec3(4, 1, 0), glm::vec3(0, 1, 4)});
    auto& ibps = *w.res_mut_untracked<engine::Assets<engine::SkinnedMeshInverseBindposes>>();
    // Joint 1's inverse bind matrix takes away its rest offset (0, 1, 0). At rest its palette row
    // therefore has no translation, and what the checks below read is the pure displacement made
    // by the clip.
    auto ibp = ibps.add({{glm::mat4(1.0f), glm::translate(glm::mat4(1.0f), glm::vec3(0, -1, 0))}});
    // Far from the world origin on purpose: x = 50 must show up in the slot's origin and not in
    // the bone rows, which stay relative to it.
    Entity host = w.spawn(engine::Transform::from_xyz(50, 0, 0));
    quarnel_assets::model::anims::ModelAnimations anims;
    anims.graph = model.graph;
    anims.pose = model.pose;
    auto skin = *rig_palette::RigSkin::allocate_bones(*w.res_mut_untracked<rig_palette::RigPalettes>(), 2, ibp);
    engine::AnimationPlayer player;
    engine::AnimationTransitions tr;
    // Nothing was playing before, so there is nothing to fade from and the first clip counts in
    // full from the start.
    tr.play(player, model.nodes[0], 0.5f).repeat_forever();
    Entity rig = w.spawn(RigPose::make(host, model.joints), anims, player, tr, engine::AnimationGraphHandle{model.graph},
                         skin);
    // Bone 1's translation relative to the slot origin: the joint's offset minus the bind pivot.
    auto bone1 = [&] { return w.res<rig_palette::RigPalettes>()->row_placement(skin.slot, 1)->second; };
    app.update();  // delta 0: rest of the clip's first key
    expect_frame_point(w.res<rig_palette::RigPalettes>()->row_placement(skin.slot, 1)->first, {50, 0, 0}, "origin");
    expect_frame_point(bone1(), {0, 0, 0}, "first key");
    app.update();  // 0.25 s
    // A quarter of the way from (0, 1, 0) to (4, 1, 0) is (1, 1, 0); less the bind pivot (0, 1, 0)
    // that leaves (1, 0, 0).
    expect_frame_point(bone1(), {1, 0, 0}, "playing");
    {
        auto* p = w.get_mut<engine::AnimationPlayer>(rig);
        // Starts the second clip at full weight and fades the first out over 0.5 s, so one 0.25 s
        // frame later the first has weight 1 - 0.25 / 0.5 = 0.5.
        w.get_mut<engine::AnimationTransitions>(rig)->play(*p, model.nodes[1], 0.5f);
    }
    app.update();  // first clip at 0.5 s, weight 0.5; second at 0.25 s, weight 1
    // Weights are normalised by their sum: (2, 0, 0) * 0.5 + (0, 0, 1) is (1, 0, 1), and divided
    // by 1.5 that is about (0.667, 0, 0.667).
    expect_frame_point(bone1(), (glm::vec3(2, 0, 0) * 0.5f + glm::vec3(0, 0, 1)) / 1.5f, "cross-fade");
    app.update();  // faded out
    expect_frame_point(bone1(), {0, 0, 2}, "second clip alone");
    // A clip that has faded out is taken off the player, not left there with weight 0.
    EXPECT_FALSE(w.get<engine::AnimationPlayer>(rig)->is_playing_animation(model.nodes[0]));

    // Parked: the rows stay as they are while the player moves on.
    w.insert(rig, AnimParked{});
    // The player still advances to 0.75 s, where the clip would give z = 3; the row has to keep
    // the 2 of the last unparked frame.
    app.update();
    expect_frame_point(bone1(), {0, 0, 2}, "parked");
    w.remove<AnimParked>(rig);
    app.update();
    // The clip is now at 1 s, its last key. The row jumps from 2 to 4 because parking skips
    // evaluation without pausing the player.
    expect_frame_point(bone1(), {0, 0, 4}, "unparked: what plays now");
    // The host moves: rows keep their rebased values, the origin follows.
    w.get_mut<engine::Transform>(host)->translation.x = 80;
    app.update();
    expect_frame_point(w.res<rig_palette::RigPalettes>()->row_placement(skin.slot, 1)->first, {80, 0, 0}, "origin moved");

    // The published extract carries the frame's blocks; removing the skin frees its slot.
    EXPECT_GT(w.res<rig_palette::RigPaletteExtract>()->slot_version, 0u);
    w.remove<rig_palette::RigSkin>(rig);
    // Removing the component is enough to give both bones back; the rig entity itself is still
    // alive here.
    EXPECT_EQ(w.res<rig_palette::RigPalettes>()->live_bones, 0u);
}

TEST_F(FrameApp, PosesAreEvaluatedAcrossTheComputePool) {
    // Adds the task pools that the fixture leaves out. The assertion after it makes sure there is
    // a compute worker for the evaluation to run on.
    w.insert_resource(engine::TaskPools{});
    ASSERT_GE(w.res<engine::TaskPools>()->compute.threads(), 1u);
    TwoBoneModel model(w, {glm::vec3(4, 1, 0)});
    quarnel_assets::model::anims::ModelAnimations anims;
    anims.graph = model.graph;
    anims.pose = model.pose;
    std::vector<Entity> rigs;
    for (int i = 0; i < 40; ++i) {
        engine::AnimationPlayer player;
        // Each rig gets its own start time, so a result written to the wrong rig shows up as a
        // wrong number. The last one, 39 * 0.025 = 0.975 s, still lies inside the one-second clip.
        player.play(model.nodes[0]).seek_to(0.025f * float(i));
        rigs.push_back(w.spawn(RigPose::make(w.spawn(engine::Transform{}), model.joints), anims, player));
    }
    // This is the first update, with delta 0, so the seek times are sampled as set. Rig 10 at 0.25
    // s gives x = 4 * 0.25 = 1.0, which is 0.1 * 10.
    app.update();
    for (int i = 0; i < 40; ++i)
        EXPECT_NEAR(w.get<RigPose>(rigs[size_t(i)])->locals[1].translation.x, 0.1f * float(i), 1e-4f) << i;
}

TEST_F(FrameApp, CardsFaceTheCameraFollowHostsAndGoWithThem) {
    // From (0, 0, 10) towards the origin the camera's forward is -z, its right +x and its up +y;
    // the basis checks below follow from that.
    Entity cam = w.spawn(engine::Transform::looking_at({0, 0, 10}, {0, 0, 0}, {0, 1, 0}), view::WorldCamera{});
    (void)cam;
    quarnel_assets::model::BillboardInfo info;
    info.pivot = glm::vec3(0, 1, 0);
    info.own_track = quarnel_assets::model::BoneScaleAnim{};
    // The info's own track becomes the scale track of a card that follows a host, but not of one
    // that follows a joint.
    EXPECT_TRUE(billboard::BillboardCard::following(info, Entity{}).scale_track);
    EXPECT_FALSE(billboard::BillboardCard::following_joint(info, Entity{}).scale_track);
    info.own_track.reset();
    auto armed = billboard::BillboardCard::make(info, {}).with_seq_translation(quarnel_assets::model::BoneScaleAnim{}, 300);
    // The start time is stored negated: a sequence armed at 300 has the offset -300.
    EXPECT_EQ(armed.time_offset, -300);
    // Arming without a track clears the old one and leaves the offset alone, so it stays at -300
    // and does not become -5.
    armed.arm_seq_translation(std::nullopt, 5);
    EXPECT_FALSE(armed.translation_track);
    EXPECT_EQ(armed.time_offset, -300);

    Entity host = w.spawn(engine::Transform::from_xyz(3, 0, 0));
    Entity card = w.spawn(engine::Transform{}, billboard::BillboardCard::following(info, host));
    app.update();
    // Points into the card's own component, so it is read before the despawn below, which takes
    // the card with it.
    const auto* t = w.get<engine::Transform>(card);
    expect_frame_point(t->translation, {3, 1, 0}, "at the host's pivot");
    const glm::mat3 basis = glm::mat3_cast(t->rotation);
    expect_frame_point(basis[0], {-1, 0, 0}, "X = -right");
    expect_frame_point(basis[2], {0, 0, -1}, "Z = forward");
    expect_frame_point(w.get<engine::GlobalTransform>(card)->translation(), {3, 1, 0}, "global written at once");
    w.despawn(host);
    // The card goes in the next frame's update, not in the despawn call itself, hence the update
    // before the check.
    app.update();
    EXPECT_FALSE(w.alive(card));
}

TEST_F(FrameApp, FollowingCardsWriteTheCardTraceInItsWindow) {
    struct Due {
        uint32_t ms;
        bool due;
    } cases[] = {{0, true}, {19, true}, {20, false}, {22, false}, {511, false}, {512, true}, {531, true}, {1300, false}};
    // The trace is due in the first 20 ms of each 512 ms: 531 is 512 + 19 and still inside, while
    // 1300 is 2 * 512 + 276 and outside.
    for (auto c : cases) EXPECT_EQ(billboard::card_trace_due(c.ms), c.due) << c.ms;
    const uint32_t half = 0x40000000u | 32u, untagged = 0x80000000u;  // highlight bit only: untagged
    // The alpha comes from the low bits of the tag as a fraction of 63, so 32 gives 32/63. Zero in
    // those bits means opaque, 1.0, and a missing tag gives -1 so that it can be told from both.
    EXPECT_NEAR(billboard::card_trace_alpha(&half), 32.0f / 63.0f, 1e-6f);
    EXPECT_EQ(billboard::card_trace_alpha(&untagged), 1.0f);
    EXPECT_EQ(billboard::card_trace_alpha(nullptr), -1.0f);

    // The process id in the name keeps test processes that run side by side from writing to one
    // file.
    const auto path = std::filesystem::temp_directory_path() / ("quarnel-card-trace-" + std::to_string(::getpid()));
    engine::env::ScopedEnv env({{"QUARNEL_MOVE_TRACE", path.string()}, {"QUARNEL_MOVE_TRACE_TAGS", "card"}});
    // Runs after the variables are set, so trace state left by an earlier test is dropped before
    // this test's first line is written.
    quarnel_assets::trace::reset_for_tests();
    // A step of 512 ms puts frames at 0, 512 and so on, each at the start of a trace window.
    app.insert_resource(engine::TimeUpdateStrategy::manual_duration(std::chrono::milliseconds(512)));
    w.spawn(engine::Transform::looking_at({0, 0, 10}, {0, 0, 0}, {0, 1, 0}), view::WorldCamera{});
    quarnel_assets::model::BillboardInfo info;
    info.pivot = glm::vec3(0, 1, 0);
    // The host's scale of 2 also stretches the pivot: (0, 1, 0) becomes (0, 2, 0), and with the
    // host at x = 3 the card sits at (3, 2, 0).
    Entity host = w.spawn(engine::Transform{{3, 0, 0}, glm::quat(1, 0, 0, 0), glm::vec3(2)});
    Entity card = w.spawn(engine::Transform{}, billboard::BillboardCard::following(info, host), engine::MeshTag{21});
    app.update();
    quarnel_assets::trace::reset_for_tests();  // closes the file
    std::ifstream f(path);
    std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // The text is already in memory, so the file can go before the checks and a failing one leaves
    // nothing behind.
    std::filesystem::remove(path);
    EXPECT_NE(text.find(billboard::card_trace_line(card, host, 2.0f, 21.0f / 63.0f, {3, 2, 0})), std::string::npos) << text;
    // The check above builds its line with the same formatter as the trace. This one pins the
    // literal text, so a change to the format itself is noticed.
    EXPECT_NE(text.find("scale=2.000 a=0.33 pivot=[3.00, 2.00, 0.00]"), std::string::npos) << text;
}

TEST_F(FrameApp, JointEntityRigTurnsItsBillboardedJointAndWhatHangsBelow) {
    w.spawn(engine::Transform::looking_at({0, 0, 10}, {0, 0, 0}, {0, 1, 0}), view::WorldCamera{});
    Entity owner = w.spawn(engine::Transform::from_xyz(0, 0, 0));
    const std::vector<ModelJoint> joints = {{{0, 0, 0}, -1, {}, {}}, {{0, 2, 0}, 0, BillboardKind::Spherical, {}}};
    engine::CommandQueue q;
    engine::Commands cmds(w, q);
    auto js = rig_palette::spawn_joints(cmds, owner, owner, joints);
    // spawn_joints only queues its work. Until the queue is applied, the joint entities cannot be
    // read or changed as below.
    q.apply(w);
    // Gives the joint a rotation of its own, which the billboard has to replace for the checks
    // below to hold.
    w.get_mut<engine::Transform>(js[1])->rotation = glm::angleAxis(1.0f, glm::vec3(1, 0, 0));
    Entity below = w.spawn(engine::Transform::from_xyz(1, 0, 0), engine::ChildOf{js[1]});
    w.spawn(*billboard::make_joint_rig(joints, js, owner));
    // The first joint alone has no billboard kind, so there is nothing to turn and no rig is made.
    EXPECT_FALSE(billboard::make_joint_rig(std::span(joints).first(1), {js[0]}, owner));
    app.update();
    const glm::mat4& g = w.get<engine::GlobalTransform>(js[1])->m;
    expect_frame_point(glm::vec3(g[3]), {0, 2, 0}, "joint in place");
    expect_frame_point(glm::normalize(glm::vec3(g[0])), {-1, 0, 0}, "faces the camera");
    // The child's offset (1, 0, 0) follows the joint's X axis, now (-1, 0, 0). Added to the joint
    // at (0, 2, 0) that gives (-1, 2, 0), so children must be updated after the joint is turned.
    expect_frame_point(w.get<engine::GlobalTransform>(below)->translation(), {-1, 2, 0}, "child follows the turned joint");
}

}  // namespace
