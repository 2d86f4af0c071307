// Effect models instanced under a root (joints, first or preferred clip, parts, cards, ground
// decals, emitters, ribbons, own tinted materials and their curves, the life state by life kind),
// and enchantment glows hung on an item with their portrait mirrors.
#include <gtest/gtest.h>

#include "quarnel_app/tests/game/entities/fx_resources.hpp"

#include <chrono>

#include "engine/anim/player.hpp"
#include "engine/assets/assets.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/command_queue.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/dressing/glows.hpp"
#include "quarnel_app/game/dressing/types.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/game/entities/spell_fx.hpp"
#include "quarnel_app/game/entities/spell_fx_instances.hpp"
#include "quarnel_assets/m2/model.hpp"
#include "quarnel_assets/mpq_source.hpp"
#include "quarnel_app/game/portrait/parts.hpp"
#include "quarnel_world/billboard.hpp"
#include "engine/anim/clip.hpp"
#include "engine/anim/graph.hpp"
#include "engine/assets/asset_app.hpp"
#include "engine/assets/server.hpp"
#include "quarnel_world/doodad_anim/lanes.hpp"
#include "quarnel_world/lane/ground_fx.hpp"
#include "quarnel_world/mat_anim_table.hpp"
#include "quarnel_world/model_mat/fade.hpp"
#include "quarnel_world/model_mat/parked.hpp"
#include "quarnel_world/particles/emitter.hpp"
#include "quarnel_world/placements/forms.hpp"
#include "quarnel_world/ribbons/trail.hpp"
#include "quarnel_world/rig_palette.hpp"
#include "quarnel_world/tests/emitter_fixture.hpp"
#include "tests/fixtures/dbc_writer.hpp"
#include "tests/fixtures/m2_builder.hpp"
#include "tests/fixtures/memory_chain.hpp"
#include "tests/fixtures/table_rows.hpp"

namespace game_entities_spell_fx_test_file {

namespace {

namespace dr = quarnel_app::dressing;
namespace ent = quarnel_app::entities;
namespace fx = quarnel_app::entities::spell_fx;
namespace mm = quarnel_world::model_mat;
using ent::display::DisplayModel;
using ent::display::EntityPart;

// A world with the effect resources and helpers that look at it from outside. The tests call the
// attaching function directly, without units, kit messages or a schedule.
struct FxFixture {
    engine::World w;

    FxFixture() {
        fx::testing::insert_fx_resources(w);
    }

    // The material has no texture, so a part that is to be projected onto the ground must be given
    // one first; otherwise no decal comes of it.
    EntityPart part() {
        EntityPart p;
        p.mesh = w.res_mut<engine::Assets<engine::Mesh>>()->add(engine::Mesh{});
        p.material = w.res_mut<mm::MaterialStore>()->add(mm::ModelMaterial{});
        p.batch.submesh = std::make_shared<const quarnel_m2::models::types::RenderSubmesh>();
        return p;
    }

    // Two joints; a plain part with a colour curve (red to blue over a second), a card on joint 1,
    // an emitter and a ribbon on joint 1; clip 0 (not looping) is the idle clip.
    DisplayModel effect() {
        DisplayModel d;
        d.parts = std::vector<EntityPart>{part(), part()};
        auto curve = std::make_shared<quarnel_m2::models::key_anim::KeyAnim<quarnel_m2::Vec3>>();
        curve->keys = {{0.0f, {1, 0, 0}}, {1.0f, {0, 0, 1}}};
        // The curve repeats after one second, so half a second after the spawn it stands between
        // the two keys, at (0.5, 0, 0.5).
        curve->loop_len = 1.0f;
        (*d.parts)[0].batch.colour_global = curve;
        quarnel_assets::model::BillboardInfo card;
        // The card is bound to joint 1 with a pivot half a unit up. Both show up again later: the
        // joint as the card's host, the pivot as an addition to the portrait offset.
        card.bone = 1;
        card.pivot = glm::vec3(0, 0.5f, 0);
        (*d.parts)[1].billboard = card;
        quarnel_assets::model::ModelJoint root_joint, tip;
        tip.rest_translation = glm::vec3(0, 1, 0);
        tip.parent = 0;
        d.pivots = {root_joint, tip};
        quarnel_assets::model::anims::ModelAnimations anims;
        anims.clips.resize(2);
        anims.clips[0].animation_id = 0;
        anims.clips[0].node = 3;
        // The two clips have different sequences, 5 and 1, so an emitter's sequence tells which
        // clip it was set up for.
        anims.clips[0].sequence = 5;
        anims.clips[1].animation_id = 158;
        anims.clips[1].node = 4;
        anims.clips[1].sequence = 1;
        d.animations = anims;

        auto em = quarnel_world::test_fixtures::steady_emitter(1);
        // The emitter still rides joint 1, as the first test checks, so this value is not what
        // chooses its joint.
        em.anchor_bone = 0;
        d.emitters = {em};
        quarnel_assets::m2::ModelRibbon rb;
        rb.definition.edges_per_second = 30;
        rb.definition.height_above.keys = {{0, 1.0f}};
        rb.definition.edge_lifetime = 1;
        rb.definition.bone = 1;
        rb.texture = quarnel_world::particles::ImageHandle::fixed(9);
        d.ribbons = {rb};
        return d;
    }

    // Runs the attaching function the way a system would, through a command queue. The spawn time
    // is fixed at 2.0, which is what the tests find as the start of a tint curve and the birth of
    // a decal.
    bool attach(engine::Entity root, const DisplayModel& model, std::optional<engine::Entity> owner, uint8_t life,
                bool ground_level = false, std::optional<uint16_t> preferred = std::nullopt) {
        auto res = fx::FxResources::of(w);
        engine::CommandQueue queue;
        engine::Commands cmds(w, queue);
        const bool done = fx::attach_effect_visuals(cmds, root, model, 2.0f, ground_level, owner, life, res, preferred);
        // What was queued appears in the world only here, so nothing can be checked before this
        // call. The queue is applied after a refusal too, so anything queued by then would show up
        // in the test.
        queue.apply(w);
        return done;
    }

    // Finds direct children only. Joints hang under one another, so a deeper joint takes a second
    // call on its parent.
    std::vector<engine::Entity> under(engine::Entity parent) {
        std::vector<engine::Entity> out;
        for (auto [e, up] : w.query<engine::Entity, const engine::ChildOf&>())
            if (up.parent == parent) out.push_back(e);
        return out;
    }
    // Looks through the whole world, not below one root. Cards, emitters and ribbons stand outside
    // the hierarchy, so this is the way to find them; with several effects in one world the counts
    // add up.
    template <class C>
    std::vector<engine::Entity> with() {
        std::vector<engine::Entity> out;
        for (auto [e] : w.query<engine::Entity, engine::With<C>>()) out.push_back(e);
        return out;
    }
};

// Attaches without a life kind, as a glow does, and then follows each piece of the model to the
// entity that must carry it. The same world is used on for a model without joints and for one that
// is still loading.
TEST(FxAttach, AnEffectModelIsInstancedUnderItsRoot) {
    FxFixture f;
    const auto model = f.effect();
    const auto owner = f.w.spawn(engine::Transform{});
    const auto root = f.w.spawn(engine::Transform{}, engine::GlobalTransform{});
    ASSERT_TRUE(f.attach(root, model, owner, fx::kNoLife));

    ASSERT_TRUE(f.w.get<mm::ParentModel>(root));
    EXPECT_EQ(f.w.get<mm::ParentModel>(root)->e, owner);
    // The idle clip plays once (it does not loop); a glow's root has no life cycle.
    const auto* player = f.w.get<engine::AnimationPlayer>(root);
    ASSERT_TRUE(player);
    ASSERT_TRUE(player->animation(3));
    EXPECT_EQ(player->animation(3)->repeat, engine::RepeatAnimation::never());
    EXPECT_FALSE(f.w.has<fx::FxAnimLife>(root));
    EXPECT_FALSE(f.w.has<quarnel_assets::model::anims::ModelAnimations>(root));

    // Joints, animated by the root's player; the plain part beside them; the card and the effects
    // stand outside the hierarchy and follow joint 1.
    std::vector<engine::Entity> joints, meshes;
    for (engine::Entity c : f.under(root))
        (f.w.has<quarnel_world::rig_palette::RigJoint>(c) ? joints : meshes).push_back(c);
    ASSERT_EQ(joints.size(), 1u);  // joint 1 hangs under joint 0
    ASSERT_EQ(f.under(joints[0]).size(), 1u);
    const engine::Entity tip = f.under(joints[0])[0];
    // The joint is animated by the player on the root, not by one of its own; without this target
    // the clip would play and move nothing.
    EXPECT_EQ(f.w.get<engine::AnimationTarget>(tip)->player, root);
    ASSERT_EQ(meshes.size(), 1u);
    EXPECT_EQ(f.w.get<engine::Mesh3d>(meshes[0])->h, (*model.parts)[0].mesh);

    const auto cards = f.with<quarnel_world::billboard::BillboardCard>();
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(f.w.get<quarnel_world::billboard::BillboardCard>(cards[0])->host, tip);
    EXPECT_EQ(f.w.get<engine::MeshMaterial3d<mm::ModelMaterial>>(cards[0])->h, (*model.parts)[1].material);
    const auto emitters = f.with<quarnel_world::particles::ParticleEmitter>();
    ASSERT_EQ(emitters.size(), 1u);
    const auto& em = *f.w.get<quarnel_world::particles::ParticleEmitter>(emitters[0]);
    EXPECT_EQ(em.joint, tip);
    EXPECT_EQ(em.sequence, 5u) << "without a life cycle the emitter runs the idle clip's sequence";
    // With an owner the emitter is not kept once orphaned; without one it is, as the life kind
    // test shows.
    EXPECT_FALSE(em.keep_when_orphaned);
    const auto ribbons = f.with<quarnel_world::ribbons::RibbonTrail>();
    ASSERT_EQ(ribbons.size(), 1u);
    EXPECT_EQ(f.w.get<quarnel_world::ribbons::RibbonTrail>(ribbons[0])->parent, tip);

    // Without joints an emitter rides the root where the model puts it.
    auto flat = f.effect();
    flat.pivots.clear();
    flat.emitters[0].definition.position = {1, 2, 3};
    const auto flat_root = f.w.spawn(engine::Transform{}, engine::GlobalTransform{});
    ASSERT_TRUE(f.attach(flat_root, flat, owner, fx::kNoLife));
    std::vector<std::array<float, 3>> on_root;
    // The first effect's emitter is still in this world, so the query is narrowed to emitters that
    // ride the new root.
    for (auto [p] : f.w.query<const quarnel_world::particles::ParticleEmitter&>())
        if (p.joint == flat_root) on_root.push_back({p.def.position[0], p.def.position[1], p.def.position[2]});
    EXPECT_EQ(on_root, (std::vector<std::array<float, 3>>{{1.0f, 2.0f, 3.0f}}));

    // A model still loading attaches nothing.
    const auto later = f.w.spawn(engine::Transform{});
    // The refusal must leave the root untouched, so that a caller can try again with the same root
    // once the model is there.
    EXPECT_FALSE(f.attach(later, ent::display::empty_shell(), owner, fx::kNoLife));
    EXPECT_FALSE(f.w.has<mm::ParentModel>(later));
    EXPECT_TRUE(f.under(later).empty());
}

TEST(FxAttach, TheLifeKindArmsTheLifeCycleAndTheRepeat) {
    struct Case {
        uint8_t life;
        bool looping_clip;
        bool life_state;
        bool parked;
        bool forever;
    };
    // The last two columns come from different sources. Without a life kind the clip's own loop
    // flag decides the repeat. With one the flag is off in all three cases, so the endless repeat
    // of kind 2 comes from the kind alone. Kinds 0 and 2 start parked; kind 1 does not, as it
    // still has its first pass to finish.
    const Case cases[] = {
        {fx::kNoLife, false, false, false, false},
        {fx::kNoLife, true, false, false, true},
        {0, false, true, true, false},
        {1, false, true, false, false},
        {2, false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "life " << int(c.life) << " looping " << c.looping_clip);
        FxFixture f;
        auto model = f.effect();
        model.animations->clips[0].flag = c.looping_clip ? 1 : 0;
        const auto root = f.w.spawn(engine::Transform{});
        ASSERT_TRUE(f.attach(root, model, std::nullopt, c.life));
        EXPECT_FALSE(f.w.has<mm::ParentModel>(root));
        const auto* life = f.w.get<fx::FxAnimLife>(root);
        ASSERT_EQ(life != nullptr, c.life_state);
        // The clips are copied onto the root only along with a life state, since advancing it has
        // to look up the hold and the death clip there.
        EXPECT_EQ(f.w.has<quarnel_assets::model::anims::ModelAnimations>(root), c.life_state);
        if (life) {
            EXPECT_EQ(*life, (fx::FxAnimLife{c.parked, 3}));
        }
        const auto* play = f.w.get<engine::AnimationPlayer>(root)->animation(3);
        ASSERT_TRUE(play);
        EXPECT_EQ(play->repeat.kind == engine::RepeatAnimation::Forever, c.forever);
        // With a life cycle the emitter follows the root's player; without an owner it lets its
        // last particles finish.
        const auto* em = f.w.get<quarnel_world::particles::ParticleEmitter>(
            f.with<quarnel_world::particles::ParticleEmitter>().at(0));
        // With this owner the emitter can change its sequence when the life cycle moves to another
        // clip; without a life cycle there is nothing to follow.
        EXPECT_EQ(em->owner, c.life_state ? std::optional(root) : std::nullopt);
        EXPECT_TRUE(em->keep_when_orphaned);
    }
}

TEST(FxAttach, ATintedPartDrawsItsOwnCopyAndTheCurvePlaysIntoIt) {
    FxFixture f;
    const auto model = f.effect();
    // Two roots from one model, at the same spawn time. If they shared a material, each curve
    // would write into the other's colour.
    const auto a = f.w.spawn(engine::Transform{}), b = f.w.spawn(engine::Transform{});
    ASSERT_TRUE(f.attach(a, model, std::nullopt, fx::kNoLife));
    ASSERT_TRUE(f.attach(b, model, std::nullopt, fx::kNoLife));
    // Returns the material of the first direct child that has one. That is the plain part, because
    // joints carry no material and the card is not a child of the root.
    auto drawn = [&](engine::Entity root) {
        for (engine::Entity c : f.under(root))
            if (const auto* m = f.w.get<engine::MeshMaterial3d<mm::ModelMaterial>>(c)) return m->h;
        return mm::MaterialHandle{};
    };
    const auto ma = drawn(a), mb = drawn(b);
    EXPECT_NE(ma.id(), (*model.parts)[0].material.id());
    EXPECT_NE(ma.id(), mb.id()) << "each instance's colour runs from its own spawn";
    // The running curves are filed by the id of the material they write to, so one entry for each
    // copy is expected and none for the model's shared material.
    auto& tints = f.w.res_mut<fx::FxTintAnims>()->running;
    ASSERT_EQ(tints.size(), 2u);
    EXPECT_EQ(tints.at(ma.id()).start, 2.0f);
    const auto& store = *f.w.res<mm::MaterialStore>();
    // The colour of the curve's first key is already in the material after attaching, so the
    // effect is not drawn untinted before the first tick.
    EXPECT_EQ(store.get(ma)->ext.tint, glm::vec4(1, 0, 0, 0));

    // Half a second after the spawn the curve stands halfway; an unchanged colour is not written.
    auto modified = [&] {
        size_t n = 0;
        for (const auto& ev : f.w.res_mut<mm::MaterialStore>()->take_events())
            n += ev.kind == engine::AssetEvent<mm::ModelMaterial>::Modified && ev.id == ma.id();
        return n;
    };
    // The curve runs from the spawn at 2.0, so at 2.5 it stands at 0.5 of its one second, halfway
    // from (1, 0, 0) to (0, 0, 1).
    f.w.res_mut<engine::FrameTime>()->advance_by(std::chrono::milliseconds(2500));
    (void)modified();
    fx::tick_fx_tint(f.w);
    EXPECT_EQ(store.get(ma)->ext.tint, glm::vec4(0.5f, 0, 0.5f, 0));
    EXPECT_EQ(modified(), 1u);
    // The clock has not moved, so the colour comes out the same. Writing it anyway would mark the
    // material as modified on every tick.
    fx::tick_fx_tint(f.w);
    EXPECT_EQ(modified(), 0u);
    // Only the second copy goes; the curve of the first must keep running.
    f.w.res_mut<mm::MaterialStore>()->remove(mb.id());
    fx::tick_fx_tint(f.w);
    EXPECT_EQ(f.w.res<fx::FxTintAnims>()->running.size(), 1u) << "a gone material's curve is dropped";
}

TEST(FxAttach, APreferredClipPlaysWhenTheModelHasItElseClipZeroElseTheFirst) {
    struct Case {
        std::vector<uint16_t> ids;  // clip ids in order; clip i has node 10 + i
        std::optional<uint16_t> preferred;
        uint32_t node;
    };
    // In the first case 144 is the third clip, hence node 10 + 2 = 12. In the second it is missing
    // and clip 0 at index 1 gives node 11. In the third neither exists, so the first clip, node
    // 10, is played. Without a preference the search starts at clip 0.
    const Case cases[] = {
        {{158, 0, 144}, 144, 12},
        {{158, 0, 5}, 144, 11},
        {{158, 7}, 144, 10},
        {{158, 0}, std::nullopt, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "preferred " << c.preferred.value_or(0) << " node " << c.node);
        FxFixture f;
        auto model = f.effect();
        model.animations->clips.clear();
        for (size_t i = 0; i < c.ids.size(); ++i) {
            quarnel_assets::model::anims::AnimClip clip;
            clip.animation_id = c.ids[i];
            clip.node = uint32_t(10 + i);
            model.animations->clips.push_back(clip);
        }
        const auto root = f.w.spawn(engine::Transform{});
        ASSERT_TRUE(f.attach(root, model, std::nullopt, fx::kNoLife, false, c.preferred));
        // The count matters as much as the node: a fallback must not leave a second clip running
        // beside the chosen one.
        const auto& playing = f.w.get<engine::AnimationPlayer>(root)->playing_animations();
        ASSERT_EQ(playing.size(), 1u);
        EXPECT_EQ(playing.begin()->first, c.node);
    }
}

TEST(FxAttach, AtGroundLevelAGroundQuadIsProjectedWithItsSharedMaterialInsteadOfDrawn) {
    namespace gfx = quarnel_world::lane::ground_fx;
    FxFixture f;
    // The fixture does not bring this store along, and the decal's local matrix is read from the
    // bind poses kept in it.
    f.w.insert_resource(engine::Assets<engine::SkinnedMeshInverseBindposes>{});
    auto model = f.effect();
    // Part 0 (with a colour curve) lies on the ground, bound to joint 1; a third part, textureless,
    // lies on the ground too.
    auto& store = *f.w.res_mut<mm::MaterialStore>();
    // The texture goes into the shared material, because a decal reads its texture and its fog
    // from there and not from a copy.
    store.get_mut((*model.parts)[0].material.id())->base.base_color_texture = engine::Handle<engine::Image>::fixed(4);
    store.get_mut((*model.parts)[0].material.id())->ext.set_markers(3u << 4);  // grey fog
    quarnel_m2::models::types::GroundQuad quad;
    quad.bone = 1;
    quad.corners = {{{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0}}};
    (*model.parts)[0].batch.ground_quad = quad;
    // This part keeps the textureless material of part(), so its quad must be passed over.
    model.parts->push_back(f.part());
    model.parts->back().batch.ground_quad = quad;
    engine::SkinnedMeshInverseBindposes poses;
    // Joint 1 rests at (0, 1, 0), so its inverse bind matrix moves by (0, -1, 0). It takes the
    // quad's corners from model space into the space of the joint, and the decal then follows the
    // joint from there.
    poses.matrices = {glm::mat4(1.0f), glm::translate(glm::mat4(1.0f), glm::vec3(0, -1, 0))};
    model.inverse_bindposes = f.w.res_mut<engine::Assets<engine::SkinnedMeshInverseBindposes>>()->add(poses);

    const auto root = f.w.spawn(engine::Transform{}, engine::GlobalTransform{});
    ASSERT_TRUE(f.attach(root, model, std::nullopt, fx::kNoLife, true));
    std::vector<const gfx::GroundFxDecal*> decals;
    for (auto [d] : f.w.query<const gfx::GroundFxDecal&>()) decals.push_back(&d);
    ASSERT_EQ(decals.size(), 1u) << "a decal without a texture is skipped";
    const auto& d = *decals[0];
    EXPECT_EQ(d.texture, engine::Handle<engine::Image>::fixed(4));
    EXPECT_EQ(d.fog, quarnel_world::lane::EffectFog::Grey);
    // Compares the shared pointers: the decal keeps hold of the curve itself and plays it, which
    // is why no tint curve is running for the part.
    EXPECT_EQ(d.colour_track, (*model.parts)[0].batch.colour_global);
    EXPECT_EQ(d.born, 2.0f);
    EXPECT_EQ(d.local, poses.matrices[1]);
    // The anchor is the joint the quad is bound to. With the root as anchor the decal would stay
    // behind when the clip moves the joint.
    EXPECT_TRUE(f.w.has<quarnel_world::rig_palette::RigJoint>(d.anchor_entity));
    EXPECT_NE(d.anchor_entity, root);
    EXPECT_EQ(f.w.res<fx::FxTintAnims>()->running.size(), 0u) << "a decal keeps its shared material";
    size_t meshes = 0;
    // Looks for the mesh handle of the projected part and not at the number of meshes, because the
    // card draws a mesh of its own here.
    for (auto [m] : f.w.query<const engine::Mesh3d&>()) meshes += m.h == (*model.parts)[0].mesh;
    EXPECT_EQ(meshes, 0u) << "no mesh is drawn for a projected quad";

    // Off the ground the same quad is an ordinary part drawing its own tinted copy.
    FxFixture g;
    auto upright = g.effect();
    upright.parts->front().batch.ground_quad = quad;
    const auto standing = g.w.spawn(engine::Transform{}, engine::GlobalTransform{});
    // Same quad, but not at ground level: now the mesh is drawn and the colour curve runs in a
    // material copy.
    ASSERT_TRUE(g.attach(standing, upright, std::nullopt, fx::kNoLife, false));
    EXPECT_TRUE(g.with<gfx::GroundFxDecal>().empty());
    size_t drawn = 0;
    for (auto [m] : g.w.query<const engine::Mesh3d&>()) drawn += m.h == upright.parts->front().mesh;
    EXPECT_EQ(drawn, 1u);
    EXPECT_EQ(g.w.res<fx::FxTintAnims>()->running.size(), 1u);
}

// Every part keeps its batch's blend class as it stands: the mesh part and the card carry it as
// their lane, and a ground quad projects with it (a Mod batch multiplies, a Mod2x batch doubles)
// unless the batch's own additive flag makes it add.
TEST(FxAttach, PartsCardsAndGroundQuadsKeepTheBatchsBlendClass) {
    namespace gfx = quarnel_world::lane::ground_fx;
    using quarnel_world::lane::EffectBlend;
    struct Case {
        uint8_t blend, additive;
        mm::BlendClass lane;
        EffectBlend decal;
    } cases[] = {
        {0, 0, mm::BlendClass::Opaque, EffectBlend::Opaque},   {1, 0, mm::BlendClass::AlphaKey, EffectBlend::Alpha},
        {2, 0, mm::BlendClass::Alpha, EffectBlend::Alpha},     {2, 1, mm::BlendClass::Alpha, EffectBlend::Add},
        {3, 0, mm::BlendClass::Mod, EffectBlend::Multiply},    {4, 0, mm::BlendClass::Mod2x, EffectBlend::Mod2x},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "class " << int(c.blend) << " additive " << int(c.additive));
        FxFixture f;
        auto model = f.effect();
        quarnel_m2::models::types::GroundQuad quad;
        quad.corners = {{{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0}}};
        // The quad goes on a third part, so that the mesh part and the card of the fixture stay as
        // they are and are counted separately from the decal.
        model.parts->push_back(f.part());
        model.parts->back().batch.ground_quad = quad;
        f.w.res_mut<mm::MaterialStore>()->get_mut(model.parts->back().material.id())->base.base_color_texture =
            engine::Handle<engine::Image>::fixed(4);
        // The flags are set on all three parts after the quad part was added; set earlier, they
        // would miss it.
        for (auto& p : *model.parts) p.batch.flags.blend_mode = c.blend, p.batch.flags.additive = c.additive;
        const auto root = f.w.spawn(engine::Transform{}, engine::GlobalTransform{});
        ASSERT_TRUE(f.attach(root, model, std::nullopt, fx::kNoLife, true));
        size_t parts = 0;
        for (auto [part] : f.w.query<const mm::ModelPart&>()) {
            EXPECT_EQ(part.cls, mm::PartClass::Creature);
            EXPECT_EQ(part.lane, c.lane);
            ++parts;
        }
        EXPECT_EQ(parts, 2u) << "the mesh part and the card";
        std::vector<EffectBlend> decals;
        for (auto [d] : f.w.query<const gfx::GroundFxDecal&>()) decals.push_back(d.blend);
        EXPECT_EQ(decals, std::vector<EffectBlend>{c.decal});
    }
}

// The sample model file (joints, clips, batches, cards of a billboarded joint, an emitter and a
// ribbon) loaded through the effect-model cache and built by the display: every record of it is
// instanced, and its ground quad only at ground level.
TEST(FxAttach, TheSampleModelFileIsInstancedRecordForRecord) {
    // This state is not held by the test's world, so it is cleared before and after, and neither
    // an earlier test nor a later one is affected.
    mm::parked::reset_for_tests();
    FxFixture f;
    engine::World& w = f.w;
    w.insert_resource(engine::AssetServer{});
    engine::init_asset<ent::display::M2Model>(w);
    engine::init_asset<ent::display::WmoModel>(w);
    engine::init_asset<engine::AnimationClip>(w);
    engine::init_asset<engine::AnimationGraph>(w);
    engine::init_asset<engine::SkinnedMeshInverseBindposes>(w);
    engine::init_asset<engine::Image>(w);
    quarnel_fixtures::MemoryChain data;
    // The archive holds the file as .m2 while the cache below is asked for .mdx. The load must
    // find it nevertheless, and the cache entry stays filed under the path that was asked for.
    data.archive("model.MPQ", {{"Spells\\Sample.m2", quarnel_fixtures::m2_sample_model()}});
    auto& server = *w.res_mut<engine::AssetServer>();
    auto chain = data.shared();
    // The lambda captures the chain by copy, so the source can open a reader whenever the server
    // needs one.
    server.register_source("mpq", [chain] { return std::make_unique<quarnel_assets::MpqAssetReader>(chain); });
    server.register_loader(quarnel_assets::m2::M2ModelLoader{});
    ent::SpellFx cache;
    fx::ensure_model(cache, &server, "Spells\\Sample.mdx");
    // The order matters: first all loading has to finish, then the results are handed to the
    // world's stores. Before the second step the lookup below would find no model.
    server.wait_idle();
    server.apply(w);
    DisplayModel& model = cache.models.at("Spells\\Sample.mdx");
    const auto h = *model.handle.m2();
    auto* file = w.res_mut<engine::Assets<ent::display::M2Model>>()->get_mut(h);
    ASSERT_TRUE(file) << server.load_error(h.id().untyped()).value_or("");
    // One batch lies on the ground.
    quarnel_m2::models::types::GroundQuad quad;
    quad.corners = {{{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0}}};
    // Takes the first batch that is not a card, since a card with a ground quad would upset the
    // counts below, where cards and projected parts are subtracted separately.
    size_t flat = 0;
    while (flat < file->submeshes.size() && file->submeshes[flat].billboard) ++flat;
    ASSERT_LT(flat, file->submeshes.size());
    // Has to happen before build_parts, so that the part built from this batch carries the quad.
    file->submeshes[flat].ground_quad = quad;

    // The display's forms, as the world would have built them.
    quarnel_world::placements::ModelForms forms;
    engine::Assets<engine::Mesh>& meshes = *w.res_mut<engine::Assets<engine::Mesh>>();
    auto& entry = forms.entries[{0, h.id().untyped()}];
    entry.wanted = entry.built = quarnel_world::placements::kStaticForm | quarnel_world::placements::kSkinnedForm;
    // One static and one skinned form for each batch, in the order of the batches, because the
    // parts are matched to their forms by index.
    for (size_t i = 0; i < file->submeshes.size(); ++i) {
        entry.static_forms.push_back({meshes.add(engine::Mesh{}), std::nullopt});
        entry.skinned_forms.push_back(meshes.add(engine::Mesh{}));
    }
    mm::ModelMaterials materials;
    ent::display::BuildContext ctx{*w.res_mut<engine::Assets<ent::display::M2Model>>(),
                                   *w.res_mut<engine::Assets<ent::display::WmoModel>>(),
                                   forms,
                                   server,
                                   mm::M2BatchMaterials(materials, *w.res_mut<mm::MaterialStore>(), mm::LightBinding{1}),
                                   nullptr,
                                   meshes.add(engine::Mesh{})};
    ASSERT_TRUE(ent::display::build_parts(model, ctx, false));
    const auto& m2 = *w.res<engine::Assets<ent::display::M2Model>>()->get(h);
    size_t cards = 0;
    for (const auto& s : m2.submeshes) cards += s.billboard.has_value();
    // These three guard the comparisons further down: with a sample that had no cards, emitters or
    // ribbons, those would compare zero with zero and prove nothing.
    ASSERT_GT(cards, 0u);
    ASSERT_FALSE(m2.emitters.empty());
    ASSERT_FALSE(m2.ribbons.empty());

    struct Case {
        bool ground_level;
        size_t decals;
    };
    for (const Case c : {Case{false, 0}, Case{true, 1}}) {
        SCOPED_TRACE(c.ground_level ? "at ground level" : "standing");
        // The decals of the round before are removed, so the decal count below is absolute. Cards,
        // emitters and ribbons of the first root remain, and are therefore counted as the
        // difference from before.
        for (auto [e] : w.query<engine::Entity, engine::With<quarnel_world::lane::ground_fx::GroundFxDecal>>())
            w.despawn(e);
        const size_t emitters_before = f.with<quarnel_world::particles::ParticleEmitter>().size();
        const size_t ribbons_before = f.with<quarnel_world::ribbons::RibbonTrail>().size();
        const size_t cards_before = f.with<quarnel_world::billboard::BillboardCard>().size();
        const auto root = w.spawn(engine::Transform{}, engine::GlobalTransform{});
        // The root is its own owner here, and life kind 1 is what brings the life state checked at
        // the end.
        ASSERT_TRUE(f.attach(root, model, root, 1, c.ground_level));

        // Walks the whole tree, because joints hang under one another and a look at the root's
        // direct children would miss most of a deeper skeleton.
        size_t joints = 0, parts = 0;
        std::vector<engine::Entity> todo = f.under(root);
        while (!todo.empty()) {
            const engine::Entity e = todo.back();
            todo.pop_back();
            if (w.has<quarnel_world::rig_palette::RigJoint>(e)) ++joints;
            if (w.has<engine::Mesh3d>(e)) ++parts;
            for (engine::Entity c2 : f.under(e)) todo.push_back(c2);
        }
        EXPECT_EQ(joints, m2.joints.size());
        // Each batch ends up in one place: a card outside the tree, a decal on the ground, or a
        // mesh in the tree. At ground level one mesh fewer is expected than standing.
        EXPECT_EQ(parts, m2.submeshes.size() - cards - c.decals);
        EXPECT_EQ(f.with<quarnel_world::billboard::BillboardCard>().size() - cards_before, cards);
        EXPECT_EQ(f.with<quarnel_world::particles::ParticleEmitter>().size() - emitters_before, m2.emitters.size());
        EXPECT_EQ(f.with<quarnel_world::ribbons::RibbonTrail>().size() - ribbons_before, m2.ribbons.size());
        EXPECT_EQ(f.with<quarnel_world::lane::ground_fx::GroundFxDecal>().size(), c.decals);
        EXPECT_TRUE(w.has<engine::AnimationPlayer>(root));
        EXPECT_TRUE(w.has<fx::FxAnimLife>(root));
        EXPECT_TRUE(w.has<quarnel_world::rig_palette::RigSkin>(root));
    }
    mm::parked::reset_for_tests();
}

// ---- glows -------------------------------------------------------------------------------------

// A sword (item display 5000, its attachment 0 on joint 1) whose glow, item visual 1, is the given
// effect model; returns the glowing item, on joint 7 of its unit.
engine::Entity glowing_sword(FxFixture& f, DisplayModel effect) {
    quarnel_fixtures::DbcWriter effects(2);
    effects.row({10u, "Glow.mdx"});
    quarnel_fixtures::DbcWriter visuals(6);
    // The visual's first slot names effect 10 from the table above; the other four are zero and
    // must yield no glow.
    visuals.row({1u, 10u, 0u, 0u, 0u, 0u});
    quarnel_fixtures::MemoryChain chain({{quarnel_fixtures::dbc_path("ItemVisualEffects.dbc"), effects.bytes()},
                                         {quarnel_fixtures::dbc_path("ItemVisuals.dbc"), visuals.bytes()}});
    f.w.insert_resource(ent::ItemGlows{*quarnel_formats::item_visuals::load_item_visual_catalog(chain.chain()), {}});
    // Both models go ready-made into their caches, under the keys the dressing code looks for, so
    // nothing has to be loaded.
    f.w.res_mut<ent::ItemGlows>()->models.emplace("Glow.mdx", std::move(effect));
    f.w.insert_resource(ent::ItemDisplays{});
    const auto weapon = dr::ItemModelKind::of(dr::ItemModelKind::Weapon);
    DisplayModel sword = f.effect();
    // The attachment lies at (0, 0, 1) on joint 1, which itself rests at (0, 1, 0). A glow on it
    // belongs at the sum, (0, 1, 1).
    sword.attachments = {{glm::vec3(0, 0, 1), 0, 1}};
    f.w.res_mut<ent::ItemDisplays>()->models.emplace(dr::item_model_key(5000, weapon), std::move(sword));
    return f.w.spawn(dr::ItemGlow{5000, 1, glm::vec3(0.1f, 0, 0), 7, 1, weapon}, engine::Transform{},
                     engine::GlobalTransform{});
}

TEST(DressGlowFx, AGlowOnAWeaponGetsItsEffectAndPortraitMirrors) {
    FxFixture f;
    const engine::Entity item = glowing_sword(f, f.effect());
    dr::attach_item_glows(f.w);
    ASSERT_TRUE(f.w.has<dr::ItemGlowAttached>(item));

    const auto roots = f.under(item);
    // One root for the one slot in use; the zero slots add nothing.
    ASSERT_EQ(roots.size(), 1u);
    const engine::Entity root = roots[0];
    EXPECT_EQ(f.w.get<engine::Transform>(root)->translation, glm::vec3(0, 1, 1));
    EXPECT_EQ(f.w.get<mm::ParentModel>(root)->e, item);
    EXPECT_TRUE(f.w.has<engine::AnimationPlayer>(root));
    EXPECT_FALSE(f.w.has<fx::FxAnimLife>(root));

    const glm::vec3 offset(0.1f, 1, 1);  // the unit's offset plus the attachment's rest position
    const auto effect = f.w.res<ent::ItemGlows>()->models.at("Glow.mdx");
    std::vector<const quarnel_app::portrait::PortraitRider*> riders;
    std::vector<const quarnel_app::portrait::PortraitBillboard*> boards;
    // The portrait mirrors hang below the glow's root, so they are removed together with it.
    for (engine::Entity c : f.under(root)) {
        if (const auto* r = f.w.get<quarnel_app::portrait::PortraitRider>(c)) riders.push_back(r);
        if (const auto* b = f.w.get<quarnel_app::portrait::PortraitBillboard>(c)) boards.push_back(b);
    }
    ASSERT_EQ(riders.size(), 1u);
    EXPECT_EQ(riders[0]->mesh, (*effect.parts)[0].mesh);
    // The mirror uses the model's shared material, although the part drawn in the world has a
    // tinted copy of its own because of its colour curve.
    EXPECT_EQ(riders[0]->material, (*effect.parts)[0].material);
    EXPECT_EQ(riders[0]->joint, 7);
    EXPECT_EQ(riders[0]->attachment, std::optional<uint16_t>(1));
    EXPECT_EQ(riders[0]->offset, offset);
    ASSERT_EQ(boards.size(), 1u);
    EXPECT_EQ(boards[0]->joint, 7);
    // The card adds its pivot to the common offset: (0.1, 1, 1) plus (0, 0.5, 0) gives (0.1, 1.5,
    // 1).
    EXPECT_EQ(boards[0]->offset, offset + glm::vec3(0, 0.5f, 0));
    EXPECT_EQ(boards[0]->attachment, std::optional<uint16_t>(1));
    EXPECT_EQ(boards[0]->mesh, (*effect.parts)[1].mesh);
    const auto* fx_copy = f.w.get<quarnel_app::portrait::PortraitEffects>(root);
    ASSERT_TRUE(fx_copy);
    EXPECT_EQ(fx_copy->emitters.size(), 1u);
    EXPECT_EQ(fx_copy->offset, offset);
    EXPECT_EQ(fx_copy->joint, 7);
    EXPECT_EQ(fx_copy->attachment, std::optional<uint16_t>(1));
    // The copy for the portrait is a record on the root and not a second emitter: just the one in
    // the world exists.
    EXPECT_EQ(f.with<quarnel_world::particles::ParticleEmitter>().size(), 1u);
}

// Many enchantment glows are emitters and ribbons without a mesh: they hang on the weapon all the
// same.
TEST(DressGlowFx, AGlowOfEmittersAloneStillAttaches) {
    FxFixture f;
    DisplayModel sparks = f.effect();
    // The list is emptied, not taken away. An empty list belongs to a finished model without
    // meshes and must not be treated like a model that is still loading.
    sparks.parts->clear();
    const engine::Entity item = glowing_sword(f, std::move(sparks));
    dr::attach_item_glows(f.w);
    ASSERT_TRUE(f.w.has<dr::ItemGlowAttached>(item));

    const auto roots = f.under(item);
    ASSERT_EQ(roots.size(), 1u);
    const auto* fx_copy = f.w.get<quarnel_app::portrait::PortraitEffects>(roots[0]);
    ASSERT_TRUE(fx_copy);
    EXPECT_EQ(fx_copy->emitters.size(), 1u);
    EXPECT_EQ(fx_copy->offset, glm::vec3(0.1f, 1, 1));
    EXPECT_EQ(f.with<quarnel_world::particles::ParticleEmitter>().size(), 1u);
    EXPECT_EQ(f.with<quarnel_world::ribbons::RibbonTrail>().size(), 1u);
    // Without parts there is no mesh to mirror, so the portrait gets the effects record alone.
    EXPECT_TRUE(f.with<quarnel_app::portrait::PortraitRider>().empty());
}

}  // namespace
}  // namespace game_entities_spell_fx_test_file
