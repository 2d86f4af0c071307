// Mounts seated and re-seated, their scales, and the conform nodes of riders.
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

namespace game_entities_mount_test_file {

namespace {

using quarnel_fixtures::log_lines_with;

namespace ent = quarnel_app::entities;
namespace cf = quarnel_app::entities::conform;
namespace mount = quarnel_app::entities::mount;
using quarnel_app::net::EntityKind;
using quarnel_app::net::NetEntity;
using quarnel_app::net::ObjectStore;
using quarnel_protocol::messages::update_object::fields::ObjectFields;

// ---- mounts -------------------------------------------------------------------------------------

constexpr uint32_t kRiderDisplay = 100, kHorse = 500, kTiny = 501, kOdd = 502, kUnlisted = 777;

// A world with one rider, driven by hand. set_mount() writes the wanted display, frame() runs
// reseat_mounts() once, and attach_mount() plays the part of the visuals attachment, on which
// seating waits. A test therefore goes set_mount, frame, attach_mount, frame before it looks at
// the seat.
struct Mounts {
    engine::World w;
    engine::Entity rider;
    engine::Entity rider_anchor;
    Mounts(bool with_rig = true) {
        engine::install_hierarchy_hooks(w);
        ent::Creatures creatures;
        auto display = [&](uint32_t id, float scale) {
            quarnel_formats::creatures::DisplayRow d;
            d.model_id = 1;
            d.creature_model_scale = scale;
            creatures.catalog.displays[id] = d;
        };
        // One ordinary scale, one below the 0.001 floor and one that is not a number. kUnlisted
        // gets no row, so that it takes the fallback.
        display(kHorse, 2.0f), display(kTiny, 0.0005f), display(kOdd, std::numeric_limits<float>::quiet_NaN());
        w.insert_resource(std::move(creatures));
        // The rider starts with field 133 at 0, which is unmounted. Its arrival of 7 seconds is an
        // odd value on purpose, easy to recognise when it turns up on the mount.
        rider = w.spawn(NetEntity{EntityKind::Unit, kRiderDisplay, 1.0f}, ObjectStore{ObjectFields::from_pairs({{133, 0}})},
                        ent::attach::VisualAttached{}, engine::Transform{}, engine::GlobalTransform{},
                        ent::selection::Arrival{7.0f});
        // Without a rig, rider_anchor stays unset and host() must not be called, as it reads the
        // RigPose unchecked.
        if (with_rig) {
            const quarnel_assets::model::ModelJoint joints[1] = {};
            w.insert(rider, quarnel_world::rig_anim::RigPose::make(rider, joints));
            engine::Commands cmds = w.commands();
            // The anchor is made through the command buffer, so the flush has to come before a
            // test reads its parent.
            rider_anchor = *w.get_mut<quarnel_world::rig_anim::RigPose>(rider)->anchor_for(cmds, rider, 0);
            w.flush();
        }
    }
    // Replaces the whole field set, leaving 133 as its one field. Nothing else changes until the
    // next frame().
    void set_mount(uint32_t id) {
        w.get_mut<ObjectStore>(rider)->fields = ObjectFields::from_pairs({{133, id}});
    }
    void frame() { mount::reseat_mounts(w); }
    std::optional<engine::Entity> child() const {
        const auto* c = w.get<mount::MountChild>(rider);
        return c ? std::optional(c->mount) : std::nullopt;
    }
    // 0 stands for a missing AppliedMount, so a mount still pending and no mount at all read the
    // same here; child() tells them apart.
    uint32_t applied() const {
        const auto* a = w.get<mount::AppliedMount>(rider);
        return a ? a->display : 0;
    }
    engine::Entity host() const { return w.get<quarnel_world::rig_anim::RigPose>(rider)->host; }
    engine::Entity parent_of(engine::Entity e) const { return w.get<engine::ChildOf>(e)->parent; }
    // What the visuals attachment gives the mount model: its bones and its posed rig.
    void attach_mount(bool attachment_zero = true) {
        // Needs a frame() after set_mount(), since that is what spawns the mount; before it
        // child() is empty.
        const engine::Entity m = *child();
        ent::equipment::BoneAttach bones;
        if (attachment_zero) bones.attachments[0] = {1, glm::vec3(0, 1.5f, 0.25f)};
        // Attachment 18 is present in both variants, so leaving out attachment 0 still leaves the
        // mount with a non-empty set.
        bones.attachments[18] = {0, glm::vec3(0, 2, 0)};
        const quarnel_assets::model::ModelJoint joints[2] = {{}, {glm::vec3(0, 1, 0), 0, {}, {}}};
        w.insert(m, std::move(bones));
        w.insert(m, quarnel_world::rig_anim::RigPose::make(m, joints));
        w.insert(m, ent::attach::VisualAttached{});
    }
};

TEST(EntitiesMount, MountsSeatsAndReseatsOnAChange) {
    Mounts t;
    t.set_mount(kHorse);
    t.frame();
    ASSERT_TRUE(t.child());
    const engine::Entity horse = *t.child();
    // The catalog scale of 2 becomes the scale of the mount entity.
    EXPECT_EQ(*t.w.get<NetEntity>(horse), (NetEntity{EntityKind::Unit, kHorse, 2.0f}));
    EXPECT_EQ(t.w.get<mount::MountBody>(horse)->rider, t.rider);
    EXPECT_TRUE(t.w.has<ent::attach::Reattached>(horse));
    EXPECT_EQ(t.w.get<ent::selection::Arrival>(horse)->seconds, 7.0f);
    EXPECT_EQ(t.parent_of(horse), t.rider);
    EXPECT_EQ(t.applied(), 0u) << "pending while the mount attaches";
    // The mount has no visuals yet, so another frame must leave the rig where it was, hosted by
    // the rider itself.
    t.frame();
    EXPECT_EQ(t.host(), t.rider);

    t.attach_mount();
    t.frame();
    EXPECT_EQ(t.applied(), kHorse);
    const engine::Entity seat = t.host();
    // Seated, the rig hangs on a chain of parents: the rider's anchor under the seat, the seat
    // under an anchor for the mount's joint, that anchor under the horse, and the horse under the
    // rider. The checks below walk it link by link.
    ASSERT_NE(seat, t.rider);
    EXPECT_EQ(t.w.get<quarnel_world::rig_anim::RigFrame>(seat)->rig, t.rider);
    const auto& place = *t.w.get<engine::Transform>(seat);
    EXPECT_EQ(place.translation, glm::vec3(0, 1.5f, 0.25f));
    // The seat sits below a mount drawn at scale 2, so it carries 1 / 2 = 0.5 and the rider keeps
    // its own size: 2 * 0.5 = 1.
    EXPECT_EQ(place.scale, glm::vec3(0.5f)) << "1 / the mount's scale";
    const engine::Entity joint = t.parent_of(seat);
    // Joint 1 is the one that attach_mount() names for attachment 0.
    EXPECT_EQ(t.w.get<quarnel_world::rig_anim::RigAnchor>(joint)->joint, 1u);
    EXPECT_EQ(t.parent_of(joint), horse);
    EXPECT_EQ(t.parent_of(t.rider_anchor), seat);
    t.frame();
    EXPECT_EQ(t.host(), seat) << "settled: nothing more";

    // X → Y: one frame dismounts, the next ones mount the new one.
    t.set_mount(kTiny);
    t.frame();
    EXPECT_EQ(t.applied(), 0u);
    EXPECT_FALSE(t.child());
    EXPECT_FALSE(t.w.alive(horse));
    EXPECT_FALSE(t.w.alive(seat));
    // The rig has left the seat that is gone: the rider hosts it again and the anchor hangs
    // straight from the rider.
    EXPECT_EQ(t.host(), t.rider);
    EXPECT_EQ(t.parent_of(t.rider_anchor), t.rider);
    t.frame();
    ASSERT_TRUE(t.child());
    t.attach_mount();
    t.frame();
    EXPECT_EQ(t.applied(), kTiny);
    // The catalog gives 0.0005, which is raised to 0.001, so the seat scales by 1000 and not by
    // 2000.
    EXPECT_EQ(t.w.get<engine::Transform>(t.host())->scale, glm::vec3(1.0f / 0.001f)) << "scale held at 0.001";

    // Dismounting for good.
    const engine::Entity tiny = *t.child();
    t.set_mount(0);
    t.frame();
    EXPECT_FALSE(t.w.alive(tiny));
    EXPECT_EQ(t.host(), t.rider);
    EXPECT_EQ(t.applied(), 0u);
}

TEST(EntitiesMount, ScalesOfTheCatalog) {
    Mounts t;
    const auto* creatures = t.w.res<ent::Creatures>();
    EXPECT_EQ(mount::mount_scale(creatures, kHorse), 2.0f);
    EXPECT_EQ(mount::mount_scale(creatures, kUnlisted), 1.0f);
    // A world without the catalog resource is allowed and gives the same 1 as an unlisted display.
    EXPECT_EQ(mount::mount_scale(nullptr, kHorse), 1.0f);
    EXPECT_EQ(mount::mount_scale(creatures, kOdd), 1.0f) << "a NaN catalog scale counts as 1";
    // The pointer read above refers to this same resource, so the next call sees the edited row.
    t.w.res_mut<ent::Creatures>()->catalog.displays[kOdd].creature_model_scale = std::numeric_limits<float>::infinity();
    EXPECT_EQ(mount::mount_scale(creatures, kOdd), 1.0f);
    t.set_mount(kOdd);
    t.frame();
    t.attach_mount();
    t.frame();
    EXPECT_EQ(t.w.get<NetEntity>(*t.child())->scale, 1.0f);
    // An unusable scale must be replaced before the division: with 1 in its place the seat gets 1
    // / 1 and not NaN or 0.
    EXPECT_EQ(t.w.get<engine::Transform>(t.host())->scale, glm::vec3(1.0f));
}

TEST(EntitiesMount, NoAttachmentZeroWarnsOnceAndStays) {
    Mounts t;
    t.set_mount(kHorse);
    t.frame();
    t.attach_mount(false);
    // Drops earlier lines, so the count below covers just these three frames.
    engine::log::clear_recent();
    for (int i = 0; i < 3; ++i) t.frame();
    EXPECT_EQ(log_lines_with("MOUNTDISPLAYIDNOMOUNTATTACHMENT: display 500 authors no attachment 0 — rider stays at the unit matrix"), 1u);
    // The display counts as applied although no seat was made, so the mount is not left pending
    // and the warning is not repeated on later frames.
    EXPECT_EQ(t.applied(), kHorse);
    EXPECT_EQ(t.host(), t.rider);
    EXPECT_TRUE(t.child()) << "the mount is still drawn";
}

TEST(EntitiesMount, ConformNodesAndRidersWithoutARig) {
    Mounts t;
    // The rider's rig stands on a conform node; seated, the node goes and its model moves along.
    const engine::Entity node = t.w.spawn(engine::Transform{}, cf::ConformNode{t.rider, 1});
    t.w.insert(node, engine::ChildOf{t.rider});
    const engine::Entity model = t.w.spawn(engine::Transform{});
    t.w.insert(model, engine::ChildOf{node});
    // Makes the node the host of the rig, giving the starting chain of rider, node, model.
    mount::reseat_rig(t.w, t.rider, node, false);
    t.set_mount(kHorse);
    t.frame();
    t.attach_mount();
    t.frame();
    EXPECT_FALSE(t.w.alive(node));
    // The model was a child of the node, so it has to move to the new host for the node to go
    // without it.
    EXPECT_EQ(t.parent_of(model), t.host());

    // The rider's display tilts: on dismount the rig goes back under a new conform node.
    ent::display::DisplayModel tilted = ent::display::no_model();
    // The tilt flags of the display come back below as the mode of the new node, 3 in both places.
    tilted.tilt_flags = 3;
    t.w.res_mut<ent::Creatures>()->displays[kRiderDisplay] = std::move(tilted);
    t.set_mount(0);
    t.frame();
    // The host is now the new node and not the rider, unlike the dismounts of the first test,
    // where the display had no tilt.
    const engine::Entity back = t.host();
    ASSERT_TRUE(t.w.has<cf::ConformNode>(back));
    EXPECT_EQ(t.w.get<cf::ConformNode>(back)->target, t.rider);
    EXPECT_EQ(t.w.get<cf::ConformNode>(back)->mode, 3);
    EXPECT_EQ(t.parent_of(back), t.rider);

    Mounts bare(false);
    bare.set_mount(kHorse);
    bare.frame();
    // With no rig to seat there is nothing to wait for: the display is applied in the first frame
    // and no mount is spawned.
    EXPECT_EQ(bare.applied(), kHorse);
    EXPECT_FALSE(bare.child());
}

}  // namespace
}  // namespace game_entities_mount_test_file
