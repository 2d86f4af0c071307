// The world units with their anchors.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <latch>
#include <limits>
#include <numbers>
#include <thread>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/assets/assets.hpp"
#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/entities/attach.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/game/entities/collision_height.hpp"
#include "quarnel_app/game/entities/conform.hpp"
#include "quarnel_app/game/entities/corpse.hpp"
#include "quarnel_app/game/entities/equipment/attach_types.hpp"
#include "quarnel_app/game/entities/mount.hpp"
#include "quarnel_app/game/entities/selection.hpp"
#include "quarnel_app/game/entities/skin_composite.hpp"
#include "quarnel_app/game/entities/world_units.hpp"
#include "quarnel_app/session/transport/components.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_world/collision.hpp"
#include "quarnel_world/doodad_anim/mat_anim.hpp"
#include "quarnel_world/model_mat/fade.hpp"
#include "quarnel_world/mesh_tag.hpp"
#include "quarnel_world/rig_anim/pose.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "tests/fixtures/blp_writer.hpp"
#include "tests/fixtures/log_lines.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace game_entities_world_units_test_file {

namespace {

using quarnel_fixtures::log_lines_with;

namespace ent = quarnel_app::entities;
namespace mount = quarnel_app::entities::mount;
namespace wu = quarnel_app::entities::world_units;
using quarnel_app::net::EntityKind;
using quarnel_app::net::NetEntity;

// ---- world units and anchors --------------------------------------------------------------------

struct UnitApp {
    engine::App app;
    // This is the number of entities whose WorldUnit was added or changed in the latest update.
    // The counting system overwrites it on each run, so read it straight after the update in
    // question.
    size_t published = 0;
    // The counting system keeps a pointer to this object, so a UnitApp has to stay where it was
    // built.
    UnitApp() {
        app.add_systems(engine::Update, engine::system<&wu::publish_world_units>("publish"));
        // Counting has to come after publishing. In the other order a change would show up one
        // update late, and the expected numbers below would be shifted.
        app.add_systems(engine::Update,
                        engine::system("count", [this](engine::Query<engine::Entity, engine::Changed<wu::WorldUnit>> q) {
                            published = q.count();
                        }).after<&wu::publish_world_units>());
    }
    engine::World& w() { return app.world(); }
};

TEST(EntitiesWorldUnit, PublishedOnlyWhenTheValueChanges) {
    UnitApp t;
    auto& w = t.w();
    // A unit with neither a collision height nor a model bound still gets a value: an empty box
    // and the height 2.0277777.
    const engine::Entity plain = w.spawn(NetEntity{EntityKind::Unit, 5u, 1.5f});
    const engine::Entity measured = w.spawn(NetEntity{EntityKind::Player, 6u, 1.0f}, ent::collision_height::CollisionHeight{3.0f},
                                            ent::attach::ModelBound{engine::Aabb{glm::vec3(0, 1, 0), glm::vec3(1)}});
    // The boat has a model bound, but as long as it carries the TransportAnchor its bounds are
    // published as nullopt.
    const engine::Entity boat = w.spawn(NetEntity{EntityKind::GameObject, 7u, 1.0f}, quarnel_app::transport::TransportAnchor{},
                                        ent::attach::ModelBound{engine::Aabb{glm::vec3(0), glm::vec3(9)}});
    t.app.update();
    EXPECT_EQ(t.published, 3u);
    EXPECT_EQ(*w.get<wu::WorldUnit>(plain), (wu::WorldUnit{engine::Aabb{}, 1.5f, 2.0277777f, true}));
    EXPECT_EQ(*w.get<wu::WorldUnit>(measured),
              (wu::WorldUnit{engine::Aabb{glm::vec3(0, 1, 0), glm::vec3(1)}, 1.0f, 3.0f, true}));
    EXPECT_EQ(*w.get<wu::WorldUnit>(boat), (wu::WorldUnit{std::nullopt, 1.0f, 2.0277777f, false}));

    *w.get_mut<NetEntity>(plain) = NetEntity{EntityKind::Unit, 5u, 1.5f};  // rewritten, same value
    // The line above goes through get_mut, which counts as a write even though the value is the
    // same. The count of 0 shows that publishing compares values and leaves an equal WorldUnit
    // untouched.
    t.app.update();
    EXPECT_EQ(t.published, 0u);
    w.get_mut<NetEntity>(plain)->scale = 2.0f;
    // Removing a component has to be noticed as well: the boat's bounds go from nullopt to its
    // 9-yard box. With the new scale of the plain unit that makes 2 changes, and the measured
    // player is not counted.
    w.remove<quarnel_app::transport::TransportAnchor>(boat);
    t.app.update();
    EXPECT_EQ(t.published, 2u);
    EXPECT_EQ(w.get<wu::WorldUnit>(plain)->scale, 2.0f);
    EXPECT_EQ(w.get<wu::WorldUnit>(boat)->bounds, (engine::Aabb{glm::vec3(0), glm::vec3(9)}));
    // One more update with no edits must count 0, so both changes were published once and not
    // repeated.
    t.app.update();
    EXPECT_EQ(t.published, 0u);
}

TEST(EntitiesWorldUnit, ViewerFollowsEmbodied) {
    UnitApp t;
    auto& w = t.w();
    const engine::Entity me = w.spawn(NetEntity{EntityKind::Player, 1u, 1.0f}, quarnel_app::net::Embodied{});
    t.app.update();
    EXPECT_TRUE(w.has<wu::ViewerUnit>(me));
    // The marker has to go away with Embodied, not only arrive with it, or a former viewer would
    // keep ViewerUnit.
    w.remove<quarnel_app::net::Embodied>(me);
    t.app.update();
    EXPECT_FALSE(w.has<wu::ViewerUnit>(me));
}

TEST(EntitiesWorldUnit, FallbackHeightsByAttachment) {
    // Each row pairs attachment ids with the height expected for them. The ids in the last row lie
    // past 36 and check that an unknown id, up to the largest 16-bit value, gives 0 like id 19.
    const std::vector<std::pair<std::vector<uint16_t>, float>> table = {
        {{0, 1, 2, 9, 10, 13, 14, 15, 16, 23, 24, 25, 26, 27, 28, 32, 33, 35, 36}, 1.0f},
        {{3, 4, 12, 21, 22, 30, 31, 34}, 1.5f},
        {{5, 6}, 1.8f},
        {{7, 8}, 0.5f},
        {{11, 17, 20}, 2.0f},
        {{18}, 2.5f},
        {{19}, 0.0f},
        {{29}, 3.0f},
        {{37, 40, 65535}, 0.0f},
    };
    size_t seen = 0;
    for (const auto& [ids, h] : table)
        for (uint16_t id : ids) {
            EXPECT_EQ(wu::fallback_height(id), h) << id;
            // The comparison adds 1 for an id up to 36 and 0 for the others. The rows add up to 19
            // + 8 + 2 + 2 + 3 + 1 + 1 + 1 = 37, so an id dropped from the table is noticed.
            seen += id <= 36;
        }
    EXPECT_EQ(seen, 37u) << "every id of 0-36 in one row";
}

TEST(EntitiesWorldUnit, AnchorsFromThePosedRigOrTheFallback) {
    engine::World w;
    engine::install_hierarchy_hooks(w);
    const quarnel_assets::model::ModelJoint joints[2] = {{}, {glm::vec3(0, 2, 0), 0, {}, {}}};
    engine::Transform at;
    at.translation = glm::vec3(10, 0, 0);
    at.scale = glm::vec3(2.0f);
    const engine::Entity unit = w.spawn(at, engine::GlobalTransform::from(at));
    auto pose = quarnel_world::rig_anim::RigPose::make(unit, joints);
    w.insert(unit, std::move(pose));
    ent::equipment::BoneAttach bones;
    // Both attachments hang on joint 1 and differ only in their offset, so the height of the
    // result tells which one was used: 5 for 18, 6 for 29.
    bones.attachments[18] = {1, glm::vec3(0, 0.5f, 0)};
    bones.attachments[29] = {1, glm::vec3(0, 1.0f, 0)};
    w.insert(unit, bones);
    // The fallback is present from the start but must not affect the result while the bones supply
    // an anchor. It takes over once BoneAttach is removed below.
    w.insert(unit, ent::equipment::OverheadFallback{1.2f});
    // Unmounted: 18; joint 1 sits 2 up, plus 0.5, times the scale 2.
    EXPECT_EQ(wu::overhead_anchor(w, unit, at), glm::vec3(10, 5, 0));
    // Entity 99 is never spawned in this world; having the MountChild component is enough to make
    // the unit a rider. Attachment 29 then gives (2 + 1.0) × 2 = 6.
    w.insert(unit, mount::MountChild{engine::Entity{99, 0}});
    EXPECT_EQ(wu::overhead_anchor(w, unit, at), glm::vec3(10, 6, 0)) << "a rider: 29";
    // This edits the local copy only; the insert that follows replaces the component on the unit.
    bones.attachments.erase(29);
    w.insert(unit, bones);
    EXPECT_EQ(wu::overhead_anchor(w, unit, at), glm::vec3(10, 5, 0)) << "a rider without 29: 18";
    w.remove<ent::equipment::BoneAttach>(unit);
    // The unit is still a rider here. The height is the fallback 1.2 times the scale 2 times 1.25,
    // which is 3, above the unit's own position.
    EXPECT_EQ(wu::overhead_anchor(w, unit, at), glm::vec3(10, 1.2f * 2 * 1.25f, 0));

    const wu::AttachPoints points{w};
    const glm::vec3 base(1, 2, 3);
    // With no BoneAttach on the unit, a point is the given base raised by fallback_height: 0 for
    // 19 and for the unknown 40, 3 for 29. The unit's scale of 2 does not enter into it.
    EXPECT_EQ(points.point(unit, 19, base), base);
    EXPECT_EQ(points.point(unit, 40, base), base);
    EXPECT_EQ(points.point(unit, 29, base), base + glm::vec3(0, 3, 0));
    w.insert(unit, bones);
    // With the bones back, the point comes from the posed joint and the base is ignored. Only 18
    // can be asked for, since 29 was erased from this copy.
    EXPECT_EQ(points.point(unit, 18, base), glm::vec3(10, 5, 0));
}

TEST(EntitiesWorldUnit, MaterialAlphaTagsWrittenOnChangeAndLoggedOnce) {
    engine::World w;
    namespace da = quarnel_world::doodad_anim;
    // The three forms as their constructors leave them, at alpha 0.
    da::MatAnim resting, follows, driving;
    resting.resting = true;
    follows.host = engine::Entity{1, 0};
    driving.drives_tag = true;
    for (auto* m : {&resting, &follows, &driving}) m->value = 0.0f;
    const engine::Entity a = w.spawn(resting, engine::MeshTag{7});
    // This one starts without a MeshTag, so the system has to add one, built from a tag of 0.
    const engine::Entity b = w.spawn(follows);
    const engine::Entity c = w.spawn(driving, engine::MeshTag{7});
    const auto alpha = w.register_system("alpha", &wu::apply_unit_mat_alpha);
    // Lines logged earlier in the same process would otherwise be counted by the check below.
    engine::log::clear_recent();
    ASSERT_TRUE(w.run_system(alpha));
    // The second run sees the same alphas and must not log again, so the single line expected
    // below covers both runs.
    ASSERT_TRUE(w.run_system(alpha));
    // The 2 culled batches are the resting and the following one. The driving one is left out of
    // the count although its value is 0 too.
    EXPECT_EQ(log_lines_with("unit material alpha: 2 batch(es) culled at A <= 0 (the first frame any did)"), 1u);
    // The alpha is put into the tag the entity already had, so the 7 has to survive in the result.
    EXPECT_EQ(w.get<engine::MeshTag>(a)->v, quarnel_world::mesh_tag::with_alpha(7, 0.0f));
    EXPECT_EQ(w.get<engine::MeshTag>(b)->v, quarnel_world::mesh_tag::with_alpha(0, 0.0f));
    EXPECT_EQ(w.get<engine::MeshTag>(c)->v, 7u) << "an animation that drives the tag itself";
}

}  // namespace
}  // namespace game_entities_world_units_test_file
