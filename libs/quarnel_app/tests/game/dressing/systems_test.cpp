// The dressing systems over a world with fake display models: attachment per kind (the box and its
// label, the bones key, static game objects, attachment and marker precedence, the bound
// fallback, re-attachment), the part materials, equipment resolution over update fields, held
// items kept, moved and rebuilt, re-dressing counts, and the previews' generations.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <latch>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/anim/player.hpp"
#include "engine/assets/assets.hpp"
#include "engine/assets/server.hpp"
#include "engine/core/env.hpp"
#include "engine/core/task_pool.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/command_queue.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/entity_format.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_app/game/dressing/attach.hpp"
#include "quarnel_app/game/dressing/char_skin.hpp"
#include "quarnel_app/game/dressing/equipment.hpp"
#include "quarnel_app/game/dressing/glows.hpp"
#include "quarnel_app/game/dressing/held.hpp"
#include "quarnel_app/game/dressing/parts.hpp"
#include "quarnel_app/game/dressing/preview.hpp"
#include "quarnel_app/game/dressing/redress.hpp"
#include "quarnel_app/game/dressing/sheath.hpp"
#include "quarnel_app/game/dressing/skeleton.hpp"
#include "quarnel_app/game/dressing/twist.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/game/entities/corpse.hpp"
#include "quarnel_app/game/entities/selection.hpp"
#include "quarnel_app/game/entities/skin_composite.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/net/objects.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/portrait/dressup.hpp"
#include "quarnel_app/game/portrait/preview_bakes.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/tests/game/blend_classes.hpp"
#include "quarnel_assets/materials/model.hpp"
#include "quarnel_formats/characters/sections.hpp"
#include "quarnel_world/model_mat/batch.hpp"
#include "quarnel_world/mesh_tag.hpp"
#include "quarnel_world/model_mat/fade.hpp"
#include "quarnel_world/model_mat/fade_systems.hpp"
#include "quarnel_world/model_mat/material.hpp"
#include "quarnel_world/model_mat/parked.hpp"
#include "quarnel_world/rig_anim/pose.hpp"
#include "quarnel_world/rig_palette.hpp"
#include "quarnel_world/tests/emitter_fixture.hpp"
#include "quarnel_world/view.hpp"
#include "quarnel_world/wmo_portal/pick.hpp"
#include "tests/fixtures/dbc_writer.hpp"
#include "tests/fixtures/log_lines.hpp"
#include "tests/fixtures/memory_chain.hpp"
#include "tests/fixtures/table_rows.hpp"
#include "quarnel_app/tests/game/dressing/dress_world.hpp"

namespace dressing_systems_test {
namespace {

namespace dr = quarnel_app::dressing;
namespace dressup = quarnel_app::portrait::dressup;
namespace glue = quarnel_app::portrait::glue_booth;
namespace ent = quarnel_app::entities;
namespace mm = quarnel_world::model_mat;
namespace net = quarnel_app::net;
using net::EntityKind;
using quarnel_protocol::messages::update_object::fields::ObjectFields;
using ent::display::DisplayModel;

// The offset is relative to the parent, with -1 for a root, so a joint's place is the sum up its
// chain.
quarnel_assets::model::ModelJoint joint(glm::vec3 rest, int16_t parent) {
    quarnel_assets::model::ModelJoint j;
    j.rest_translation = rest;
    j.parent = parent;
    return j;
}

// Adds display models and networked entities to the shared dressing world. A test fills the
// catalogues, spawns a unit, runs the system and then reads the components back.
struct Fixture : dr::test_world::DressWorld {
    Fixture() { w.insert_resource(ent::CharCreate{}); }

    static engine::Handle<ent::display::M2Model> model_handle(std::string path = "") {
        return DressWorld::model_handle(std::move(path));
    }

    // Builds a loaded model. The part list is set even for zero parts, so display(0) is a model
    // with nothing to draw, unlike empty_shell(), which stands for one still loading. Each part
    // gets its own material, so parts do not merge unless a test gives them a shared one.
    DisplayModel display(size_t parts = 1, bool skeleton = false, std::string path = "creature/x/x.m2") {
        DisplayModel d;
        d.handle.h = model_handle(std::move(path));
        d.parts = std::vector<ent::display::EntityPart>{};
        for (size_t i = 0; i < parts; ++i) d.parts->push_back(part());
        d.selection_radius = 1.5f;
        if (skeleton) {
            // Three joints stand in a line, at heights 0, 1 and 1.5. The twist can use joint 1;
            // joint 9 lies past the end and has to be refused.
            d.pivots = {joint(glm::vec3(0), -1), joint(glm::vec3(0, 1, 0), 0), joint(glm::vec3(0, 0.5f, 0), 1)};
            d.inverse_bindposes = engine::Handle<engine::SkinnedMeshInverseBindposes>::fixed(1);
            d.key_joint = 1;
            d.head_joint = 9;  // past the skeleton: not usable
        }
        return d;
    }

    // Spawns an entity as the network layer would leave it, with no visual yet. Fields that are
    // not passed are absent from the store, which some tests rely on.
    engine::Entity unit(EntityKind kind, std::optional<uint32_t> display, ObjectFields fields = {}) {
        return w.spawn(net::NetEntity{kind, display, 1.0f}, net::ObjectStore{std::move(fields)}, engine::Transform{},
                       engine::GlobalTransform{});
    }
};

// ---- attachment --------------------------------------------------------------------------------

TEST(DressAttach, TheBoxPerKindLiftedAndLabelled) {
    Fixture f;
    // The reference is used before the first attach pass. The three displays cover an absent id,
    // an id known to have no model, and a model that has not loaded.
    auto& creatures = *f.w.res_mut<ent::Creatures>();
    // A display whose model never loads stays unbuilt: its unit waits, it is not boxed.
    DisplayModel unbuilt = ent::display::empty_shell();
    unbuilt.handle.h = Fixture::model_handle("creature/gone/gone.m2");
    creatures.displays.emplace(51, std::move(unbuilt));
    creatures.displays.emplace(50, ent::display::no_model());
    const auto unit = f.unit(EntityKind::Unit, std::nullopt);
    const auto bare = f.unit(EntityKind::Unit, 50);
    const auto waiting = f.unit(EntityKind::Unit, 51);
    const auto player = f.unit(EntityKind::Player, 50);
    f.attach();
    // The player waits for its equipment.
    EXPECT_FALSE(f.w.has<dr::VisualAttached>(player));
    // A second pass shows that waiting is stable: the unit whose model is still missing gains
    // neither the mark nor a child.
    f.attach();
    EXPECT_FALSE(f.w.has<dr::VisualAttached>(waiting));
    EXPECT_TRUE(f.children(waiting).empty());
    // A missing display id and a display without a model must end the same way, in one box, two
    // units up, under the same label.
    for (auto [e, lift, label] : {std::tuple{unit, 2.0f, "Unit (no model)"}, std::tuple{bare, 2.0f, "Unit (no model)"}}) {
        ASSERT_TRUE(f.w.has<dr::VisualAttached>(e));
        const auto kids = f.children(e);
        // Exactly one child is asserted before the first is read, which also shows that the second
        // pass did not add another box.
        ASSERT_EQ(kids.size(), 1u);
        EXPECT_TRUE(f.w.has<dr::FallbackCube>(kids[0]));
        EXPECT_TRUE(f.w.has<quarnel_world::wmo_portal::pick::PickBox>(kids[0]));
        EXPECT_FLOAT_EQ(f.w.get<engine::Transform>(kids[0])->translation.y, lift);
        EXPECT_EQ(f.w.get<quarnel_world::wmo_portal::pick::WorldObject>(kids[0])->path, label);
        EXPECT_TRUE(f.w.get<dr::AppliedDisplay>(e)->stand_in);
        // The box is no model: the unit hands the world the zero box.
        EXPECT_FALSE(f.w.has<dr::ModelBound>(e));
    }
    // The second value marks the set as incomplete. An incomplete set holds the player back just
    // like a missing one, or it would be drawn without part of its clothes.
    f.w.insert(player, dr::Equipment{{}, false});
    f.attach();
    EXPECT_FALSE(f.w.has<dr::VisualAttached>(player));
    // A default set is complete and empty, which is enough to go ahead.
    f.w.insert(player, dr::Equipment{});
    f.attach();
    ASSERT_TRUE(f.w.has<dr::VisualAttached>(player));
    const auto kids = f.children(player);
    ASSERT_EQ(kids.size(), 1u);
    // A player's box is lifted by 1, not by 2 as for other units, so the lift depends on the kind
    // of entity.
    EXPECT_FLOAT_EQ(f.w.get<engine::Transform>(kids[0])->translation.y, 1.0f);
    EXPECT_EQ(f.w.get<quarnel_world::wmo_portal::pick::WorldObject>(kids[0])->path, "Player (no model)");
    EXPECT_FALSE(f.w.has<dr::ModelBound>(player));
}

// A loaded model with nothing to draw is still a model: a unit gets no box and its stamps, a game
// object of sparks alone gets its emitter.
TEST(DressAttach, AModelWithNoPartsIsAModel) {
    Fixture f;
    // The display has a part list with nothing in it, and that must not be taken for a missing
    // model.
    f.w.res_mut<ent::Creatures>()->displays.emplace(7, f.display(0));
    DisplayModel sparks = f.display(0);
    sparks.emitters = {quarnel_world::test_fixtures::steady_emitter()};
    f.w.res_mut<ent::GameObjects>()->displays.emplace(9, std::move(sparks));
    const auto unit = f.unit(EntityKind::Unit, 7);
    const auto go = f.unit(EntityKind::GameObject, 9);
    // The capture has to exist before the attach pass, or the count of zero below would prove
    // nothing.
    const quarnel_fixtures::DebugLines lines;
    f.attach();
    for (auto e : {unit, go}) {
        ASSERT_TRUE(f.w.has<dr::VisualAttached>(e));
        EXPECT_FALSE(f.w.get<dr::AppliedDisplay>(e)->stand_in);
        for (auto k : f.children(e)) EXPECT_FALSE(f.w.has<dr::FallbackCube>(k));
        const auto* radius = f.w.get<quarnel_app::target::SelectionRadius>(e);
        ASSERT_TRUE(radius);
        // The radius comes from the model's 1.5, so stamps are taken from a model even when it has
        // nothing to draw.
        EXPECT_FLOAT_EQ(radius->radius, 1.5f);
    }
    EXPECT_EQ(quarnel_fixtures::log_lines_with("has no usable model"), 0u);
    std::vector<engine::Entity> emitters;
    for (auto [e] : f.w.query<engine::Entity, engine::With<quarnel_world::particles::ParticleEmitter>>())
        emitters.push_back(e);
    // The query covers the whole world and finds one emitter, so the unit without emitters got
    // none.
    EXPECT_EQ(emitters.size(), 1u);
}

TEST(DressAttach, ModelsAreDressedAndStamped) {
    Fixture f;
    auto d = f.display(3, true);
    // One material for all three parts is what lets them merge; by default each would form its own
    // group.
    const auto shared = f.material();
    for (auto& p : *d.parts) {
        p.material = shared;
        p.skinned_mesh = f.mesh();
    }
    // Both attachments carry id 1 and both markers carry one tag, on different joints, so the
    // joint read back tells which entry won.
    d.attachments = {{glm::vec3(1, 0, 0), 1, 1}, {glm::vec3(2, 0, 0), 1, 2}};
    d.markers = {{{'$', 'B', 'T', 'H'}, glm::vec3(3, 0, 0), 1}, {{'$', 'B', 'T', 'H'}, glm::vec3(4, 0, 0), 2}};
    f.w.res_mut<ent::Creatures>()->displays.emplace(7, std::move(d));
    const auto e = f.unit(EntityKind::Unit, 7);
    f.attach();
    ASSERT_TRUE(f.w.has<dr::VisualAttached>(e));
    // Three parts of one material merge into one entity that names all three.
    const auto kids = f.children(e);
    std::vector<engine::Entity> parts;
    for (auto k : kids)
        if (f.w.has<dr::DressedPart>(k)) parts.push_back(k);
    // The children also hold entities that are no parts, so they are filtered first. One match for
    // three parts means they were merged.
    ASSERT_EQ(parts.size(), 1u);
    ASSERT_TRUE(f.w.has<dr::DressedGroup>(parts[0]));
    EXPECT_EQ(*f.w.get<dr::DressedGroup>(parts[0])->indices, (std::vector<uint32_t>{0, 1, 2}));
    // A merged entity goes by its first member's index, while the group lists all of them.
    EXPECT_EQ(f.w.get<dr::DressedPart>(parts[0])->index, 0u);
    EXPECT_EQ(f.w.get<quarnel_world::wmo_portal::pick::WorldObject>(parts[0])->path, "creature/x/x.m2");
    // The later attachment of one id, the first marker of one tag.
    const auto* bones = f.w.get<dr::BoneAttach>(e);
    ASSERT_TRUE(bones);
    EXPECT_EQ(bones->attachments.at(1).joint, 2);
    EXPECT_EQ(bones->markers.at({'$', 'B', 'T', 'H'}).joint, 1);
    EXPECT_TRUE(f.w.has<quarnel_world::rig_anim::RigPose>(e));
    // Either outcome is fine here: slots in the palette, or the mark that there were none. A
    // rigged unit must carry one of the two.
    EXPECT_TRUE(f.w.has<quarnel_world::rig_palette::RigSkin>(e) || f.w.has<quarnel_world::rig_palette::RigStarved>(e));
    const auto* twist = f.w.get<dr::BodyTwist>(e);
    ASSERT_TRUE(twist);
    EXPECT_TRUE(twist->joints[0].usable);
    // The head joint 9 is past the three joints, so its half of the twist is switched off and no
    // rotation is written out of range.
    EXPECT_FALSE(twist->joints[1].usable);
    EXPECT_FLOAT_EQ(f.w.get<quarnel_app::target::SelectionRadius>(e)->radius, 1.5f);
    // Without an animation set the box is the parts' union.
    const auto* bound = f.w.get<dr::ModelBound>(e);
    ASSERT_TRUE(bound);
    EXPECT_EQ(bound->box.center, glm::vec3(0, 1, 0));
    // A fresh unit fades in.
    EXPECT_TRUE(f.w.has<mm::UnitAppearFade>(e));
}

TEST(DressAttach, FlatIdleBoxFallsBackToThePartsAndStaticObjectsDoNotRig) {
    Fixture f;
    auto d = f.display(1, true);
    quarnel_assets::model::anims::ModelAnimations anims;
    quarnel_assets::model::anims::AnimClip idle;
    idle.box_min = glm::vec3(-1, 0, -1);
    // Lowest and highest y are both 0, so the box has no height. Used as it is, it would bound the
    // model as a flat sheet.
    idle.box_max = glm::vec3(1, 0, 1);  // flat
    idle.moves = true;
    idle.animation_id = 1;  // not the stand: no moving stand clip
    idle.flag = 1;
    // This node number is what the player is asked about below, which shows that this clip was the
    // one started.
    idle.node = 3;
    anims.clips = {idle};
    d.animations = anims;
    // The centre at height 1 is that of the parts' box; the clip's own box has its centre at the
    // origin.
    EXPECT_EQ(dr::model_bound(d)->box.center, glm::vec3(0, 1, 0));
    for (uint32_t type : {5u, 31u}) EXPECT_TRUE(dr::static_gameobject_type(type));
    EXPECT_FALSE(dr::static_gameobject_type(1u));
    // With no type field the object counts as static.
    EXPECT_TRUE(dr::static_gameobject_type(std::nullopt));
    f.w.res_mut<ent::GameObjects>()->displays.emplace(9, std::move(d));
    ObjectFields fields;
    // Field 21 holds the object's type, and 5 is one of the two static types tested above.
    fields.insert(21, 5);
    const auto go = f.unit(EntityKind::GameObject, 9, fields);
    f.attach();
    ASSERT_TRUE(f.w.has<dr::VisualAttached>(go));
    // Type 5: clips that move, no moving stand clip (none is the stand id's), no global
    // sequences: no skeleton instance, but the idle clip plays.
    EXPECT_FALSE(f.w.has<quarnel_world::rig_anim::RigPose>(go));
    const auto* player = f.w.get<engine::AnimationPlayer>(go);
    ASSERT_TRUE(player);
    EXPECT_TRUE(player->is_playing_animation(3));
    // A single idle clip has nothing to blend with, so no transition component is added.
    EXPECT_FALSE(f.w.has<engine::AnimationTransitions>(go));
}

TEST(DressAttach, BonesCorpsesUseTheirRaceAndSex) {
    Fixture f;
    // The skeleton models are keyed by race and sex. The corpse has no display id, so this pair is
    // its one way to a model.
    f.w.res_mut<ent::corpse::BonesModels>()->models.emplace(std::pair<uint8_t, uint8_t>{2, 1}, f.display(1));
    ObjectFields bones;
    bones.insert(35, 1);                    // bones
    // Race sits in the second byte and sex in the third: 2 << 8 and 1 << 16 give 66048, which
    // reads back as the pair (2, 1).
    bones.insert(32, 2u << 8 | 1u << 16);  // race 2, female
    bones.insert(33, 0);
    const auto corpse = f.unit(EntityKind::Corpse, std::nullopt, bones);
    ObjectFields lookless;
    lookless.insert(35, 1);
    const auto bare = f.unit(EntityKind::Corpse, std::nullopt, lookless);
    // Both corpses get a complete, empty set, so missing equipment cannot be the reason for either
    // result.
    for (auto e : {corpse, bare}) f.w.insert(e, dr::Equipment{});
    f.attach();
    ASSERT_TRUE(f.w.has<dr::VisualAttached>(corpse));
    // The pair is stored with the applied display, so a later change of race or sex can be
    // noticed.
    EXPECT_EQ(f.w.get<dr::AppliedDisplay>(corpse)->bones, (std::optional<std::pair<uint8_t, uint8_t>>{{2, 1}}));
    EXPECT_EQ(f.children(corpse).size(), 1u);
    // Without a look the corpse settles with nothing drawn.
    ASSERT_TRUE(f.w.has<dr::VisualAttached>(bare));
    // The corpse counts as attached although it has no children. Left unmarked, it would be looked
    // at again on each pass.
    EXPECT_TRUE(f.children(bare).empty());
}

TEST(DressAttach, AReattachedUnitDoesNotFadeIn) {
    Fixture f;
    f.w.res_mut<ent::Creatures>()->displays.emplace(7, f.display(1));
    const auto e = f.unit(EntityKind::Unit, 7);
    // The mark says that the unit was visible before. Fading it in again would make it blink on a
    // mere change of model.
    f.w.insert(e, dr::Reattached{});
    // A fade that is already running must be taken off too, not simply left unstarted.
    f.w.insert(e, mm::UnitAppearFade::running(0));
    f.attach();
    ASSERT_TRUE(f.w.has<dr::VisualAttached>(e));
    EXPECT_FALSE(f.w.has<mm::UnitAppearFade>(e));
    // The mark is used up by one attach.
    EXPECT_FALSE(f.w.has<dr::Reattached>(e));
}

// A unit that arrives behind the loading screen waits, with its parts, until the world is shown,
// and then fades in from nothing.
TEST(DressAttach, AFreshUnitWaitsForTheWorldToBeShownBeforeFadingIn) {
    Fixture f;
    auto d = f.display(1);
    (*d.parts)[0].variants[3] = f.material();  // a blended variant: the part can fade
    f.w.res_mut<ent::Creatures>()->displays.emplace(7, std::move(d));
    auto& clock = f.w.init_resource<engine::FrameTime>();
    // The clock stands at 10 when the unit is attached, later than its arrival at 9.5. The two
    // numbers differ so that a mix-up shows.
    clock.advance_by(engine::duration_from_secs(10));
    const auto e = f.unit(EntityKind::Unit, 7);
    f.w.insert(e, ent::selection::Arrival{9.5f});
    f.attach();
    ASSERT_TRUE(f.w.has<dr::VisualAttached>(e));
    ASSERT_TRUE(f.w.get<mm::UnitAppearFade>(e));
    // The unit's fade records both times, attachment first and then arrival, and is not yet
    // running.
    EXPECT_EQ(*f.w.get<mm::UnitAppearFade>(e), mm::UnitAppearFade::waiting(10.0f, 9.5f));
    std::vector<engine::Entity> parts;
    for (auto k : f.children(e))
        if (f.w.has<dr::DressedPart>(k)) parts.push_back(k);
    ASSERT_EQ(parts.size(), 1u);
    const engine::Entity part = parts[0];
    ASSERT_TRUE(f.w.get<mm::PendingAppearFade>(part));
    // The part holds the same two times as its unit, so both can be started together later.
    EXPECT_EQ(*f.w.get<mm::PendingAppearFade>(part), (mm::PendingAppearFade{10.0f, 9.5f}));
    EXPECT_FALSE(f.w.has<mm::RenderFade>(part));
    // While it waits the part keeps the alpha value 1 in its tag, so it is all but invisible
    // without being removed.
    EXPECT_EQ(f.w.get<engine::MeshTag>(part)->v & quarnel_world::mesh_tag::kAlphaMask, 1u);

    // Still loading three seconds later: nothing starts.
    quarnel_world::view::Viewer covered;
    covered.loading = true;
    f.w.insert_resource(covered);
    // The caller keeps this value between calls; the function uses it to remember since when the
    // world has been shown. It has to outlive both calls below.
    std::optional<float> shown_since;
    f.w.res_mut<engine::FrameTime>()->advance_by(engine::duration_from_secs(3));
    // The clock now reads 13, three seconds after the attach. Had the fade counted from the
    // arrival, it could be over before the player sees anything.
    mm::arm_appear_fade(f.w, shown_since);
    EXPECT_TRUE(f.w.has<mm::PendingAppearFade>(part));
    EXPECT_EQ(f.w.get<mm::UnitAppearFade>(e)->kind, mm::UnitAppearFade::Waiting);
    // The cover drops: both fades start at that moment, not at the arrival.
    f.w.res_mut<quarnel_world::view::Viewer>()->loading = false;
    f.w.res_mut<engine::FrameTime>()->advance_by(engine::duration_from_secs(1));
    mm::arm_appear_fade(f.w, shown_since);
    ASSERT_TRUE(f.w.get<mm::RenderFade>(part));
    // The clock is at 10 + 3 + 1 = 14 when the cover is first found gone, and the part starts from
    // there.
    EXPECT_FLOAT_EQ(f.w.get<mm::RenderFade>(part)->start, 14.0f);
    // Unit and parts must start at the same time, because items attached later take their start
    // from the unit.
    EXPECT_EQ(*f.w.get<mm::UnitAppearFade>(e), mm::UnitAppearFade::running(14.0f));
}

TEST(DressAttach, StillLoadingWaits) {
    Fixture f;
    f.w.res_mut<ent::Creatures>()->displays.emplace(7, ent::display::empty_shell());
    const auto e = f.unit(EntityKind::Unit, 7);
    f.attach();
    EXPECT_FALSE(f.w.has<dr::VisualAttached>(e));
    EXPECT_TRUE(f.children(e).empty());
}

// The skeleton instance takes its slots, or with the palette full the starved mark that has the unit
// rebuilt once slots are free. A model of no joints is never marked: no free slot would rig it.
TEST(DressAttach, OnlyAFullPaletteStarvesASkeleton) {
    namespace rp = quarnel_world::rig_palette;
    struct Case {
        const char* name;
        size_t joints;
        bool full;
        bool skin, starved;
    } cases[] = {
        {"slots given", 3, false, true, false},
        {"palette full", 3, true, false, true},
        {"no joints", 0, false, false, false},
    };
    for (const auto& c : cases) {
        engine::World w;
        rp::RigPalettes pal;
        // One-joint allocations use up the slots, so that three joints no longer fit. The flag
        // stands in the loop condition, so the other cases skip the loop.
        for (int i = 0; c.full && i < 2047; ++i) ASSERT_TRUE(rp::RigSkin::allocate_bones(pal, 1, {})) << c.name;
        DisplayModel d;
        d.pivots.assign(c.joints, joint(glm::vec3(0), -1));
        d.inverse_bindposes = engine::Handle<engine::SkinnedMeshInverseBindposes>::fixed(1);
        const auto unit = w.spawn();
        // Component changes are only queued here. They reach the world with the apply call, so the
        // checks have to come after it.
        engine::CommandQueue q;
        engine::Commands cmds(w, q);
        const auto answer = dr::setup_skinned_instance(cmds, &pal, unit, unit, d, true);
        q.apply(w);
        // An answer is given in all three cases, the full palette included. Its second value tells
        // whether slots were handed out and is zero when they were not.
        ASSERT_TRUE(answer) << c.name;
        EXPECT_EQ(answer->second != 0, c.skin) << c.name;
        EXPECT_EQ(w.has<rp::RigSkin>(unit), c.skin) << c.name;
        // In the case with no joints both marks are absent, which is why having no slots cannot be
        // read as being starved.
        EXPECT_EQ(w.has<rp::RigStarved>(unit), c.starved) << c.name;
    }
}

// ---- part materials ----------------------------------------------------------------------------

TEST(DressParts, MaterialChoice) {
    Fixture f;
    auto p = f.part();
    dr::CharSkinMaterials skins;
    const auto body = f.material(), body_alt = f.material(), extra = f.material();
    // Sets 0, 1 and 4 are filled and set 5 is left empty, so the checks below meet both the lookup
    // and its fall-back to the part's own material.
    skins.sets[0] = dr::MaterialSet{body};
    skins.sets[1] = dr::MaterialSet{body_alt};
    skins.sets[4] = dr::MaterialSet{extra};
    EXPECT_EQ(*dr::part_material_set(p, &skins)[0], p.material);  // no skin slot
    p.texture_role = 0;
    EXPECT_EQ(*dr::part_material_set(p, &skins)[0], body);
    // The third batch attribute is the flag that moves a part from the first body set to the
    // second.
    p.batch_attrs[2] = 1;
    EXPECT_EQ(*dr::part_material_set(p, &skins)[0], body_alt);
    // Slot 3 with the flag set takes the sixth set; absent, the part's own.
    p.texture_role = 3;
    // Slot 3 with the flag looks at set 5, which is empty, and does not try set 4 instead.
    EXPECT_EQ(*dr::part_material_set(p, &skins)[0], p.material);
    p.batch_attrs[2] = 0;
    EXPECT_EQ(*dr::part_material_set(p, &skins)[0], extra);
    // Slot 0 is tested on the first body set even when the part takes the second.
    skins.sets[0].reset();
    p.texture_role = 0;
    p.batch_attrs[2] = 1;
    // Set 1 is filled and would be the one chosen, yet the empty set 0 already sends the part back
    // to its own material.
    EXPECT_EQ(*dr::part_material_set(p, &skins)[0], p.material);
}

TEST(DressParts, GameObjectTintGetsOwnedCopiesCreaturesShare) {
    Fixture f;
    auto p = f.part();
    // The track is present but holds no keys. Its presence is what the rule asks about.
    p.batch.colour_global = std::make_shared<const quarnel_m2::models::key_anim::KeyAnim<quarnel_m2::Vec3>>();
    dr::MaterialResources res{nullptr, nullptr, nullptr, f.w.res_mut<mm::MaterialStore>()};
    dr::SpawnContext ctx;
    // The context flags decide who owns the material. With 2 the part goes on sharing, with 3 it
    // gets a copy, since a tint written into a shared material would show on each model that uses
    // it.
    ctx.kind_flags = 2;
    EXPECT_FALSE(dr::own_per_sequence_materials(p, ctx, res));
    ctx.kind_flags = 3;
    const auto owned = dr::own_per_sequence_materials(p, ctx, res);
    ASSERT_TRUE(owned);
    ASSERT_TRUE((*owned)[0]);
    // The copy must have another handle. The same one would mean that the tint still lands on the
    // shared material.
    EXPECT_NE(*(*owned)[0], p.material);
    EXPECT_TRUE(dr::mat_animated(p, true));
    // The same part counts as animated or not depending on the second argument, so the track alone
    // does not decide it.
    EXPECT_FALSE(dr::mat_animated(p, false));
}

// A dressed part's lane is its batch's blend class as it stands: Mod and Mod2x stay themselves.
TEST(DressParts, PartsTakeTheirBatchsBlendClassAsTheirLane) {
    for (const auto& [blend, lane] : quarnel_app::testing::kBlendClasses) {
        SCOPED_TRACE(int(blend));
        // Each class gets a new world, so a part of an earlier round cannot be counted again.
        Fixture f;
        auto d = f.display();
        (*d.parts)[0].batch.flags.blend_mode = blend;
        f.w.res_mut<ent::Creatures>()->displays.emplace(7, std::move(d));
        const auto e = f.unit(EntityKind::Unit, 7);
        f.attach();
        std::vector<mm::ModelPart> parts;
        for (auto k : f.children(e))
            if (f.w.has<dr::DressedPart>(k)) parts.push_back(*f.w.get<mm::ModelPart>(k));
        // Comparing whole lists checks the number of parts together with their class and lane.
        EXPECT_EQ(parts, (std::vector<mm::ModelPart>{{mm::PartClass::Creature, lane}}));
    }
}

// ---- equipment ---------------------------------------------------------------------------------

quarnel_protocol::messages::items::ItemInfo item(uint32_t display, uint32_t inv, uint32_t sheath = 3,
                                                 uint32_t cls = 2) {
    // Makes a template with the four values the dressing reads in these tests. The defaults are
    // sheath type 3 and class 2, a weapon, so armour is set apart by its inventory type.
    quarnel_protocol::messages::items::ItemInfo i;
    i.display_info_id = display;
    i.inventory_type = inv;
    i.sheath = sheath;
    i.class_ = cls;
    return i;
}

// A player wearing three items whose templates are not known at first. Tests add them one by one
// to see what the equipment makes of each state.
struct EquipFixture : Fixture {
    engine::Entity player;
    EquipFixture() {
        w.insert_resource(quarnel_app::items::Items{});
        ObjectFields fields;
        fields.insert(36, 1);              // race 1, male
        // The worn items start at field 260 and are 12 fields apart. Slot 4 is at 308, slot 15 at
        // 440 and slot 6 at 332.
        fields.insert(260 + 12 * 4, 100);  // chest
        fields.insert(260 + 12 * 15, 200);  // main hand
        fields.insert(260 + 12 * 6, 300);  // legs: the server has no such item
        player = unit(EntityKind::Player, 1, fields);
    }
    // The resource is looked up on each call, so no reference is kept across a run that may change
    // the world.
    quarnel_app::items::Items& items() { return *w.res_mut<quarnel_app::items::Items>(); }
    ObjectFields& fields() { return w.get_mut<net::ObjectStore>(player)->fields; }
    void run() { dr::resolve_equipment(w); }
};

TEST(DressEquip, UnknownTemplatesHoldTheSetIncompleteMissingOnesDoNot) {
    EquipFixture f;
    // An empty template is an answer: the item does not exist. That differs from having no entry,
    // which means the answer is still awaited.
    f.items().insert_template(300, std::nullopt);
    f.run();
    const auto* eq = f.w.get<dr::Equipment>(f.player);
    ASSERT_TRUE(eq);
    // Items 100 and 200 have no answer yet, so the set is held incomplete, and an incomplete set
    // keeps a player from being attached.
    EXPECT_FALSE(eq->complete);
    EXPECT_EQ(eq->worn.body[1], 0u);
    f.items().insert_template(100, item(1001, 5));
    f.items().insert_template(200, item(2001, 13));
    f.run();
    // The pointer is fetched again, as the run may have replaced the component the old one pointed
    // to.
    eq = f.w.get<dr::Equipment>(f.player);
    EXPECT_TRUE(eq->complete);
    // The chest's display 1001 lands in body entry 1. What is stored is the display, not the item
    // id 100.
    EXPECT_EQ(eq->worn.body[1], 1001u);
    EXPECT_EQ(eq->worn.body[3], 0u);  // the missing legs count as nothing
}

TEST(DressEquip, SheathStatesHangTheWeaponAndIdleRunsInsertNothing) {
    EquipFixture f;
    f.items().insert_template(100, item(1001, 5));
    f.items().insert_template(200, item(2001, 13, 3));
    f.items().insert_template(300, std::nullopt);
    f.run();
    ASSERT_TRUE(f.w.get<dr::HeldItems>(f.player));
    // Field 164 is absent, which reads as sheathed, so sheath type 3 puts the main hand on
    // attachment 32.
    EXPECT_EQ(f.w.get<dr::HeldItems>(f.player)->slots[0]->attach, 32);  // sheathed, type 3
    f.fields().insert(164, 1);                                          // melee drawn
    f.run();
    EXPECT_EQ(f.w.get<dr::HeldItems>(f.player)->slots[0]->attach, 1);
    // The grip follows the hand attachment, so the right hand closes once the weapon is drawn.
    EXPECT_TRUE(f.w.get<quarnel_app::creature_anim::HandGrip>(f.player)->right);
    // Two idle runs insert nothing.
    size_t inserts = 0;
    // The hooks are set after the first two runs, so those inserts are not counted. Inserting an
    // equal value would still trigger whatever reacts to a change, which is why an idle run has to
    // write nothing.
    f.w.hooks<dr::HeldItems>().on_insert = [&](engine::World&, engine::Entity) { ++inserts; };
    f.w.hooks<dr::Equipment>().on_insert = [&](engine::World&, engine::Entity) { ++inserts; };
    f.w.hooks<quarnel_app::creature_anim::Wielded>().on_insert = [&](engine::World&, engine::Entity) { ++inserts; };
    f.w.hooks<dr::DressKey>().on_insert = [&](engine::World&, engine::Entity) { ++inserts; };
    f.run();
    f.run();
    EXPECT_EQ(inserts, 0u);
}

TEST(DressEquip, DisarmSequences) {
    Fixture f;
    ObjectFields fields;
    fields.insert(37, 5000);              // main hand display
    // Units other than players name their weapon's display directly in field 37, so no item
    // template is needed here.
    fields.insert(40, 2 | 4u << 24);      // weapon class, one-handed sword
    fields.insert(41, 3);                 // hip sheath
    fields.insert(164, 1);                // drawn
    const auto e = f.unit(EntityKind::Unit, 1, fields);
    auto run = [&] { dr::resolve_equipment(f.w); };
    run();
    ASSERT_TRUE(f.w.get<dr::HeldItems>(e)->slots[0]);
    // Disarmed while in hand: gone for the whole disarm, also when sheathed.
    f.w.get_mut<net::ObjectStore>(e)->fields.insert(46, 0x200000);
    // The weapon was in hand when the disarm began, and that moment decides what is shown until it
    // ends.
    run();
    EXPECT_FALSE(f.w.get<dr::HeldItems>(e)->slots[0]);
    ASSERT_TRUE(f.w.get<dr::DisarmFreeze>(e));
    // The frozen answer is kept in a component: what was visible at the start is remembered there,
    // not worked out again on each run.
    EXPECT_FALSE(f.w.get<dr::DisarmFreeze>(e)->shown);
    f.w.get_mut<net::ObjectStore>(e)->fields.insert(164, 0);
    run();
    // Sheathing would normally hang the weapon on 32, but the frozen answer still hides it.
    EXPECT_FALSE(f.w.get<dr::HeldItems>(e)->slots[0]);
    f.w.get_mut<net::ObjectStore>(e)->fields.insert(46, 0);
    run();
    // With the flag gone the present state counts again. The unit is sheathed by now, so the
    // weapon comes back on the hip and not in the hand.
    EXPECT_EQ(f.w.get<dr::HeldItems>(e)->slots[0]->attach, 32);
    EXPECT_FALSE(f.w.get<dr::DisarmFreeze>(e));
    // Disarmed while sheathed: it stays on the sheath, even when the unit draws.
    f.w.get_mut<net::ObjectStore>(e)->fields.insert(46, 0x200000);
    run();
    // This time the disarm finds the weapon on the sheath, so the frozen answer is that it is
    // shown.
    EXPECT_EQ(f.w.get<dr::HeldItems>(e)->slots[0]->attach, 32);
    f.w.get_mut<net::ObjectStore>(e)->fields.insert(164, 1);
    run();
    // Drawing would move it to the hand, attachment 1. The freeze keeps it on 32.
    EXPECT_EQ(f.w.get<dr::HeldItems>(e)->slots[0]->attach, 32);
    // First seen already disarmed: never shown until the disarm ends.
    const auto late = f.unit(EntityKind::Unit, 1, f.w.get<net::ObjectStore>(e)->fields);
    run();
    EXPECT_FALSE(f.w.get<dr::HeldItems>(late)->slots[0]);
}

TEST(DressEquip, AShapeshiftedPlayerHoldsNothing) {
    EquipFixture f;
    f.items().insert_template(100, item(1001, 5));
    f.items().insert_template(200, item(2001, 13));
    f.items().insert_template(300, std::nullopt);
    // The player was spawned with display 1, which now leads to a model that is no character.
    auto form = f.display(1);
    form.is_character = false;
    f.w.res_mut<ent::Creatures>()->displays.emplace(1, std::move(form));
    f.run();
    // The worn set is still worked out in full. Just the hands are emptied, so the clothes are
    // ready when the form ends.
    EXPECT_EQ(f.w.get<dr::Equipment>(f.player)->worn.body[1], 1001u);
    // The component exists with all of its slots empty, which tells the held items to go.
    EXPECT_EQ(*f.w.get<dr::HeldItems>(f.player), dr::HeldItems{});
    EXPECT_FALSE(f.w.get<quarnel_app::creature_anim::HandGrip>(f.player)->right);
}

// ---- glows ---------------------------------------------------------------------------------------

quarnel_formats::item_visuals::ItemVisualCatalog glow_catalog() {
    quarnel_fixtures::DbcWriter effects(2);
    effects.row({10u, "A.mdx"}).row({11u, "B.mdx"}).row({12u, "C.mdx"});
    quarnel_fixtures::DbcWriter visuals(6);
    // The first column is the id and the other five are the effect slots. Zeros leave slots 1 and
    // 3 empty, so slot numbers have to be kept and not closed up.
    visuals.row({1u, 10u, 0u, 11u, 0u, 12u});  // slots 0, 2 and 4
    quarnel_fixtures::MemoryChain chain({{quarnel_fixtures::dbc_path("ItemVisualEffects.dbc"), effects.bytes()},
                                         {quarnel_fixtures::dbc_path("ItemVisuals.dbc"), visuals.bytes()}});
    return *quarnel_formats::item_visuals::load_item_visual_catalog(chain.chain());
}

TEST(DressGlow, TheOwnVisualWinsElseTheFirstEnchantmentWithOne) {
    const auto catalog = glow_catalog();
    quarnel_fixtures::DbcWriter w(24);
    // Column 0 is the enchantment's id and column 22 its visual: 7 leads to 5 and 8 leads to 6.
    w.row(quarnel_fixtures::sparse_row(24, {{0, 7u}, {22, 5u}}));
    w.row(quarnel_fixtures::sparse_row(24, {{0, 8u}, {22, 6u}}));
    quarnel_fixtures::MemoryChain chain({{quarnel_fixtures::dbc_path("SpellItemEnchantment.dbc"), w.bytes()}});
    const auto enchants = *quarnel_formats::item_visuals::load_enchant_catalog(chain.chain());
    // The order matters. 99 has no row and is passed over, and 8 comes before 7.
    const std::vector<uint32_t> ids{99, 8, 7};
    EXPECT_EQ(dr::effective_visual(catalog, &enchants, 1, ids), 1u);
    // Visual 2 is not in the catalogue, so the enchantments are asked in turn. 99 gives nothing, 8
    // gives 6, and 7 is not reached.
    EXPECT_EQ(dr::effective_visual(catalog, &enchants, 2, ids), 6u);
    // A missing enchantment table is allowed and leads to zero, which means no glow.
    EXPECT_EQ(dr::effective_visual(catalog, nullptr, 2, ids), 0u);
    EXPECT_EQ(dr::effective_visual(catalog, &enchants, 2, {}), 0u);
    EXPECT_EQ(dr::effective_visual(catalog, 1), 1u);
    EXPECT_EQ(dr::effective_visual(catalog, 2), 0u);
}

TEST(DressGlow, AnEffectModelThatNeverLoadsHoldsTheGlowBack) {
    Fixture f;
    f.w.insert_resource(ent::ItemGlows{glow_catalog(), {}});
    const auto weapon = dr::ItemModelKind::of(dr::ItemModelKind::Weapon);
    auto sword = f.display(1, true);
    // The sword offers places 0 and 2, while the visual uses 0, 2 and 4. That leaves one effect
    // with nowhere to go.
    sword.attachments = {{glm::vec3(0, 0, 1), 0, 1}, {glm::vec3(0, 0, 2), 2, 1}};  // no attachment 4
    f.w.res_mut<ent::ItemDisplays>()->models.emplace(dr::item_model_key(5000, weapon), std::move(sword));
    auto& models = f.w.res_mut<ent::ItemGlows>()->models;
    // The three effects start in different states: A is loaded, B keeps an unloaded model and C is
    // an empty shell.
    models.emplace("A.mdx", f.display(2));
    // B's model never loads: its display stays unbuilt.
    DisplayModel unbuilt = ent::display::empty_shell();
    unbuilt.handle.h = Fixture::model_handle("spells/b/b.m2");
    models.emplace("B.mdx", std::move(unbuilt));
    models.emplace("C.mdx", ent::display::empty_shell());
    const auto root = f.w.spawn(dr::ItemGlow{5000, 1, glm::vec3(0), 0, 1, weapon}, engine::Transform{},
                                engine::GlobalTransform{});
    dr::attach_item_glows(f.w);
    EXPECT_FALSE(f.w.has<dr::ItemGlowAttached>(root));  // B and C still load
    f.w.res_mut<ent::ItemGlows>()->models.at("C.mdx") = f.display(1);
    // C is ready now, so B alone is left. Attaching is all or nothing: A and C do not appear ahead
    // of B, and repeated frames do not change that.
    for (int frame = 0; frame < 3; ++frame) dr::attach_item_glows(f.w);
    EXPECT_FALSE(f.w.has<dr::ItemGlowAttached>(root)) << "B holds the glow back";
    // Once B is in, the glow attaches what the sword has room for.
    f.w.res_mut<ent::ItemGlows>()->models.at("B.mdx") = f.display(0);
    dr::attach_item_glows(f.w);
    ASSERT_TRUE(f.w.has<dr::ItemGlowAttached>(root));
    // A on attachment 0; B on attachment 2 with nothing to mesh; C's attachment 4 is not on the sword.
    auto under = [&](engine::Entity parent) {
        // Lists direct children alone, so the effect roots and what hangs below each of them can
        // be counted apart.
        std::vector<engine::Entity> out;
        for (auto [e, up] : f.w.query<engine::Entity, const engine::ChildOf&>())
            if (up.parent == parent) out.push_back(e);
        return out;
    };
    // The attachments differ in z, so this coordinate tells the effect roots apart. Two entries
    // mean that C, with no place on the sword, got no root.
    std::map<float, engine::Entity> roots;  // by height along the sword
    for (engine::Entity e : under(root)) roots[f.w.get<engine::Transform>(e)->translation.z] = e;
    ASSERT_EQ(roots.size(), 2u);
    // The attachment's offset (0, 0, 1) is added to its joint's rest place (0, 1, 0).
    EXPECT_EQ(f.w.get<engine::Transform>(roots.at(1.0f))->translation, glm::vec3(0, 1, 1));
    EXPECT_EQ(under(roots.at(1.0f)).size(), 4u);  // A's two parts and their two portrait mirrors
    EXPECT_EQ(f.w.get<engine::Transform>(roots.at(2.0f))->translation, glm::vec3(0, 1, 2));
    // B has no parts, yet its root exists, because a place on the sword and a loaded model are all
    // a root needs.
    EXPECT_TRUE(under(roots.at(2.0f)).empty());
}

// ---- held items --------------------------------------------------------------------------------

struct HeldFixture : Fixture {
    // A dressed unit with the three points the tests hang items on: 1 and 2 on joint 2, and 32 on
    // joint 1. Weapon 5000 is loaded and has two parts.
    engine::Entity u;
    HeldFixture() {
        auto d = display(1, true);
        d.attachments = {{glm::vec3(0.1f, 0, 0), 1, 2}, {glm::vec3(0, 0.3f, 0), 32, 1}, {glm::vec3(0), 2, 2}};
        w.res_mut<ent::Creatures>()->displays.emplace(7, std::move(d));
        u = unit(EntityKind::Unit, 7);
        // The unit has to be dressed first, since items are hung on the attachment points that
        // this pass records.
        attach();
        auto& items = *w.res_mut<ent::ItemDisplays>();
        items.models.emplace(dr::item_model_key(5000, dr::ItemModelKind::of(dr::ItemModelKind::Weapon)), display(2));
    }
    // Replaces the whole component, so a slot that is not passed is emptied, not left as it was.
    void hold(std::optional<dr::HeldSlot> s0, std::optional<dr::HeldSlot> s1 = std::nullopt) {
        dr::HeldItems h;
        h.slots[0] = s0;
        h.slots[1] = s1;
        w.insert(u, h);
    }
    void run() { dr::attach_held_items(w); }
    // Valid after a run has recorded the attached slots. The entity is returned by value, so it
    // can be compared with a later one.
    std::optional<engine::Entity> root(size_t k) { return w.get<dr::HeldAttached>(u)->roots[k]; }
};

TEST(DressHeld, KeepMoveAndRebuild) {
    HeldFixture f;
    const auto weapon = dr::ItemModelKind::of(dr::ItemModelKind::Weapon);
    // The slot holds display, glow, attachment and kind. Which of them changes decides below
    // between moving the root and building a new one.
    f.hold(dr::HeldSlot{5000, 7, 1, weapon});
    f.run();
    const auto first = f.root(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(f.children(*first).size(), 2u);
    ASSERT_TRUE(f.w.get<dr::ItemGlow>(*first));
    // The glow carries the attachment's own offset, so it must be brought up to date whenever the
    // root moves.
    EXPECT_EQ(f.w.get<dr::ItemGlow>(*first)->offset, glm::vec3(0.1f, 0, 0));
    // Unchanged: nothing happens.
    const size_t before = f.w.entity_count();
    f.run();
    // The count for the whole world would also catch a root that was removed and built again with
    // something left behind.
    EXPECT_EQ(f.w.entity_count(), before);
    // Sheathed: the same root moves to the new point, its glow shifted with it.
    f.hold(dr::HeldSlot{5000, 7, 32, weapon});
    f.run();
    // The same entity shows that a change of attachment alone moves the item, so its parts need
    // not be spawned again.
    EXPECT_EQ(f.root(0), first);
    EXPECT_EQ(f.w.get<engine::Transform>(*first)->translation, glm::vec3(0, 0.3f, 0));
    EXPECT_EQ(f.w.get<dr::ItemGlow>(*first)->attach, 32);
    EXPECT_EQ(f.w.get<dr::ItemGlow>(*first)->offset, glm::vec3(0, 0.3f, 0));
    // Another glow: rebuilt.
    f.hold(dr::HeldSlot{5000, 8, 32, weapon});
    f.run();
    ASSERT_TRUE(f.root(0));
    // The glow went from 7 to 8 while display and attachment stayed. The new root must differ and
    // the old one must be gone.
    EXPECT_NE(f.root(0), first);
    EXPECT_FALSE(f.w.alive(*first));
    // An attachment the model lacks: recorded, no root, not retried.
    f.hold(dr::HeldSlot{5000, 8, 99, weapon});
    f.run();
    EXPECT_FALSE(f.root(0));
    // The wanted slot is stored although it has no root. The next run then finds nothing changed
    // and does not try again.
    EXPECT_TRUE(f.w.get<dr::HeldAttached>(f.u)->slots[0]);
}

TEST(DressHeld, AModelStillLoadingIsBuiltWhenReadyAloneOfTheOthers) {
    HeldFixture f;
    const auto weapon = dr::ItemModelKind::of(dr::ItemModelKind::Weapon);
    const auto shield = dr::ItemModelKind::of(dr::ItemModelKind::Shield);
    auto& items = *f.w.res_mut<ent::ItemDisplays>();
    // The shield's entry exists but is not loaded, which is a different case from an attachment
    // the model lacks: this slot has to be tried again.
    items.models.emplace(dr::item_model_key(6000, shield), ent::display::empty_shell());
    f.hold(dr::HeldSlot{5000, 0, 1, weapon}, dr::HeldSlot{6000, 0, 2, shield});
    f.run();
    const auto main = f.root(0);
    ASSERT_TRUE(main);
    // The weapon is hung at once and does not wait for the shield.
    EXPECT_FALSE(f.root(1));
    f.w.res_mut<ent::ItemDisplays>()->models.at(dr::item_model_key(6000, shield)) = f.display(1);
    f.run();
    // Filling in the shield must leave the weapon's root alone, as a rebuild would make it
    // flicker.
    EXPECT_EQ(f.root(0), main);
    EXPECT_TRUE(f.root(1));
}

// An item model of emitters alone (many a glowing orb or torch) is hung all the same.
TEST(DressHeld, AModelOfEmittersAloneIsHung) {
    HeldFixture f;
    DisplayModel sparks = f.display(0);
    // There are no parts, one emitter and no glow, so a root can exist here for the emitter's sake
    // alone.
    sparks.emitters = {quarnel_world::test_fixtures::steady_emitter()};
    const auto weapon = dr::ItemModelKind::of(dr::ItemModelKind::Weapon);
    f.w.res_mut<ent::ItemDisplays>()->models.emplace(dr::item_model_key(7000, weapon), std::move(sparks));
    f.hold(dr::HeldSlot{7000, 0, 1, weapon});
    f.run();
    const auto root = f.root(0);
    ASSERT_TRUE(root);
    const auto* effects = f.w.get<quarnel_app::portrait::PortraitEffects>(*root);
    ASSERT_TRUE(effects);
    // The emitter is also listed on the root for portraits, which look there for the effects of a
    // held item.
    EXPECT_EQ(effects->emitters.size(), 1u);
}

// A loaded item model with nothing to draw still gets its root, which carries the slot's glow.
TEST(DressHeld, AModelWithNothingToDrawStillCarriesItsGlow) {
    HeldFixture f;
    const auto weapon = dr::ItemModelKind::of(dr::ItemModelKind::Weapon);
    f.w.res_mut<ent::ItemDisplays>()->models.emplace(dr::item_model_key(7000, weapon), f.display(0));
    f.hold(dr::HeldSlot{7000, 8, 1, weapon});
    f.run();
    const auto root = f.root(0);
    ASSERT_TRUE(root);
    ASSERT_TRUE(f.w.has<dr::ItemGlow>(*root));
    // The glow hangs on the root, so without a root for an empty model the enchantment would not
    // be seen.
    EXPECT_EQ(f.w.get<dr::ItemGlow>(*root)->visual, 8u);
}

TEST(DressHeld, CardsGoWithTheirRoot) {
    HeldFixture f;
    auto card = f.display(1);
    (*card.parts)[0].billboard = quarnel_assets::model::BillboardInfo{};
    const auto weapon = dr::ItemModelKind::of(dr::ItemModelKind::Weapon);
    f.w.res_mut<ent::ItemDisplays>()->models.emplace(dr::item_model_key(7000, weapon), std::move(card));
    f.hold(dr::HeldSlot{7000, 0, 1, weapon});
    f.run();
    const auto root = f.root(0);
    ASSERT_TRUE(root);
    std::vector<engine::Entity> cards;
    // The card is found through its DespawnWith link to the root, not by walking the root's
    // children.
    for (auto [e, link] : f.w.query<engine::Entity, const dr::DespawnWith&>())
        if (link.owner == *root) cards.push_back(e);
    ASSERT_EQ(cards.size(), 1u);
    // Whoever despawns the root, the card follows.
    engine::despawn_recursive(f.w, *root);
    // Despawning the root takes its children along but does not follow that link. This pass finds
    // the cards whose owner is gone, so it has to run after the despawn.
    dr::despawn_orphans(f.w);
    EXPECT_FALSE(f.w.alive(cards[0]));
}

// A held item drawn while its unit fades in follows the unit's fade: it waits with a waiting unit
// and runs with a running one.
TEST(DressHeld, HeldPartsFollowTheirUnitsAppearFade) {
    // Each row gives the unit's fade and what the item's parts should then carry: a pending fade
    // with the same two times, a running one with the same start, or neither.
    struct Case {
        const char* name;
        std::optional<mm::UnitAppearFade> appear;
        std::optional<mm::PendingAppearFade> pending;
        std::optional<float> running_from;
    } cases[] = {
        {"waiting", mm::UnitAppearFade::waiting(1.0f, 2.0f), mm::PendingAppearFade{1.0f, 2.0f}, std::nullopt},
        {"running", mm::UnitAppearFade::running(3.0f), std::nullopt, 3.0f},
        {"shown", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeldFixture f;
        // Dressing the unit has already given it a fade, so the case without one must take it off
        // and cannot just leave it.
        if (c.appear) f.w.insert(f.u, *c.appear);
        else f.w.remove<mm::UnitAppearFade>(f.u);
        f.hold(dr::HeldSlot{5000, 0, 1, dr::ItemModelKind::of(dr::ItemModelKind::Weapon)});
        f.run();
        ASSERT_TRUE(f.root(0));
        size_t drawn = 0;
        for (engine::Entity k : f.children(*f.root(0))) {
            // Children that are not drawn have no fade to follow, so they are passed over.
            if (!f.w.has<mm::ModelPart>(k)) continue;
            ++drawn;
            const auto* pending = f.w.get<mm::PendingAppearFade>(k);
            EXPECT_EQ(pending ? std::optional(*pending) : std::nullopt, c.pending);
            const auto* fade = f.w.get<mm::RenderFade>(k);
            EXPECT_EQ(fade ? std::optional(fade->start) : std::nullopt, c.running_from);
        }
        // Counting the drawn parts makes sure that the checks in the loop ran, for both parts of
        // the weapon.
        EXPECT_EQ(drawn, 2u);
    }
}

// ---- re-dressing -------------------------------------------------------------------------------

// What a re-dress leaves behind is its log line: entity, hidden, shown, re-pointed.
std::string redress_line(engine::Entity e, uint64_t hidden, uint64_t shown, uint64_t repointed) {
    return fmt::format("redress: {} — {} batch(es) hidden, {} shown, {} re-pointed,", e, hidden, shown, repointed);
}

TEST(DressRedress, AChestChangeRepointsInPlaceAndWaitsForUnloadedModels) {
    Fixture f;
    const quarnel_fixtures::TargetLines lines("quarnel_app::entities::attach::redress", engine::log::Level::Info);
    f.w.res_mut<ent::Creatures>()->displays.emplace(7, f.display(2));
    const auto e = f.unit(EntityKind::Player, 7);
    // A player is not attached without a complete set, so an empty one is given first. It becomes
    // the state that the first change is compared with.
    f.w.insert(e, dr::Equipment{});
    f.attach();
    ASSERT_TRUE(f.w.has<dr::VisualAttached>(e));
    // The children are kept to show that a change of clothes swaps materials and does not spawn
    // the parts anew.
    const auto kids = f.children(e);
    dr::Equipment chest;
    chest.worn.body[1] = 1001;
    f.w.insert(e, chest);
    dr::redress_player_looks(f.w);
    // The applied set is updated once the change has been carried out, and that is how later runs
    // know there is nothing to do.
    EXPECT_EQ(f.w.get<dr::AppliedEquipment>(e)->value, chest);
    // Two parts with different materials are two entities. Neither is hidden or shown, and both
    // get a new material.
    EXPECT_EQ(quarnel_fixtures::log_lines_with(redress_line(e, 0, 0, 2)), 1u);
    EXPECT_EQ(f.children(e), kids);
    // Unchanged: no run.
    dr::redress_player_looks(f.w);
    // The count is still one after a second run, so the equal set was recognised before any work
    // was done.
    EXPECT_EQ(quarnel_fixtures::log_lines_with("redress: "), 1u);
    // A change meeting a model not loaded waits, unacknowledged, and applies once it loads.
    f.w.res_mut<ent::Creatures>()->displays.at(7) = ent::display::empty_shell();
    dr::Equipment legs = chest;
    legs.worn.body[3] = 1002;
    f.w.insert(e, legs);
    dr::redress_player_looks(f.w);
    // The old set stays recorded while the model is missing. Recording the new one now would lose
    // the change for good.
    EXPECT_EQ(f.w.get<dr::AppliedEquipment>(e)->value, chest);
    f.w.res_mut<ent::Creatures>()->displays.at(7) = f.display(2);
    dr::redress_player_looks(f.w);
    EXPECT_EQ(f.w.get<dr::AppliedEquipment>(e)->value, legs);
    // The waiting run wrote no line: there is one for the chest and one for the legs.
    EXPECT_EQ(quarnel_fixtures::log_lines_with("redress: "), 2u);
}

TEST(DressRedress, RespawnedSkinnedPartsTakeTheMovingStandBox) {
    Fixture f;
    auto d = f.display(2, true);
    for (auto& p : *d.parts) p.skinned_mesh = f.mesh();  // two materials: two groups
    quarnel_assets::model::anims::ModelAnimations anims;
    quarnel_assets::model::anims::AnimClip stand;
    // The clip carries the stand's id and moves, and it is named as the moving stand by its index
    // 0. Its box then covers the whole swing of the animation.
    stand.animation_id = anims.stand_id();
    stand.moves = true;
    stand.box_min = glm::vec3(-2, 0, -2);
    stand.box_max = glm::vec3(2, 4, 2);
    anims.clips = {stand};
    anims.moving_stand = 0;
    d.animations = anims;
    f.w.res_mut<ent::Creatures>()->displays.emplace(7, std::move(d));
    const auto e = f.unit(EntityKind::Player, 7);
    f.w.insert(e, dr::Equipment{});
    f.attach();
    ASSERT_TRUE(f.w.has<dr::VisualAttached>(e));
    // Centre and half size follow from the clip's corners: (-2, 0, -2) to (2, 4, 2) gives (0, 2,
    // 0) and 2 on each axis.
    const engine::Aabb swept{glm::vec3(0, 2, 0), glm::vec3(2)};
    // Finds a part by its index in the model, because the entity itself changes when it is spawned
    // again.
    auto part_entity = [&](uint32_t index) -> std::optional<engine::Entity> {
        for (auto k : f.children(e))
            if (const auto* dp = f.w.get<dr::DressedPart>(k); dp && dp->index == index) return k;
        return std::nullopt;
    };
    const auto second = part_entity(1);
    ASSERT_TRUE(second);
    ASSERT_TRUE(f.w.get<engine::Aabb>(*second));
    // A skinned part moves away from its rest box, so it must take the clip's box or it could be
    // culled while still in view.
    EXPECT_EQ(*f.w.get<engine::Aabb>(*second), swept);
    // The second group goes missing; the next change spawns it again with the same box.
    engine::despawn_recursive(f.w, *second);
    dr::Equipment chest;
    chest.worn.body[1] = 1001;
    f.w.insert(e, chest);
    const quarnel_fixtures::TargetLines lines("quarnel_app::entities::attach::redress", engine::log::Level::Info);
    dr::redress_player_looks(f.w);
    // The missing group is spawned, which counts as shown, and the one still there is re-pointed.
    EXPECT_EQ(quarnel_fixtures::log_lines_with(redress_line(e, 0, 1, 1)), 1u);
    const auto again = part_entity(1);
    ASSERT_TRUE(again);
    ASSERT_TRUE(f.w.get<engine::Aabb>(*again));
    // The re-dress spawns parts on a path of its own, so it has to choose the same box as the
    // first attach did.
    EXPECT_EQ(*f.w.get<engine::Aabb>(*again), swept);
}

// ---- skin jobs ---------------------------------------------------------------------------------

TEST(DressSkin, TheForcedAtlasPaintsAQueuedJobHere) {
    std::latch gate{1};  // outlives the pool, whose thread may still be leaving wait()
    engine::TaskPool pool{{"dress-skin", 1, {}, {}}};
    // The pool has one thread, and this job holds it. Whatever is queued next cannot start until
    // the gate opens.
    auto blocker = pool.spawn([&gate] { gate.wait(); });
    ent::SkinSections sections;
    ent::skin_composite::SkinComposites c;
    engine::Assets<engine::Image> images;
    const dr::CharLook look{dr::CharLook::Composite{2}, 1, 0, 3, 4, 5, 6};
    const auto key = dr::skin_key(look, {}, std::nullopt, false);
    ASSERT_TRUE(key);
    // The job is queued with an empty recipe. The answer is of no interest here, only who computes
    // it.
    c.request_with(pool, *key, ent::skin_composite::SkinJob{{}, nullptr});
    const dr::SkinInputs in{&sections, nullptr, &c, nullptr, &images, &pool};
    // The ordinary call reports that the job is pending and returns at once.
    EXPECT_EQ(dr::body_atlas(look, key, in).state, dr::Atlas::State::Pending);
    // The pool's only thread is held, so the job has not started: the forced call runs it here
    // (waiting for the thread would never return) and stores its answer, "no image".
    EXPECT_FALSE(dr::forced_body_atlas(look, key, in));
    // The job must be taken off the running list, or a later look-up would still wait for the pool
    // to deliver it.
    EXPECT_TRUE(c.running.empty());
    const auto cached = c.images.fetch(*key);
    // The entry exists but holds no image. A stored failure differs from no entry and keeps the
    // same job from being run again.
    EXPECT_TRUE(cached && !*cached);
    // Lets the held thread go on, as the blocker would otherwise stay in its wait for ever.
    gate.count_down();
}

// The hair material takes its part's blend class as it stands: a Mod batch multiplies, a Mod2x
// batch doubles, neither becomes a plain alpha blend.
TEST(DressSkin, TheHairMaterialKeepsItsPartsBlendClass) {
    namespace marker = quarnel_assets::materials::marker;
    quarnel_fixtures::DbcWriter table(10);
    // The row matches the look below: race 1, sex 0, hair style 1 and colour 4. A look that
    // differed in one of them would find no hair texture.
    table.row({1, 1, 0, int{quarnel_formats::characters::sections::Hair}, 1, 4, "Hair1.blp", "", "", 0});
    quarnel_fixtures::MemoryChain data({{"DBFilesClient\\CharSections.dbc", table.bytes()}});
    auto loaded = quarnel_formats::characters::sections::CharSections::load(data.chain());
    ASSERT_TRUE(loaded) << loaded.error().to_string();
    const ent::SkinSections sections{std::move(*loaded), nullptr};
    const dr::CharLook look{dr::CharLook::Composite{0}, 1, 0, 0, 1, 4, 0};
    // Each row gives a blend class, the one marker expected and the alpha mode. Classes 2, 3 and 4
    // all use Blend, so the marker is what keeps them apart; 0 and 1 share a marker and differ in
    // the alpha mode.
    struct Case {
        uint8_t blend;
        uint32_t bits;
        engine::AlphaMode alpha;
    } cases[] = {
        {0, marker::opaque, engine::AlphaMode::Opaque}, {1, marker::opaque, engine::AlphaMode::Mask},
        {2, 0, engine::AlphaMode::Blend},               {3, marker::mod, engine::AlphaMode::Blend},
        {4, marker::mod2x, engine::AlphaMode::Blend},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.blend));
        Fixture f;
        auto hair = f.part();
        // Role 1 makes this the hair part, whose blend class the hair set is built from.
        hair.texture_role = 1;
        hair.batch.flags.blend_mode = c.blend;
        auto& store = *f.w.res_mut<mm::MaterialStore>();
        mm::ModelMaterials cache;
        mm::M2BatchMaterials materials(cache, store, mm::LightBinding{0});
        engine::AssetServer server;
        const auto skins = dr::build_char_skin_materials(look, std::nullopt, 0, nullptr, &sections, {hair}, server, &materials);
        // The hair goes into the third set, and the assertion guards the two look-ups that open it
        // below.
        ASSERT_TRUE(skins.sets[2]);
        const auto value = mm::parked::value_of(store, (*skins.sets[2])[0]->id());
        ASSERT_TRUE(value);
        // Masked to the four blend markers, the value must equal the expected one exactly, so an
        // extra marker fails as well as a missing one.
        EXPECT_EQ(value->ext.markers() & (marker::opaque | marker::mod | marker::mod2x | marker::additive), c.bits);
        EXPECT_EQ(value->base.alpha, c.alpha);
    }
}

// ---- previews ----------------------------------------------------------------------------------

TEST(DressPreview, RevisionsMoveOnlyWithTheLook) {
    Fixture f;
    f.w.insert_resource(dressup::DressUpPreview{});
    f.w.insert_resource(dressup::DressUpBake{});
    dr::build_dressup_preview(f.w);
    // The revision tells readers that the bake has changed, so clearing a bake that is already
    // empty must not raise it.
    EXPECT_EQ(f.w.res<dressup::DressUpBake>()->revision, 0u);  // nothing to clear
    dressup::DressUpLook look;
    look.display = 7;
    f.w.res_mut<dressup::DressUpPreview>()->look = look;
    dr::build_dressup_preview(f.w);
    EXPECT_EQ(f.w.res<dressup::DressUpBake>()->revision, 0u);  // the body is not loaded: waits
    f.w.res_mut<ent::Creatures>()->displays.emplace(7, f.display(2));
    dr::build_dressup_preview(f.w);
    // The waiting run left the revision at zero, and the first successful build raises it to one.
    EXPECT_EQ(f.w.res<dressup::DressUpBake>()->revision, 1u);
    EXPECT_EQ(f.w.res<dressup::DressUpBake>()->parts.size(), 2u);
    dr::build_dressup_preview(f.w);
    // The look is the same as the one already built, so the run ends early and nobody is told to
    // draw again.
    EXPECT_EQ(f.w.res<dressup::DressUpBake>()->revision, 1u);
    f.w.res_mut<dressup::DressUpPreview>()->look.reset();
    dr::build_dressup_preview(f.w);
    dr::build_dressup_preview(f.w);
    // Of the two runs without a look, the first clears the bake and raises the revision to 2. The
    // second finds it empty.
    EXPECT_EQ(f.w.res<dressup::DressUpBake>()->revision, 2u);
    EXPECT_TRUE(f.w.res<dressup::DressUpBake>()->parts.empty());
}

TEST(DressPreview, AListedCharactersPetBakesAndGoesWithTheLook) {
    Fixture f;
    f.w.insert_resource(glue::GluePreview{});
    f.w.insert_resource(glue::GluePetBake{});
    f.w.res_mut<ent::Creatures>()->displays.emplace(7, f.display(2));
    glue::SelectLook listed;
    // The pet is named by a display of its own, next to the character's items, and is baked apart
    // from the character.
    listed.pet_display = 7;
    listed.items[15] = glue::SelectItem{5000, 13};
    f.w.res_mut<glue::GluePreview>()->look = listed;
    {
        // The capture lives in this block alone, around the run whose log line is checked.
        const quarnel_fixtures::DebugLines debug;
        dr::build_glue_pet(f.w);
        EXPECT_EQ(quarnel_fixtures::log_lines_with("→ 2 parts, 0 camera-facing, scale 1.000"), 1u)
            << "the scale with three decimals";
    }
    const auto& bake = *f.w.res<glue::GluePetBake>();
    EXPECT_EQ(bake.revision, 1u);
    EXPECT_EQ(bake.display, 7u);
    EXPECT_EQ(bake.parts.size(), 2u);
    dr::build_glue_pet(f.w);
    EXPECT_EQ(f.w.res<glue::GluePetBake>()->revision, 1u);  // unchanged look: nothing rebuilt
    f.w.res_mut<glue::GluePreview>()->look = glue::NoLook{};
    dr::build_glue_pet(f.w);
    // Without a look the display goes back to zero and the parts are dropped, so the old pet
    // cannot stand beside an empty place.
    EXPECT_EQ(f.w.res<glue::GluePetBake>()->display, 0u);
    EXPECT_TRUE(f.w.res<glue::GluePetBake>()->parts.empty());
}

TEST(DressPreview, AnItemModelThatNeverLoadsKeepsThePreviewWaiting) {
    Fixture f;
    f.w.res_mut<ent::Creatures>()->displays.emplace(7, f.display(1));
    auto& items = *f.w.res_mut<ent::ItemDisplays>();
    // The item's model never loads: its display stays unbuilt.
    DisplayModel unbuilt = ent::display::empty_shell();
    unbuilt.handle.h = Fixture::model_handle("item/gone/gone.m2");
    items.models.emplace(dr::item_model_key(5000, dr::ItemModelKind::of(dr::ItemModelKind::Weapon)), std::move(unbuilt));
    dr::PreviewLook look;
    look.display = 7;
    look.equipment[15] = {5000, 13};
    // The look is refused as a whole while one of its items is loading, even though the body is
    // ready. A preview without the weapon would otherwise be taken for finished.
    for (int frame = 0; frame < 3; ++frame) EXPECT_FALSE(dr::assemble(f.w, look));
}

TEST(DressPreview, AnItemModelOfEmittersAloneBringsItsEffects) {
    Fixture f;
    DisplayModel body = f.display(1);
    // Attachment 1 sits on joint 3 with an offset of its own. Both numbers must turn up in the
    // result below.
    body.attachments = {{glm::vec3(1, 0, 0), 1, 3}};
    f.w.res_mut<ent::Creatures>()->displays.emplace(7, std::move(body));
    DisplayModel sparks = f.display(0);
    sparks.emitters = {quarnel_world::test_fixtures::steady_emitter()};
    f.w.res_mut<ent::ItemDisplays>()->models.emplace(
        dr::item_model_key(5000, dr::ItemModelKind::of(dr::ItemModelKind::Weapon)), std::move(sparks));
    dr::PreviewLook look;
    look.display = 7;
    // Slot 15 with inventory type 13 is a main-hand weapon, which the preview puts on attachment
    // 1.
    look.equipment[15] = {5000, 13};
    const auto out = dr::assemble(f.w, look);
    ASSERT_TRUE(out);
    ASSERT_EQ(out->effects.size(), 1u);
    EXPECT_EQ(out->effects[0].emitters.size(), 1u);
    // With no parts to carry the place, the effect itself has to hold the attachment's offset and
    // joint, so that the sparks appear at the hand.
    EXPECT_EQ(out->effects[0].offset, glm::vec3(1, 0, 0));
    EXPECT_EQ(out->effects[0].joint, 3u);
}

// The booth fades a ghost through each piece's blended twin and its pre-fill, and draws a skinned
// body part through its skinned mesh: the bake must carry those of the piece itself.
TEST(DressPreview, TheBakeCarriesEachPiecesTwinsSkinnedMeshAndGrips) {
    Fixture f;
    // Entity variants: matte, interior, interior blend, blend, pre-fill; all distinct.
    auto with_variants = [&](ent::display::EntityPart p) {
        // Each variant gets a material of its own, so taking a wrong index gives another handle
        // and fails the comparison.
        for (auto& v : p.variants) v = f.material();
        return p;
    };
    DisplayModel body = f.display(0);
    body.parts->push_back(with_variants(f.part()));
    body.parts->back().skinned_mesh = f.mesh();
    body.parts->push_back(with_variants(f.part()));
    body.parts->back().billboard = quarnel_assets::model::BillboardInfo{};
    body.parts->back().billboard->bone = 5;
    body.parts->back().billboard->kind = quarnel_m2::models::types::BillboardKind::LockY;
    body.attachments = {{glm::vec3(1, 0, 0), 1, 3}, {glm::vec3(2, 0, 0), 2, 4}};
    // The copies are taken before the model is moved into the catalogue, as the local one may not
    // be read after that.
    const ent::display::EntityPart body_part = (*body.parts)[0], body_card = (*body.parts)[1];
    f.w.res_mut<ent::Creatures>()->displays.emplace(7, std::move(body));
    DisplayModel weapon = f.display(0);
    weapon.parts->push_back(with_variants(f.part()));
    const ent::display::EntityPart blade = (*weapon.parts)[0];
    auto& items = f.w.res_mut<ent::ItemDisplays>()->models;
    // Two displays share one weapon model. The riders are then alike except for the joint, which
    // shows the hand.
    for (uint32_t display : {5000u, 5001u})
        items.emplace(dr::item_model_key(display, dr::ItemModelKind::of(dr::ItemModelKind::Weapon)), weapon);
    f.w.insert_resource(dressup::DressUpPreview{});
    f.w.insert_resource(dressup::DressUpBake{});

    struct Case {
        const char* what;
        bool main_hand, off_hand;
        // The low byte stands for the right hand and the high byte for the left, so both together
        // are 0x0001 + 0x0100 = 0x0101.
        uint16_t grips;
        std::vector<uint16_t> rider_joints;
    };
    const Case cases[] = {
        {"empty hands", false, false, 0x0000, {}},
        {"a main-hand weapon is held in the right hand", true, false, 0x0001, {3}},
        {"an off-hand weapon is held in the left hand", false, true, 0x0100, {4}},
        {"both hands", true, true, 0x0101, {3, 4}},
    };
    uint64_t revision = 0;
    for (const Case& c : cases) {
        dressup::DressUpLook look;
        look.display = 7;
        // The build skips a look that is equal to the last one, so the race is varied to force a
        // new bake each time.
        look.race = uint8_t(revision);  // a new look for every case
        if (c.main_hand) look.items[15] = {5000, 13};
        if (c.off_hand) look.items[16] = {5001, 13};
        f.w.res_mut<dressup::DressUpPreview>()->look = look;
        dr::build_dressup_preview(f.w);
        const auto& bake = *f.w.res<dressup::DressUpBake>();
        // The expected number is raised inside the check, once per case, so a bake that ran twice
        // or not at all is caught.
        ASSERT_EQ(bake.revision, ++revision) << c.what;
        EXPECT_EQ(bake.grips, c.grips) << c.what;

        // The body has two parts but one is camera-facing. That one belongs in the billboard list
        // and must not be drawn here as well.
        ASSERT_EQ(bake.parts.size(), 1u) << c.what;
        EXPECT_EQ(bake.parts[0].material, body_part.material) << c.what;
        EXPECT_EQ(bake.parts[0].skinned_mesh, body_part.skinned_mesh) << c.what;
        EXPECT_EQ(bake.parts[0].blend, body_part.variants[3]) << c.what;
        // The blended twin is variant 3 and the pre-fill variant 4. If the two were swapped, a
        // fading ghost would draw its layers with the wrong materials.
        EXPECT_EQ(bake.parts[0].prefill, body_part.variants[4]) << c.what;

        ASSERT_EQ(bake.billboards.size(), 1u) << c.what;
        EXPECT_EQ(bake.billboards[0].joint, 5u) << c.what;
        EXPECT_EQ(bake.billboards[0].kind, uint8_t(quarnel_m2::models::types::BillboardKind::LockY)) << c.what;
        EXPECT_EQ(bake.billboards[0].blend, body_card.variants[3]) << c.what;
        EXPECT_EQ(bake.billboards[0].prefill, body_card.variants[4]) << c.what;

        ASSERT_EQ(bake.riders.size(), c.rider_joints.size()) << c.what;
        for (size_t i = 0; i < bake.riders.size(); ++i) {
            // The riders come with the main hand first. Joint 3 belongs to attachment 1 and joint
            // 4 to attachment 2, as set on the body.
            EXPECT_EQ(bake.riders[i].joint, c.rider_joints[i]) << c.what;
            EXPECT_EQ(bake.riders[i].material, blade.material) << c.what;
            EXPECT_EQ(bake.riders[i].blend, blade.variants[3]) << c.what;
            EXPECT_EQ(bake.riders[i].prefill, blade.variants[4]) << c.what;
        }
    }
}


// ---- sheathing ceremonies ----------------------------------------------------------------------

quarnel_assets::model::anims::AnimClip sheath_clip(uint16_t id, uint32_t right, uint32_t left, float duration,
                                                   std::optional<float> marker) {
    quarnel_assets::model::anims::AnimClip c;
    c.animation_id = id;
    c.duration = duration;
    c.node = 1000 + id;
    c.arm_nodes = std::pair{right, left};
    // The marker sets the moment at which the item changes places. Without one the clip has no
    // events and the middle of it is used.
    if (marker) {
        quarnel_assets::model::anims::ClipEvent e;
        e.time = *marker;
        e.identifier = {'$', 'S', 'H', 'R'};
        c.events = std::make_shared<const std::vector<quarnel_assets::model::anims::ClipEvent>>(
            std::vector<quarnel_assets::model::anims::ClipEvent>{e});
    }
    return c;
}

TEST(DressSheath, CeremoniesSwapOnceAndEnd) {
    engine::World w;
    const auto unit = w.spawn_empty();
    quarnel_assets::model::anims::ModelAnimations anims;
    anims.clips = {sheath_clip(90, 11, 12, 1.0f, 0.3f), sheath_clip(89, 21, 22, 2.0f, std::nullopt)};
    quarnel_app::creature_anim::Wielded wielded;
    wielded.main = {{2, 7}};
    // The two sheath types lead to different clips, so each arm has its own length and its own
    // swap time.
    wielded.sheath_main = 3;  // hip: 90, swaps at its marker
    wielded.off = {{2, 7}};
    wielded.sheath_off = 1;  // 89, no marker: swaps half way
    quarnel_app::creature_anim::AnimDriver driver;
    engine::AnimationPlayer player;
    engine::CommandQueue q;
    engine::Commands cmds(w, q);
    auto ec = cmds.entity(unit);
    // Without Wielded nothing is planned.
    EXPECT_FALSE(dr::start_sheath_ceremony(ec, driver, player, anims, nullptr, 0, 1, nullptr));
    ASSERT_TRUE(dr::start_sheath_ceremony(ec, driver, player, anims, &wielded, 0, 1, nullptr));
    // The visible sheath state is set through commands, so it can be read once they have been
    // applied.
    q.apply(w);
    EXPECT_TRUE(driver.ceremony.running());
    EXPECT_TRUE(player.is_playing_animation(11));  // the right arm's node of 90
    EXPECT_TRUE(player.is_playing_animation(22));  // the left arm's node of 89
    // The right arm swaps at its marker, 0.3. The left clip has none and lasts 2.0, so its swap
    // falls at 1.0.
    EXPECT_FLOAT_EQ(driver.ceremony.steps[0].swap_time, 0.3f);
    EXPECT_FLOAT_EQ(driver.ceremony.steps[1].swap_time, 1.0f);
    // Drawing: both hands show nothing until their swap.
    EXPECT_EQ(w.get<dr::VisualSheath>(unit)->hands, (std::array<uint8_t, 2>{0, 0}));

    std::vector<quarnel_app::creature_anim::SheathSwapMessage> swaps;
    // Moves both nodes on by hand, as no animation system runs here, and then lets the ceremony
    // look at the new times. A node that has stopped is skipped.
    auto frame = [&](float dt) {
        for (auto n : {11u, 22u})
            if (auto* a = player.animation_mut(n)) a->update(dt, n == 11 ? 1.0f : 2.0f);
        dr::advance_sheath_ceremony(ec, driver, player, anims, &wielded, 1, nullptr, swaps);
        q.apply(w);
    };
    frame(0.5f);
    // At 0.5 the right arm is past 0.3 and swaps, while the left is still short of 1.0.
    ASSERT_EQ(swaps.size(), 1u);
    EXPECT_EQ(swaps[0].slot, 0);
    EXPECT_TRUE(swaps[0].stage);
    EXPECT_EQ(w.get<dr::VisualSheath>(unit)->hands, (std::array<uint8_t, 2>{1, 0}));
    frame(0.6f);  // the right piece ends; the left one swaps
    // At 1.1 the right clip has run its full second and stops, and the left passes 1.0. The total
    // is two, so the right arm did not swap again.
    ASSERT_EQ(swaps.size(), 2u);
    EXPECT_EQ(swaps[1].slot, 1);
    EXPECT_FALSE(player.is_playing_animation(11));
    // The left node vanishes before it ends: no second swap, and the ceremony is over.
    player.stop(22);
    frame(0.1f);
    EXPECT_EQ(swaps.size(), 2u);
    // A node that is gone counts as finished. If the ceremony waited for its end, the hands would
    // stay in the staged state.
    EXPECT_FALSE(driver.ceremony.running());
    // Removing the component gives the hands back to the unit's real sheath state.
    EXPECT_FALSE(w.has<dr::VisualSheath>(unit));
}

TEST(DressSheath, NoArmNodesNoCeremony) {
    engine::World w;
    const auto unit = w.spawn_empty();
    quarnel_assets::model::anims::ModelAnimations anims;
    auto clip = sheath_clip(90, 11, 12, 1.0f, std::nullopt);
    // Without arm nodes the clip could only play on the whole body, so the ceremony is refused and
    // the items can change places at once.
    clip.arm_nodes.reset();
    anims.clips = {clip};
    quarnel_app::creature_anim::Wielded wielded;
    wielded.main = {{2, 7}};
    wielded.sheath_main = 3;
    quarnel_app::creature_anim::AnimDriver driver;
    engine::AnimationPlayer player;
    engine::CommandQueue q;
    engine::Commands cmds(w, q);
    auto ec = cmds.entity(unit);
    EXPECT_FALSE(dr::start_sheath_ceremony(ec, driver, player, anims, &wielded, 0, 1, nullptr));
    q.apply(w);
    // The refusal is complete: no component was queued and nothing is marked as running, so no
    // later step has to undo anything.
    EXPECT_FALSE(w.has<dr::VisualSheath>(unit));
    EXPECT_FALSE(driver.ceremony.running());
}

TEST(DressTwist, StandingDownLogsTheGapWithFiveDecimals) {
    // The variable switches the twist off, and that is the path which logs the gap it left alone.
    const engine::env::ScopedEnv env{{"QUARNEL_NO_TWIST", "1"}};
    const std::pair<float, const char*> cases[] = {
        {0.5f, "yaw_gap was 0.50000 rad"}, {1.0f, "yaw_gap was 1.00000 rad"}, {1234.5f, "yaw_gap was 1234.50000 rad"}};
    for (const auto& [gap, text] : cases) {
        SCOPED_TRACE(text);
        engine::World w;
        dr::BodyTwist twist;
        twist.yaw_gap = gap;
        w.spawn(twist);
        // Lines from earlier rounds or tests may already hold this text, so the check compares the
        // count before and after the call.
        const size_t before = quarnel_fixtures::log_lines_with(text);
        dr::apply_body_twist(w);
        EXPECT_EQ(quarnel_fixtures::log_lines_with(text), before + 1);
    }
}

}  // namespace
}  // namespace dressing_systems_test
