// The attach step's remaining outputs over fake display models: game-object collision bodies (a
// transport's following it), game-object animation state per type, conform nodes as rig hosts,
// riders that wait for their mount and attach seated (or standing), carried lights and ribbons on
// their joints, and the portrait records of parts and cards with the re-dressing rewriting them.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/anim/player.hpp"
#include "engine/assets/assets.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/dressing/attach.hpp"
#include "quarnel_app/game/dressing/merged.hpp"
#include "quarnel_app/game/dressing/redress.hpp"
#include "quarnel_app/game/dressing/types.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/game/entities/conform.hpp"
#include "quarnel_app/game/entities/corpse.hpp"
#include "quarnel_app/game/entities/mount.hpp"
#include "quarnel_app/game/entities/skin_composite.hpp"
#include "quarnel_app/session/net/objects.hpp"
#include "quarnel_app/session/transport/components.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/portrait/parts.hpp"
#include "quarnel_app/game/world_touch/props.hpp"
#include "quarnel_world/colliders.hpp"
#include "quarnel_world/collision.hpp"
#include "quarnel_world/lighting/global_light.hpp"
#include "quarnel_world/model_mat/material.hpp"
#include "quarnel_world/particles/emitter.hpp"
#include "quarnel_world/ribbons/trail.hpp"
#include "quarnel_world/rig_anim/pose.hpp"
#include "quarnel_world/rig_palette.hpp"
#include "quarnel_world/tests/emitter_fixture.hpp"
#include "quarnel_app/tests/game/dressing/dress_world.hpp"

namespace game_dressing_attach_test_file {

namespace {

namespace dr = quarnel_app::dressing;
namespace ent = quarnel_app::entities;
namespace mm = quarnel_world::model_mat;
namespace net = quarnel_app::net;
namespace coll = quarnel_world::collision;
namespace col = quarnel_world::terrain_stream::collider;
using net::EntityKind;
using quarnel_protocol::messages::update_object::fields::ObjectFields;
using ent::display::DisplayModel;
using quarnel_world::rig_anim::RigPose;

constexpr uint32_t kGoType = 21;     // the game object's type field
constexpr uint32_t kMountField = 133;  // the unit's mount display id

// The shared dressing world plus what these tests need on top: hierarchy hooks, a collision world,
// and the epoch that counts changes to its bodies.
struct World : dr::test_world::DressWorld {
    World() {
        // Installed before the tests spawn anything, so parent and child links are tracked from
        // the first attach on.
        engine::install_hierarchy_hooks(w);
        w.insert_resource(coll::CollisionWorld{});
        w.insert_resource(coll::ColliderEpoch{});
    }

    // Three joints in a chain; the third's parent link is intact.
    DisplayModel display(bool skeleton = false) {
        DisplayModel d;
        d.handle.h = model_handle("world/x/x.m2");
        d.parts = std::vector<ent::display::EntityPart>{part()};
        // Without a skeleton the pivots and the bind poses both stay unset, which makes a model
        // without joints. The two are filled together.
        if (skeleton) {
            for (int i = 0; i < 3; ++i) {
                quarnel_assets::model::ModelJoint j;
                j.rest_translation = glm::vec3(0, i == 0 ? 0.0f : 1.0f, 0);
                // The parent is the previous index, so joint 0 gets -1 and is the root, joint 1
                // hangs on 0 and joint 2 on 1.
                j.parent = int16_t(i - 1);
                d.pivots.push_back(j);
            }
            d.inverse_bindposes = engine::Handle<engine::SkinnedMeshInverseBindposes>::fixed(1);
        }
        return d;
    }

    // Makes an entity as the attach step expects to find it. The local and the global transform
    // are both set from the same point, so an object spawned at (10, 0, 0) already has that world
    // position when its collision body is placed. The display is optional, and the store is empty
    // unless fields are passed.
    engine::Entity spawn(EntityKind kind, std::optional<uint32_t> display, ObjectFields fields = {},
                         glm::vec3 at = glm::vec3(0)) {
        engine::Transform t;
        t.translation = at;
        return w.spawn(net::NetEntity{kind, display, 1.0f}, net::ObjectStore{std::move(fields)}, t,
                       engine::GlobalTransform::from(t));
    }
    uint64_t epoch() const { return w.res<coll::ColliderEpoch>()->value; }
    // Whether a ray straight down through (x, z) meets a collider.
    bool solid_at(float x, float z) const {
        // The ray runs from height 10 to -10, so it crosses the test floors at height 0 but says
        // nothing about bodies outside that span.
        return w.res<coll::CollisionWorld>()->ray_cast(glm::vec3(x, 10, z), glm::vec3(x, -10, z)).has_value();
    }
};

// A flat 2 × 2 yd floor around the origin, at height 0.
ent::display::TrimeshCollider floor_shape() {
    // Four corners and two triangles, 0-1-2 and 0-2-3, which share the diagonal. The floor reaches
    // 1 yd from its origin, so a copy placed at x = 10 is hit at 10.5 and missed at 11.5.
    return {{{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}}, {{{0, 1, 2}}, {{0, 2, 3}}}};
}

// An update-field set with only the object's type in it, enough to choose between the per-type
// rules.
ObjectFields go_type(uint32_t type) {
    ObjectFields f;
    f.insert(kGoType, type);
    return f;
}

// ---- collision bodies --------------------------------------------------------------------------

TEST(DressAttachBody, ObjectsGetStaticBodiesTransportsKinematicOnesThatFollow) {
    // Follows one collision world through attach, movement and rebuild. The epoch must go up when
    // a body is added or moved and stay put otherwise, while the collision world's size shows that
    // no body is left behind or doubled.
    World f;
    auto crate = f.display();
    crate.collider = floor_shape();
    f.w.res_mut<ent::GameObjects>()->displays.emplace(1, std::move(crate));
    f.w.res_mut<ent::GameObjects>()->displays.emplace(2, f.display());  // no shape

    const auto chest = f.spawn(EntityKind::GameObject, 1, go_type(3), glm::vec3(10, 0, 0));
    f.attach();
    ASSERT_TRUE(f.w.has<coll::Collider>(chest));
    EXPECT_TRUE(f.w.has<col::StaticBody>(chest));
    EXPECT_FALSE(f.w.has<col::KinematicBody>(chest));
    EXPECT_EQ(f.epoch(), 1u);
    // Placed at the object, with the object's scale: 1 yd either side.
    EXPECT_TRUE(f.solid_at(10.5f, 0));
    EXPECT_FALSE(f.solid_at(11.5f, 0));
    EXPECT_FALSE(f.solid_at(0, 0));

    const auto bare = f.spawn(EntityKind::GameObject, 2, go_type(3), glm::vec3(30, 0, 0));
    f.attach();
    EXPECT_FALSE(f.w.has<coll::Collider>(bare));
    EXPECT_EQ(f.epoch(), 1u) << "no body, no bump";

    // The boat uses the same display as the chest, so its type and its TransportAnchor are all
    // that set it apart. The anchor goes on before the attach, so the first body built is already
    // a kinematic one.
    const auto boat = f.spawn(EntityKind::GameObject, 1, go_type(15), glm::vec3(-10, 0, 0));
    f.w.insert(boat, quarnel_app::transport::TransportAnchor{});
    f.attach();
    ASSERT_TRUE(f.w.has<col::KinematicBody>(boat));
    EXPECT_FALSE(f.w.has<col::StaticBody>(boat));
    EXPECT_EQ(f.epoch(), 2u);
    EXPECT_TRUE(f.solid_at(-10, 0));

    // The transport sails on: its body goes along, the crate's stays.
    EXPECT_EQ(col::follow_kinematic_bodies(f.w), 0u);
    engine::Transform sailed;
    sailed.translation = glm::vec3(-10, 0, 20);
    // The global transform is written directly, since it is what the body follows; the local
    // transform stays as it was.
    f.w.insert(boat, engine::GlobalTransform::from(sailed));
    EXPECT_EQ(col::follow_kinematic_bodies(f.w), 1u);
    // The old place must be empty as well as the new one solid, which shows that the body was
    // moved and not copied.
    EXPECT_FALSE(f.solid_at(-10, 0));
    EXPECT_TRUE(f.solid_at(-10, 20));
    EXPECT_TRUE(f.solid_at(10, 0));
    EXPECT_EQ(f.epoch(), 3u);
    // One body for the chest and one for the boat; the object without a shape adds none.
    EXPECT_EQ(f.w.res<coll::CollisionWorld>()->size(), 2u);

    // Rebuilt on a display without a shape, the crate loses its body; rebuilt on the same one it
    // holds one body, not two.
    f.w.remove<dr::VisualAttached>(boat);
    f.attach();
    EXPECT_EQ(f.w.res<coll::CollisionWorld>()->size(), 2u);
    // Display 2 has no shape. The rebuild must therefore take the old body out even though there
    // is no new one to put in its place.
    f.w.get_mut<net::NetEntity>(chest)->display = 2;
    f.w.remove<dr::VisualAttached>(chest);
    f.attach();
    EXPECT_FALSE(f.w.has<coll::Collider>(chest));
    EXPECT_FALSE(f.w.has<col::StaticBody>(chest));
    EXPECT_FALSE(f.solid_at(10, 0));
    // Only the boat's body is left.
    EXPECT_EQ(f.w.res<coll::CollisionWorld>()->size(), 1u);
}

// ---- animation components ----------------------------------------------------------------------

TEST(DressAttachAnim, GameObjectAnimationStatePerType) {
    // The stand's rest pose: its curves animate, but it moves no joint, so no moving stand clip.
    quarnel_assets::model::anims::AnimClip clip;
    // The clip is the stand and is flagged as moving, but the set below names no moving stand.
    // That is enough for a skeleton on a type that may move and too little on one that stands
    // still, so the game object's type alone decides between the rows that have joints.
    clip.animation_id = 0;
    clip.moves = true;
    clip.flag = 1;
    // The animation node the player is expected to run at the end. It differs from the clip's
    // position in the list, 0, so a mix-up of the two would show.
    clip.node = 4;
    quarnel_assets::model::anims::ModelAnimations anims;
    anims.clips = {clip};

    struct Case {
        const char* what;
        EntityKind kind;
        std::optional<uint32_t> type;
        // joints goes into the display; rig and go_anim are the expected results. They are
        // separate because a door without joints has animation state but no rig.
        bool joints, rig, go_anim;
    };
    const Case cases[] = {
        {"a door animates", EntityKind::GameObject, 0, true, true, true},
        {"a door without joints animates unrigged", EntityKind::GameObject, 0, false, false, true},
        {"type 5 stands still", EntityKind::GameObject, 5, true, false, false},
        {"type 31 stands still", EntityKind::GameObject, 31, true, false, false},
        {"no type stands still", EntityKind::GameObject, std::nullopt, true, false, false},
        {"a unit is driven, not a game object", EntityKind::Unit, std::nullopt, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World f;
        auto d = f.display(c.joints);
        d.animations = anims;
        // Game objects and creatures keep their displays in separate maps, so the model has to go
        // into the one that belongs to the entity's kind.
        auto& map = c.kind == EntityKind::GameObject ? f.w.res_mut<ent::GameObjects>()->displays
                                                      : f.w.res_mut<ent::Creatures>()->displays;
        map.emplace(1, std::move(d));
        const auto e = f.spawn(c.kind, 1, c.type ? go_type(*c.type) : ObjectFields{});
        // For a game object without a type the whole store is taken away, which tests the missing
        // store and not just a missing field. The unit keeps its empty one.
        if (!c.type && c.kind == EntityKind::GameObject) f.w.remove<net::ObjectStore>(e);
        f.attach();
        ASSERT_TRUE(f.w.has<dr::VisualAttached>(e));
        EXPECT_EQ(f.w.has<RigPose>(e), c.rig);
        const auto* state = f.w.get<quarnel_app::world_touch::GoAnim>(e);
        EXPECT_EQ(state != nullptr, c.go_anim);
        if (state) {
            // The state starts at its defaults; the attach doesn't fill in a pose or a running
            // animation.
            EXPECT_EQ(*state, quarnel_app::world_touch::GoAnim{});
        }
        // Transitions go to whatever changes clips later: moving game objects and units. A still
        // object has a player but no transitions.
        EXPECT_EQ(f.w.has<engine::AnimationTransitions>(e), c.go_anim || c.kind == EntityKind::Unit);
        // Every game object plays its idle clip, still or not; a moving one's transitions hold it
        // as their main clip.
        if (c.kind == EntityKind::GameObject) {
            ASSERT_TRUE(f.w.get<engine::AnimationPlayer>(e));
            // This holds without a rig as well: a still object plays its idle clip although it has
            // no RigPose.
            EXPECT_TRUE(f.w.get<engine::AnimationPlayer>(e)->is_playing_animation(4));
            if (c.go_anim) {
                EXPECT_EQ(f.w.get<engine::AnimationTransitions>(e)->main_animation,
                          std::optional<engine::AnimationNodeIndex>(4));
            }
        }
    }
}

// ---- conform nodes -----------------------------------------------------------------------------

TEST(DressAttachConform, ATiltingUnitStandsOnItsNodeUntilSeated) {
    // The host in a RigPose is the entity the rig stands on. It is the unit itself for a flat
    // model, a conform node below the unit for a tilting one, and a seat on the mount for a rider,
    // so seating has to change the host and clear the node away.
    World f;
    constexpr uint32_t kRider = 1, kFlat = 2, kHorse = 3;
    auto rider = f.display(true);
    rider.tilt_flags = 3;
    f.w.res_mut<ent::Creatures>()->displays.emplace(kRider, std::move(rider));
    f.w.res_mut<ent::Creatures>()->displays.emplace(kFlat, f.display(true));
    auto horse = f.display(true);
    horse.tilt_flags = 1;
    horse.attachments = {{glm::vec3(0, 1.5f, 0), 0, 2}};  // the saddle, on joint 2
    f.w.res_mut<ent::Creatures>()->displays.emplace(kHorse, std::move(horse));

    const auto walker = f.spawn(EntityKind::Unit, kRider);
    const auto flat = f.spawn(EntityKind::Unit, kFlat);
    f.attach();
    ASSERT_TRUE(f.w.has<RigPose>(walker));
    // The host is kept by value, because the test comes back to this very node after the mounting
    // to see that it is gone.
    const engine::Entity node = f.w.get<RigPose>(walker)->host;
    ASSERT_NE(node, walker);
    ASSERT_TRUE(f.w.has<ent::conform::ConformNode>(node));
    EXPECT_EQ(f.w.get<ent::conform::ConformNode>(node)->target, walker);
    // The node takes the model's tilt_flags as its mode, here the rider's 3.
    EXPECT_EQ(f.w.get<ent::conform::ConformNode>(node)->mode, 3);
    EXPECT_EQ(f.w.get<engine::ChildOf>(node)->parent, walker);
    // This display leaves its tilt flags at their default, so no node is put in between and the
    // unit hosts its own rig.
    EXPECT_EQ(f.w.get<RigPose>(flat)->host, flat);

    // Mounted: the mount's own node leans for the rider, and once the rider is seated the rider's
    // node is gone and its rig stands on the seat.
    f.w.get_mut<net::ObjectStore>(walker)->fields.insert(kMountField, kHorse);
    ent::mount::reseat_mounts(f.w);
    const auto* child = f.w.get<ent::mount::MountChild>(walker);
    ASSERT_TRUE(child);
    const engine::Entity mount = child->mount;
    f.attach();
    ASSERT_TRUE(f.w.has<RigPose>(mount));
    const engine::Entity mount_node = f.w.get<RigPose>(mount)->host;
    ASSERT_TRUE(f.w.has<ent::conform::ConformNode>(mount_node));
    // The mount's node is aimed at the rider, not at the mount it belongs to.
    EXPECT_EQ(f.w.get<ent::conform::ConformNode>(mount_node)->target, walker);
    ent::mount::reseat_mounts(f.w);
    EXPECT_EQ(f.w.get<ent::mount::AppliedMount>(walker)->display, kHorse);
    EXPECT_FALSE(f.w.alive(node));
    // The host is read again after the seating. It has to be a third entity, neither the unit nor
    // a conform node.
    const engine::Entity seat = f.w.get<RigPose>(walker)->host;
    EXPECT_NE(seat, walker);
    EXPECT_FALSE(f.w.has<ent::conform::ConformNode>(seat));
}

// ---- mounts ------------------------------------------------------------------------------------

TEST(DressAttachMount, ARiderAttachesOnceItsMountIsSeatedOrRefused) {
    // Here the mount field is set before the first attach, so the rider must hold back until its
    // mount is dressed. The rows then vary what the rider and the mount offer; each of them ends
    // with the rider attached and the mount kept, seated or not.
    struct Case {
        const char* name;
        bool rider_joints;
        uint8_t rider_tilt;
        bool saddle;  // the mount authors attachment 0
    };
    const Case cases[] = {
        {"seated", true, 0, true},
        {"a tilting rider, seated", true, 3, true},
        {"no saddle: stands", true, 0, false},
        {"a rider without joints keeps its mount", false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World f;
        constexpr uint32_t kRider = 1, kHorse = 3;
        auto rider_display = f.display(c.rider_joints);
        rider_display.tilt_flags = c.rider_tilt;
        f.w.res_mut<ent::Creatures>()->displays.emplace(kRider, std::move(rider_display));
        // The horse's model is still loading.
        f.w.res_mut<ent::Creatures>()->displays.emplace(kHorse, DisplayModel{});
        ObjectFields fields;
        fields.insert(kMountField, kHorse);
        const auto rider = f.spawn(EntityKind::Unit, kRider, std::move(fields));

        // Several runs in a row, to show that waiting is stable: the rider stays undressed and, as
        // the list of children below shows, the repeated tries add no second mount.
        for (int frame = 0; frame < 3; ++frame) f.attach();
        EXPECT_FALSE(f.w.has<dr::VisualAttached>(rider));
        EXPECT_FALSE(f.w.has<RigPose>(rider));
        ASSERT_TRUE(f.w.has<ent::mount::MountChild>(rider));
        const engine::Entity mount = f.w.get<ent::mount::MountChild>(rider)->mount;
        EXPECT_EQ(f.children(rider), std::vector<engine::Entity>{mount}) << "nothing of the rider is drawn yet";

        auto horse = f.display(true);
        // Without a saddle the attachment is still there but under id 5, so the seat must be
        // looked up by id 0 and not taken from the first entry.
        horse.attachments = {{glm::vec3(0, 1.5f, 0), uint16_t(c.saddle ? 0 : 5), 2}};
        f.w.res_mut<ent::Creatures>()->displays[kHorse] = std::move(horse);
        // Two attaches are needed. The first dresses the mount, and only the second lets the rider
        // on, since its seat hangs on an anchor that belongs to the mount's finished rig.
        f.attach();
        ASSERT_TRUE(f.w.has<dr::VisualAttached>(mount));
        EXPECT_FALSE(f.w.has<dr::VisualAttached>(rider));
        f.attach();
        ASSERT_TRUE(f.w.has<dr::VisualAttached>(rider));
        ASSERT_TRUE(f.w.get<ent::mount::AppliedMount>(rider));
        // The mount is recorded as applied in every row, also where the rider could not be seated.
        // Without that record the re-seating would try again.
        EXPECT_EQ(f.w.get<ent::mount::AppliedMount>(rider)->display, kHorse);
        ASSERT_TRUE(f.w.has<ent::mount::MountChild>(rider));
        EXPECT_EQ(f.w.get<ent::mount::MountChild>(rider)->mount, mount);

        const auto* rig = f.w.get<RigPose>(rider);
        // A rider without joints has no rig to put on a seat, so it ends up attached with its
        // mount but with no RigPose.
        ASSERT_EQ(rig != nullptr, c.rider_joints);
        if (rig && c.saddle) {
            const engine::Entity seat = rig->host;
            ASSERT_TRUE(f.w.has<quarnel_world::rig_anim::RigFrame>(seat));
            // The seat names the rider as the rig it carries, although in the hierarchy it hangs
            // below the mount.
            EXPECT_EQ(f.w.get<quarnel_world::rig_anim::RigFrame>(seat)->rig, rider);
            const auto& anchors = f.w.get<RigPose>(mount)->anchors;
            // Anchors are pairs of a joint index and the entity that follows this joint. The
            // saddle is authored on joint 2, so the seat's parent must be the anchor paired with
            // 2.
            const auto saddle_joint =
                std::find_if(anchors.begin(), anchors.end(), [](const auto& a) { return a.first == 2; });
            ASSERT_NE(saddle_joint, anchors.end());
            EXPECT_EQ(f.w.get<engine::ChildOf>(seat)->parent, saddle_joint->second);
            // The attachment's own position becomes the seat's offset from that anchor.
            EXPECT_EQ(f.w.get<engine::Transform>(seat)->translation, glm::vec3(0, 1.5f, 0));
        } else if (rig) {
            // With no saddle to sit on, the rider's rig stays on the rider itself.
            EXPECT_EQ(rig->host, rider);
        }
        // A seated rider never stands on a conform node.
        for (engine::Entity child : f.children(rider)) EXPECT_FALSE(f.w.has<ent::conform::ConformNode>(child));

        // The re-seating at the end of the chain has nothing left to do: no second try, and the
        // mount stays.
        const engine::Entity host = rig ? rig->host : rider;
        ent::mount::reseat_mounts(f.w);
        EXPECT_EQ(f.w.get<ent::mount::AppliedMount>(rider)->display, kHorse);
        ASSERT_TRUE(f.w.has<ent::mount::MountChild>(rider));
        EXPECT_EQ(f.w.get<ent::mount::MountChild>(rider)->mount, mount);
        EXPECT_TRUE(f.w.alive(mount));
        if (rig) {
            // The pose is fetched again after the re-seating; the earlier pointer only tells
            // whether there was a rig.
            EXPECT_EQ(f.w.get<RigPose>(rider)->host, host);
        }
    }
}

// ---- lights and ribbons ------------------------------------------------------------------------

TEST(DressAttachEffects, LightsAndRibbonsHangOnTheirJointsElseOnTheUnit) {
    // Each effect names the joint it belongs to. With a skeleton it goes below that joint's
    // anchor, and without one it falls back to the unit, so the same model is attached both ways.
    for (bool skeleton : {true, false}) {
        SCOPED_TRACE(skeleton ? "with a skeleton" : "without one");
        World f;
        auto d = f.display(skeleton);
        quarnel_assets::m2::ModelLight torch, glow, hidden;
        torch.definition.kind = 1;
        torch.definition.bone = 1;
        glow.definition.kind = 1;
        // A bone of -1 means no joint, so this light belongs to the unit even when there is a
        // skeleton.
        glow.definition.bone = -1;
        hidden.definition.kind = 1;
        // The hidden light names a joint that exists, which leaves the hidden flag as the only
        // reason for it to be missing from the count.
        hidden.definition.bone = 2;
        hidden.definition.hidden = true;
        d.lights = {torch, glow, hidden};
        quarnel_assets::m2::ModelRibbon ribbon;
        ribbon.definition.bone = 2;
        ribbon.definition.edges_per_second = 30;
        ribbon.definition.height_above.keys = {{0u, 0.5f}};
        ribbon.texture = f.w.res_mut<engine::Assets<engine::Image>>()->add(engine::Image{});
        d.ribbons = {ribbon};
        auto sparks = quarnel_world::test_fixtures::steady_emitter(2);
        sparks.definition.position = {1, 2, 3};
        // The pivot is set apart from the origin so that taking it off the emitter's position can
        // be seen in the result.
        sparks.bone_pivot = {0, 0, 1};
        d.emitters = {sparks};
        f.w.res_mut<ent::Creatures>()->displays.emplace(1, std::move(d));
        const auto e = f.spawn(EntityKind::Unit, 1);
        f.attach();
        ASSERT_TRUE(f.w.has<dr::VisualAttached>(e));

        // Finds the entity that follows a joint, or nothing if the unit has no rig or no anchor
        // was made for that joint.
        auto anchor = [&](uint16_t joint) -> std::optional<engine::Entity> {
            const auto* pose = f.w.get<RigPose>(e);
            if (!pose) return std::nullopt;
            for (const auto& [j, a] : pose->anchors)
                if (j == joint) return a;
            return std::nullopt;
        };
        std::vector<engine::Entity> parents;
        // Collects the parents of all point lights in the world, so a light hung in the wrong
        // place still counts towards the total.
        for (auto [link] :
             f.w.query<const engine::ChildOf&, engine::With<quarnel_world::lighting::global_light::WorldPointLight>>())
            parents.push_back(link.parent);
        ASSERT_EQ(parents.size(), 2u) << "the hidden light stays dark";
        // The torch follows joint 1; the glow names no joint and hangs on the unit.
        if (skeleton) {
            EXPECT_EQ(std::count(parents.begin(), parents.end(), *anchor(1)), 1);
        }
        // With a skeleton only the glow hangs on the unit. Without one the torch joins it, which
        // makes two.
        EXPECT_EQ(std::count(parents.begin(), parents.end(), e), skeleton ? 1 : 2);

        std::vector<const quarnel_world::ribbons::RibbonTrail*> trails;
        for (auto [t] : f.w.query<const quarnel_world::ribbons::RibbonTrail&>()) trails.push_back(&t);
        ASSERT_EQ(trails.size(), 1u);
        // The trail's parent follows the joint where there is one, but its owner, checked next, is
        // the unit in both runs.
        EXPECT_EQ(trails[0]->parent, skeleton ? anchor(2) : std::optional(e));
        EXPECT_EQ(trails[0]->owner, std::optional(e));

        // The emitter rides joint 2's anchor at its offset from the joint's pivot, else the unit as it is.
        std::vector<const quarnel_world::particles::ParticleEmitter*> emitters;
        for (auto [em] : f.w.query<const quarnel_world::particles::ParticleEmitter&>()) emitters.push_back(&em);
        ASSERT_EQ(emitters.size(), 1u);
        const auto& at = emitters[0]->def.position;
        // With a skeleton the pivot (0, 0, 1) is taken off the position (1, 2, 3), giving (1, 2,
        // 2) relative to the anchor. Without one there is no anchor to be relative to, so (1, 2,
        // 3) stays.
        EXPECT_EQ((std::array{at[0], at[1], at[2]}), (std::array{1.0f, 2.0f, skeleton ? 2.0f : 3.0f}));
    }
}

// ---- portrait records --------------------------------------------------------------------------

TEST(DressPortraitRecords, PartsAndCardsCarryTheirMeshAndMaterialAndRedressRepoints) {
    // A portrait draws a copy of the unit from records kept on its children: one kind for ordinary
    // parts and one for cards. The test checks that both are filled at attach, then that a
    // re-dress writes the part's record again.
    World f;
    auto d = f.display(true);
    auto& body = (*d.parts)[0];
    body.skinned_mesh = f.mesh();
    body.texture_role = 0;  // textured by the body skin: re-pointed by a re-dress
    auto card = f.part();
    card.billboard = quarnel_assets::model::BillboardInfo{};
    // Joint 2 and kind 1 are not defaults the record could hold by chance; both have to turn up in
    // it below.
    card.billboard->bone = 2;
    card.billboard->kind = quarnel_assets::model::BillboardKind(1);
    d.parts->push_back(card);
    const auto body_mesh = body.mesh, body_skinned = *body.skinned_mesh, card_mesh = card.mesh;
    const auto body_mat = body.material, card_mat = card.material;
    f.w.res_mut<ent::Creatures>()->displays.emplace(1, std::move(d));
    const auto e = f.spawn(EntityKind::Player, 1);
    // A player does not attach before it has its equipment, so a default set goes on first, with
    // nothing worn.
    f.w.insert(e, dr::Equipment{});
    f.attach();
    ASSERT_TRUE(f.w.has<dr::VisualAttached>(e));

    std::optional<engine::Entity> part, pivot;
    // Both records sit on direct children of the unit: the part's on the drawn part itself, the
    // card's on the pivot the card follows.
    for (engine::Entity c : f.children(e)) {
        if (f.w.has<quarnel_app::portrait::PortraitPart>(c)) part = c;
        if (f.w.has<quarnel_app::portrait::PortraitBillboard>(c)) pivot = c;
    }
    ASSERT_TRUE(part && pivot);
    const auto& mirror = *f.w.get<quarnel_app::portrait::PortraitPart>(*part);
    EXPECT_EQ(mirror.mesh, body_mesh);
    EXPECT_EQ(mirror.skinned_mesh, std::optional(body_skinned));
    EXPECT_EQ(mirror.material, body_mat);
    const auto& cm = *f.w.get<quarnel_app::portrait::PortraitBillboard>(*pivot);
    EXPECT_EQ(cm.joint, 2);
    EXPECT_EQ(cm.kind, 1);
    EXPECT_EQ(cm.mesh, card_mesh);
    EXPECT_EQ(cm.material, card_mat);
    EXPECT_FALSE(cm.offset) << "a model's own card belongs to no attachment";
    EXPECT_FALSE(cm.attachment);
    // The card itself lives outside the hierarchy and mirrors nothing.
    const auto card_entity = f.w.get<dr::DressedPart>(*pivot)->anchor;
    ASSERT_TRUE(card_entity);
    EXPECT_FALSE(f.w.has<quarnel_app::portrait::PortraitPart>(*card_entity));

    // A booth left with an old material gets the one the re-dress resolves.
    const auto stale = f.material();
    // The old material is planted by hand. Without it the last check would pass even if the
    // re-dress left the record alone.
    f.w.get_mut<quarnel_app::portrait::PortraitPart>(*part)->material = stale;
    dr::Equipment chest;
    // The new set has to differ from the one the player was attached with, so that there is
    // something to re-dress.
    chest.worn.body[1] = 1001;
    f.w.insert(e, chest);
    dr::redress_player_looks(f.w);
    // The applied set equals the new one, which shows that the re-dress ran to its end before the
    // material is looked at.
    ASSERT_EQ(f.w.get<dr::AppliedEquipment>(e)->value, chest);
    EXPECT_EQ(f.w.get<quarnel_app::portrait::PortraitPart>(*part)->material, body_mat);
}

}  // namespace
}  // namespace game_dressing_attach_test_file
