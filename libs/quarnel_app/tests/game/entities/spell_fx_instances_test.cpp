// Effect instances on units (kit plays and stops filed per unit, spawned on attachment points with
// their fallbacks or on the ground, replaced on the same slot, reaped into their death clip,
// expired, waited for, re-created), the ground effects' upkeep, the effect models' animation
// events, and the legs of an effect model's animation.
#include <gtest/gtest.h>

#include "quarnel_app/tests/game/entities/fx_resources.hpp"
#include "quarnel_app/tests/session/trace_file.hpp"

#include <chrono>
#include <string>

#include "engine/anim/player.hpp"
#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/game/entities/attach.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/game/entities/equipment/attach_types.hpp"
#include "quarnel_app/game/entities/plugin.hpp"
#include "quarnel_app/game/entities/spell_fx.hpp"
#include "quarnel_app/game/entities/spell_fx_instances.hpp"
#include "quarnel_app/game/entities/spell_fx_lifecycle.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_assets/trace.hpp"
#include "quarnel_world/doodad_anim/lanes.hpp"
#include "quarnel_world/lane/ground_fx.hpp"
#include "quarnel_world/mat_anim_table.hpp"
#include "quarnel_world/model_mat/fade.hpp"
#include "quarnel_world/particles/emitter.hpp"
#include "quarnel_world/rig_anim/pose.hpp"
#include "quarnel_world/rig_palette.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "quarnel_world/tests/emitter_fixture.hpp"

namespace game_entities_spell_fx_instances_test_file {

namespace {

namespace ent = quarnel_app::entities;
namespace fx = quarnel_app::entities::spell_fx;
namespace life = quarnel_app::entities::spell_fx::lifecycle;
namespace mm = quarnel_world::model_mat;
namespace anim = quarnel_app::creature_anim;
using ent::display::DisplayModel;
using ent::display::EntityPart;
using quarnel_assets::model::anims::AnimClip;
using quarnel_assets::model::anims::ModelAnimations;

// The two numbers serve different lookups. The effect code picks a clip by its id (0 the first,
// 158 the hold, 159 the death clip), while the animation player files it under its node, so the
// tests look up a playing clip by node. The loop flag keeps its default here; a test that needs a
// looping clip sets it itself.
AnimClip clip(uint16_t id, uint32_t node, float duration) {
    AnimClip c;
    c.animation_id = id;
    c.node = node;
    c.duration = duration;
    return c;
}

// One unit and the effect systems, registered but not scheduled. Nothing happens until a test runs
// a system by its id, so each test decides the order of the systems and how far the clock moves
// between them.
struct KitWorld {
    engine::World w;
    engine::SystemId resolve, attach, tend, events, advance;
    engine::Entity unit;

    KitWorld() {
        fx::testing::insert_fx_resources(w);
        w.insert_resource(ent::SpellFx{});
        w.add_message<anim::SpellKitFx>();
        w.add_message<anim::AnimSoundEvent>();
        resolve = w.register_system("resolve", &fx::resolve_spell_fx);
        attach = w.register_system("attach", &fx::attach_spell_fx);
        tend = w.register_system("tend", &fx::tend_world_plants);
        events = w.register_system("events", &fx::fire_fx_anim_events);
        advance = w.register_system("advance", &life::advance_fx_anim);
        // A dressed unit whose model has two joints, with attachment 15 on joint 1.
        quarnel_assets::model::ModelJoint base, tip;
        tip.parent = 0;
        tip.rest_translation = glm::vec3(0, 1, 0);
        const std::vector<quarnel_assets::model::ModelJoint> joints{base, tip};
        unit = w.spawn_empty();
        auto pose = quarnel_world::rig_anim::RigPose::make(unit, joints);
        pose.compose();
        ent::equipment::BoneAttach bones;
        // The key is the attachment id, the value its joint and offset. An effect on this point
        // must end up with the translation (0, 0, 2) under the joint's anchor, which is how the
        // tests recognise it.
        bones.attachments[15] = {1, glm::vec3(0, 0, 2)};
        w.insert(unit, std::move(pose));
        w.insert(unit, std::move(bones));
        // Effects on attachment points wait for this marker: without it a play is filed but gets
        // no entity.
        w.insert(unit, ent::attach::VisualAttached{});
        w.insert(unit, engine::Transform{});
        w.insert(unit, engine::GlobalTransform{});
    }

    // A jointless effect: one plain part, one ground quad (projected only at ground level) and an
    // emitter on the root. `lifetime` is the model's own, `clips` its animations.
    DisplayModel model(std::optional<float> lifetime = std::nullopt, std::vector<AnimClip> clips = {}) {
        DisplayModel d;
        // Each call adds a mesh and a material of its own to this world's stores, so the two parts
        // share no handle.
        auto part = [&] {
            EntityPart p;
            p.mesh = w.res_mut<engine::Assets<engine::Mesh>>()->add(engine::Mesh{});
            mm::ModelMaterial m;
            // A ground quad without a texture gets no decal, and projected() would then be false
            // at ground level too.
            m.base.base_color_texture = engine::Handle<engine::Image>::fixed(7);
            p.material = w.res_mut<mm::MaterialStore>()->add(std::move(m));
            p.batch.submesh = std::make_shared<const quarnel_m2::models::types::RenderSubmesh>();
            return p;
        };
        d.parts = std::vector<EntityPart>{part(), part()};
        quarnel_m2::models::types::GroundQuad quad;
        quad.corners = {{{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0}}};
        (*d.parts)[1].batch.ground_quad = quad;
        d.emitters = {quarnel_world::test_fixtures::steady_emitter(1)};
        // Flag and value are set together. With neither, a one-shot falls back to a lifetime of
        // one second.
        if (lifetime) {
            d.scalar_flag = 1;
            d.scalar_value = *lifetime;
        }
        // Without clips the model has no animations at all, so a stop finds no death clip and ends
        // the effect at once.
        if (!clips.empty()) {
            ModelAnimations a;
            a.clips = std::move(clips);
            d.animations = std::move(a);
        }
        return d;
    }
    // Filing a ready model under its path spares the tests any loading. A path that is played
    // without being added here gets a pending entry, and its instance waits for the model.
    void add(const std::string& path, DisplayModel d) { w.res_mut<ent::SpellFx>()->models.insert_or_assign(path, std::move(d)); }

    static anim::FxSlot slot(std::string path, uint32_t effect, uint16_t at) { return {std::move(path), effect, at}; }
    // Only writes the message; the instance exists after the next frame(). The slots of one call
    // share spell, persistence, stage and life kind, so effects that differ in one of these need
    // separate calls.
    void play(std::vector<anim::FxSlot> slots, uint32_t spell, bool persistent, uint8_t stage = 0, uint8_t life = 0) {
        w.write(anim::SpellKitFx{anim::SpellKitFx::Play{std::move(slots), unit, spell, persistent, stage, life}});
    }
    // Has to name the spell and the stage of the play: a stop of stage 1 leaves an instance of
    // stage 0 running.
    void stop(uint32_t spell, uint8_t stage = 0) { w.write(anim::SpellKitFx{anim::SpellKitFx::Stop{unit, spell, stage}}); }

    // A fatal gtest failure returns from this helper alone. The calling test carries on, so one
    // failed run can bring further failures after it.
    void run(engine::SystemId id) { ASSERT_TRUE(w.run_system(id).has_value()); }
    // Resolving comes first because it turns the messages into the instances that attaching then
    // spawns entities for. The other way round a play would appear one frame late.
    void frame() {
        run(resolve);
        run(attach);
    }
    // Rounded, not truncated, so that steps add up to the time they aim at. The floats 0.999 and
    // 1.0 - 0.999 round to 999000013 and 999987 nanoseconds, exactly one second together;
    // truncated they would be 999000012 and 999987, one nanosecond short.
    void later(float seconds) {
        w.res_mut<engine::FrameTime>()->advance_by(
            std::chrono::round<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds)));
    }

    // Needs a living unit for which a play has been resolved, since the component is dereferenced
    // unchecked. The reference leads into the component, so the tests copy entity ids out before
    // they run the next frame.
    const std::vector<fx::FxInstance>& instances() { return w.get<fx::FxAttached>(unit)->instances; }
    // Instances that still wait are left out, so an index here matches the one in instances() as
    // long as everything before it has been spawned.
    std::vector<engine::Entity> spawned() {
        std::vector<engine::Entity> out;
        for (const auto& i : instances())
            if (i.spawned) out.push_back(*i.spawned);
        return out;
    }
    // An empty result means that the root stands free in the world, as ground effects do.
    std::optional<engine::Entity> parent_of(engine::Entity e) {
        const auto* up = w.get<engine::ChildOf>(e);
        return up ? std::optional(up->parent) : std::nullopt;
    }
    // Whether the effect's ground quad went down as a projected decal.
    bool projected(engine::Entity root) {
        // The fixture's model has no joints, so its decal is anchored to the effect root itself
        // and comparing with the root is enough.
        for (auto [d] : w.query<const quarnel_world::lane::ground_fx::GroundFxDecal&>())
            if (d.anchor_entity == root) return true;
        return false;
    }
    // Searches by the host id stored in the emitter, not through the hierarchy, so it also finds
    // the emitter of a root that has been despawned. Look the pointer up again after a frame, as
    // emitters may have come or gone.
    const quarnel_world::particles::ParticleEmitter* emitter_of(engine::Entity root) {
        for (auto [e] : w.query<const quarnel_world::particles::ParticleEmitter&>())
            if (e.host == root) return &e;
        return nullptr;
    }
};

// Each case edits the unit's attachment table before the play and tells the chosen point by the
// root's offset: z is 2 for attachment 15, 3 for attachment 19 and 0 for the unit's origin.
TEST(FxInstances, AnEffectSitsOnItsPointOrTheFirstFallbackOrTheUnit) {
    // Attachment 15 is on joint 1; 19 (the feet) is mapped only where the case says so.
    struct Case {
        const char* what;
        uint16_t attach;
        bool with_15;
        bool with_feet;
        bool bones;
        bool on_anchor;
        glm::vec3 offset;
        bool ground_level;
    };
    // The third case traced: point 20 is not in the table and 15 has been erased, so 19 is taken,
    // with the offset (0, 0, 3). Attachment 19 and the unit's origin count as ground level, 15
    // does not, which is what the last column says.
    const Case cases[] = {
        {"its own point", 15, true, false, true, true, {0, 0, 2}, false},
        {"a missing point falls back to 15", 20, true, true, true, true, {0, 0, 2}, false},
        {"then to 19, which counts as the ground", 20, false, true, true, true, {0, 0, 3}, true},
        {"no fallback either: the unit's origin", 20, false, false, true, false, {0, 0, 0}, true},
        {"no attachment data: the unit's origin", 20, true, false, false, false, {0, 0, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KitWorld k;
        if (!c.with_15) k.w.get_mut<ent::equipment::BoneAttach>(k.unit)->attachments.erase(15);
        if (c.with_feet) k.w.get_mut<ent::equipment::BoneAttach>(k.unit)->attachments[19] = {0, glm::vec3(0, 0, 3)};
        // Has to come after the two edits above, which dereference the component.
        if (!c.bones) k.w.remove<ent::equipment::BoneAttach>(k.unit);
        k.add("A.m2", k.model());
        k.play({KitWorld::slot("A.m2", 1, c.attach)}, 100, false);
        k.frame();
        ASSERT_EQ(k.spawned().size(), 1u);
        const engine::Entity root = k.spawned()[0];
        const auto parent = k.parent_of(root);
        ASSERT_TRUE(parent);
        if (c.on_anchor) {
            // The parent is a separate anchor entity that names the unit's rig, so the effect
            // follows the joint and not just the unit.
            const auto* anchor = k.w.get<quarnel_world::rig_anim::RigAnchor>(*parent);
            ASSERT_TRUE(anchor);
            EXPECT_EQ(anchor->rig, k.unit);
        } else {
            EXPECT_EQ(*parent, k.unit);
        }
        EXPECT_EQ(k.w.get<engine::Transform>(root)->translation, c.offset);
        EXPECT_FALSE(k.w.has<engine::ViewVisibility>(root)) << "the root only hands its visibility down";
        EXPECT_EQ(k.projected(root), c.ground_level);
        // This link leads to the unit in every case, also when an anchor stands between the two in
        // the hierarchy.
        EXPECT_EQ(k.w.get<mm::ParentModel>(root)->e, k.unit);
    }
}

// These roots have no parent, so the hierarchy neither moves nor removes them. Both are the work
// of tend_world_plants, and the test sees the effect of it after running that system.
TEST(FxInstances, AGroundEffectStandsAtTheFeetWithTheHeadingOnlyAndFollowsOnlyWhenRooting) {
    KitWorld k;
    const glm::quat heading = glm::angleAxis(0.7f, glm::vec3(0, 1, 0));
    const glm::quat tilt = glm::angleAxis(0.3f, glm::vec3(1, 0, 0));
    engine::Transform at;
    at.translation = glm::vec3(5, 1, -2);
    // The tilt applies first and the heading after it, so the unit leans while it faces 0.7
    // radians round the vertical axis. Only that angle may be left in the effect's rotation.
    at.rotation = heading * tilt;
    at.scale = glm::vec3(2.0f);
    *k.w.get_mut<engine::GlobalTransform>(k.unit) = engine::GlobalTransform::from(at);
    k.add("G.m2", k.model());
    k.play({KitWorld::slot("G.m2", 4, fx::kGroundAttach)}, 100, false);
    k.play({KitWorld::slot("G.m2", 4, fx::kGroundAttach)}, 100, false);
    k.frame();
    const auto roots = k.spawned();
    ASSERT_EQ(roots.size(), 2u) << "the ground is no slot: a second request does not replace the first";
    const engine::Entity root = roots[0];
    EXPECT_FALSE(k.parent_of(root));
    const auto& t = *k.w.get<engine::Transform>(root);
    EXPECT_NEAR(glm::distance(t.translation, at.translation), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(t.scale, glm::vec3(2.0f)), 0.0f, 1e-5f);
    // A quaternion and its negative are the same rotation, so the absolute value of the dot
    // product is compared with one.
    EXPECT_NEAR(std::abs(glm::dot(t.rotation, heading)), 1.0f, 1e-5f) << "no pitch or roll";
    EXPECT_TRUE(k.projected(root));
    ASSERT_TRUE(k.w.get<fx::WorldPlantFx>(root));
    EXPECT_FALSE(k.w.get<fx::WorldPlantFx>(root)->follow) << "without the spell table nothing follows";

    // A persistent ground effect of a rooting spell follows its unit; a one-shot of it does not.
    quarnel_formats::spells::Displays displays;
    quarnel_formats::spells::SpellDisplay root_spell;
    root_spell.id = 300;
    // The root aura stands in the last of the three entries, so a lookup that stopped at the first
    // would miss it.
    root_spell.effect_aura_kinds = {0, 0, fx::kRootAura};
    displays.insert(300, root_spell);
    k.w.insert_resource(quarnel_app::ui_action::Spells{quarnel_formats::spells::SpellCatalog::from_displays(std::move(displays)), {}});
    EXPECT_TRUE(fx::spell_has_root_aura(k.w.res<quarnel_app::ui_action::Spells>(), 300));
    EXPECT_FALSE(fx::spell_has_root_aura(k.w.res<quarnel_app::ui_action::Spells>(), 100));
    k.play({KitWorld::slot("G.m2", 5, fx::kGroundAttach)}, 300, true);
    k.play({KitWorld::slot("G.m2", 6, fx::kGroundAttach)}, 300, false);
    k.frame();
    // The clock has not moved, so the first two one-shots are still listed and the new instances
    // follow at indices 2 and 3.
    ASSERT_EQ(k.spawned().size(), 4u);
    EXPECT_TRUE(k.w.get<fx::WorldPlantFx>(k.spawned()[2])->follow);
    EXPECT_FALSE(k.w.get<fx::WorldPlantFx>(k.spawned()[3])->follow);

    // A plant that follows keeps up with its owner; one that does not stays put; both go with it.
    const engine::Entity follower = k.spawned()[2];
    *k.w.get_mut<engine::GlobalTransform>(k.unit) = engine::GlobalTransform::from(engine::Transform::from_xyz(9, 0, 0));
    k.run(k.tend);
    EXPECT_EQ(k.w.get<engine::Transform>(follower)->translation, glm::vec3(9, 0, 0));
    EXPECT_NEAR(glm::distance(k.w.get<engine::Transform>(roots[0])->translation, at.translation), 0.0f, 1e-5f);
    // From here on spawned() must not be called, because the instance list goes with the unit. The
    // roots checked below were copied out before.
    k.w.despawn(k.unit);
    k.run(k.tend);
    EXPECT_FALSE(k.w.alive(roots[0]));
    EXPECT_FALSE(k.w.alive(follower));
}

TEST(FxInstances, TheSameEffectOnTheSamePointReplacesTheFirstAndDrainsItsEmitters) {
    KitWorld k;
    k.add("A.m2", k.model());
    // The unit has no attachment 16, so that effect falls back to 15 and both sit on the same
    // spot. They still count as two slots: the point asked for is compared, not the point found.
    k.play({KitWorld::slot("A.m2", 1, 15), KitWorld::slot("A.m2", 1, 16)}, 100, false);
    k.frame();
    const auto first = k.spawned();
    ASSERT_EQ(first.size(), 2u) << "the same effect on two points stays twice";
    const auto* drained = k.emitter_of(first[0]);
    ASSERT_TRUE(drained);
    EXPECT_EQ(drained->host, first[0]) << "the instance hosts its emitters";
    ASSERT_FALSE(drained->draining);

    // The spell differs from the first play's, and the effect is replaced all the same: the spell
    // is no part of what makes a slot.
    k.play({KitWorld::slot("A.m2", 1, 15)}, 200, false);
    k.frame();
    EXPECT_FALSE(k.w.alive(first[0]));
    EXPECT_TRUE(k.w.alive(first[1]));
    const auto now = k.spawned();
    ASSERT_EQ(now.size(), 2u);
    // The replaced instance leaves the list and the new one is appended, so the effect on point 16
    // moves up from index 1 to index 0.
    EXPECT_EQ(k.instances()[0].attach, 16);
    EXPECT_EQ(k.instances()[1].spell, 200u);
    // The replaced effect's emitter outlives it, spawning nothing, until its particles are gone.
    const auto* left = k.emitter_of(first[0]);
    ASSERT_TRUE(left);
    EXPECT_TRUE(left->draining);
    const auto* other = k.emitter_of(first[1]);
    ASSERT_TRUE(other);
    EXPECT_FALSE(other->draining) << "the effect on the other point keeps emitting";
}

TEST(FxInstances, OneShotsLiveTheirModelsLifetimeOrASecondAndGiveUpOnAModelAfterTenSeconds) {
    KitWorld k;
    k.add("Long.m2", k.model(2.5f));
    k.add("Plain.m2", k.model());
    k.play({KitWorld::slot("Long.m2", 1, 15), KitWorld::slot("Plain.m2", 2, 15), KitWorld::slot("Never.m2", 3, 15)},
           100, false);
    k.frame();
    ASSERT_EQ(k.instances().size(), 3u);
    // The clock stands at zero, so each expiry time equals the span: the model's own 2.5 seconds,
    // the fallback of one second, and the ten seconds allowed for loading.
    EXPECT_EQ(k.instances()[0].expires_at, 2.5f);
    EXPECT_EQ(k.instances()[1].expires_at, 1.0f);
    EXPECT_EQ(k.instances()[2].expires_at, 10.0f) << "waiting for its model";
    EXPECT_TRUE(k.w.res<ent::SpellFx>()->models.at("Never.m2").pending());
    const auto plain = *k.instances()[1].spawned;

    // The end is inclusive. Three instances are left at 0.999, and at exactly 1.0 the one without
    // a lifetime is gone; the same goes for 2.5 and for the waiting one at 10.0.
    const struct {
        float at;
        size_t left;
    } steps[] = {{0.999f, 3}, {1.0f, 2}, {2.5f, 1}, {9.99f, 1}, {10.0f, 0}};
    float t = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.at);
        k.later(s.at - t);
        t = s.at;
        k.frame();
        EXPECT_EQ(k.instances().size(), s.left);
    }
    EXPECT_FALSE(k.w.alive(plain));
    EXPECT_TRUE(k.w.has<fx::FxAttached>(k.unit)) << "the list stays, empty";
}

// The spawn trace writes an instance's span as an optional float in its debug form.
TEST(FxInstances, TheSpawnTraceWritesTheSpanInItsDebugForm) {
    // Opened before the kits are played, since the counted lines are written while the effects
    // spawn.
    const quarnel_app::testing::TraceFile trace("fx");
    KitWorld k;
    k.add("Long.m2", k.model(2.5f));
    k.add("Plain.m2", k.model());
    k.play({KitWorld::slot("Long.m2", 1, 15), KitWorld::slot("Plain.m2", 2, 15)}, 100, false);
    k.play({KitWorld::slot("Plain.m2", 3, 16)}, 101, true);
    k.frame();
    // The one-second fallback must appear as 1.0, with its decimal, and a persistent instance has
    // no span at all. Each line is expected exactly once, which also shows that no effect is
    // traced twice.
    for (const char* want : {"path=Long.m2 persistent=false span=Some(2.5)", "path=Plain.m2 persistent=false span=Some(1.0)",
                             "path=Plain.m2 persistent=true span=None"})
        EXPECT_EQ(trace.count("fx", want), 1u) << want << " in\n" << trace.text();
}

TEST(FxInstances, StoppingAPersistentKitPlaysTheDeathClipWhereThereIsOneAndEndsTheRestAtOnce) {
    KitWorld k;
    k.add("Dies.m2", k.model(std::nullopt, {clip(0, 3, 1.0f), clip(159, 5, 0.75f)}));
    k.add("Plain.m2", k.model());
    // One instance for each way a stop can go: a model with a death clip, one without, and one
    // whose model has not arrived and which therefore has no entity yet.
    k.play({KitWorld::slot("Dies.m2", 1, 15), KitWorld::slot("Plain.m2", 2, 16), KitWorld::slot("Never.m2", 3, 18)},
           100, true, 1, 1);
    k.play({KitWorld::slot("Plain.m2", 2, 17)}, 100, true, 0);  // another stage
    k.frame();
    ASSERT_EQ(k.instances().size(), 4u);
    EXPECT_FALSE(k.instances()[0].expires_at) << "persistent";
    const auto dies = *k.instances()[0].spawned, plain = *k.instances()[1].spawned;

    k.later(2.0f);
    k.stop(100, 1);
    k.frame();
    // Four less two: the plain effect and the waiting one are dropped at once, while the dying one
    // and the one of stage 0 stay.
    ASSERT_EQ(k.instances().size(), 2u);
    const auto& dying = k.instances()[0];
    EXPECT_TRUE(dying.dying);
    // Stopped at 2.0 with a death clip of 0.75 seconds, hence 2.75.
    EXPECT_EQ(dying.expires_at, 2.75f);
    EXPECT_TRUE(k.w.has<life::FxDecay>(dies));
    EXPECT_FALSE(k.w.alive(plain));
    EXPECT_EQ(k.instances()[1].stage, 0) << "another stage is not stopped";

    // A second stop leaves the dying alone; it ends at its clip's length.
    k.stop(100, 1);
    // Now at 2.7, just before the end. Had the second stop started the dying over, the effect
    // would last until 3.45 and the check after the next step would fail.
    k.later(0.7f);
    k.frame();
    EXPECT_EQ(k.instances().size(), 2u);
    k.later(0.05f);
    k.frame();
    EXPECT_EQ(k.instances().size(), 1u);
    EXPECT_FALSE(k.w.alive(dies));
}

TEST(FxInstances, APersistentKitPlayedAgainReplacesItsOwnAndOneLostWithItsModelIsMadeAgain) {
    KitWorld k;
    k.add("A.m2", k.model());
    k.play({KitWorld::slot("A.m2", 1, 15)}, 100, true, 1);
    k.frame();
    const auto first = k.spawned();
    ASSERT_EQ(first.size(), 1u);
    // Effect and point both differ from the first play, so the slot rule cannot be what replaces
    // it. A persistent kit gives way to a new play of the same spell and stage as a whole.
    k.play({KitWorld::slot("A.m2", 9, 16)}, 100, true, 1);
    k.frame();
    ASSERT_EQ(k.instances().size(), 1u);
    EXPECT_EQ(k.instances()[0].effect, 9u);
    EXPECT_FALSE(k.w.alive(first[0]));

    // The unit's model was rebuilt and took the effect with it.
    const auto second = k.spawned().at(0);
    // The instance stays in the list and still names the despawned entity. Attaching has to notice
    // that the entity is dead and spawn a new one.
    engine::despawn_recursive(k.w, second);
    k.frame();
    ASSERT_EQ(k.spawned().size(), 1u);
    EXPECT_NE(k.spawned()[0], second);
    EXPECT_TRUE(k.w.alive(k.spawned()[0]));

    // A one-shot lost that way is gone for good; a message for a gone unit is dropped.
    k.play({KitWorld::slot("A.m2", 2, 17)}, 300, false);
    k.frame();
    engine::despawn_recursive(k.w, k.spawned().at(1));
    // The unit must exist when the message is written, to have an id, and be gone before the frame
    // that reads it.
    const auto gone = k.w.spawn_empty();
    k.w.write(anim::SpellKitFx{anim::SpellKitFx::Play{{KitWorld::slot("Gone.m2", 5, 15)}, gone, 400, false, 0, 0}});
    k.w.despawn(gone);
    k.frame();
    EXPECT_EQ(k.instances().size(), 1u);
    // No cache entry means that the model of a dropped play was not even asked for.
    EXPECT_FALSE(k.w.res<ent::SpellFx>()->models.contains("Gone.m2"));
}

TEST(FxInstances, AnUndressedUnitKeepsItsEffectsWaiting) {
    KitWorld k;
    k.w.remove<ent::attach::VisualAttached>(k.unit);
    k.add("A.m2", k.model());
    k.play({KitWorld::slot("A.m2", 1, 15), KitWorld::slot("A.m2", 2, fx::kGroundAttach)}, 100, true);
    k.frame();
    ASSERT_EQ(k.instances().size(), 2u);
    EXPECT_FALSE(k.instances()[0].spawned);
    EXPECT_TRUE(k.instances()[1].spawned) << "the ground does not wait for the unit's model";
    k.w.insert(k.unit, ent::attach::VisualAttached{});
    k.frame();
    EXPECT_TRUE(k.instances()[0].spawned);
}

TEST(FxInstances, ClipEventsFireOnceEachAlsoAcrossTheWrap) {
    KitWorld k;
    AnimClip c = clip(0, 3, 2.0f);
    quarnel_assets::model::anims::ClipEvent early, late;
    early.time = 0.5f;
    early.identifier = {'$', 'A', 'H', '0'};
    late.time = 1.5f;
    late.identifier = {'$', 'A', 'H', '1'};
    c.events = std::make_shared<const std::vector<quarnel_assets::model::anims::ClipEvent>>(
        std::vector<quarnel_assets::model::anims::ClipEvent>{early, late});
    c.flag = 1;
    auto rigged = k.model(std::nullopt, {c});
    rigged.pivots = {quarnel_assets::model::ModelJoint{}};
    k.add("A.m2", std::move(rigged));
    k.play({KitWorld::slot("A.m2", 1, 15)}, 100, true);
    k.frame();
    const auto root = k.spawned().at(0);
    // Lives outside the lambda, so each call reads only the events written since the one before.
    engine::MessageCursor cursor;
    auto fired = [&](float seek) {
        // No system here advances the player, so the clip's time changes only by these seeks. The
        // events system has to work out what was passed from the previous position.
        k.w.get_mut<engine::AnimationPlayer>(root)->animation_mut(3)->seek_to(seek);
        k.run(k.events);
        std::string tags;
        for (const auto* m : k.w.res<engine::Messages<anim::AnimSoundEvent>>()->read(cursor))
            tags += std::string(m->tag.begin(), m->tag.end()) + " ";
        return tags;
    };
    EXPECT_EQ(fired(0.6f), "$AH0 ");
    EXPECT_EQ(fired(0.6f), "") << "an unmoved clip fires nothing";
    EXPECT_EQ(fired(1.6f), "$AH1 ");
    // From 1.6 the clip runs to its end at 2.0 and on to 0.55. That passes the event at 0.5 but
    // not the one at 1.5, which lay behind the starting point.
    EXPECT_EQ(fired(0.55f), "$AH0 ") << "wrapped: the rest of the clip, then its start";
}

TEST(FxInstances, TheEntityPluginSpawnsAKitInTheFrameItArrivesAndAMapChangeEmptiesTheCache) {
    engine::App app;
    engine::World& w = app.world();
    w.insert_resource(engine::Assets<engine::Mesh>{});
    w.insert_resource(engine::Assets<engine::StandardMaterial>{});
    w.add_message<anim::SpellKitFx>();
    app.add_plugin(ent::EntitiesPlugin{});
    KitWorld k;  // only to make the model
    DisplayModel model = k.model();
    // Keeps the plain part and drops the ground quad. The unit below has no attachment data, so
    // its effect counts as being at ground level and the quad would be projected.
    model.parts->resize(1);
    w.res_mut<ent::SpellFx>()->models.emplace("A.m2", std::move(model));
    const auto unit = w.spawn(engine::Transform{}, engine::GlobalTransform{}, ent::attach::VisualAttached{});
    w.write(anim::SpellKitFx{anim::SpellKitFx::Play{{KitWorld::slot("A.m2", 1, 15)}, unit, 100, true, 0, 0}});
    // A single update has to file the play and spawn it, so the plugin must run the two systems in
    // that order.
    app.update();
    const auto* attached = w.get<fx::FxAttached>(unit);
    ASSERT_TRUE(attached);
    ASSERT_EQ(attached->instances.size(), 1u);
    ASSERT_TRUE(attached->instances[0].spawned);
    EXPECT_EQ(w.get<engine::ChildOf>(*attached->instances[0].spawned)->parent, unit);

    w.write(quarnel_world::terrain::MapChange{});
    app.update();
    EXPECT_TRUE(w.res<ent::SpellFx>()->models.empty());
    EXPECT_TRUE(w.alive(*w.get<fx::FxAttached>(unit)->instances[0].spawned)) << "the drawn effect stays";
}

// ---- animation legs ---------------------------------------------------------------------------

TEST(FxAnimLegs, TheFirstClipGoesOnToTheHoldClipOrParksAndADecayPlaysTheDeathClipOnce) {
    // The two values of the life state are whether it is parked and the node it plays. Node 3 is
    // the first clip, 4 the hold clip and 5 the death clip.
    struct Case {
        const char* what;
        bool has_hold;
        bool decay;
        uint32_t completions;
        std::optional<fx::FxAnimLife> after;  // none: the life cycle ended
        uint32_t playing;
        bool forever;
    };
    const Case cases[] = {
        {"still in its first pass", true, false, 0, fx::FxAnimLife{false, 3}, 3, false},
        {"on to the hold clip", true, false, 1, fx::FxAnimLife{true, 4}, 4, true},
        {"no hold clip: parked on the first", false, false, 1, fx::FxAnimLife{true, 3}, 3, false},
        {"a decay during the first pass", true, true, 0, std::nullopt, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KitWorld k;
        ModelAnimations a;
        a.clips = {clip(0, 3, 1.0f), clip(159, 5, 0.5f)};
        if (c.has_hold) a.clips.push_back(clip(158, 4, 2.0f));
        engine::AnimationPlayer player;
        const auto armed = fx::FxAnimLife::arm(player, a.clips[0], 1);
        EXPECT_EQ(armed, (fx::FxAnimLife{false, 3}));
        // Set by hand, because nothing in this world advances the player: one completion stands
        // for a finished first pass.
        player.animation_mut(3)->completions = c.completions;
        const auto root = k.w.spawn(std::move(player), a, armed);
        if (c.decay) k.w.insert(root, life::FxDecay{});
        k.run(k.advance);
        const auto* now = k.w.get<fx::FxAnimLife>(root);
        ASSERT_EQ(now != nullptr, c.after.has_value());
        if (now) {
            EXPECT_EQ(*now, *c.after);
        }
        const auto& playing = k.w.get<engine::AnimationPlayer>(root)->playing_animations();
        ASSERT_EQ(playing.size(), 1u);
        EXPECT_EQ(playing.begin()->first, c.playing);
        EXPECT_EQ(playing.begin()->second.repeat.kind == engine::RepeatAnimation::Forever, c.forever);
        // A clip that goes on keeps its count, which shows that it was not started again; a newly
        // started one begins at zero.
        EXPECT_EQ(playing.begin()->second.completions, c.playing == 3 ? c.completions : 0u);
    }
}

TEST(FxAnimLegs, TheDeathClipRestartsFromItsBeginningAndTheSpanIsItsLength) {
    KitWorld k;
    ModelAnimations a;
    // Two clips carry the id 159. The span and the playback must agree on the first, node 5 with
    // 0.5 seconds, or the effect would be removed at the wrong moment of its death clip.
    a.clips = {clip(0, 3, 1.0f), clip(159, 5, 0.5f), clip(159, 6, 9.0f)};
    EXPECT_EQ(life::decay_span(&a), 0.5f) << "the first clip of id 159";
    EXPECT_EQ(life::decay_span(nullptr), std::nullopt);
    ModelAnimations none;
    none.clips = {clip(0, 3, 1.0f)};
    EXPECT_EQ(life::decay_span(&none), std::nullopt);

    engine::AnimationPlayer player;
    player.start(3);
    player.start(5).seek_to(0.4f);  // the death clip had been playing before
    // The life state is already parked, yet the decay must still take hold: parking ends the
    // advance to a hold clip, not the way to the death clip.
    const auto root = k.w.spawn(std::move(player), a, fx::FxAnimLife{true, 3}, life::FxDecay{});
    k.run(k.advance);
    const auto* death = k.w.get<engine::AnimationPlayer>(root)->animation(5);
    ASSERT_TRUE(death);
    EXPECT_EQ(death->seek_time, 0.0f);
    EXPECT_EQ(death->repeat, engine::RepeatAnimation::never());
    EXPECT_FALSE(k.w.get<engine::AnimationPlayer>(root)->animation(3));
    EXPECT_FALSE(k.w.has<fx::FxAnimLife>(root));
    // Parked roots are left alone, and a root without the life cycle is never touched again.
    k.run(k.advance);
    EXPECT_TRUE(k.w.get<engine::AnimationPlayer>(root)->animation(5));
}

}  // namespace
}  // namespace game_entities_spell_fx_instances_test_file
