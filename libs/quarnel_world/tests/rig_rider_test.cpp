// Riders on a carrying joint (rigid and posed), and the rows of rigs whose joints are entities,
// owed until their bind poses load.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/assets/assets.hpp"
#include "engine/ecs/function_system.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_world/rig_anim/pose.hpp"
#include "quarnel_world/rig_palette.hpp"
#include "quarnel_world/rig_palette_plugin.hpp"
#include "quarnel_world/rig_rider.hpp"

namespace {

using namespace quarnel_world;
using rig_palette::RigPalettes;
using rig_palette::RigSkin;
using quarnel_assets::model::ModelJoint;

// Compares by distance, so an error on any axis counts; the 1e-5 leaves room for float rounding in
// the matrix products.
void expect_rider_point(glm::vec3 a, glm::vec3 b, const char* what = "") { EXPECT_NEAR(glm::distance(a, b), 0.0f, 1e-5f) << what; }

struct Palette : ::testing::Test {
    engine::World w;
    void SetUp() override {
        w.init_resource<RigPalettes>();
        w.init_resource<engine::Assets<engine::SkinnedMeshInverseBindposes>>();
    }
    RigPalettes& pal() { return *w.res_mut_untracked<RigPalettes>(); }
    engine::Assets<engine::SkinnedMeshInverseBindposes>& ibps() {
        return *w.res_mut_untracked<engine::Assets<engine::SkinnedMeshInverseBindposes>>();
    }
};

TEST_F(Palette, RidersFollowTheCarryingJoint) {
    // Joint 1 hangs 2 above joint 0, so the carrier's joint 1 rests at (0, 2, 0) relative to its
    // host.
    const std::vector<ModelJoint> joints = {{{0, 0, 0}, -1, {}, {}}, {{0, 2, 0}, 0, {}, {}}};
    auto host = w.spawn(engine::GlobalTransform::from(engine::Transform::from_xyz(100, 0, 0)));
    auto carrier = w.spawn(rig_anim::RigPose::make(host, joints));
    auto rigid = *RigSkin::allocate_bones(pal(), 3, {});
    // With no pose of its own, this rig takes one matrix for all three bones: joint 1 at (0, 2, 0)
    // plus the offset (0, 0, 1) gives (0, 2, 1). The host's x of 100 goes into the origin, not the
    // rows.
    auto sword = w.spawn(rigid, rig_rider::RigRider{carrier, {0, 0, 1}, 1, rigid.slot});
    auto off = *RigSkin::allocate_bones(pal(), 1, {});
    w.spawn(off, rig_rider::RigRider{carrier, {}, 2, off.slot});  // past the carrier's joints
    // Identity bind matrices leave the pose unchanged in the rows, so bone 1 reads its own joint's
    // (0, 2, 0) on top of the carrier's (0, 2, 0), which is (0, 4, 0).
    auto posed_skin = *RigSkin::allocate_bones(pal(), 2, ibps().add({{glm::mat4(1.0f), glm::mat4(1.0f)}}));
    auto shield = w.spawn(posed_skin, rig_rider::RigRider{carrier, {}, 1, posed_skin.slot},
                          rig_anim::RigPose::make(engine::Entity{}, joints));
    std::vector<glm::mat4> scratch;
    rig_rider::write_rig_riders(w, scratch);
    for (uint32_t b = 0; b < 3; ++b) {
        const auto at = pal().row_placement(rigid.slot, b);
        expect_rider_point(at->first, {100, 0, 0}, "origin: the carrier's host");
        expect_rider_point(at->second, {0, 2, 1}, "every bone: joint 1 plus the offset");
    }
    EXPECT_EQ(pal().computed_rigs(), 2u);  // the one past the joints is not written
    expect_rider_point(pal().row_placement(posed_skin.slot, 1)->second, {0, 4, 0}, "own pose on top of the joint");
    (void)sword;
    (void)shield;
    // Emptied so that the count below covers the second pass alone.
    pal().dirty.clear();
    rig_rider::write_rig_riders(w, scratch);
    EXPECT_EQ(pal().dirty.size(), 1u);  // the rigid rider at rest writes nothing; the posed one does
}

TEST_F(Palette, JointEntityRigIsOwedItsRowsUntilTheBindPosesLoad) {
    auto owner = w.spawn(engine::GlobalTransform::from(engine::Transform::from_xyz(10, 0, 0)));
    auto j0 = w.spawn(rig_palette::RigJoint{owner}, engine::GlobalTransform::from(engine::Transform::from_xyz(10, 1, 0)));
    // The handle has an id but no asset behind it yet, so the rig owns a slot while its bind poses
    // cannot be read.
    auto handle = ibps().reserve_handle();
    auto skin = *RigSkin::allocate(pal(), {j0}, handle);
    w.insert(owner, skin);
    std::set<engine::Entity> owed;
    // The set lives outside the system and both runs share it, so the debt noted by the first run
    // is what makes the second write the rows.
    auto sys = engine::make_system("compute_rig_palettes",
                                   [&](engine::World& w) { rig_palette::compute_rig_palettes(w, owed); });
    sys->run(w, nullptr);
    EXPECT_EQ(pal().computed_rigs(), 0u);
    EXPECT_TRUE(owed.contains(owner));
    // Stored under the reserved id, so the handle the skin already holds now finds its matrices.
    ibps().insert(handle.id(), engine::SkinnedMeshInverseBindposes{{glm::mat4(1.0f)}});
    sys->run(w, nullptr);  // no joint moved since, yet the rows come
    EXPECT_EQ(pal().computed_rigs(), 1u);
    // The joint stands at (10, 1, 0) and its owner at (10, 0, 0); the row keeps only the
    // difference, (0, 1, 0).
    expect_rider_point(pal().row_placement(skin.slot, 0)->second, {0, 1, 0});
    EXPECT_TRUE(owed.empty());
}

}  // namespace
