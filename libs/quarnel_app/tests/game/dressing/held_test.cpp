// What a held item's root carries, over a world with a posed unit and fake item models: the slot
// extras (bowstring, blade trail, pole tip), the item rigs (flexing palette, rigid rider, welded
// billboard joints, an exhausted palette), the emitters, lights and ribbons with their portrait
// mirror, and the re-seating of every mirror when the item moves to another attachment point.
#include <gtest/gtest.h>

#include <utility>

#include <glm/gtc/epsilon.hpp>

#include "engine/anim/player.hpp"
#include "engine/assets/assets.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/dressing/held.hpp"
#include "quarnel_app/game/dressing/item_models.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/game/portrait/parts.hpp"
#include "quarnel_app/game/world_touch/props.hpp"
#include "quarnel_app/tests/game/blend_classes.hpp"
#include "quarnel_world/billboard.hpp"
#include "quarnel_world/doodad_anim/mat_anim.hpp"
#include "quarnel_world/lighting/global_light.hpp"
#include "quarnel_world/lighting/interior/parts.hpp"
#include "quarnel_world/model_mat/material.hpp"
#include "quarnel_world/particles/emitter.hpp"
#include "quarnel_world/ribbons/trail.hpp"
#include "quarnel_world/rig_anim/pose.hpp"
#include "quarnel_world/rig_palette.hpp"
#include "quarnel_world/rig_rider.hpp"
#include "quarnel_world/tests/emitter_fixture.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace game_dressing_held_test_file {

namespace {

namespace dr = quarnel_app::dressing;
namespace ent = quarnel_app::entities;
namespace mm = quarnel_world::model_mat;
namespace ra = quarnel_world::rig_anim;
namespace rp = quarnel_world::rig_palette;
namespace wt = quarnel_app::world_touch;
namespace portrait = quarnel_app::portrait;
using ent::display::DisplayModel;
using Ibp = engine::Handle<engine::SkinnedMeshInverseBindposes>;

// add() builds the catalog key from this kind and hold() writes it into the slot. The two must
// agree, or the held display would not lead to the added model.
constexpr auto kWeapon = dr::ItemModelKind::of(dr::ItemModelKind::Weapon);

// Compares each component within 1e-5, for offsets that may carry float rounding after an item is
// re-seated. Values that are copied through unchanged are compared exactly instead.
bool near(glm::vec3 a, glm::vec3 b) { return glm::all(glm::epsilonEqual(a, b, 1e-5f)); }

// The rest translation is relative to the parent joint, and a parent of -1 marks the top of a
// chain.
quarnel_assets::model::ModelJoint joint(glm::vec3 rest, int16_t parent) {
    quarnel_assets::model::ModelJoint j;
    j.rest_translation = rest;
    j.parent = parent;
    return j;
}

// The definition's position is set off the origin, and the bone is the one thing that varies, so
// tests can tell two emitters apart by it.
quarnel_assets::m2::ModelEmitter emitter(uint16_t bone) {
    auto m = quarnel_world::test_fixtures::steady_emitter(bone);
    m.definition.position = {0, 0, 1};
    return m;
}

// One posed unit with a three-joint chain, four attachment points and its own palette slot. A test
// describes an item with model(), registers it with add(), puts it in a slot with hold(), then
// calls root(), which runs the attach step and returns the item's root entity. Nothing is attached
// before root() is called.
struct RigFixture {
    engine::World w;
    engine::Entity u;
    // Kept so a test can tell a part drawn with the unit's palette from one drawn with the item's
    // own.
    uint16_t unit_slot = 0;
    // A recognisable handle given to every item model. The unit's skin uses a different one, so a
    // test can see whether an item's palette took the model's own bind poses.
    const Ibp model_ibp = Ibp::fixed(77);

    RigFixture() {
        w.insert_resource(engine::Assets<engine::Mesh>{});
        w.insert_resource(mm::MaterialStore{});
        w.insert_resource(ent::ItemDisplays{});
        w.insert_resource(rp::RigPalettes{});
        engine::Transform t;
        // A scale other than 1 makes it visible whether an effect picked up the unit's scale:
        // emitters are later expected to carry a factor of 2.
        t.scale = glm::vec3(2.0f);
        u = w.spawn(t, engine::GlobalTransform{});
        // Rest positions add up along the chain: joint 0 is at the origin, joint 1 at (0, 1, 0)
        // and joint 2 at (0.5, 1, 0).
        const std::vector<quarnel_assets::model::ModelJoint> joints{joint(glm::vec3(0), -1), joint(glm::vec3(0, 1, 0), 0),
                                                                    joint(glm::vec3(0.5f, 0, 0), 1)};
        w.insert(u, ra::RigPose::make(u, joints));
        dr::BoneAttach bones;
        // Points 1 and 2 share joint 2, while 11 and 32 share joint 1, and each has its own
        // offset. A wrong point therefore shows in the offset even where the joint is right, and a
        // move from 1 to 32 changes both.
        bones.attachments[1] = {2, glm::vec3(0.1f, 0, 0)};
        bones.attachments[2] = {2, glm::vec3(0, 0, 0.2f)};
        bones.attachments[11] = {1, glm::vec3(0, 0.2f, 0)};
        bones.attachments[32] = {1, glm::vec3(0, 0.3f, 0)};
        w.insert(u, std::move(bones));
        // The palettes resource must already be in the world here. The slot number is read before
        // the skin is moved into the unit, because `skin` is spent after that.
        auto skin = rp::RigSkin::allocate_bones(*w.res_mut<rp::RigPalettes>(), 3, Ibp::fixed(1));
        unit_slot = skin->slot;
        w.insert(u, std::move(*skin));
    }

    engine::Handle<engine::Mesh> mesh() { return w.res_mut<engine::Assets<engine::Mesh>>()->add(engine::Mesh{}); }

    // A skinned part carries two mesh handles, the plain one and the skinned one, so a test can
    // see which of them was drawn.
    ent::display::EntityPart part(bool skinned = false) {
        ent::display::EntityPart p;
        p.mesh = mesh();
        p.material = w.res_mut<mm::MaterialStore>()->add(mm::ModelMaterial{});
        if (skinned) p.skinned_mesh = mesh();
        // The submesh holds no geometry. These tests compare handles, components and offsets, not
        // vertices.
        p.batch.submesh = std::make_shared<const quarnel_m2::models::types::RenderSubmesh>();
        return p;
    }

    // A three-joint item: 0 at (0, 1, 0), 1 half a yard above it, 2 two yards out from 1.
    DisplayModel model(bool skinned = false, bool flexing = false) {
        DisplayModel d;
        d.parts = std::vector<ent::display::EntityPart>{part(skinned)};
        d.pivots = {joint(glm::vec3(0, 1, 0), -1), joint(glm::vec3(0, 0.5f, 0), 0), joint(glm::vec3(0, 0, 2), 1)};
        d.inverse_bindposes = model_ibp;
        d.body_center = glm::vec3(0, 0.25f, 0);
        // A flexing model has a single clip, at node 4, and a lookup table in which entry 160
        // alone points to it; all other entries stay 0xFFFF. The table needs 161 entries for index
        // 160 to exist.
        if (flexing) {
            quarnel_assets::model::anims::ModelAnimations anims;
            anims.clips.resize(1);
            anims.clips[0].node = 4;
            anims.clips[0].flag = 1;
            anims.animation_lookup.assign(161, 0xFFFF);
            anims.animation_lookup[160] = 0;
            d.animations = std::move(anims);
        }
        return d;
    }

    // A second add() for the same display replaces the first model instead of keeping it.
    void add(uint32_t display, DisplayModel d) {
        w.res_mut<ent::ItemDisplays>()->models.insert_or_assign(dr::item_model_key(display, kWeapon), std::move(d));
    }
    // Copies the items already held, changes slot `k` and writes the component back, so the other
    // slots survive. Calling it again with another attachment point describes a moved item, which
    // takes effect at the next root().
    void hold(size_t k, uint32_t display, uint16_t attach, uint32_t visual = 0) {
        dr::HeldItems h = w.get<dr::HeldItems>(u) ? *w.get<dr::HeldItems>(u) : dr::HeldItems{};
        h.slots[k] = dr::HeldSlot{display, visual, attach, kWeapon};
        w.insert(u, h);
    }
    // Runs the attach step on every call, so a second call after hold() exercises the re-seating
    // path. A missing root is recorded as a non-fatal failure and a default entity comes back,
    // since a fatal assertion cannot be used in a function that returns a value.
    engine::Entity root(size_t k) {
        dr::attach_held_items(w);
        const auto r = w.get<dr::HeldAttached>(u)->roots[k];
        EXPECT_TRUE(r);
        return r.value_or(engine::Entity{});
    }
    std::vector<engine::Entity> children(engine::Entity e) {
        std::vector<engine::Entity> out;
        if (const auto* c = w.get<engine::Children>(e))
            for (engine::Entity x : *c) out.push_back(x);
        return out;
    }
    // Looks at direct children and does not descend. Counts made with it therefore say what hangs
    // immediately below an entity, which the welded joint check relies on.
    template <class T>
    std::vector<engine::Entity> under(engine::Entity e) {
        std::vector<engine::Entity> out;
        for (engine::Entity c : children(e))
            if (w.has<T>(c)) out.push_back(c);
        return out;
    }
    // The palette slot sits in the tag from bit 19 upwards: slot 3 is stored as 3 << 19 = 1572864,
    // and the shift drops whatever the low 19 bits hold. The entity must have a MeshTag, as the
    // pointer is not checked.
    uint16_t tag_slot(engine::Entity e) { return uint16_t(w.get<engine::MeshTag>(e)->v >> 19); }
};

// The rest position is the sum of translations up the parent chain. For joint 2 of `chain` that is
// (3, 0, 0) + (0, 2, 0) + (0, 1, 0) = (3, 3, 0). In `loop` the two joints name each other, so the
// walk has to stop after two steps, giving (1, 1, 0); without that bound it would not end.
TEST(DressHeldRigs, JointRestWalksUpAndStops) {
    const std::vector<quarnel_assets::model::ModelJoint> chain{joint(glm::vec3(0, 1, 0), -1), joint(glm::vec3(0, 2, 0), 0),
                                                               joint(glm::vec3(3, 0, 0), 1), joint(glm::vec3(0, 0, 4), 9)};
    const std::vector<quarnel_assets::model::ModelJoint> loop{joint(glm::vec3(1, 0, 0), 1), joint(glm::vec3(0, 1, 0), 0)};
    struct Case {
        const std::vector<quarnel_assets::model::ModelJoint>* joints;
        uint16_t joint;
        glm::vec3 rest;
    } cases[] = {
        {&chain, 0, {0, 1, 0}},
        {&chain, 2, {3, 3, 0}},
        {&chain, 3, {0, 0, 4}},  // a parent past the list ends the walk
        {&chain, 4, {0, 0, 0}},  // past the joints
        {&loop, 0, {1, 1, 0}},   // a parent loop: as many steps as joints
    };
    for (const Case& c : cases) EXPECT_EQ(dr::joint_rest(*c.joints, c.joint), c.rest) << c.joint;
    // With no joints even index 0 is out of range, and the answer is zero.
    EXPECT_EQ(dr::joint_rest({}, 0), glm::vec3(0));
}

// All cases hold the same three-joint model. `slot`, `attach` and `anchors` are the inputs, and
// the last three flags say which extras the root must carry. A bowstring appears for slot 2 at
// attachment 2, a trail for slots 0 and 1 when the model has anchors, and a pole tip for slot 0
// even without them.
TEST(DressHeldRigs, SlotExtrasFollowSlotAndHand) {
    struct Case {
        size_t slot;
        uint16_t attach;
        bool anchors, bowstring, trail, pole;
    } cases[] = {
        {2, 2, true, true, false, false},    // a bow in the left hand
        {2, 1, true, false, false, false},   // a gun or crossbow
        {0, 1, true, false, true, true},     // main hand: trail and pole tip
        {1, 2, true, false, true, false},    // off hand: trail only
        {0, 1, false, false, false, true},   // no tip points: no trail
        {3, 11, true, false, false, false},  // a helm
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "slot " << c.slot << " attach " << c.attach);
        RigFixture f;
        auto d = f.model();
        if (c.anchors)
            d.trail_anchors = std::pair{quarnel_assets::m2::StringAnchor{2, glm::vec3(0, 0.1f, 0)},
                                        quarnel_assets::m2::StringAnchor{1, glm::vec3(0, -0.1f, 0)}};
        // Every case has the marker, so the slot is what decides whether a root gets a pole tip.
        d.cch_marker = glm::vec3(0, 0, 3);
        f.add(100, std::move(d));
        f.hold(c.slot, 100, c.attach);
        const engine::Entity r = f.root(c.slot);
        const auto* string = f.w.get<wt::Bowstring>(r);
        // Comparing presence with the flag catches an extra that should not be there as well as a
        // missing one. The null check that follows skips the details for cases that expect none.
        ASSERT_EQ(string != nullptr, c.bowstring);
        if (string) {
            EXPECT_EQ(string->unit, f.u);
            EXPECT_EQ(string->joints[0].joint, 2);
            EXPECT_EQ(string->joints[0].position, glm::vec3(0, 0.1f, 0));
            EXPECT_EQ(string->joints[1].joint, 1);
            // These are the rest positions of the anchors' joints: joint 2 gives (0, 1, 0) + (0,
            // 0.5, 0) + (0, 0, 2) = (0, 1.5, 2), and joint 1 stops at (0, 1.5, 0). The anchors'
            // own 0.1 offsets are not included.
            EXPECT_EQ(string->rest[0], glm::vec3(0, 1.5f, 2));
            EXPECT_EQ(string->rest[1], glm::vec3(0, 1.5f, 0));
        }
        const auto* trail = f.w.get<wt::WeaponTrail>(r);
        ASSERT_EQ(trail != nullptr, c.trail);
        if (trail) {
            EXPECT_FALSE(trail->state.live);
            // Unlike the bowstring's rest points, the trail tips are the anchor positions as
            // given, with no joint rest added.
            EXPECT_EQ(trail->tips[0], glm::vec3(0, 0.1f, 0));
            EXPECT_EQ(trail->tips[1], glm::vec3(0, -0.1f, 0));
        }
        const auto* tip = f.w.get<wt::FishingPoleTip>(r);
        ASSERT_EQ(tip != nullptr, c.pole);
        if (tip) {
            EXPECT_EQ(tip->tip, glm::vec3(0, 0, 3));
        }
    }
}

// Checks which rig an item gets: a palette of its own, a rider that follows the unit's joint, and
// a playing pose. The flexing model gets its pose in slot 2 but not in slot 0, where it is treated
// like any other skinned item. With no palette slot left, even the flexing bow falls back to what
// a rigid item gets.
TEST(DressHeldRigs, RigsByKind) {
    enum Model { Rigid, Skinned, Flexing, Welded };
    // `model`, `slot` and `exhausted` are inputs. The remaining flags are expectations, with
    // `model_bindposes` saying whether the item's palette uses the bind poses handle that came
    // with the model.
    struct Case {
        const char* name;
        Model model;
        size_t slot;
        bool exhausted;
        bool skin, rider, flexes, model_bindposes;
    } cases[] = {
        {"flexing bow", Flexing, 2, false, true, true, true, true},
        {"flexing model in the main hand", Flexing, 0, false, true, true, false, false},
        {"skinned, not flexing", Skinned, 2, false, true, true, false, false},
        {"rigid", Rigid, 2, false, false, false, false, false},
        {"welded billboard", Welded, 0, false, true, false, false, true},
        {"flexing bow, palette exhausted", Flexing, 2, true, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RigFixture f;
        // The welded case also gets a skinned mesh here, since everything except the rigid model
        // does.
        auto d = f.model(c.model != Rigid, c.model == Flexing);
        (*d.parts)[0].batch.alpha_track = std::make_shared<const quarnel_m2::models::mat_anim::AlphaAnim>();
        if (c.model == Welded) {
            d.pivots[1].billboard = quarnel_assets::model::BillboardKind::Spherical;
            (*d.parts)[0].weld_billboard = true;
        }
        f.add(100, std::move(d));
        if (c.exhausted) {
            // Both sources of slots are closed: the list of returned ones is emptied and the next
            // fresh one is put at the limit. This comes after the fixture gave the unit its slot
            // and before root() asks for one for the item.
            auto& pal = *f.w.res_mut<rp::RigPalettes>();
            pal.free_slots.clear();
            pal.next_slot = rp::kSlots;
        }
        // Every case uses attachment 2, which is why the rider below is always expected on the
        // unit's joint 2 with offset (0, 0, 0.2).
        f.hold(c.slot, 100, 2);
        const engine::Entity r = f.root(c.slot);

        const auto* skin = f.w.get<rp::RigSkin>(r);
        ASSERT_EQ(skin != nullptr, c.skin);
        if (skin) {
            EXPECT_EQ(skin->bones, 3u);
            EXPECT_EQ(skin->inverse_bindposes == f.model_ibp, c.model_bindposes);
            // An item's palette must not share the unit's slot, or the two would write over each
            // other's joints.
            EXPECT_NE(skin->slot, f.unit_slot);
        }
        const auto* rider = f.w.get<quarnel_world::rig_rider::RigRider>(r);
        ASSERT_EQ(rider != nullptr, c.rider);
        if (rider) {
            EXPECT_EQ(rider->rig, f.u);
            EXPECT_EQ(rider->joint, 2);
            EXPECT_EQ(rider->offset, glm::vec3(0, 0, 0.2f));
            EXPECT_EQ(rider->slot, skin ? skin->slot : 0);
        }
        if (c.model == Welded) {
            ASSERT_TRUE(f.w.get<quarnel_world::billboard::BillboardJointRig>(r));
            // `skin` can be dereferenced here because the welded case expects one and the fatal
            // assertion above has already confirmed it.
            EXPECT_EQ(skin->joints.size(), 3u);
            EXPECT_EQ(f.under<rp::RigJoint>(r).size(), 1u);  // the top joint; the others hang below it
        }

        EXPECT_EQ(f.w.has<wt::RangedProp>(r), c.flexes);
        EXPECT_EQ(f.w.has<ra::RigPose>(r), c.flexes);
        EXPECT_EQ(f.w.has<engine::AnimationPlayer>(r), c.flexes);
        if (c.flexes) {
            const auto* player = f.w.get<engine::AnimationPlayer>(r);
            // The player is addressed by the clip's node, 4, which model() set, and not by the
            // lookup entry 160.
            ASSERT_TRUE(player->animation(4));
            EXPECT_EQ(player->animation(4)->repeat, engine::RepeatAnimation::forever());
            EXPECT_EQ(f.w.get<wt::RangedProp>(r)->unit, f.u);
            EXPECT_EQ(f.w.get<ra::RigPose>(r)->host, r);
            EXPECT_TRUE(f.w.has<quarnel_assets::model::anims::ModelAnimations>(r));
        }

        // The mesh part: skinned with a palette, tagged with the item's slot or the unit's.
        const auto drawn = f.under<engine::Mesh3d>(r);
        ASSERT_EQ(drawn.size(), 1u);
        const auto& p = (*f.w.res<ent::ItemDisplays>()->models.at(dr::item_model_key(100, kWeapon)).parts)[0];
        // The skinned mesh is right only together with a palette for the item. When the palette is
        // exhausted the part has a skinned mesh but must draw the plain one, tagged with the
        // unit's slot.
        const auto want_mesh = skin && p.skinned_mesh ? *p.skinned_mesh : p.mesh;
        EXPECT_EQ(f.w.get<engine::Mesh3d>(drawn[0])->h, want_mesh);
        EXPECT_EQ(f.tag_slot(drawn[0]), skin ? skin->slot : f.unit_slot);
        const auto* alpha = f.w.get<quarnel_world::doodad_anim::MatAnim>(drawn[0]);
        ASSERT_TRUE(alpha);
        // The alpha track is tied to the item's root just when the item plays its own animation.
        // In all other cases its host must be something other than the root, or unset.
        EXPECT_EQ(alpha->host == std::optional(r), c.flexes);
    }
}

TEST(DressHeldRigs, PartsCarryTheirMirrorAndInteriorLight) {
    for (bool baked : {true, false}) {
        SCOPED_TRACE(baked);
        RigFixture f;
        // The bake centre has to be on the unit before root() runs the attach step, because the
        // expectation below is that the parts pick it up from there.
        if (baked) f.w.insert(f.u, quarnel_world::lighting::interior::BodyBakeCenter{glm::vec3(0, 1.2f, 0)});
        auto d = f.model();
        (*d.parts)[0].variants[1] = f.w.res_mut<mm::MaterialStore>()->add(mm::ModelMaterial{});
        // The handles are copied out now because `d` is moved into the catalog a few lines further
        // down.
        const auto mesh = (*d.parts)[0].mesh;
        const auto material = (*d.parts)[0].material;
        const auto lit = *(*d.parts)[0].variants[1];
        f.add(100, std::move(d));
        f.hold(0, 100, 1);
        const engine::Entity r = f.root(0);
        const auto drawn = f.under<portrait::PortraitRider>(r);
        ASSERT_EQ(drawn.size(), 1u);
        const auto& mirror = *f.w.get<portrait::PortraitRider>(drawn[0]);
        EXPECT_EQ(mirror.mesh, mesh);
        EXPECT_EQ(mirror.material, material) << "the world's own material, not a lit variant";
        EXPECT_EQ(mirror.joint, 2);
        EXPECT_EQ(mirror.attachment, std::optional<uint16_t>(1));
        EXPECT_EQ(mirror.offset, glm::vec3(0.1f, 0, 0));
        const auto* interior = f.w.get<quarnel_world::lighting::interior::InteriorLit>(drawn[0]);
        ASSERT_TRUE(interior);
        EXPECT_EQ(interior->baked_material, lit);
        // The unit's bake centre wins when it has one; otherwise the point is the item model's own
        // body centre, (0, 0.25, 0).
        EXPECT_EQ(interior->bake_point, baked ? glm::vec3(0, 1.2f, 0) : glm::vec3(0, 0.25f, 0));
        // The part is classified by the unit, not by the item's root.
        EXPECT_EQ(f.w.get<quarnel_world::lighting::interior::ClassifiedBy>(drawn[0])->root, f.u);
    }
}

// A held piece's lane is its batch's blend class as it stands: Mod and Mod2x stay themselves.
TEST(DressHeldRigs, PartsTakeTheirBatchsBlendClassAsTheirLane) {
    // A new fixture for each blend class keeps a single drawn part per world, so the part found is
    // the one with this class.
    for (const auto& [blend, lane] : quarnel_app::testing::kBlendClasses) {
        SCOPED_TRACE(int(blend));
        RigFixture f;
        auto d = f.model();
        (*d.parts)[0].batch.flags.blend_mode = blend;
        f.add(100, std::move(d));
        f.hold(0, 100, 1);
        const auto drawn = f.under<mm::ModelPart>(f.root(0));
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(f.w.get<mm::ModelPart>(drawn[0])->cls, mm::PartClass::Creature);
        EXPECT_EQ(f.w.get<mm::ModelPart>(drawn[0])->lane, lane);
    }
}

// Runs once with a rigid item and once with a flexing one. Both carry two emitters, a light and a
// ribbon; what differs is the entity the plain emitter rides and whether the emitters have the
// root as owner.
TEST(DressHeldRigs, EffectsHangUnderTheRoot) {
    namespace pt = quarnel_world::particles;
    for (bool flexing : {false, true}) {
        SCOPED_TRACE(flexing);
        RigFixture f;
        auto d = f.model(flexing, flexing);
        auto framed = emitter(2);
        framed.anchor_kind = 0;
        // The pivot is given in the model file's axes, with z up. It comes out with y up, so (0,
        // 0, 2) is expected on the card as (0, 2, 0); the negative zeros in the logged text come
        // from the same change of axes.
        framed.host_pivot = quarnel_m2::Vec3{0, 0, 2};
        d.emitters = {emitter(1), framed};
        quarnel_assets::m2::ModelLight light;
        light.definition.kind = 1;
        d.lights = {light};
        quarnel_assets::m2::ModelRibbon ribbon;
        ribbon.definition.edges_per_second = 30;
        ribbon.definition.height_above.keys = {{0, 0.5f}};
        ribbon.texture = pt::ImageHandle::fixed(9);
        d.ribbons = {ribbon};
        f.add(100, std::move(d));
        // The flexing run needs slot 2, because a flexing model gets no pose of its own in the
        // main hand.
        const size_t slot = flexing ? 2 : 0;
        const uint16_t attach = flexing ? 2 : 1;
        f.hold(slot, 100, attach);
        engine::Entity r;
        {
            // The capture must be alive while root() attaches the item, as that is when the line
            // is logged. `r` is declared outside the block so that it outlives the capture.
            const quarnel_fixtures::DebugLines lines;
            r = f.root(slot);
            EXPECT_EQ(quarnel_fixtures::log_lines_with(
                          "item fx: display 100 bone 2 rides a Spherical billboard frame (pivot Vec3(-0.0, 2.0, -0.0), chain offset "),
                      1u)
                << "the pivot in its debug form";
        }

        const auto* effects = f.w.get<portrait::PortraitEffects>(r);
        ASSERT_TRUE(effects);
        EXPECT_EQ(effects->emitters.size(), 2u);
        EXPECT_EQ(effects->attachment, std::optional<uint16_t>(attach));
        EXPECT_EQ(effects->joint, 2);
        EXPECT_EQ(effects->offset, f.w.get<dr::BoneAttach>(f.u)->attachments.at(attach).offset);

        std::vector<const pt::ParticleEmitter*> emitters;
        for (auto [e, em] : f.w.query<engine::Entity, const pt::ParticleEmitter&>()) emitters.push_back(&em);
        ASSERT_EQ(emitters.size(), 2u);
        // The query's order is not relied upon: bone 1 marks the plain emitter and bone 2 the
        // framed one. The pointers lead into the world's storage, so nothing may be spawned or
        // inserted while they are in use.
        const pt::ParticleEmitter* plain = emitters[0]->def.bone == 1 ? emitters[0] : emitters[1];
        const pt::ParticleEmitter* on_frame = emitters[0]->def.bone == 1 ? emitters[1] : emitters[0];
        for (const auto* em : emitters) {
            EXPECT_EQ(em->model_entity, std::optional(r));
            EXPECT_FLOAT_EQ(em->scale_factor, 2.0f);  // the unit's scale
            EXPECT_EQ(em->owner == std::optional(r), flexing);
        }
        // A rigid item's emitter rides the root; a flexing one's the joint of the item's own pose.
        ASSERT_TRUE(plain->joint);
        if (flexing) {
            const auto* anchor = f.w.get<ra::RigAnchor>(*plain->joint);
            ASSERT_TRUE(anchor);
            EXPECT_EQ(anchor->rig, r);
            EXPECT_EQ(anchor->joint, 1);
            EXPECT_EQ(f.w.get<engine::ChildOf>(*plain->joint)->parent, r);
        } else {
            EXPECT_EQ(*plain->joint, r);
        }
        // The one on a camera-facing joint rides a frame that follows the root and goes with it.
        ASSERT_TRUE(on_frame->joint);
        // The entity is copied out here so it can still be asked about after the root and its
        // emitters are gone.
        const engine::Entity frame = *on_frame->joint;
        const auto* card = f.w.get<quarnel_world::billboard::BillboardCard>(frame);
        ASSERT_TRUE(card);
        EXPECT_EQ(card->host, std::optional(r));
        EXPECT_EQ(card->pivot, glm::vec3(0, 2, 0));
        EXPECT_EQ(f.w.get<dr::DespawnWith>(frame)->owner, r);

        EXPECT_EQ(f.under<quarnel_world::lighting::global_light::WorldPointLight>(r).size(), 1u);
        size_t ribbons = 0;
        for (auto [e, t] : f.w.query<engine::Entity, const quarnel_world::ribbons::RibbonTrail&>()) {
            ++ribbons;
            EXPECT_EQ(t.parent, std::optional(r));
            EXPECT_EQ(t.owner, std::optional(r));
        }
        EXPECT_EQ(ribbons, 1u);

        // The frame is tied to the root by DespawnWith, so removing the root's tree is followed by
        // the orphan pass, after which the frame must be dead too.
        engine::despawn_recursive(f.w, r);
        dr::despawn_orphans(f.w);
        EXPECT_FALSE(f.w.alive(frame));
    }
}

// Moves a held item from one attachment point to another and checks that everything which had
// copied the old joint, point or offset now has the new one. A copy left behind would keep drawing
// at the old place.
TEST(DressHeldRigs, AMovedItemReseatsItsMirrors) {
    RigFixture f;
    auto d = f.model(true);
    // The second part is a billboard, so the item has both kinds of portrait mirror: a rider for
    // the ordinary part and a billboard for this one.
    auto card = f.part();
    card.billboard = quarnel_assets::model::BillboardInfo{};
    card.billboard->pivot = glm::vec3(0, 0.5f, 0);
    d.parts->push_back(std::move(card));
    d.emitters = {emitter(1)};
    f.add(100, std::move(d));
    // The visual, 7, is non-zero and the same in both hold() calls, so the attachment point is the
    // only change between the two runs. The glow checked at the end is read without a null check.
    f.hold(0, 100, 1, 7);
    const engine::Entity r = f.root(0);
    const auto riders = f.under<portrait::PortraitRider>(r);
    const auto boards = f.under<portrait::PortraitBillboard>(r);
    ASSERT_EQ(riders.size(), 1u);
    ASSERT_EQ(boards.size(), 1u);
    // The billboard's offset is the attachment's (0.1, 0, 0) plus the part's own pivot (0, 0.5,
    // 0).
    EXPECT_EQ(f.w.get<portrait::PortraitBillboard>(boards[0])->offset, glm::vec3(0.1f, 0.5f, 0));

    // Sheathed: attachment 1 (joint 2, +x 0.1) → 32 (joint 1, +y 0.3).
    f.hold(0, 100, 32, 7);
    // The root must be the same entity, moved and not rebuilt. The child lists collected before
    // the move are used again below and depend on that.
    EXPECT_EQ(f.root(0), r);
    const glm::vec3 to(0, 0.3f, 0);
    // The root's parent is the anchor entity for a joint of the unit, so a change of joint means a
    // change of parent as well as of translation.
    const auto* anchor = f.w.get<ra::RigAnchor>(f.w.get<engine::ChildOf>(r)->parent);
    ASSERT_TRUE(anchor);
    EXPECT_EQ(anchor->joint, 1);
    EXPECT_EQ(f.w.get<engine::Transform>(r)->translation, to);

    const auto& rider = *f.w.get<portrait::PortraitRider>(riders[0]);
    EXPECT_EQ(rider.joint, 1);
    EXPECT_EQ(rider.attachment, std::optional<uint16_t>(32));
    EXPECT_TRUE(near(rider.offset, to));
    const auto& board = *f.w.get<portrait::PortraitBillboard>(boards[0]);
    EXPECT_EQ(board.joint, 1);
    EXPECT_EQ(board.attachment, std::optional<uint16_t>(32));
    // The pivot has to survive the move: (0, 0.3, 0) + (0, 0.5, 0) = (0, 0.8, 0). Overwriting the
    // offset with the new attachment's alone would lose it.
    EXPECT_TRUE(near(*board.offset, to + glm::vec3(0, 0.5f, 0)));
    const auto& effects = *f.w.get<portrait::PortraitEffects>(r);
    EXPECT_EQ(effects.joint, 1);
    EXPECT_EQ(effects.attachment, std::optional<uint16_t>(32));
    EXPECT_TRUE(near(effects.offset, to));
    const auto& glow = *f.w.get<dr::ItemGlow>(r);
    EXPECT_EQ(glow.bone, 1);
    EXPECT_EQ(glow.attach, 32);
    EXPECT_TRUE(near(glow.offset, to));
    // The model was built skinned, so the root has a rider, and its seat must follow the move
    // along with the transform.
    const auto& seat = *f.w.get<quarnel_world::rig_rider::RigRider>(r);
    EXPECT_EQ(seat.joint, 1);
    EXPECT_EQ(seat.offset, to);
}

}  // namespace
}  // namespace game_dressing_held_test_file
