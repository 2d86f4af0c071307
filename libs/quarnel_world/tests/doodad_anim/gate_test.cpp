// The prop gate: distance bands, the frustum and depth tests, waking in phase and falling asleep,
// and the variation reroll.
#include <gtest/gtest.h>

#include "engine/anim/player.hpp"
#include "engine/ecs/command_queue.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_assets/anim_rng.hpp"
#include "quarnel_assets/model/anims/anims.hpp"
#include "quarnel_world/doodad_anim/gate.hpp"
#include "quarnel_world/rig_anim/global_seq.hpp"
#include "quarnel_world/rig_anim/pose.hpp"
#include "quarnel_world/view.hpp"
#include "quarnel_world/wmo_portal/state.hpp"

namespace {

using namespace quarnel_world;
using namespace quarnel_world::doodad_anim;

// Looking along -z from the origin; the four sides of a wide frustum and the near plane.
GateScene looking_down_minus_z() {
    // The plane normals point inwards, so a point is inside when dot(normal, point) + w is not
    // negative. The first plane keeps x >= z, which at z = -20 means x >= -20: each side opens 45
    // degrees. The last plane keeps z <= -0.1. With k near 1/sqrt(2) the normals have unit length,
    // so the dot product is a distance that can be compared with a sphere's radius.
    GateScene s;
    GateScene::Camera c;
    const float k = 0.7071f;
    c.planes = {glm::vec4(k, 0, -k, 0), glm::vec4(-k, 0, -k, 0), glm::vec4(0, k, -k, 0), glm::vec4(0, -k, -k, 0),
                glm::vec4(0, 0, -1, -0.1f)};
    s.camera = c;
    s.far = 500;
    return s;
}

// Distance is measured to the near side of the sphere and the limit grows with the radius. At
// radius 0.4 it lies between 48.9 and 51.1, at radius 2 between 122 and 128. At radius 20 only the
// far clip of 500 counts: 450 - 20 = 430 is awake, 600 - 20 = 580 is not.
TEST(PropGate, BandsFrustumAndDepth) {
    const auto s = looking_down_minus_z();
    DoodadAnimHost h;
    h.radius = 0.4f;
    struct Case {
        glm::vec3 centre;
        float radius;
        bool awake;
    } cases[] = {
        {{0, 0, -49.3f}, 0.4f, true},   // near side 48.9 yards away
        {{0, 0, -51.5f}, 0.4f, false},  // 51.1
        {{0, 0, 120}, 2.0f, false},     // behind the camera
        {{0, 0, -124}, 2.0f, true},
        {{0, 0, -130}, 2.0f, false},
        {{0, 0, -600}, 20.0f, false},   // past the far clip; large props have no band
        {{0, 0, -450}, 20.0f, true},
    };
    for (const auto& c : cases) {
        h.centre = c.centre;
        h.radius = c.radius;
        EXPECT_EQ(host_awake(h, false, s), c.awake) << c.centre.z << " r " << c.radius;
    }
    // The radius is still 20 from the last row, so the near side is 980 away, well past the far
    // clip. The parts stay set for both calls below, so it is the second argument that lifts the
    // distance limit.
    h.parts = {engine::Entity{}};
    h.centre = {0, 0, -1000};
    EXPECT_TRUE(host_awake(h, true, s));  // a host with parts follows them: frustum only
    EXPECT_FALSE(host_awake(h, false, s));
    EXPECT_TRUE(host_awake(h, true, GateScene{}));  // no camera
    // Indoors: an outdoor prop needs a window, one in the camera's room does not.
    auto inside = looking_down_minus_z();
    // This world only supplies a valid entity to act as the room.
    engine::World w;
    const auto room = w.spawn_empty();
    inside.claim = room;
    // No window lets anything through, so the prop can wake only by sharing the camera's claimed
    // room.
    inside.admits_sphere = [](glm::vec3, float) { return false; };
    DoodadAnimHost prop;
    prop.centre = {0, 0, -20};
    prop.radius = 10;
    EXPECT_FALSE(host_awake(prop, false, inside));
    prop.room = room;
    EXPECT_TRUE(host_awake(prop, false, inside));
}

// The gate reads the world camera and the buildings' portal flags of the world it runs in: a prop
// in view wakes, one behind the camera sleeps, and one in a building wakes only with its group shown.
TEST(PropGate, ReadsTheWorldCameraAndTheBuildings) {
    engine::World w;
    w.spawn(engine::GlobalTransform{}, engine::Projection{}, view::WorldCamera{});  // looking along -z
    // Each building has a single group, whose flag stands at index 0 of the visible list.
    auto building = [&](bool shown) {
        wmo_portal::WmoPortalInstance inst;
        inst.visible = {shown};
        return w.spawn(inst);
    };
    // The host's group list holds index 0, which picks out that one flag. One list can serve all
    // the hosts because it is const and shared.
    const auto groups = std::make_shared<const std::vector<uint16_t>>(std::vector<uint16_t>{0});
    struct Case {
        const char* what;
        glm::vec3 centre;
        std::optional<bool> in_shown_group;
        bool awake;
    };
    const Case cases[] = {
        {"in view", {0, 0, -20}, std::nullopt, true},
        {"behind the camera", {0, 0, 20}, std::nullopt, false},
        {"in a group the flood shows", {0, 0, -20}, true, true},
        {"in a group the flood hides", {0, 0, -20}, false, false},
    };
    // Kept in the order of the cases, so that index i names the same row in both when the results
    // are read.
    std::vector<engine::Entity> hosts;
    for (const auto& c : cases) {
        DoodadAnimHost h;
        h.centre = c.centre;
        h.radius = 10;
        // Hosts without a value here stay outside any building and are judged by the camera alone.
        if (c.in_shown_group) h.building = std::pair{building(*c.in_shown_group), groups};
        hosts.push_back(w.spawn(h));
    }
    engine::CommandQueue q;
    engine::Commands cmds(w, q);
    gate_doodad_anim(w, cmds, 1.0f);
    // Changes recorded through cmds reach the world only when the queue is applied, so the awake
    // flags are read after this.
    q.apply(w);
    for (size_t i = 0; i < hosts.size(); ++i)
        EXPECT_EQ(w.get<DoodadAnimHost>(hosts[i])->awake, cases[i].awake) << cases[i].what;
}

TEST(PropGate, WakesInPhaseAndSleepsParked) {
    // A clip keeps its place in time while asleep: 3.7 s into a 2 s loop is 1.7 s into its second
    // pass. The result has to stay inside the clip's length.
    EXPECT_NEAR(resume_phase(3.7f, 0.0f, 2.0f), 1.7f, 1e-5f);
    EXPECT_NEAR(resume_phase(0.5f, 1.0f, 2.0f), 1.5f, 1e-5f);
    engine::World w;
    DoodadAnimHost h;
    // Node 3 with a length of 2 s. Both are needed on waking, the node to start the right
    // animation and the length to wrap the time.
    h.clip = std::pair{engine::AnimationNodeIndex(3), 2.0f};
    quarnel_assets::model::GlobalBone gb;
    // The host starts out asleep, so it carries the parked marker from the beginning. The drive is
    // built from one global bone, to show that it pauses and resumes together with the player.
    auto e = w.spawn(h, engine::AnimationPlayer{}, rig_anim::AnimParked{}, *rig_anim::GlobalSeqDrive::make_rig(std::span(&gb, 1), 1));
    // Waking has to do three things together: drop the marker, start the clip at its wrapped time
    // (3.7 - 2.0 = 1.7) rather than at zero, and let the global sequences run.
    set_awake(w, e, true, 3.7f);
    EXPECT_FALSE(w.has<rig_anim::AnimParked>(e));
    EXPECT_NEAR(w.get<engine::AnimationPlayer>(e)->animation(3)->seek_time, 1.7f, 1e-5f);
    EXPECT_FALSE(w.get<rig_anim::GlobalSeqDrive>(e)->paused);
    // Sleeping undoes all three and notes the time. The player is emptied, not just paused, so the
    // next waking has to start the clip afresh.
    set_awake(w, e, false, 9.0f);
    EXPECT_TRUE(w.has<rig_anim::AnimParked>(e));
    EXPECT_TRUE(w.get<engine::AnimationPlayer>(e)->playing_animations().empty());
    EXPECT_TRUE(w.get<rig_anim::GlobalSeqDrive>(e)->paused);
    EXPECT_EQ(w.get<DoodadAnimHost>(e)->slept_at, 9.0f);
}

TEST(PropGate, RerollSchedulesByRepeatsTimesDuration) {
    engine::World w;
    quarnel_assets::model::anims::ModelAnimations anims;
    anims.clips.resize(2);
    anims.clips[0] = {};
    // Clips are found by this id, not by their index. Only one clip has id 5, so the random pick
    // has a single outcome and the test is repeatable.
    anims.clips[0].animation_id = 5;
    anims.clips[0].frequency = 1;
    anims.clips[0].duration = 1.5f;
    // Equal bounds fix the repeat count at 3 whatever the random draw gives. The next reroll is
    // then due at 10 + 3 * 1.5 = 14.5.
    anims.clips[0].replay = {3, 3};
    anims.clips[0].node = 4;
    anims.clips[1].animation_id = 6;
    anims.clips[1].frequency = 1;
    anims.clips[1].duration = 0.0f;
    DoodadAnimHost h;
    h.variation = 5;
    h.awake = true;
    auto e = w.spawn(h, anims, engine::AnimationPlayer{});
    reroll_doodad_variation(w, 10.0f);
    const auto* got = w.get<DoodadAnimHost>(e);
    EXPECT_FLOAT_EQ(got->next_reroll, 14.5f);
    // The host remembers the clip's animation node, 4, and not its index in the list, 0.
    EXPECT_EQ(got->clip->first, 4u);
    EXPECT_TRUE(w.get<engine::AnimationPlayer>(e)->is_playing_animation(4));
    // A zero-length clip rerolls on every frame; an id with no clip stops rerolling.
    w.get_mut<DoodadAnimHost>(e)->variation = 6;
    reroll_doodad_variation(w, 20.0f);
    // Zero length times any repeat count adds nothing, so the next reroll is already due at the
    // time of this one.
    EXPECT_LE(w.get<DoodadAnimHost>(e)->next_reroll, 20.0f + 1e-6f);
    w.get_mut<DoodadAnimHost>(e)->variation = 77;
    reroll_doodad_variation(w, 21.0f);
    // The variation is cleared, so an id that matches no clip is not looked up again on later
    // frames.
    EXPECT_FALSE(w.get<DoodadAnimHost>(e)->variation);
}

}  // namespace

#include "engine/ecs/commands.hpp"
#include "quarnel_world/doodad_anim/spawn.hpp"

namespace {

using namespace quarnel_world::doodad_anim;

TEST(PropHostSpawn, ReasonsToAnimate) {
    quarnel_assets::m2::M2Model still;
    // Joints alone are no reason to animate: without animation data there is neither a rig nor a
    // host.
    still.joints.resize(2);
    EXPECT_FALSE(wants_rig(still, {}));
    engine::World w;
    engine::CommandQueue q;
    engine::Commands cmds(w, q);
    EXPECT_FALSE(spawn_anim_host(cmds, still, {}, {}, engine::Visibility::Inherited));

    quarnel_assets::m2::M2Model swaying = still;
    swaying.animations.emplace();
    quarnel_assets::model::GlobalBone gb;
    gb.joint = 1;
    swaying.animations->global_bones.push_back(gb);
    EXPECT_TRUE(wants_rig(swaying, {}));
    // The caller's choice wins over the model: a fixed "not animated" refuses the rig even though
    // the global bone asks for one.
    EXPECT_FALSE(wants_rig(swaying, {FixedClip::NotAnimated{}}));
    auto spawned = spawn_anim_host(cmds, swaying, {}, engine::Transform::from_xyz(1, 2, 3), engine::Visibility::Inherited);
    ASSERT_TRUE(spawned);
    EXPECT_FALSE(spawned->clip);
    // This has to come before the apply, so that whatever finish records is in the world when the
    // components are checked.
    spawned->finish(cmds);
    q.apply(w);
    EXPECT_TRUE(w.has<quarnel_world::rig_anim::GlobalSeqDrive>(spawned->host));
    EXPECT_TRUE(w.has<quarnel_world::rig_anim::RigPose>(spawned->host));
    EXPECT_FALSE(w.has<engine::AnimationPlayer>(spawned->host));  // global sequences only: no player

    quarnel_assets::m2::M2Model clipped = still;
    clipped.animations.emplace();
    clipped.animations->clips.resize(1);
    clipped.animations->clips[0].node = 2;
    clipped.animations->clips[0].duration = 1.5f;
    // The 0 is an index into the clips, while the result names the clip's node, 2, with its
    // length. This host is never finished, so the player found below was set up by the spawn call
    // itself.
    auto fixed = spawn_anim_host(cmds, clipped, {size_t(0)}, {}, engine::Visibility::Inherited);
    ASSERT_TRUE(fixed);
    q.apply(w);
    EXPECT_EQ(fixed->clip, (std::pair<engine::AnimationNodeIndex, float>{2, 1.5f}));
    EXPECT_TRUE(w.get<engine::AnimationPlayer>(fixed->host)->is_playing_animation(2));
}

TEST(PropHostSpawn, AttachmentAnchorsFollowTheirJointAndComeBackFromFinish) {
    quarnel_assets::m2::M2Model m;
    // Two joints: the root at the origin with parent -1, and its child with pivot (0, 2, 0).
    m.joints = {{{0, 0, 0}, -1, {}, {}}, {{0, 2, 0}, 0, {}, {}}};
    m.animations.emplace();
    quarnel_assets::model::GlobalBone gb;
    gb.joint = 1;
    m.animations->global_bones.push_back(gb);
    // Each entry holds an offset, an attachment id and a joint index. Id 9 points at joint 7, but
    // the model has only two joints.
    m.attachments = {{glm::vec3(1, 0, 0), 5, 1}, {glm::vec3(0), 9, 7}};  // the second names no joint
    engine::World w;
    engine::CommandQueue q;
    engine::Commands cmds(w, q);
    auto spawned = spawn_anim_host(cmds, m, {}, engine::Transform::from_xyz(1, 2, 3), engine::Visibility::Inherited);
    ASSERT_TRUE(spawned);
    const auto host_global = engine::GlobalTransform::from(engine::Transform::from_xyz(1, 2, 3));
    // Before finish there is no placed pose to ask, hence the null pointer. The position adds up
    // as (1, 2, 3) + (0, 2, 0) + (1, 0, 0) = (2, 4, 3).
    auto a = spawned->anchor(cmds, nullptr, host_global, 5);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->world.translation(), glm::vec3(2, 4, 3));  // host + joint pivot + offset
    EXPECT_EQ(a->offset.translation, glm::vec3(1, 0, 0));
    // Id 9 names a missing joint and id 4 is not in the list at all. Neither may leave an anchor
    // behind, which the count of one after finish confirms.
    EXPECT_FALSE(spawned->anchor(cmds, nullptr, host_global, 9));
    EXPECT_FALSE(spawned->anchor(cmds, nullptr, host_global, 4));
    const auto anchors = spawned->finish(cmds);
    q.apply(w);
    ASSERT_EQ(anchors.size(), 1u);
    // Anchors are keyed by joint index, here 1, and not by the attachment id 5 that asked for
    // them.
    EXPECT_EQ(anchors[0], (std::pair<uint16_t, engine::Entity>{1, a->anchor}));
    EXPECT_TRUE(w.has<quarnel_world::rig_anim::RigAnchor>(a->anchor));
    // After finish the host's own pose is asked: the same joint gives the same anchor.
    auto* placed = w.get_mut<quarnel_world::rig_anim::RigPose>(spawned->host);
    ASSERT_TRUE(placed);
    EXPECT_EQ(spawned->anchor(cmds, placed, host_global, 5)->anchor, a->anchor);
}

}  // namespace
