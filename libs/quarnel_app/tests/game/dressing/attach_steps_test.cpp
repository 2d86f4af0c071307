// The attachment's steps run alone: which entities may attach yet, which get a skeleton, the twist
// and the attachment points taken from the model, the game objects that stand still, the scale
// against an easing display refresh, the stamps that end every attach, and the old mount an entity
// that rides nothing drops.
#include <gtest/gtest.h>

#include "engine/ecs/command_queue.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/dressing/attach_steps.hpp"
#include "quarnel_app/game/entities/live_display.hpp"
#include "quarnel_app/game/entities/mount.hpp"
#include "quarnel_app/session/net/types.hpp"

namespace game_dressing_attach_steps_test_file {

namespace {

namespace dr = quarnel_app::dressing;
namespace steps = dr::attach_steps;
namespace net = quarnel_app::net;
using net::EntityKind;
using quarnel_assets::model::anims::AnimClip;
using quarnel_assets::model::anims::ModelAnimations;

// Index of the update field that holds a game object's type. The stores built below carry the type
// under this index, so it has to match the one stands_still reads.
constexpr uint16_t kGameObjectTypeField = 21;

// The rule differs per kind: a player waits until its equipment is present and marked complete, a
// corpse only until there is some equipment, even a partial one, and units and game objects pass
// with none at all.
TEST(DressAttachSteps, PlayersAndCorpsesWaitForTheirWornSet) {
    dr::Equipment partial, complete;
    partial.complete = false;
    complete.complete = true;
    struct Case {
        EntityKind kind;
        const dr::Equipment* equipment;
        bool ready;
    };
    const Case cases[] = {
        {EntityKind::Player, nullptr, false},   {EntityKind::Player, &partial, false},
        {EntityKind::Player, &complete, true},  {EntityKind::Corpse, nullptr, false},
        {EntityKind::Corpse, &partial, true},   {EntityKind::Unit, nullptr, true},
        {EntityKind::GameObject, nullptr, true},
    };
    // The failure message prints -1 for no equipment, so that case reads differently from 0, an
    // incomplete set.
    for (const Case& c : cases)
        EXPECT_EQ(steps::ready_to_attach(c.kind, c.equipment), c.ready)
            << int(c.kind) << " equipment " << (c.equipment ? int(c.equipment->complete) : -1);
}

// Joints are needed in each case that wants a skeleton. A unit then needs nothing more, a corpse
// also needs animations, and a game object needs something that moves. For a game object the last
// argument decides how much movement counts: a still type gets a skeleton only for a moving stand
// or global bones, any other type for a moving clip as well.
TEST(DressAttachSteps, SkeletonByKindJointsAndMotion) {
    // Stand is id 0 without a playable table.
    AnimClip still_stand, moving_stand, moving_walk;
    moving_stand.moves = true;
    moving_walk.animation_id = 4;
    moving_walk.moves = true;
    ModelAnimations idle, stand_moves, other_moves, global;
    idle.clips = {still_stand};
    stand_moves.clips = {moving_stand};
    // A clip's moves flag and the set's moving_stand are separate facts. This set has both and
    // other_moves only the flag, on a clip that isn't the stand, so with go_static true the first
    // wants a skeleton and the second doesn't.
    stand_moves.moving_stand = 0;
    other_moves.clips = {still_stand, moving_walk};
    global.clips = {still_stand};
    // One default global bone is enough: the stand clip in this set is still, so the bone alone
    // makes the object count as moving.
    global.global_bones.resize(1);
    struct Case {
        const char* name;
        EntityKind kind;
        bool joints;
        const ModelAnimations* anims;
        bool go_static, want;
    };
    const Case cases[] = {
        {"a unit with joints", EntityKind::Unit, true, nullptr, true, true},
        {"a player without joints", EntityKind::Player, false, &stand_moves, true, false},
        {"a corpse needs animations", EntityKind::Corpse, true, nullptr, true, false},
        {"a corpse with them", EntityKind::Corpse, true, &idle, true, true},
        {"an object standing still", EntityKind::GameObject, true, &idle, false, false},
        {"an object whose stand moves", EntityKind::GameObject, true, &stand_moves, true, true},
        {"global bones always move", EntityKind::GameObject, true, &global, true, true},
        {"another clip moves a moving type", EntityKind::GameObject, true, &other_moves, false, true},
        {"but not a still type", EntityKind::GameObject, true, &other_moves, true, false},
        {"an object without joints", EntityKind::GameObject, false, &stand_moves, false, false},
        {"dynamic objects never", EntityKind::DynamicObject, true, &stand_moves, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(steps::wants_skeleton(c.kind, c.joints, c.anims, c.go_static), c.want) << c.name;
}

// The twist needs at least one of the key and head joints to exist in the model. A joint that is
// out of range keeps its index in the result but is marked unusable, so one bad joint doesn't cost
// the model its whole twist.
TEST(DressAttachSteps, TwistJointsAndAttachmentPointsFromTheModel) {
    steps::DisplayModel model;
    // Three pivots make 0 to 2 the valid joint indices, so 2 is the last usable one and 3 the
    // first that is not.
    model.pivots.resize(3);
    EXPECT_FALSE(steps::body_twist_of(model)) << "no key or head joint";
    model.key_joint = 2;
    model.head_joint = 3;  // past the last joint
    const auto twist = steps::body_twist_of(model);
    ASSERT_TRUE(twist);
    EXPECT_TRUE(twist->joints[0].usable);
    EXPECT_EQ(twist->joints[0].index, 2);
    EXPECT_FALSE(twist->joints[1].usable);
    EXPECT_EQ(twist->joints[1].index, 3);
    // Key joint 7 and head joint 3 are now both outside the three pivots, which gives no twist at
    // all rather than one with two unusable joints.
    model.key_joint = 7;
    EXPECT_FALSE(steps::body_twist_of(model));

    // Of two attachments with one id the later wins; of two markers with one tag the first.
    model.attachments = {{glm::vec3(1, 0, 0), 5, 1}, {glm::vec3(2, 0, 0), 5, 2}, {glm::vec3(0), 6, 0}};
    const std::array<uint8_t, 4> tag{'$', 'B', 'T', 'H'};
    model.markers = {{tag, glm::vec3(3, 0, 0), 1}, {tag, glm::vec3(4, 0, 0), 2}};
    const dr::BoneAttach bones = steps::bone_attach_of(model);
    // Three attachments fold into two entries, ids 5 and 6. Id 5 keeps the second one listed,
    // joint 2 at x = 2.
    ASSERT_EQ(bones.attachments.size(), 2u);
    EXPECT_EQ(bones.attachments.at(5), (dr::JointPoint{2, glm::vec3(2, 0, 0)}));
    // The two markers share a tag and fold into one entry, but here the first listed stays: joint
    // 1 at x = 3. The opposite tie rules mean the two lists can't share one insert routine
    // unchanged.
    ASSERT_EQ(bones.markers.size(), 1u);
    EXPECT_EQ(bones.markers.at(tag), (dr::JointPoint{1, glm::vec3(3, 0, 0)}));
}

TEST(DressAttachSteps, GameObjectsStandStillByType) {
    // A store with nothing but the type field, since that is the one field the answer should
    // depend on.
    const auto store_of = [](uint32_t type) {
        net::ObjectStore s;
        s.fields.insert(kGameObjectTypeField, type);
        return s;
    };
    const net::NetEntity object{EntityKind::GameObject, 1, 1.0f}, unit{EntityKind::Unit, 1, 1.0f};
    const auto door = store_of(0), chest = store_of(3), mailbox = store_of(19), fishing_node = store_of(25),
               odd = store_of(31);
    EXPECT_FALSE(steps::stands_still(object, &door));
    EXPECT_FALSE(steps::stands_still(object, &chest));
    EXPECT_FALSE(steps::stands_still(object, &mailbox));
    EXPECT_TRUE(steps::stands_still(object, &fishing_node));
    EXPECT_TRUE(steps::stands_still(object, &odd));
    EXPECT_TRUE(steps::stands_still(object, nullptr)) << "an unknown type stands still";
    // The unit carries the door's store, so only its kind can turn the answer to true. That does
    // not cost a unit its skeleton: the skeleton table's unit row passes go_static as true and
    // still wants one.
    EXPECT_TRUE(steps::stands_still(unit, &door)) << "only game objects move by type";
}

// A world with a command queue over it. cmds is built from w and queue, so it has to be declared
// after them, as members are initialised in declaration order. The tests call apply() before they
// look at the world, so that the queued changes are in it.
struct Queue {
    engine::World w;
    engine::CommandQueue queue;
    engine::Commands cmds{w, queue};
    void apply() { queue.apply(w); }
};

// apply_scale hands back the placement at once and queues the change to the entity's transform.
// Without an ease the scale goes from 0.5 to the entity's 2.0; with a ScaleEase present it stays
// at 0.5, because writing 2.0 would make the running ease jump to its end.
TEST(DressAttachSteps, ScaleGoesOnTheTransformUnlessTheRefreshEasesIt) {
    for (const bool easing : {false, true}) {
        Queue q;
        engine::Transform placed;
        placed.translation = glm::vec3(1, 2, 3);
        placed.scale = glm::vec3(0.5f);
        const engine::Entity e = q.w.spawn(placed);
        // Inserted straight into the world, not queued, so the component is already there when
        // apply_scale looks for it.
        if (easing) q.w.insert(e, quarnel_app::entities::live_display::ScaleEase{0.5f, 2.0f, 0.1f});
        const net::NetEntity ne{EntityKind::Unit, 1, 2.0f};
        auto unit = q.cmds.entity(e);
        const engine::Transform placement = steps::apply_scale(q.w, unit, e, ne);
        q.apply();
        const float want = easing ? 0.5f : 2.0f;
        // Only the scale may change: a transform built afresh from the scale would move the entity
        // to the origin.
        EXPECT_EQ(placement.translation, placed.translation) << easing;
        EXPECT_EQ(placement.scale, glm::vec3(want)) << easing;
        EXPECT_EQ(q.w.get<engine::Transform>(e)->scale, glm::vec3(want)) << easing;
        EXPECT_EQ(q.w.get<engine::Transform>(e)->translation, placed.translation) << easing;
    }
    // An entity without a transform gets none; the effects still spawn at the display's scale.
    Queue q;
    const engine::Entity e = q.w.spawn();
    auto unit = q.cmds.entity(e);
    const engine::Transform placement = steps::apply_scale(q.w, unit, e, {EntityKind::Unit, 1, 3.0f});
    q.apply();
    EXPECT_EQ(placement.scale, glm::vec3(3.0f));
    EXPECT_FALSE(q.w.has<engine::Transform>(e));
}

// Every kind is run with and without a store, eight runs in all. Each must end with VisualAttached
// and the applied display, and without the two rebuild marks; only players and units also record a
// mount.
TEST(DressAttachSteps, EveryAttachEndsWithItsStampsAndRidersRecordTheirMountNow) {
    constexpr uint16_t kMountDisplayField = 133;
    net::ObjectStore mounted;
    mounted.fields.insert(kMountDisplayField, 14u);
    const net::ObjectStore* const stores[] = {&mounted, nullptr};
    for (const EntityKind kind : {EntityKind::Player, EntityKind::Unit, EntityKind::GameObject, EntityKind::Corpse})
        for (const net::ObjectStore* store : stores) {
            Queue q;
            // The entity starts with both rebuild marks, otherwise their absence afterwards would
            // prove nothing.
            const engine::Entity e = q.w.spawn(dr::Reattached{}, dr::ShownRebuild{});
            dr::AppliedDisplay applied;
            applied.display = 42;
            // A non-default flag next to the display id, so the comparison below shows that the
            // whole record is stored and not just the id.
            applied.stand_in = true;
            steps::finish_attach(q.cmds, e, {kind, 42, 1.0f}, store, applied);
            q.apply();
            const bool unit = kind == EntityKind::Player || kind == EntityKind::Unit;
            EXPECT_TRUE(q.w.has<dr::VisualAttached>(e)) << int(kind);
            ASSERT_TRUE(q.w.get<dr::AppliedDisplay>(e)) << int(kind);
            EXPECT_EQ(*q.w.get<dr::AppliedDisplay>(e), applied) << int(kind);
            EXPECT_FALSE(q.w.has<dr::Reattached>(e)) << int(kind);
            EXPECT_FALSE(q.w.has<dr::ShownRebuild>(e)) << int(kind);
            // Game objects and corpses get no AppliedMount even when their store holds a mount
            // display.
            ASSERT_EQ(q.w.has<dr::AppliedMount>(e), unit) << int(kind);
            if (unit) {
                // The recorded mount is 14 as read from the store, or 0 when there is no store, so
                // a missing store counts as riding nothing.
                EXPECT_EQ(q.w.get<dr::AppliedMount>(e)->display, store ? 14u : 0u) << int(kind);
            }
        }
}

TEST(DressAttachSteps, AnEntityThatRidesNothingDropsItsOldMount) {
    // Not mounted, no update fields, or not a kind that rides: the old mount entity goes and the
    // entity hosts its own rig.
    constexpr uint16_t kMountDisplayField = 133;
    net::ObjectStore dismounted, mounted;
    // The field is present but zero, which has to mean the same as not being mounted.
    dismounted.fields.insert(kMountDisplayField, 0u);
    mounted.fields.insert(kMountDisplayField, 14u);
    struct Case {
        EntityKind kind;
        const net::ObjectStore* store;
    };
    const Case cases[] = {{EntityKind::Unit, &dismounted},
                          {EntityKind::Player, nullptr},
                          {EntityKind::GameObject, &mounted},
                          {EntityKind::Corpse, &mounted}};
    for (const Case& c : cases) {
        Queue q;
        // A bare entity will do as the old mount: the test only asks whether it lives and whether
        // the rider still links to it.
        const engine::Entity mount = q.w.spawn();
        const engine::Entity e = q.w.spawn(quarnel_app::entities::mount::MountChild{mount});
        const net::NetEntity ne{c.kind, 1, 1.0f};
        steps::AttachInputs in;
        in.entity = &ne;
        in.store = c.store;
        const steps::MountSeat seat = steps::seat_on_mount(q.w, q.cmds, e, in);
        q.apply();
        // Not pending lets the attach go on in the same run, and the empty seat leaves the entity
        // as host of its own rig.
        EXPECT_FALSE(seat.pending) << int(c.kind);
        EXPECT_FALSE(seat.seat) << int(c.kind);
        EXPECT_FALSE(q.w.alive(mount)) << int(c.kind);
        // The link has to go together with the mount, or the entity would keep pointing at a
        // despawned one.
        EXPECT_FALSE(q.w.has<quarnel_app::entities::mount::MountChild>(e)) << int(c.kind);
    }
}

}  // namespace
}  // namespace game_dressing_attach_steps_test_file
