// The booth model scene on a world without a GPU: a fixture model file's skeleton and clips, parts
// drawn skinned or static, riders and cards on joint anchors, faded twins, the frozen portrait pose
// against the looping body pose, and the effects on holders.
#include "quarnel_app/game/portrait/booth/scene.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "engine/anim/player.hpp"
#include "engine/assets/asset_app.hpp"
#include "engine/assets/plugin.hpp"
#include "engine/core/env.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/material.hpp"
#include "engine/scene/hierarchy.hpp"
#include "quarnel_app/game/portrait/booths.hpp"
#include "quarnel_app/tests/game/portrait/booth_world.hpp"
#include "quarnel_assets/m2/model.hpp"
#include "quarnel_world/doodad_anim/lanes.hpp"
#include "quarnel_world/doodad_anim/mat_anim.hpp"
#include "quarnel_world/lane/buffer.hpp"
#include "quarnel_world/mesh_tag.hpp"
#include "quarnel_world/particles/emitter.hpp"
#include "quarnel_world/rig_anim/global_seq.hpp"
#include "tests/fixtures/m2_builder.hpp"

namespace quarnel_app::portrait::booth {
namespace {

namespace mm = quarnel_world::model_mat;
namespace ra = quarnel_world::rig_anim;
namespace rp = quarnel_world::rig_palette;
using quarnel_assets::m2::M2Model;
using quarnel_assets::m2::ModelEmitter;
using quarnel_assets::model::anims::ModelAnimations;
using quarnel_fixtures::M2Builder;
using quarnel_fixtures::M2BoneSpec;
using quarnel_fixtures::M2TrackSpec;
using booth_testing::lane_emitter;

// Three joints in a chain; the last is moved by a global sequence whose first key lies away from
// its rest place. One stand sequence.
M2Model fixture_model(engine::World& w) {
    // Builds the model file in memory and runs it through the real loader, so joints, clips and
    // global-sequence tracks reach the tests in the form the booth receives them.
    M2Builder b;
    quarnel_fixtures::M2TextureSpec texture;
    texture.name = "Tex\\Quad.BLP";
    quarnel_fixtures::m2_add_quad(b, {texture});
    // The tip's track points into this list by index, so entry 0 has to exist for global(0) below.
    b.u32_array(quarnel_fixtures::m2_header::global_sequences, {1000});
    M2BoneSpec root, mid, tip;
    mid.parent = 0;
    mid.pivot = {0, 0, 1};
    tip.parent = 1;
    tip.pivot = {0, 0, 2};
    // Sampling at time 0 gives the first key, x = 0.5, and not the rest place.
    // PortraitsFreezeAndBodyBoothsAnimate needs that difference: with a first key of zero a frozen
    // joint and a resting one would look the same.
    tip.translation = M2TrackSpec::vec3({{0, {0.5f, 0, 0}}, {500, {1, 0, 0}}}).global(0);
    b.bones({root, mid, tip});
    b.sequences({quarnel_fixtures::M2SequenceSpec{}});
    // The asset server goes in before the asset types are registered, and the load context below
    // works on its state.
    auto& server = w.insert_resource(engine::AssetServer());
    engine::init_asset<M2Model>(w);
    engine::init_asset<engine::AnimationClip>(w);
    engine::init_asset<engine::AnimationGraph>(w);
    engine::init_asset<engine::SkinnedMeshInverseBindposes>(w);
    engine::init_asset<engine::Image>(w);
    engine::LoadContext ctx(server.state(), "mpq://fixture/booth.m2");
    auto model = quarnel_assets::m2::load_m2_model(b.build(), ctx);
    // A function that returns a value can't use ASSERT, so a failed load is only recorded here and
    // an empty model goes back. The joint count check in SetUp then stops the test before its body
    // runs.
    EXPECT_TRUE(model) << (model ? "" : model.error().to_string());
    return model ? std::move(*model) : M2Model{};
}

// Handles with fixed ids and no asset behind them. The same number gives an equal handle, which is
// enough here because the tests only compare which mesh or material an entity holds.
engine::Handle<engine::Mesh> mesh(uint32_t n) { return engine::Handle<engine::Mesh>::fixed(n); }
MaterialHandle material(uint32_t n) { return MaterialHandle::fixed(n); }

class BoothScene : public ::testing::Test {
protected:
    // These are fatal checks because the test bodies dereference the animations, find(0) and the
    // first global bone without testing them again. A fatal failure in SetUp keeps the body from
    // running.
    void SetUp() override {
        model = fixture_model(w);
        ASSERT_EQ(model.joints.size(), 3u);
        ASSERT_TRUE(model.animations);
        ASSERT_NE(model.animations->find(0), nullptr);
        ASSERT_FALSE(model.animations->global_bones.empty());
        // build dereferences the palettes resource directly, so it must exist before the first rig
        // is spawned.
        w.init_resource<rp::RigPalettes>();
        root = w.spawn(engine::Transform{}, engine::GlobalTransform{});
    }
    // The result points into the fixture's own animations, so model must stay in place for as long
    // as the returned value is used.
    BoothModel rigged() const { return {model.joints, model.inverse_bindposes, &*model.animations}; }

    // Spawns a model on the shared root and applies the commands, so the caller can query the
    // entities at once. The pose is still held in the returned rig and reaches the root only
    // through finish. Passing {} for m gives a model without joints, which is the static case.
    BoothRig build(std::span<const BoothPart> parts, std::span<const BoothRider> riders,
                   std::span<const BoothBillboardSpec> cards, float alpha, const BoothModel& m, bool animate = false,
                   uint16_t grips = 0) {
        engine::Commands commands = w.commands();
        BoothRig rig = spawn_booth_model(commands, *w.res_mut<rp::RigPalettes>(), root, layers, parts, riders, m,
                                         nullptr, animate, grips, cards, alpha);
        // Commands are queued and not run at once. Without the flush the queries after build would
        // not see the new entities.
        w.flush();
        return rig;
    }
    // Finds direct children only, by scanning the ChildOf links. The order is that of the query,
    // so callers compare counts, membership or sorted lists.
    std::vector<engine::Entity> children(engine::Entity parent) {
        std::vector<engine::Entity> out;
        for (auto [e, link] : w.query<engine::Entity, const engine::ChildOf&>())
            if (link.parent == parent) out.push_back(e);
        return out;
    }
    // Looks one level deep: a mesh hung on a joint anchor is not found under the root, only under
    // its anchor.
    std::vector<engine::Entity> drawn_under(engine::Entity parent) {
        std::vector<engine::Entity> out;
        for (engine::Entity e : children(parent))
            if (w.has<engine::Mesh3d>(e)) out.push_back(e);
        return out;
    }
    std::vector<engine::Entity> anchors() {
        std::vector<engine::Entity> out;
        for (engine::Entity e : children(root))
            if (w.has<ra::RigAnchor>(e)) out.push_back(e);
        return out;
    }
    // Searches the whole world, whatever the parent, and copies the entities out first. That lets
    // a caller despawn them while looping over the result.
    template <class C>
    std::vector<engine::Entity> with() {
        std::vector<engine::Entity> out;
        for (auto [e] : w.query<engine::Entity, engine::With<C>>()) out.push_back(e);
        return out;
    }
    uint16_t joint_of(engine::Entity anchor) { return w.get<ra::RigAnchor>(anchor)->joint; }
    // Keeps an entity without a tag (nullopt) apart from one whose tag value is 0.
    std::optional<uint32_t> tag(engine::Entity e) {
        const auto* t = w.get<engine::MeshTag>(e);
        return t ? std::optional(t->v) : std::nullopt;
    }
    MaterialHandle drawn(engine::Entity e) { return w.get<engine::MeshMaterial3d<mm::ModelMaterial>>(e)->h; }

    engine::World w;
    M2Model model;
    engine::Entity root;
    engine::RenderLayers layers = engine::RenderLayers::only(5);
};

// The fade of the booth decides twins, fade sets and tag alpha for every kind of drawn entity.
TEST_F(BoothScene, AlphaChoosesTwinsTagsAndFadeSets) {
    using quarnel_world::mesh_tag::spawn_tag;
    // The first twin is the blend material and the second the prefill, as the FadeMaterials checks
    // at the end of each pass show.
    const BoothTwins twins{material(11), material(12)};
    auto track = std::make_shared<quarnel_m2::models::mat_anim::AlphaAnim>();
    struct Case {
        float alpha;
        bool faded;
    };
    // 1 is the opaque case and 0.5 an ordinary fade. 0 and -1 are the edges: both still count as
    // faded, so twins and fade sets must appear there as well.
    for (const Case c : {Case{1.0f, false}, Case{0.5f, true}, Case{0.0f, true}, Case{-1.0f, true}}) {
        SCOPED_TRACE(c.alpha);
        // The entities are collected before any is despawned, because despawning inside the query
        // loop would change what is being iterated.
        std::vector<engine::Entity> all;
        for (auto [e] : w.query<engine::Entity>()) all.push_back(e);
        for (engine::Entity e : all) w.despawn(e);
        // Resetting the palettes frees the slots taken in the pass before, so the passes don't
        // depend on each other.
        w.init_resource<rp::RigPalettes>() = rp::RigPalettes{};
        // The old root went with everything else, so build needs a new one to hang the model on.
        root = w.spawn(engine::Transform{}, engine::GlobalTransform{});
        // The three parts cover the three ways a part is drawn. The first offers mesh 1 as its
        // static mesh and 101 as its skinned one, and with a palette slot only 101 is spawned.
        const std::vector<BoothPart> parts{
            {mesh(1), material(1), mesh(101), twins, nullptr, false},  // skinned
            {mesh(2), material(2), std::nullopt, twins, track, true},  // static with a track
            {mesh(3), material(3), std::nullopt, {}, nullptr, false},  // static, no twins
        };
        // The rider hangs on joint 1 with an offset of (0, 1, 0). The card below hangs on joint 2
        // and is of kind 3, which is read back at the end of the pass.
        const std::vector<BoothRider> riders{{mesh(4), material(4), twins, {0, 1, 0}, 1}};
        const std::vector<BoothBillboardSpec> cards{{mesh(5), material(5), twins, {0, 0, 1}, 2, 3}};
        const BoothRig rig = build(parts, riders, cards, c.alpha, rigged());
        // Slot 0 is what a rig without a palette slot reports, so the tag checks below would prove
        // nothing about skinning if it came back here.
        ASSERT_NE(rig.palette_slot, 0);
        const uint16_t slot = rig.palette_slot;

        // Entities are looked up by mesh because spawn order is not part of what is tested. Five
        // are expected: three parts, one rider and one card.
        std::map<uint32_t, engine::Entity> by_mesh;
        for (auto [e, m] : w.query<engine::Entity, const engine::Mesh3d&>()) by_mesh[m.h.id().index] = e;
        ASSERT_EQ(by_mesh.size(), 5u);
        // Skinned: drawn with the skinned mesh and tagged with the rig's slot even when opaque.
        const engine::Entity skinned = by_mesh.at(mesh(101).id().index);
        EXPECT_EQ(tag(skinned), spawn_tag(slot, c.alpha));
        EXPECT_TRUE(w.has<rp::RigPart>(skinned));
        // Joints can carry vertices outside the bounds of the unposed mesh, so culling by those
        // bounds could drop a part that is in view.
        EXPECT_TRUE(w.has<engine::NoFrustumCulling>(skinned));
        // The track's part starts at the track's first alpha times the fade.
        const engine::Entity tracked = by_mesh.at(mesh(2).id().index);
        ASSERT_TRUE(w.has<quarnel_world::doodad_anim::MatAnim>(tracked));
        // The start value is read from the component and not assumed. If it is 1, the pass with
        // alpha 0.5 expects the tag for 0.5. The slot in that tag is 0 because the part is not
        // skinned.
        const float first = w.get<quarnel_world::doodad_anim::MatAnim>(tracked)->value;
        EXPECT_EQ(tag(tracked), spawn_tag(0, first * c.alpha));
        EXPECT_TRUE(w.has<BoothMatAlpha>(tracked));
        EXPECT_TRUE(w.has<quarnel_world::doodad_anim::AnimMatPart>(tracked));
        EXPECT_FALSE(w.has<rp::RigPart>(tracked));
        // A plain static part is tagged only while faded, and never with alpha bits 0.
        const engine::Entity plain = by_mesh.at(mesh(3).id().index);
        EXPECT_EQ(tag(plain).has_value(), c.faded);
        if (tag(plain)) {
            // This matters most in the passes with alpha 0 and -1, where the fade alone would
            // leave nothing in those bits.
            EXPECT_NE(*tag(plain) & quarnel_world::mesh_tag::kAlphaMask, 0u);
        }
        // Without a blend twin there is nothing to swap to, so the part keeps material 3 in every
        // pass and its fade shows only in the tag.
        EXPECT_FALSE(w.has<mm::FadeMaterials>(plain));
        EXPECT_EQ(drawn(plain), material(3));
        // Riders and cards carry the slot; twins replace the material only while faded.
        for (const uint32_t m : {4u, 5u}) {
            const engine::Entity e = by_mesh.at(mesh(m).id().index);
            EXPECT_EQ(tag(e), spawn_tag(slot, c.alpha));
            // For the rider this means material 4 at alpha 1, and material 11 at 0.5, 0 and -1.
            EXPECT_EQ(drawn(e), c.faded ? material(11) : material(m));
            EXPECT_EQ(*w.get<engine::RenderLayers>(e), layers);
        }
        // Mesh 3 is left out because its part has no twins. The other four, skinned, tracked,
        // rider and card, follow one rule.
        for (const uint32_t m : {101u, 2u, 4u, 5u}) {
            const engine::Entity e = by_mesh.at(mesh(m).id().index);
            const auto* fade = w.get<mm::FadeMaterials>(e);
            ASSERT_EQ(fade != nullptr, c.faded) << m;
            if (!fade) continue;
            EXPECT_EQ(fade->blend, material(11));
            EXPECT_FALSE(fade->interior_blend);
            EXPECT_EQ(fade->prefill, std::optional(material(12)));
        }
        EXPECT_EQ(w.get<BoothBillboard>(by_mesh.at(mesh(5).id().index))->kind, 3);
    }
}

TEST(BoothInstance, FadeSetsNeedABlendTwinAndAFade) {
    const MaterialHandle base = MaterialHandle::fixed(1), blend = MaterialHandle::fixed(2);
    struct Case {
        float alpha;
        BoothTwins twins;
        bool fades;
    };
    // An alpha of 1 or more gives no fade set even with a blend twin, and a prefill twin alone is
    // not enough at 0.5. An alpha of 0 still fades.
    for (const Case& c : {Case{1.0f, {blend, std::nullopt}, false}, Case{2.0f, {blend, std::nullopt}, false},
                          Case{0.5f, {std::nullopt, blend}, false}, Case{0.5f, {blend, std::nullopt}, true},
                          Case{0.0f, {blend, blend}, true}}) {
        SCOPED_TRACE(c.alpha);
        const auto fade = BoothInstance::fade_materials(c.alpha, base, c.twins);
        ASSERT_EQ(fade.has_value(), c.fades);
        if (!fade) continue;
        EXPECT_EQ(fade->base, base);
        EXPECT_EQ(fade->blend, blend);
        // The prefill is optional and passed on as it is: empty in the 0.5 case that fades, set in
        // the case with alpha 0.
        EXPECT_EQ(fade->prefill, c.twins.prefill);
    }
}

// Hung meshes find their joint's anchor: one past the skeleton is dropped, the last joint is kept,
// and everything on one joint shares one anchor.
TEST_F(BoothScene, RidersAndCardsShareAnchorsAndSkipJointsPastTheSkeleton) {
    // With the fixture's three joints, count is 3: joint 2 is the last valid one, 3 the first past
    // the end, and 0xFFFF lies far outside.
    const uint16_t count = uint16_t(model.joints.size());
    const std::vector<BoothRider> riders{{mesh(1), material(1), {}, {}, count},
                                         {mesh(2), material(1), {}, {0, 1, 0}, uint16_t(count - 1)},
                                         {mesh(3), material(1), {}, {}, uint16_t(count - 1)},
                                         {mesh(4), material(1), {}, {}, 0xFFFF}};
    const std::vector<BoothBillboardSpec> cards{{mesh(5), material(1), {}, {}, count, 0},
                                                {mesh(6), material(1), {}, {}, uint16_t(count - 1), 1}};
    const BoothRig rig = build({}, riders, cards, 1.0f, rigged());
    // Two riders and one card name joint 2, yet one anchor is made. The dropped ones must not
    // leave an empty anchor behind either.
    const auto made = anchors();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(joint_of(made[0]), count - 1);
    ASSERT_TRUE(rig.pose);
    ASSERT_EQ(rig.pose->anchors.size(), 1u);
    // The pose lists the same anchor entity that hangs under the root, not a second one.
    EXPECT_EQ(rig.pose->anchors[0].second, made[0]);
    const auto hung = drawn_under(made[0]);
    ASSERT_EQ(hung.size(), 3u);
    std::vector<uint32_t> meshes;
    for (engine::Entity e : hung) meshes.push_back(w.get<engine::Mesh3d>(e)->h.id().index);
    std::sort(meshes.begin(), meshes.end());
    // Meshes 1, 4 and 5 named joints 3, 0xFFFF and 3, so they are missing. The list was sorted
    // because the query order is not fixed.
    EXPECT_EQ(meshes, (std::vector<uint32_t>{mesh(2).id().index, mesh(3).id().index, mesh(6).id().index}));
    for (engine::Entity e : hung) {
        // The rider's offset becomes its translation relative to the anchor, so it stays in the
        // joint's frame.
        if (w.get<engine::Mesh3d>(e)->h == mesh(2)) {
            EXPECT_EQ(w.get<engine::Transform>(e)->translation, glm::vec3(0, 1, 0));
        }
    }
    EXPECT_EQ(with<BoothBillboard>().size(), 1u);
}

// With every palette slot taken the model is drawn unskinned in its rest pose.
TEST_F(BoothScene, FullPalettesDrawStaticMeshesWithoutRigParts) {
    auto& palettes = *w.res_mut<rp::RigPalettes>();
    // Moving next_slot to the end uses up the palettes without building that many rigs.
    palettes.next_slot = rp::kSlots;
    const std::vector<BoothPart> parts{{mesh(1), material(1), mesh(101), {}, nullptr, false}};
    const std::vector<BoothRider> riders{{mesh(2), material(2), {}, {}, 0}};
    const BoothRig rig = build(parts, riders, {}, 1.0f, rigged());
    EXPECT_EQ(rig.palette_slot, 0);
    EXPECT_FALSE(w.has<rp::RigSkin>(root));
    const auto drawn = drawn_under(root);
    ASSERT_EQ(drawn.size(), 1u);
    // The part offers both meshes. Without a slot the static mesh 1 must be chosen, since 101
    // depends on palette data that this rig doesn't have.
    EXPECT_EQ(w.get<engine::Mesh3d>(drawn[0])->h, mesh(1));
    EXPECT_FALSE(w.has<rp::RigPart>(drawn[0]));
    EXPECT_FALSE(w.has<engine::MeshTag>(drawn[0]));
    // Anchors don't depend on a palette slot: the rider still hangs on joint 0. It has no tag,
    // because there is neither a slot nor a fade to carry.
    ASSERT_EQ(anchors().size(), 1u);
    const auto rider = drawn_under(anchors()[0]);
    ASSERT_EQ(rider.size(), 1u);
    EXPECT_FALSE(w.has<engine::MeshTag>(rider[0]));
}

TEST_F(BoothScene, ASlotIsMirroredForTheBoothScene) {
    // Copied before build, so the check below can show that one rig raises the version by exactly
    // one.
    const uint64_t before = w.res<rp::RigPalettes>()->mirror_origin_version;
    const BoothRig rig = build({}, {}, {}, 1.0f, rigged());
    ASSERT_NE(rig.palette_slot, 0);
    const auto& palettes = *w.res<rp::RigPalettes>();
    EXPECT_EQ(palettes.mirrored[rig.palette_slot], 1);
    EXPECT_EQ(palettes.mirror_origin_version, before + 1);
    EXPECT_EQ(w.get<rp::RigSkin>(root)->slot, rig.palette_slot);
}

// A portrait holds still: global-sequence joints at their first key, Stand paused at its start. A
// body booth loops Stand, drives the global sequences and plays the grips it holds.
TEST_F(BoothScene, PortraitsFreezeAndBodyBoothsAnimate) {
    const auto& bone = model.animations->global_bones.front();
    ASSERT_TRUE(bone.translation);
    const engine::AnimationNodeIndex stand = model.animations->find(0)->node;
    // A copy, so the grip nodes can be set without touching the fixture. It must outlive the
    // builds, because with_grips holds a pointer to it.
    auto animations = *model.animations;
    animations.right_grip_node = 40;
    animations.left_grip_node = 41;
    const BoothModel with_grips{model.joints, model.inverse_bindposes, &animations};
    struct Case {
        bool animate;
        uint16_t grips;
        std::vector<engine::AnimationNodeIndex> playing;
    };
    // In the grips value 0x0001 adds the right grip (node 40) and 0x0100 the left one (node 41),
    // so 0x0101 plays both beside Stand. The portrait case still has Stand in its player, only
    // paused.
    for (const Case& c : {Case{false, 0, {stand}}, Case{true, 0x0001, {stand, 40}}, Case{true, 0x0100, {stand, 41}},
                          Case{true, 0x0101, {stand, 40, 41}}}) {
        SCOPED_TRACE(c.animate);
        BoothRig rig = build({}, {}, {}, 1.0f, with_grips, c.animate, c.grips);
        ASSERT_TRUE(rig.pose);
        const glm::vec3 frozen = bone.translation->sample(0.0f);
        const glm::vec3 rest = model.joints[bone.joint].rest_translation;
        // Guards the next check: were the two places equal, it would pass whichever pose was
        // chosen.
        ASSERT_NE(frozen, rest);
        // A body booth starts at the rest place, since the drive on the root is what moves the
        // joint later. A portrait has no drive, so the first key has to be written into the pose
        // now.
        EXPECT_EQ(rig.pose->locals[bone.joint].translation, c.animate ? rest : frozen);
        EXPECT_EQ(w.has<ra::GlobalSeqDrive>(root), c.animate);
        const auto* player = w.get<engine::AnimationPlayer>(root);
        ASSERT_NE(player, nullptr);
        std::vector<engine::AnimationNodeIndex> playing;
        for (const auto& [node, a] : player->playing_animations()) playing.push_back(node);
        EXPECT_EQ(playing, c.playing);
        const auto* a = player->animation(stand);
        EXPECT_EQ(a->paused, !c.animate);
        EXPECT_EQ(a->seek_time, 0.0f);
        EXPECT_EQ(a->repeat, engine::RepeatAnimation::forever());
        for (const auto grip : {engine::AnimationNodeIndex(40), engine::AnimationNodeIndex(41)}) {
            // A grip that is not played in this case gives null and is skipped; the list of
            // playing nodes has already shown which ones belong.
            if (const auto* g = player->animation(grip)) {
                EXPECT_EQ(g->weight, 8.0f);
            }
        }
        EXPECT_EQ(w.get<engine::AnimationGraphHandle>(root)->h, animations.graph);
        ASSERT_TRUE(w.has<ModelAnimations>(root));
        EXPECT_EQ(w.get<ModelAnimations>(root)->right_grip_node, 40u);
        // finish takes the commands by reference, which a temporary can't bind to, and
        // dereferencing the pointer gives it an object that lives to the end of the statement.
        // Finishing here also makes the next case rebuild on a root that already carries a pose.
        std::move(rig).finish(*std::make_unique<engine::Commands>(w.commands()));
        w.flush();
    }
}

TEST_F(BoothScene, WithoutAnimationsThereIsAPoseButNoPlayer) {
    // The clips and the global-sequence bones both come from the animations, so without them there
    // is nothing to play or drive, even with animate set.
    BoothRig rig = build({}, {}, {}, 1.0f, {model.joints, model.inverse_bindposes, nullptr}, true);
    EXPECT_TRUE(rig.pose);
    EXPECT_FALSE(w.has<engine::AnimationPlayer>(root));
    EXPECT_FALSE(w.has<ra::GlobalSeqDrive>(root));
    EXPECT_FALSE(w.has<ModelAnimations>(root));
    // Without a stand clip the rigged model stays at rest: no player either.
    ModelAnimations no_stand = *model.animations;
    // Only the clips are removed. The joints and the rest of the animations stay, so a missing
    // player can be put down to the missing Stand clip.
    no_stand.clips.clear();
    rig = build({}, {}, {}, 1.0f, {model.joints, model.inverse_bindposes, &no_stand}, true);
    EXPECT_FALSE(w.has<engine::AnimationPlayer>(root));
}

// finish puts the pose with its marker on the root; a rebuild on the same root strips what the
// previous one left before it adds its own.
TEST_F(BoothScene, FinishInsertsThePoseAndARebuildStartsClean) {
    {
        BoothRig rig = build({}, {}, {}, 1.0f, rigged(), true);
        engine::Commands commands = w.commands();
        std::move(rig).finish(commands);
        w.flush();
    }
    EXPECT_TRUE(w.has<ra::RigPose>(root));
    EXPECT_TRUE(w.has<StageRig>(root));
    EXPECT_TRUE(w.has<ra::GlobalSeqDrive>(root));
    // Inserted by hand so that the rebuild has this component to strip too.
    w.insert(root, ra::AnimParked{});
    const uint16_t first_slot = w.get<rp::RigSkin>(root)->slot;

    // This rig has no animations and is not finished before the checks. It therefore adds none of
    // the listed components itself, and whatever is found on the root must be left over from the
    // first rig.
    BoothRig rig = build({}, {}, {}, 1.0f, {model.joints, model.inverse_bindposes, nullptr});
    for (const bool left : {w.has<ra::RigPose>(root), w.has<StageRig>(root), w.has<ra::AnimParked>(root),
                            w.has<engine::AnimationPlayer>(root), w.has<engine::AnimationGraphHandle>(root),
                            w.has<ModelAnimations>(root), w.has<ra::GlobalSeqDrive>(root)})
        EXPECT_FALSE(left);
    // The palette skin is the exception: this model still has joints, so the rebuild puts a skin
    // with a valid slot back on the root.
    ASSERT_TRUE(w.has<rp::RigSkin>(root));
    EXPECT_NE(w.get<rp::RigSkin>(root)->slot, 0);
    (void)first_slot;

    // A static model's finish leaves the root alone.
    rig = build({}, {}, {}, 1.0f, {});
    engine::Commands commands = w.commands();
    std::move(rig).finish(commands);
    w.flush();
    EXPECT_FALSE(w.has<ra::RigPose>(root));
    EXPECT_FALSE(w.has<StageRig>(root));
    EXPECT_FALSE(w.has<rp::RigSkin>(root));
}

TEST_F(BoothScene, AStaticModelDrawsItsPartsAndHangsNothing) {
    auto track = std::make_shared<quarnel_m2::models::mat_anim::AlphaAnim>();
    const std::vector<BoothPart> parts{{mesh(1), material(1), mesh(101), {}, nullptr, false},
                                       {mesh(2), material(2), std::nullopt, {}, track, false}};
    const std::vector<BoothRider> riders{{mesh(3), material(3), {}, {}, 0}};
    const std::vector<BoothBillboardSpec> cards{{mesh(4), material(4), {}, {}, 0, 0}};
    // Without joints even joint 0 lies past the skeleton, so the rider and the card are dropped,
    // and part 1 is drawn with mesh 1 although it offers a skinned mesh.
    BoothRig rig = build(parts, riders, cards, 1.0f, {});
    EXPECT_FALSE(rig.pose);
    EXPECT_EQ(rig.palette_slot, 0);
    EXPECT_EQ(rig.root, root);
    const auto drawn = drawn_under(root);
    ASSERT_EQ(drawn.size(), 2u);
    for (engine::Entity e : drawn) {
        EXPECT_FALSE(w.has<rp::RigPart>(e));
        // At alpha 1 only the part with an alpha track is tagged, because its alpha can change
        // later. The plain part stays untagged.
        EXPECT_EQ(w.has<engine::MeshTag>(e), w.get<engine::Mesh3d>(e)->h == mesh(2));
    }
    // Counts the whole world, so a rider or card spawned under some other parent would show up
    // too.
    EXPECT_EQ(with<engine::Mesh3d>().size(), 2u);
    EXPECT_FALSE(w.has<engine::AnimationPlayer>(root));

    // Effects have nothing to hang on; the model's own emitters fall back to the root, a billboard
    // host at its pivot.
    engine::env::ScopedEnv env({});
    const std::vector<BoothEffects> effects{{{lane_emitter(0)}, {}, 0}};
    const quarnel_world::lane::LightBuffer light;
    engine::Commands commands = w.commands();
    const SpawnedEffects none = spawn_booth_effects(commands, rig, layers, &light, effects, 1.0f);
    // The second emitter has a billboard host, so it gets a card of its own: two emitters but one
    // holder.
    const SpawnedEffects own = spawn_booth_own_emitters(commands, rig, root, layers, light,
                                                        std::vector{lane_emitter(0), lane_emitter(0, 1, 2)});
    w.flush();
    EXPECT_EQ(none.emitters, 0u);
    EXPECT_EQ(none.billboard_holders, 0u);
    EXPECT_EQ(own.emitters, 2u);
    EXPECT_EQ(own.billboard_holders, 1u);
    const auto cards_made = with<BoothBillboard>();
    ASSERT_EQ(cards_made.size(), 1u);
    EXPECT_EQ(w.get<engine::ChildOf>(cards_made[0])->parent, root);
    EXPECT_EQ(w.get<engine::Transform>(cards_made[0])->translation, glm::vec3(-5, 6, -4));
    const auto emitters = with<quarnel_world::particles::ParticleEmitter>();
    ASSERT_EQ(emitters.size(), 2u);
    for (engine::Entity e : emitters) {
        EXPECT_EQ(w.get<engine::ChildOf>(e)->parent, root);
        EXPECT_TRUE(w.has<quarnel_world::lane::EffectLightOverride>(e));
        const auto& p = *w.get<quarnel_world::particles::ParticleEmitter>(e);
        // The joint is the entity whose frame an emitter follows: the root for the plain emitter,
        // the card for the hosted one.
        EXPECT_TRUE(p.joint == root || p.joint == cards_made[0]);
    }
}

// Effects of attachments ride a holder at their joint's anchor: billboard hosts get a card holder
// at the host pivot, refused emitters are not counted, and the booth light and fade go along.
TEST_F(BoothScene, EffectsHangOnHoldersAtTheirJoints) {
    engine::env::ScopedEnv env({});
    ModelEmitter refused = lane_emitter(1);
    // An emitter without a texture is refused, which is what the count below relies on.
    refused.texture.reset();
    const uint16_t count = uint16_t(model.joints.size());
    // The first group sits on joint 1 with offset (0, 0, 1) and holds a plain emitter, one hosted
    // by a billboard of kind 2, and the refused one. The second group names joint 3, past the
    // skeleton, and is dropped whole. That leaves two emitters and one card.
    const std::vector<BoothEffects> effects{{{lane_emitter(1), lane_emitter(1, 2, 1), refused}, {0, 0, 1}, 1},
                                            {{lane_emitter(1)}, {}, count}};
    struct Case {
        bool lit;
        float alpha;
    };
    for (const Case c : {Case{true, 1.0f}, Case{false, 1.0f}, Case{true, 0.5f}}) {
        SCOPED_TRACE(::testing::Message() << c.lit << " " << c.alpha);
        // The root is kept between cases, so the emitters and anchors of the last pass are removed
        // by hand. Otherwise anchors() would find the old one as well.
        for (engine::Entity e : with<quarnel_world::particles::ParticleEmitter>()) w.despawn(e);
        for (engine::Entity e : children(root)) w.despawn(e);
        // The model itself is always built opaque. A ModelFade on the holder can therefore only
        // come from the alpha given to the effects.
        BoothRig rig = build({}, {}, {}, 1.0f, rigged());
        const quarnel_world::lane::LightBuffer light;
        engine::Commands commands = w.commands();
        const SpawnedEffects spawned = spawn_booth_effects(commands, rig, layers, c.lit ? &light : nullptr, effects, c.alpha);
        w.flush();
        EXPECT_EQ(spawned.emitters, 2u);
        EXPECT_EQ(spawned.billboard_holders, 1u);
        const auto made = anchors();
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(joint_of(made[0]), 1);
        const auto holders = children(made[0]);
        // The emitters of a group share one holder, and the group's offset is applied there once.
        ASSERT_EQ(holders.size(), 1u);
        const engine::Entity holder = holders[0];
        EXPECT_EQ(w.get<engine::Transform>(holder)->translation, glm::vec3(0, 0, 1));
        EXPECT_EQ(*w.get<engine::RenderLayers>(holder), layers);
        EXPECT_EQ(w.has<mm::ModelFade>(holder), c.alpha < 1.0f);
        std::vector<engine::Entity> cards, emitters;
        for (engine::Entity e : children(holder))
            (w.has<BoothBillboard>(e) ? cards : emitters).push_back(e);
        ASSERT_EQ(cards.size(), 1u);
        EXPECT_EQ(w.get<BoothBillboard>(cards[0])->kind, 2);
        // The card is placed at the host's pivot relative to the holder. In
        // OwnEmittersFollowTheirJoints it sits at zero instead, because there it hangs on the host
        // joint's own anchor.
        EXPECT_EQ(w.get<engine::Transform>(cards[0])->translation, glm::vec3(-5, 6, -4));
        ASSERT_EQ(emitters.size(), 2u);
        for (engine::Entity e : emitters) {
            const auto& p = *w.get<quarnel_world::particles::ParticleEmitter>(e);
            // Both emitters name the holder as anchor and model. Only the frame they follow
            // differs: the holder for the plain one, the card for the hosted one.
            EXPECT_EQ(p.anchor_entity, holder);
            EXPECT_EQ(p.model_entity, holder);
            EXPECT_TRUE(p.joint == holder || p.joint == cards[0]);
            EXPECT_EQ(w.has<quarnel_world::lane::EffectLightOverride>(e), c.lit);
            EXPECT_EQ(*w.get<engine::RenderLayers>(e), layers);
        }
    }
}

// A rigged model's own emitters: a billboard host rides its joint's anchor, a plain emitter its own
// joint's anchor; a joint past the skeleton falls back to the root.
TEST_F(BoothScene, OwnEmittersFollowTheirJoints) {
    engine::env::ScopedEnv env({});
    const uint16_t count = uint16_t(model.joints.size());
    BoothRig rig = build({}, {}, {}, 1.0f, rigged());
    const quarnel_world::lane::LightBuffer light;
    engine::Commands commands = w.commands();
    // The emitters are a plain one on joint 2, one on joint 0 hosted by a billboard on joint 1,
    // and one on joint 3, which doesn't exist. All three are spawned, unlike an attachment's
    // effects, which are dropped past the skeleton.
    const SpawnedEffects spawned = spawn_booth_own_emitters(
        commands, rig, root, layers, light, std::vector{lane_emitter(2), lane_emitter(0, 1, 1), lane_emitter(count)});
    w.flush();
    EXPECT_EQ(spawned.emitters, 3u);
    EXPECT_EQ(spawned.billboard_holders, 1u);
    std::map<uint16_t, engine::Entity> by_joint;
    for (engine::Entity a : anchors()) by_joint[joint_of(a)] = a;
    // Anchors are made for joints 1 and 2 only. The hosted emitter follows its card, so its own
    // joint 0 needs none, and joint 3 falls back to the root.
    ASSERT_EQ(by_joint.size(), 2u);
    ASSERT_TRUE(by_joint.contains(1) && by_joint.contains(2));
    const auto cards = with<BoothBillboard>();
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(w.get<engine::ChildOf>(cards[0])->parent, by_joint.at(1));
    EXPECT_EQ(w.get<engine::Transform>(cards[0])->translation, glm::vec3(0.0f));
    std::vector<engine::Entity> frames;
    for (engine::Entity e : with<quarnel_world::particles::ParticleEmitter>()) {
        // Every emitter is a child of the root, whatever it follows; the joint field alone ties it
        // to an anchor or a card.
        EXPECT_EQ(w.get<engine::ChildOf>(e)->parent, root);
        EXPECT_TRUE(w.has<quarnel_world::lane::EffectLightOverride>(e));
        frames.push_back(*w.get<quarnel_world::particles::ParticleEmitter>(e)->joint);
    }
    // Both lists are sorted because neither the query order nor the order of the entity ids is
    // fixed.
    std::sort(frames.begin(), frames.end());
    std::vector<engine::Entity> want{by_joint.at(2), cards[0], root};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(frames, want);
}

}  // namespace
}  // namespace quarnel_app::portrait::booth
