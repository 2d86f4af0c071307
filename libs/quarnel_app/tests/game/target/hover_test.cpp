// Unit hover on posed rigs: units are cubes skinned to one joint, the joint placed where the unit is
// drawn; the camera looks down -Z from the origin through a 200 × 200 window with the cursor in the
// middle, so the ray runs along the Z axis from the near plane (0.1).
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/assets/assets.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_app/game/entities/mount.hpp"
#include "quarnel_app/game/player/camera.hpp"
#include "quarnel_app/game/spell/group_relation.hpp"
#include "quarnel_app/game/target/hover.hpp"
#include "quarnel_app/session/ui_script_host.hpp"
#include "quarnel_app/game/vplates.hpp"
#include "quarnel_assets/model/anims/anims.hpp"
#include "quarnel_assets/model/mesh.hpp"
#include "quarnel_world/rig_palette.hpp"
#include "quarnel_world/view.hpp"
#include "quarnel_world/wmo_portal/pick.hpp"
#include "quarnel_app/tests/game/target/hover_scene.hpp"

namespace target_hover_test {
namespace {

using namespace quarnel_app;
using namespace quarnel_app::target;
using hover_scene::Scene;
using net::EntityKind;

TEST(UnitHover, PicksTheModelWherePosedNotWhereItsTransformStands) {
    Scene s;
    // Its transform stands on the ray, but its joint draws it two yards aside.
    const auto aside = s.unit({0, 0, -5}, glm::vec3{2, 0, -5});
    // Its transform stands aside, its joint draws it on the ray.
    const auto posed = s.unit({3, 0, -10}, glm::vec3{0, 0, -10});
    s.run();
    EXPECT_EQ(s.hovered().unit_entity, posed);
    EXPECT_EQ(s.hovered().unit, s.guid_of(posed));
    // The drawn cube's front face is at z = -9.5 and the ray starts at 0.1. Had the transforms
    // been used, the other unit would have won at 4.4.
    EXPECT_NEAR(s.hovered().distance, 9.4f, 1e-3f);
    EXPECT_FALSE(s.hovered().unselectable);
    (void)aside;

    // No palette for the rig: nothing to pose, nothing hit (and no box stands in).
    s.w.get_mut<quarnel_world::rig_palette::RigSkin>(posed)->slot = 4000;
    // The scene allocated two one-bone skins, so slot 4000 has no palette. The other unit is still
    // drawn 2 yd aside and cannot take over the hover.
    s.run();
    EXPECT_FALSE(s.hovered().unit_entity);
    EXPECT_EQ(s.hovered().distance, target::kNoHit);
}

TEST(UnitHover, NamePlateWinsWithoutTestsAndMouseLookEmptiesEverything) {
    Scene s;
    const auto near = s.unit({0, 0, -5});
    const auto object = s.w.spawn(net::Guid{0xF110000000000007ull}, hover_scene::body(EntityKind::GameObject));
    s.w.insert_resource(vplates::PlateHover{object});
    s.run();
    EXPECT_EQ(s.hovered().unit_entity, object);  // no candidate test for a plate
    EXPECT_EQ(s.hovered().unit, 0xF110000000000007ull);
    // Distance 0 puts a plate ahead of anything the ray can hit, so an object hovered behind it
    // does not count as being in front.
    EXPECT_EQ(s.hovered().distance, 0.0f);

    // The plate is cleared before the camera look is set. The unit at z = -5 would then be
    // hovered, so an empty result can come just from the right-button look.
    s.w.insert_resource(vplates::PlateHover{});
    player::camera::CameraControl look;
    look.look = player::camera::LookButton::Right;
    s.w.insert_resource(look);
    s.run();
    EXPECT_FALSE(s.hovered().unit_entity);
    EXPECT_FALSE(s.memory().last);

    s.w.res_mut<player::camera::CameraControl>()->look = player::camera::LookButton::None;
    s.w.insert_resource(PlayerUiHover{true});
    s.run();
    EXPECT_FALSE(s.hovered().unit_entity);
    // Neither block leaves anything behind: once the look and the interface hover are both off,
    // the next run finds the unit again.
    s.w.insert_resource(PlayerUiHover{false});
    s.run();
    EXPECT_EQ(s.hovered().unit_entity, near);
}

TEST(UnitHover, LenientPassRanksLivingOverDeadAndKeepsTheLastUnit) {
    Scene s;
    // Both pass 0.8 yd beside the ray: missed exactly, caught by the inflated cubes.
    const auto dead = s.unit({0.8f, 0, -5}, std::nullopt, EntityKind::Unit, s.store_unit({{22, 0}, {28, 100}}));
    // Field 22 decides the rank: 0 with field 28 at 100 counts as dead, 50 as living.
    const auto living = s.unit({-0.8f, 0, -9}, std::nullopt, EntityKind::Unit, s.store_unit({{22, 50}, {28, 100}}));
    s.run();
    EXPECT_EQ(s.hovered().unit_entity, living) << "a living unit outranks a nearer dead one";
    // The inflated cubes reach 0.5 + 0.58 yd from their centres, so the living unit is hit at
    // about 7.8 and the dead one at about 3.8. A distance above 7 shows that the published one
    // belongs to the living unit.
    EXPECT_GT(s.hovered().distance, 7.0f);

    // The last hovered unit outranks every rank, so the dead one does not take over...
    s.w.get_mut<net::ObjectStore>(living)->fields = s.store_unit({{22, 0}, {28, 100}}).fields;
    // Both units now rank as dead and the other is nearer, 3.8 against 7.8, so the memory alone
    // keeps this one.
    s.run();
    EXPECT_EQ(s.hovered().unit_entity, living);
    // ... until a frame without a hit forgets it.
    s.cursor(std::nullopt);
    // A frame without a cursor has no ray and leaves the memory as it was, unlike the next one,
    // whose ray exists and hits nothing.
    s.run();
    EXPECT_EQ(s.memory().last, living) << "a cursor outside the window keeps the memory";
    s.aim_at({50, 100});  // nothing there
    s.run();
    EXPECT_FALSE(s.memory().last);
    s.aim_at({100, 100});
    s.run();
    EXPECT_EQ(s.hovered().unit_entity, dead) << "equal ranks: the nearer";

    // An exact hit anywhere skips the lenient pass.
    const auto far_exact = s.unit({0, 0, -20});
    s.run();
    // The exact hit lies at 19.4, far behind both inflated cubes, and it also beats the remembered
    // unit: neither nearness nor memory counts across the two passes.
    EXPECT_EQ(s.hovered().unit_entity, far_exact);
}

TEST(UnitHover, OccluderAtExactlyTheHitDistanceKeepsIt) {
    Scene s;
    const auto u = s.unit({0, 0, -10});
    s.run();
    const float d = s.hovered().distance;
    // Just the distance is written and the blocked point stays empty, so the hover must judge by
    // the distance alone.
    s.w.res_mut<PickOcclusion>()->distance = d;
    s.run();
    EXPECT_EQ(s.hovered().unit_entity, u);
    // The next smaller float is enough to lose the hit: a hit is dropped when it is farther than
    // the occluder and kept when both are equal. Losing it also clears the memory and sets the
    // distance back to kNoHit.
    s.w.res_mut<PickOcclusion>()->distance = std::nextafter(d, 0.0f);
    s.run();
    EXPECT_FALSE(s.hovered().unit_entity);
    EXPECT_EQ(s.hovered().distance, target::kNoHit);
    EXPECT_FALSE(s.memory().last);
}

TEST(UnitHover, TiesGoToTheFirstCollectedAndKindsPublishApart) {
    Scene s;
    const auto first = s.unit({0, 0, -10});
    // A second cube in exactly the same place gives the same distance. A later candidate has to be
    // strictly nearer to replace the first, which keeps the hover from flickering between the two.
    s.unit({0, 0, -10});
    s.run();
    EXPECT_EQ(s.hovered().unit_entity, first);

    Scene c;
    const auto corpse = c.unit({0, 0, -6}, std::nullopt, EntityKind::Corpse);
    c.run();
    EXPECT_EQ(c.hovered().corpse_entity, corpse);
    EXPECT_EQ(c.hovered().corpse, c.guid_of(corpse));
    // A corpse goes into its own pair of fields and leaves the unit's guid empty, so readers of
    // the unit do not take it for one.
    EXPECT_FALSE(c.hovered().unit);

    // Not selectable: the distance and the flag, no unit; unless the player made it.
    Scene n;
    n.w.insert_resource(net::SelfGuid{42});
    const auto guarded = n.unit({0, 0, -6}, std::nullopt, EntityKind::Unit, n.store_unit({{46, 0x02000000}}));
    n.run();
    EXPECT_TRUE(n.hovered().unselectable);
    EXPECT_FALSE(n.hovered().unit_entity);
    // The unit is still hit and its distance published, 5.5 - 0.1 = 5.4, although no entity is
    // given; the unselectable flag tells this apart from a miss.
    EXPECT_NEAR(n.hovered().distance, 5.4f, 1e-3f);
    // Field 14 is the low half of the creator's guid. Its value 42 equals SelfGuid, which lifts
    // the restriction that the bit in field 46 sets.
    n.w.get_mut<net::ObjectStore>(guarded)->fields = n.store_unit({{46, 0x02000000}, {14, 42}}).fields;
    n.run();
    EXPECT_EQ(n.hovered().unit_entity, guarded);
}

// The cull tests a sphere around the unit's transform, and each case places that transform 3 yd
// off the ray while the cube is drawn on it. A unit that is culled therefore loses a hit it would
// have had, which makes the cull visible in the result.
TEST(UnitHover, SphereCullSkipsOnlyUnitsWithAPlayedBoundedClip) {
    struct Case {
        const char* what;
        float radius;
        bool mounted;
        bool culled;
    };
    const Case cases[] = {
        {"a bounded clip away from the ray", 0.5f, false, true},
        {"a clip of radius 0", 0.0f, false, false},
        {"a mounted unit", 0.5f, true, false},
    };
    for (const auto& c : cases) {
        Scene s;
        // The transform stands 3 yd aside, the joint draws the unit on the ray.
        const auto u = s.unit({3, 0, -10}, glm::vec3{0, 0, -10});
        quarnel_assets::model::anims::ModelAnimations anims;
        quarnel_assets::model::anims::AnimClip clip;
        clip.animation_id = 4;
        clip.radius = c.radius;
        anims.clips.push_back(clip);
        creature_anim::AnimDriver driver;
        // The gait has to equal the clip's animation_id, 4 in both, for the clip to count as the
        // one being played and its radius to be used.
        driver.gait = 4;
        s.w.insert(u, anims);
        s.w.insert(u, driver);
        if (c.mounted) s.w.insert(u, entities::mount::MountChild{s.w.spawn_empty()});
        s.run();
        // A new scene for each case starts the counter afresh, so the count is exactly one or
        // none. Radius 0 means no usable bound, not a sphere of no size, and a mounted unit is not
        // culled by its own clip.
        EXPECT_EQ(s.memory().counts.culled, c.culled ? 1u : 0u) << c.what;
        EXPECT_EQ(s.hovered().unit_entity.has_value(), !c.culled) << c.what;
    }
}

TEST(UnitHover, CandidateRules) {
    // The rules judge by the arguments they are given, so this entity needs no world behind it.
    const engine::Entity e{1, 0};
    const auto unit = [](std::initializer_list<std::pair<uint16_t, uint32_t>> f) {
        return hover_scene::store_of(188, f);
    };
    // Field 10 holds 42, the self_guid set in the loop below; together with the bit in field 46 it
    // marks a unit possessed by the player.
    const auto possessed = unit({{46, 0x01000000}, {10, 42}});
    const auto immune = unit({{46, 0x100}, {22, 10}});
    const auto alive = unit({{22, 10}});
    const auto dead = unit({{22, 0}, {28, 10}});
    struct Case {
        const char* what;
        EntityKind kind;
        bool self;
        const net::ObjectStore* store;
        bool picks_self;
        std::optional<uint32_t> unit_mask;
        bool expect;
    };
    // A pending self pick lifts the refusal of both the player and a unit he possesses. The other
    // masks belong to a unit pick: without the 0x18 part a unit is refused, 0x100000 asks for a
    // living target and 0x200000 for a dead one, and a missing store counts as dead. A mask that
    // needs a relation is refused when nothing answers for it.
    const Case cases[] = {
        {"the player, no self pick", EntityKind::Player, true, nullptr, false, {}, false},
        {"the player, self pick", EntityKind::Player, true, nullptr, true, {}, true},
        {"possessed by the player", EntityKind::Unit, false, &possessed, false, {}, false},
        {"possessed, self pick pending", EntityKind::Unit, false, &possessed, true, {}, true},
        {"a game object", EntityKind::GameObject, false, nullptr, false, {}, false},
        {"immune without a pick", EntityKind::Unit, false, &immune, false, {}, true},
        {"immune with a pick", EntityKind::Unit, false, &immune, false, 0x18 | 0x100000, false},
        {"a pick not for units", EntityKind::Unit, false, &alive, false, 0x100000, false},
        {"living for a living pick", EntityKind::Unit, false, &alive, false, 0x18 | 0x100000, true},
        {"dead for a living pick", EntityKind::Unit, false, &dead, false, 0x18 | 0x100000, false},
        {"no store counts dead", EntityKind::Unit, false, nullptr, false, 0x18 | 0x200000, true},
        {"the player may assist himself", EntityKind::Player, true, nullptr, true, 0x18 | 0x20000, true},
        {"no relation answers", EntityKind::Unit, false, &alive, false, 0x18 | 0x40000, false},
    };
    for (const auto& c : cases) {
        hover::TargetHoverState rules;
        rules.self_guid = 42;
        rules.picks_self = c.picks_self;
        // An empty mask leaves the pick at its default, not pending, which is not the same as a
        // pending pick with a mask of 0.
        if (c.unit_mask) rules.unit_pick = {true, *c.unit_mask};
        EXPECT_EQ(rules.is_candidate(e, c.kind, c.self, c.store), c.expect) << c.what;
    }
    hover::TargetHoverState corpse;
    EXPECT_TRUE(corpse.is_candidate(e, EntityKind::Corpse, false, nullptr));
    // Without a pick a corpse is a candidate even with no store. Once a corpse pick is pending, it
    // takes a callback that admits the mask and a store to hand to it, as the callback takes the
    // store by reference.
    corpse.corpse_pick = {true, 0x8000};
    EXPECT_FALSE(corpse.is_candidate(e, EntityKind::Corpse, false, nullptr));
    corpse.corpse_admits = [](uint16_t mask, const net::ObjectStore&) { return mask == 0x8000; };
    EXPECT_TRUE(corpse.is_candidate(e, EntityKind::Corpse, false, &alive));
}

// A spell waiting for a party member: the players of the player's party and the pets they own are
// hovered on the ray; other players and their pets are not candidates at all.
TEST(UnitHover, APartyMemberPickAdmitsOnlyThePartyAndItsPets) {
    constexpr uint64_t kMe = 0x10, kMate = 0x20, kStranger = 0x30;
    constexpr uint32_t kPlayerControlled = 0x8;
    struct Case {
        const char* what;
        EntityKind kind;
        uint64_t guid;
        std::optional<uint64_t> owner;  // the creator of a pet
        bool hovered;
    };
    const Case cases[] = {
        {"a party member", EntityKind::Player, kMate, std::nullopt, true},
        {"a player outside the party", EntityKind::Player, kStranger, std::nullopt, false},
        {"a party member's pet", EntityKind::Unit, 0xF140000000000041ull, kMate, true},
        {"a stranger's pet", EntityKind::Unit, 0xF140000000000042ull, kStranger, false},
        {"a pet whose owner is not known", EntityKind::Unit, 0xF140000000000043ull, 0x44, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scene s;
        s.w.insert_resource(net::SelfGuid{kMe});
        // The roster lists the mate and not the player himself.
        s.w.insert_resource(spell::group_relation::GroupRoster{{kMate}, {}});
        s.w.insert_resource(spell::targeting::UnitPick{true, 0x18 | 0x10000});
        // The index leads from an owner's guid to the owner's entity. The owner 0x44 of the last
        // case is not spawned and so has no entry, and that pet is refused.
        s.w.init_resource<net::GuidIndex>();
        const auto player = [&](uint64_t guid) {
            const auto e = s.w.spawn(net::Guid{guid}, hover_scene::body(EntityKind::Player),
                                     s.store_unit({{46, kPlayerControlled}, {22, 100}}));
            s.w.res_mut<net::GuidIndex>()->map[guid] = e;
            return e;
        };
        s.w.insert(player(kMe), net::SelfPlayer{});
        // The candidate's own guid is skipped, so no guid belongs to two entities. These players
        // have no rig and no transform, so the ray cannot hit them.
        for (const uint64_t other : {kMate, kStranger})  // the pets' owners, off the ray
            if (other != c.guid) player(other);
        const uint64_t owner = c.owner.value_or(0);
        // The owner's guid is split over two 32-bit fields, the low half in 14 and the high half
        // in 15; a candidate without an owner gets 0 in both.
        const auto store = s.store_unit({{46, kPlayerControlled}, {22, 100}, {14, uint32_t(owner)}, {15, uint32_t(owner >> 32)}});
        // Scene::unit takes its guid from next_guid, so setting it first gives the candidate the
        // guid of the case.
        s.next_guid = c.guid;
        const auto candidate = s.unit({0, 0, -5}, std::nullopt, c.kind, store);
        s.run();
        EXPECT_EQ(s.hovered().unit_entity == candidate, c.hovered);
        if (c.hovered) {
            EXPECT_EQ(s.hovered().unit, c.guid);
        }
    }
}

TEST(UnitHover, LocalPlayerIsHitOnlyOnItsVisiblePartsAndOnlyForASelfPick) {
    Scene s;
    const auto me = s.unit({0, 0, -4});
    s.w.insert(me, net::SelfPlayer{});
    s.run();
    EXPECT_FALSE(s.hovered().unit_entity);
    s.w.insert_resource(spell::targeting::PicksSelf{true});
    s.run();
    EXPECT_EQ(s.hovered().unit_entity, me);
    // Hiding the mesh parts is enough to lose the hit, although the self pick is still pending and
    // the rig is still posed on the ray.
    for (const auto part : *s.w.get<engine::Children>(me)) s.w.insert(part, engine::InheritedVisibility{false});
    s.run();
    EXPECT_FALSE(s.hovered().unit_entity);
}

TEST(UnitHover, CreatureBoxesStandInForUnitsWithoutARig) {
    Scene s;
    const auto boxed = s.w.spawn(net::Guid{0xF130000000000099ull}, hover_scene::body(EntityKind::Unit),
                                 engine::GlobalTransform{glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, -8))});
    s.w.spawn(quarnel_world::wmo_portal::pick::CreaturePickPart{}, engine::ChildOf{boxed},
              engine::Aabb{glm::vec3(0), glm::vec3(0.5f)},
              engine::GlobalTransform{glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, -8))});
    s.run();
    EXPECT_EQ(s.hovered().unit_entity, boxed);
    // The box's front face is at z = -7.5, so the hit is at 7.4. The unit added next is hit at 5.4
    // and wins by distance.
    EXPECT_NEAR(s.hovered().distance, 7.4f, 1e-3f);
    // A nearer posed unit wins over the box; its own box is not tested again.
    const auto posed = s.unit({0, 0, -6});
    s.run();
    EXPECT_EQ(s.hovered().unit_entity, posed);
}

}  // namespace
}  // namespace target_hover_test
