// The model panes that show a whole unit, on a world without a GPU: which unit each pane gets, when
// the body is rebuilt, how the stage is turned and scaled, what a pane reopened or a unit stripped
// bare does, and the stabled pet's stand-in made from its display alone.
#include "quarnel_app/game/portrait/body.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/visibility.hpp"
#include "engine/render/mesh.hpp"
#include "quarnel_world/rig_anim/pose.hpp"
#include "quarnel_app/game/portrait/panes.hpp"
#include "quarnel_app/game/portrait/plugin.hpp"
#include "quarnel_app/game/portrait/stable.hpp"
#include "quarnel_app/tests/game/named_systems.hpp"

namespace quarnel_app::portrait {
namespace {

namespace mm = quarnel_world::model_mat;
using entities::display::DisplayModel;
using entities::display::EntityPart;
using MeshHandle = engine::Handle<engine::Mesh>;

// The number becomes the handle's id, so a test can recognise a mesh or material without loading
// any asset.
MeshHandle mesh(uint32_t n) { return MeshHandle::fixed(n); }
MaterialHandle mat(uint32_t n) { return MaterialHandle::fixed(n); }

// Makes a body part for a display. An ordinary part n also has a skinned mesh n + 1000, so part 1
// has mesh 1 and skinned mesh 1001. A card, a part that turns to the camera, has billboard data in
// its place.
EntityPart drawn_part(uint32_t n, bool card = false) {
    EntityPart p;
    p.mesh = mesh(n);
    p.material = mat(n);
    if (card) {
        quarnel_assets::model::BillboardInfo info;
        info.bone = 3;
        info.kind = quarnel_assets::model::BillboardKind::LockY;
        p.billboard = info;
    } else {
        p.skinned_mesh = mesh(n + 1000);
    }
    return p;
}

// A display as the creature store holds it once loaded. `body_camera` fills the second camera, the
// case in which the window's shape no longer scales the model.
DisplayModel loaded(std::vector<EntityPart> parts, bool body_camera = false) {
    DisplayModel d;
    d.parts = std::move(parts);
    if (body_camera) d.second_camera = quarnel_assets::m2::ModelCamera{{0, 1, 3}, {0, 1, 0}, 0, 0.8f, 0.1f, 50};
    return d;
}

// Counts matching lines in the log's recent buffer. The count starts from zero in each test
// because SetUp clears that buffer.
size_t lines_with(std::string_view text) {
    const auto lines = engine::log::recent();
    return size_t(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

// These names are the keys of the booths, the published images and the pane requests alike, so one
// string leads to all of them.
constexpr const char* kPanes[] = {"paperdoll", "inspect", "petdoll", "stable"};

// World for the pane tests. frame() runs the pane systems once, quiet() wipes the marks the last
// frame left, and rebuilt() and transform_sent() then tell what the next frame did on its own.
class BodyBooth : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::clear_recent();
        // Has to come before the first entity gets a parent, as children_of() relies on the
        // Children lists being kept up to date.
        engine::install_hierarchy_hooks(w);
        w.init_resource<PortraitImages>();
        w.init_resource<light::BoothLight>();
        w.init_resource<quarnel_world::rig_palette::RigPalettes>();
        w.init_resource<mm::MaterialStore>();
        w.init_resource<BoothPanes>();
        w.init_resource<GxAspect>();
        w.init_resource<PaperDollBooth>();
        w.init_resource<InspectBooth>();
        w.init_resource<PetDollBooth>();
        w.init_resource<StableBooth>();
        w.init_resource<StableStandIn>();
        w.init_resource<Booths>();
        uint32_t k = 0;
        for (const char* name : kPanes) {
            Booth b;
            // `k` goes up in the next statement, so image and layer stay in step: paperdoll has
            // 100 and 16, stable has 103 and 19.
            b.image = engine::Handle<engine::Image>::fixed(100 + k);
            b.layers = engine::RenderLayers::only(16 + k++);
            b.stage = w.spawn(engine::Transform{});
            w.res_mut<Booths>()->map.emplace(name, std::move(b));
            cams[name] = w.spawn(BoothCam{name}, engine::Transform{}, engine::Projection{});
        }
    }

    // The booth chain's pane systems, in their order.
    void frame() {
        systems.run<&sync_paperdoll>("sync_paperdoll");
        systems.run<&sync_inspect_booth>("sync_inspect_booth");
        systems.run<&sync_petdoll_booth>("sync_petdoll_booth");
        systems.run<&sync_stable_standin>("sync_stable_standin");
        systems.run<&sync_stable_booth>("sync_stable_booth");
    }

    // The result of find() is dereferenced at once, so the name must be one of kPanes.
    Booth& booth(const char* name) { return *w.res_mut<Booths>()->find(name); }
    engine::Entity stage(const char* name) { return booth(name).stage; }
    const engine::Transform& stage_transform(const char* name) { return *w.get<engine::Transform>(stage(name)); }
    // Returns a copy, so a test can despawn children while looping over them. An entity without
    // Children gives an empty list.
    std::vector<engine::Entity> children_of(engine::Entity e) {
        const auto* kids = w.get<engine::Children>(e);
        return kids ? kids->to_vector() : std::vector<engine::Entity>{};
    }
    // Forgets what the last frame asked for, so the next frame shows only its own doing.
    void quiet(const char* name) {
        // Call it right before the frame under test. The translation of 9 is a marker that a sent
        // transform overwrites with its own, and a rebuild sets `settling` again.
        Booth& b = booth(name);
        b.wake = 0;
        b.settling = false;
        b.turn.request.reset();
        w.get_mut<engine::Transform>(stage(name))->translation = glm::vec3(9.0f);
    }
    bool rebuilt(const char* name) { return booth(name).settling; }
    // True once the marker from quiet() is gone. It says nothing useful without a quiet() before
    // it.
    bool transform_sent(const char* name) { return stage_transform(name).translation != glm::vec3(9.0f); }

    // A unit whose model hierarchy carries `parts` body meshes.
    engine::Entity unit(uint32_t parts, std::optional<net::NetEntity> net = std::nullopt) {
        // The parts get meshes 10, 11 and so on. `net` ties the unit to a display by its entry, so
        // NetEntity{Unit, 7} shows display 7; without it the unit has no display.
        const engine::Entity u = w.spawn(engine::Transform{});
        if (net) w.insert(u, *net);
        for (uint32_t i = 0; i < parts; ++i) {
            const engine::Entity p = w.spawn(PortraitPart{mesh(10 + i), mat(10 + i), std::nullopt});
            w.insert(p, engine::ChildOf{u});
        }
        return u;
    }
    // The SelfPlayer component is what the paper doll looks for, and it needs exactly one such
    // unit in the world.
    engine::Entity player(uint32_t parts = 2) {
        const engine::Entity u = unit(parts);
        w.insert(u, net::SelfPlayer{});
        return u;
    }
    // Creates the store on first use, so tests that never call this run without any Creatures
    // resource.
    entities::Creatures& creatures() {
        if (!w.res<entities::Creatures>()) w.init_resource<entities::Creatures>();
        return *w.res_mut<entities::Creatures>();
    }

    // Members are constructed in this order, and `systems` takes the world in its initialiser, so
    // `w` must stand before it.
    engine::World w;
    testing::NamedSystems systems{w};
    std::map<std::string, engine::Entity> cams;
};

TEST_F(BodyBooth, TurningAsksForTheShuffleTowardTheNewFacingWithoutRebuilding) {
    player();
    frame();
    ASSERT_TRUE(booth("paperdoll").snap);
    // The facing a fresh paper doll starts with, and the base against which the first turn below
    // is measured.
    EXPECT_EQ(booth("paperdoll").last_facing, 0.61f);
    const struct {
        float facing;
        std::optional<uint16_t> request;
    } turns[] = {{0.8f, kShuffleRight}, {0.61f, kShuffleLeft}, {-2.0f, kShuffleLeft}, {3.0f, kShuffleRight}};
    // Each facing is compared with the one before by plain size. From -2.0 to 3.0 is +5 and asks
    // for the right, though the shorter way round the circle would be to the left.
    for (const auto& t : turns) {
        quiet("paperdoll");
        w.res_mut<PaperDollBooth>()->facing = t.facing;
        frame();
        EXPECT_EQ(booth("paperdoll").turn.request, t.request) << t.facing;
        EXPECT_FALSE(rebuilt("paperdoll")) << t.facing;
        const engine::Transform& s = stage_transform("paperdoll");
        EXPECT_EQ(s.translation, glm::vec3(0.0f)) << t.facing;
        // A turn about the y axis alone: y = sin(facing / 2) and w = cos(facing / 2). A facing of
        // 0.8 gives about 0.389 and 0.921.
        EXPECT_FLOAT_EQ(s.rotation.y, std::sin(t.facing / 2.0f)) << t.facing;
        EXPECT_FLOAT_EQ(s.rotation.w, std::cos(t.facing / 2.0f)) << t.facing;
        EXPECT_EQ(s.rotation.x, 0.0f);
        EXPECT_EQ(s.rotation.z, 0.0f);
        // Turning has to wake the sleeping camera, or the image would keep showing the old facing.
        EXPECT_GE(booth("paperdoll").wake, 4u) << t.facing;
    }
}

TEST_F(BodyBooth, TheSameFacingAgainAsksNothingSendsNothingAndKeepsTheCameraAsleep) {
    player();
    frame();
    // quiet() moves the stage to the marker position, and the system leaves it there. It writes
    // the transform on a change of what it wants, not by comparing with the stage.
    for (int f = 0; f < 2; ++f) {
        quiet("paperdoll");
        frame();
        EXPECT_FALSE(booth("paperdoll").turn.request) << f;
        EXPECT_FALSE(transform_sent("paperdoll")) << f;
        EXPECT_EQ(booth("paperdoll").wake, 0u) << f;
        EXPECT_FALSE(rebuilt("paperdoll")) << f;
    }
}

// Opening is the edge from not requested to requested. It raises the epoch, and the new epoch
// rebuilds the body even though the unit has not changed.
TEST_F(BodyBooth, AReopenedPaneBuildsAfreshOnce) {
    player();
    auto& panes = w.res_mut<BoothPanes>()->requests;
    const struct {
        bool shown;
        uint32_t epoch;
        bool rebuilt;
    } frames[] = {{true, 1, true}, {true, 1, false}, {false, 1, false}, {false, 1, false}, {true, 2, true}, {true, 2, false}};
    // Closing keeps both the epoch and the body. The epoch goes from 1 to 2 on the fifth frame,
    // when the request returns after two frames without one.
    for (size_t i = 0; i < std::size(frames); ++i) {
        const auto& f = frames[i];
        if (f.shown)
            panes["paperdoll"] = 0.75f;
        else
            panes.erase("paperdoll");
        quiet("paperdoll");
        frame();
        EXPECT_EQ(booth("paperdoll").pane_epoch, f.epoch) << i;
        EXPECT_EQ(booth("paperdoll").pane_seen, f.shown) << i;
        EXPECT_EQ(rebuilt("paperdoll"), f.rebuilt) << i;
    }
    // The aspect is the value of the pane's request.
    EXPECT_EQ(booth("paperdoll").pane_aspect, 0.75f);
}

// Each case changes one thing on a built body. What sits at the sheath attachment does not count
// towards the look, while parts, worn models, the dress key and the model revision do.
TEST_F(BodyBooth, OnlyALookThatCountsRebuildsTheBody) {
    const struct {
        const char* change;
        std::function<void(engine::World&, engine::Entity unit, engine::Entity held)> apply;
        bool rebuilt;
    } cases[] = {
        {"the weapon sheathed", [](engine::World& w, engine::Entity, engine::Entity held) { w.get_mut<PortraitRider>(held)->attachment = 26; }, false},
        {"the model revision bumped", [](engine::World& w, engine::Entity u, engine::Entity) { w.insert(u, ModelRevision{1}); }, true},
        {"dressed anew", [](engine::World& w, engine::Entity u, engine::Entity) { w.insert(u, dressing::DressKey{5, {}, true}); }, true},
        {"a part more", [](engine::World& w, engine::Entity u, engine::Entity) { w.insert(w.spawn(PortraitPart{mesh(70), mat(70), std::nullopt}), engine::ChildOf{u}); }, true},
        {"a glow on the sheathed blade", [](engine::World& w, engine::Entity, engine::Entity held) { w.insert(held, PortraitEffects{std::vector<quarnel_assets::m2::ModelEmitter>(1), 26, glm::vec3(0), 0}); }, false},
        {"a helmet model", [](engine::World& w, engine::Entity u, engine::Entity) { w.insert(w.spawn(PortraitRider{mesh(71), mat(71), glm::vec3(0), 0, 11}), engine::ChildOf{u}); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        // One player per case, removed at the end, because two of them would empty the paper doll.
        const engine::Entity u = player();
        // The last two values are the joint, 0, and the attachment, 1. The first case moves the
        // rider to attachment 26.
        const engine::Entity held = w.spawn(PortraitRider{mesh(60), mat(60), glm::vec3(0.5f), 0, 1});
        w.insert(held, engine::ChildOf{u});
        frame();
        ASSERT_TRUE(booth("paperdoll").snap);
        quiet("paperdoll");
        c.apply(w, u, held);
        frame();
        EXPECT_EQ(rebuilt("paperdoll"), c.rebuilt);
        engine::despawn_recursive(w, u);
        // Lets the booth notice that the unit is gone, so the next case starts from an empty
        // stage.
        frame();
    }
}

TEST_F(BodyBooth, TheModelScaleFollowsTheWindowUnlessTheDisplayHasABodyCamera) {
    EXPECT_EQ(body_scale(4.0f / 3.0f), 1.0f);
    // The value equals the ratio of the two window diagonals at equal height: √(1 + (4/3)²) / √(1
    // + (16/9)²) = 1.6667 / 2.0397.
    EXPECT_NEAR(body_scale(16.0f / 9.0f), 0.8171f, 5e-5f);
    EXPECT_LT(body_scale(21.0f / 9.0f), body_scale(16.0f / 9.0f));

    // Display 7 has a body camera and belongs to the pet; display 8 has none and belongs to the
    // inspected player.
    creatures().displays.emplace(7, loaded({drawn_part(1)}, true));
    creatures().displays.emplace(8, loaded({drawn_part(2)}, false));
    const engine::Entity pet = unit(1, net::NetEntity{net::EntityKind::Unit, 7});
    const engine::Entity inspected = unit(1, net::NetEntity{net::EntityKind::Player, 8});
    w.res_mut<PetDollBooth>()->pet = pet;
    w.res_mut<InspectBooth>()->unit = inspected;
    player();  // no display at all: the fixed body view, scaled by the window

    // The first window comes back at the end, so the scale must change both ways on bodies that
    // are already built. The pet stays at 1 throughout.
    const struct {
        float gx;
        float paperdoll, inspect, petdoll;
    } windows[] = {{16.0f / 9.0f, body_scale(16.0f / 9.0f), body_scale(16.0f / 9.0f), 1.0f},
                   {4.0f / 3.0f, 1.0f, 1.0f, 1.0f},
                   {16.0f / 9.0f, body_scale(16.0f / 9.0f), body_scale(16.0f / 9.0f), 1.0f}};
    for (const auto& win : windows) {
        w.res_mut<GxAspect>()->v = win.gx;
        frame();
        EXPECT_EQ(stage_transform("paperdoll").scale, glm::vec3(win.paperdoll)) << win.gx;
        EXPECT_EQ(stage_transform("inspect").scale, glm::vec3(win.inspect)) << win.gx;
        EXPECT_EQ(stage_transform("petdoll").scale, glm::vec3(win.petdoll)) << win.gx;
    }
    EXPECT_NEAR(stage_transform("paperdoll").scale.x, 0.8171f, 5e-5f);
}

// Removes the unit's parts but leaves the unit itself, so the pane still has a subject, only
// nothing to show of it.
TEST_F(BodyBooth, AUnitStrippedBareIsClearedOnceAndTheImageStaysPublished) {
    const engine::Entity u = player(2);
    frame();
    ASSERT_TRUE(booth("paperdoll").is_pane);
    ASSERT_FALSE(children_of(stage("paperdoll")).empty());
    for (const engine::Entity part : children_of(u)) engine::despawn_recursive(w, part);
    // Planted so that the clear has something to drop: a texture left pending would belong to a
    // body no longer on the stage.
    booth("paperdoll").pending_textures.push_back(engine::Handle<engine::Image>::fixed(5));

    quiet("paperdoll");
    frame();
    EXPECT_FALSE(booth("paperdoll").snap);
    EXPECT_FALSE(booth("paperdoll").is_pane);
    // The clear wakes the camera, so that the emptied stage gets drawn over the old body.
    EXPECT_EQ(booth("paperdoll").wake, 4u);
    EXPECT_TRUE(booth("paperdoll").pending_textures.empty());
    EXPECT_TRUE(children_of(stage("paperdoll")).empty());

    quiet("paperdoll");
    frame();
    EXPECT_EQ(booth("paperdoll").wake, 0u) << "cleared once";
    EXPECT_FALSE(transform_sent("paperdoll"));
    // Covers the panes that had no unit at any time in this test: their images are published as
    // well.
    for (const char* name : kPanes) {
        const auto* shown = w.res<PortraitImages>()->image(name);
        ASSERT_TRUE(shown) << name;
        EXPECT_EQ(shown->id(), booth(name).image.id()) << name;
    }

    // Dressed again: the stage is built and the transform sent anew.
    w.insert(w.spawn(PortraitPart{mesh(50), mat(50), std::nullopt}), engine::ChildOf{u});
    quiet("paperdoll");
    frame();
    // The clear also forgot the old build, so the same entity with a new part counts as a new
    // body.
    EXPECT_TRUE(rebuilt("paperdoll"));
    EXPECT_TRUE(transform_sent("paperdoll"));
}

TEST_F(BodyBooth, ThePaperDollShowsOnlyASinglePlayer) {
    player();
    frame();
    ASSERT_TRUE(booth("paperdoll").snap);
    // With two self players there is no telling which one to show, so the pane is cleared and not
    // left on the first.
    const engine::Entity second = player();
    frame();
    EXPECT_FALSE(booth("paperdoll").snap) << "two players";
    EXPECT_TRUE(children_of(stage("paperdoll")).empty());
    engine::despawn_recursive(w, second);
    frame();
    EXPECT_TRUE(booth("paperdoll").snap) << "one again";
}

TEST_F(BodyBooth, ADisplayWhoseAnchorsAreUnknownWaitsAwakeAndKeepsTheOldBody) {
    const engine::Entity first = unit(1, net::NetEntity{net::EntityKind::Unit, 7});
    creatures().displays.emplace(7, loaded({drawn_part(1)}));
    w.res_mut<PetDollBooth>()->pet = first;
    frame();
    ASSERT_TRUE(booth("petdoll").snap);
    // The same entities must still be there later. Equal lists mean that the old body was kept and
    // not rebuilt alike.
    const auto old = children_of(stage("petdoll"));

    const engine::Entity next = unit(1, net::NetEntity{net::EntityKind::Unit, 9});  // display 9 not loaded yet
    w.res_mut<PetDollBooth>()->pet = next;
    for (int f = 0; f < 2; ++f) {
        quiet("petdoll");
        frame();
        // quiet() has set this to 0, so 4 means that the waiting pane renews its wake on every
        // frame.
        EXPECT_EQ(booth("petdoll").wake, 4u);
        EXPECT_EQ(booth("petdoll").snap->entity, first);
        EXPECT_EQ(children_of(stage("petdoll")), old);
        EXPECT_FALSE(transform_sent("petdoll")) << "nothing is turned while waiting";
    }
    // Nothing else changes from here on: the display's arrival is what lets the pane move to the
    // new pet.
    creatures().displays.emplace(9, loaded({drawn_part(2)}));
    quiet("petdoll");
    frame();
    EXPECT_EQ(booth("petdoll").snap->entity, next);
    EXPECT_TRUE(transform_sent("petdoll"));
}

// Both panes go through the same steps within one frame, so state kept per run and not per booth
// would leak from one to the other.
TEST_F(BodyBooth, TwoPanesInOneFrameKeepTheirOwnKeysAndTurns) {
    const engine::Entity me = player();
    const engine::Entity other = unit(3);
    w.res_mut<InspectBooth>()->unit = other;
    // Set before the first frame, so 1.5 is the facing the body is built with. The later 1.0 is
    // below it, hence the turn to the left.
    w.res_mut<InspectBooth>()->facing = 1.5f;
    frame();
    EXPECT_EQ(booth("paperdoll").snap->entity, me);
    EXPECT_EQ(booth("inspect").snap->entity, other);
    EXPECT_NE(children_of(stage("paperdoll")), children_of(stage("inspect")));

    quiet("paperdoll");
    quiet("inspect");
    w.res_mut<InspectBooth>()->facing = 1.0f;
    frame();
    EXPECT_EQ(booth("inspect").turn.request, kShuffleLeft);
    EXPECT_TRUE(transform_sent("inspect"));
    // The paper doll's facing did not change, and the turn of the pane beside it must not show
    // here.
    EXPECT_FALSE(booth("paperdoll").turn.request);
    EXPECT_FALSE(transform_sent("paperdoll"));
}

TEST_F(BodyBooth, TestModeLeavesEveryPaneAlone) {
    engine::env::ScopedEnv env{{"QUARNEL_PORTRAIT_TEST", "1"}};
    player();
    // Gives the panes every reason to act, a player, an open pane and a selected display, so that
    // doing nothing is down to the test switch.
    w.res_mut<BoothPanes>()->requests["paperdoll"] = 1.0f;
    w.res_mut<StableBooth>()->display = 7;
    // Stands for an image put there by someone else, which the panes must not replace with their
    // own.
    w.res_mut<PortraitImages>()->entries["paperdoll"] = PortraitTexture{"baked"};
    frame();
    EXPECT_EQ(w.res<PortraitImages>()->entries.at("paperdoll"), PortraitSource(PortraitTexture{"baked"}));
    EXPECT_EQ(w.res<PortraitImages>()->entries.size(), 1u) << "nothing published";
    for (const char* name : kPanes) {
        EXPECT_FALSE(booth(name).snap) << name;
        EXPECT_EQ(booth(name).pane_epoch, 0u) << name;
        EXPECT_TRUE(children_of(stage(name)).empty()) << name;
    }
}

TEST_F(BodyBooth, ARiggedDisplayPosesTheStageAndAClearStripsTheRig) {
    DisplayModel d = loaded({drawn_part(1)});
    quarnel_assets::model::ModelJoint spine;
    spine.rest_translation = glm::vec3(0, 1, 0);
    spine.parent = 0;
    // Two joints, indices 0 and 1, so the sword on joint 1 has a place and the rider on joint 2
    // lies past the end.
    d.pivots = {quarnel_assets::model::ModelJoint{}, spine};
    d.inverse_bindposes = engine::Handle<engine::SkinnedMeshInverseBindposes>::fixed(1);
    creatures().displays.emplace(7, std::move(d));
    const engine::Entity pet = unit(1, net::NetEntity{net::EntityKind::Unit, 7});
    // A sword in the right hand on joint 1, and one on a joint the skeleton does not have.
    const engine::Entity sword = w.spawn(PortraitRider{mesh(60), mat(60), glm::vec3(0.5f), 1, 1});
    w.insert(sword, engine::ChildOf{pet});
    const engine::Entity stray = w.spawn(PortraitRider{mesh(61), mat(61), glm::vec3(0.5f), 2, 5});
    w.insert(stray, engine::ChildOf{pet});
    w.res_mut<PetDollBooth>()->pet = pet;
    frame();

    Booth& b = booth("petdoll");
    EXPECT_TRUE(b.has_rig);
    EXPECT_FALSE(b.parked);
    EXPECT_TRUE(w.has<StageRig>(b.stage));
    EXPECT_TRUE(w.has<quarnel_world::rig_anim::RigPose>(b.stage));
    size_t riders = 0;
    // Walks the whole subtree, so a rider is found however deep below the stage it hangs.
    for (const engine::Entity e : engine::descendants(w, b.stage))
        if (const auto* m = w.get<engine::Mesh3d>(e); m && m->h.id() == mesh(60).id()) ++riders;
    EXPECT_EQ(riders, 1u) << "the rider on the joint past the skeleton is skipped";

    // Taking the pet away clears the stage: the rig, the pose and everything below go, while the
    // stage entity itself stays for the next body.
    w.res_mut<PetDollBooth>()->pet.reset();
    frame();
    EXPECT_FALSE(b.has_rig);
    EXPECT_FALSE(w.has<StageRig>(b.stage));
    EXPECT_FALSE(w.has<quarnel_world::rig_anim::RigPose>(b.stage));
    EXPECT_TRUE(engine::descendants(w, b.stage).empty());
}

TEST(BodyBoothChain, ThePanesRunBetweenTheRevisionsAndTheGatingInTheirOrder) {
    engine::App app;
    app.add_plugin(PortraitPlugin{});
    // Takes the order as the schedule resolves it, from names alone; no system is run.
    const std::vector<std::string> order = app.world().schedules().entry(engine::Update).order(app.world());
    std::vector<size_t> at;
    for (const char* name : {"portrait::bump_model_revision", "portrait::sync_paperdoll", "portrait::sync_inspect_booth",
                             "portrait::sync_petdoll_booth", "portrait::sync_stable_standin", "portrait::sync_stable_booth",
                             "portrait::gate_booth_cameras"}) {
        // Compares only the end of the name, so whatever stands before `portrait::` does not
        // matter.
        const auto it = std::ranges::find_if(order, [&](const std::string& s) { return s.ends_with(name); });
        ASSERT_NE(it, order.end()) << name;
        at.push_back(size_t(it - order.begin()));
    }
    // Sorted positions ask for the right sequence, not for direct neighbours: other systems may
    // run in between.
    EXPECT_TRUE(std::ranges::is_sorted(at));
}

// ---- the stable and its stand-in ----------------------------------------------------------------

class StableStandInTest : public BodyBooth {
protected:
    StableStandIn& standin() { return *w.res_mut<StableStandIn>(); }
    // A display without a pet stands for a pet in the stable; with `pet` the live one is selected.
    // Called with nullopt alone it clears the selection.
    void select(std::optional<uint32_t> display, std::optional<engine::Entity> pet = std::nullopt) {
        auto& s = *w.res_mut<StableBooth>();
        s.display = display;
        s.pet = pet;
    }
    // The component is passed for its type alone; its value is not looked at.
    size_t with(engine::Entity root, auto component) {
        using C = decltype(component);
        size_t n = 0;
        for (const engine::Entity c : children_of(root)) n += w.has<C>(c) ? 1 : 0;
        return n;
    }
};

// Follows one selection through its stages: stabled pet, the same display again, the live pet, and
// nothing selected.
TEST_F(StableStandInTest, AStabledPetGetsAHiddenStandInTheLivePetNone) {
    creatures().displays.emplace(7, loaded({drawn_part(1), drawn_part(2, true), drawn_part(3)}));
    select(7);
    frame();
    ASSERT_TRUE(standin().stand_in);
    const engine::Entity root = *standin().stand_in;
    EXPECT_EQ(w.get<PortraitStandIn>(root)->display, 7u);
    EXPECT_EQ(*w.get<engine::Visibility>(root), engine::Visibility::Hidden);
    EXPECT_EQ(*w.get<engine::Transform>(root), engine::Transform{});
    EXPECT_EQ(with(root, PortraitPart{}), 2u);
    EXPECT_EQ(with(root, PortraitBillboard{}), 1u);
    for (const engine::Entity c : children_of(root))
        EXPECT_EQ(*w.get<engine::Visibility>(c), engine::Visibility::Inherited);
    const auto kids = children_of(root);
    ASSERT_EQ(kids.size(), 3u);
    EXPECT_EQ(w.get<PortraitPart>(kids[0])->mesh.id(), mesh(1).id()) << "parts first, in model order";
    EXPECT_EQ(w.get<PortraitPart>(kids[1])->mesh.id(), mesh(3).id());
    const auto* card = w.get<PortraitBillboard>(kids[2]);
    EXPECT_EQ(card->joint, 3u);
    EXPECT_EQ(card->kind, uint8_t(quarnel_assets::model::BillboardKind::LockY));
    EXPECT_FALSE(card->offset);
    EXPECT_TRUE(standin().built);
    EXPECT_TRUE(booth("stable").snap && booth("stable").snap->entity == root) << "the booth shows the stand-in";

    // Another slot with the same display: the same stand-in, nothing rebuilt.
    quiet("stable");
    select(7);
    frame();
    EXPECT_EQ(standin().stand_in, root);
    EXPECT_FALSE(rebuilt("stable"));

    // The live pet selected: the stand-in goes, the booth shows the pet.
    const engine::Entity live = unit(1, net::NetEntity{net::EntityKind::Unit, 7});
    select(7, live);
    frame();
    EXPECT_FALSE(standin().stand_in);
    EXPECT_FALSE(standin().display);
    EXPECT_FALSE(w.alive(root));
    EXPECT_EQ(booth("stable").snap->entity, live);

    // Nothing selected: the booth is cleared.
    select(std::nullopt);
    frame();
    EXPECT_FALSE(standin().stand_in);
    EXPECT_FALSE(booth("stable").snap);
}

TEST_F(StableStandInTest, TheLivePetWinsOverAnOldStandInInTheSameFrame) {
    creatures().displays.emplace(7, loaded({drawn_part(1)}));
    select(7);
    frame();
    const engine::Entity root = *standin().stand_in;
    const engine::Entity live = unit(1, net::NetEntity{net::EntityKind::Unit, 8});
    creatures().displays.emplace(8, loaded({drawn_part(4)}));
    select(8, live);
    frame();
    EXPECT_EQ(booth("stable").snap->entity, live);
    EXPECT_FALSE(w.alive(root));
}

TEST_F(StableStandInTest, AModelOfCardsOnlyLeavesTheBoothEmpty) {
    creatures().displays.emplace(7, loaded({drawn_part(1, true), drawn_part(2, true)}));
    select(7);
    frame();
    const engine::Entity root = *standin().stand_in;
    EXPECT_TRUE(standin().built);
    EXPECT_EQ(with(root, PortraitPart{}), 0u);
    EXPECT_EQ(with(root, PortraitBillboard{}), 2u);
    EXPECT_FALSE(booth("stable").snap);
    EXPECT_FALSE(booth("stable").is_pane);
}

TEST_F(StableStandInTest, AModelThatArrivesLateFillsTheStandInAndLogsOnce) {
    // The destructor puts the level back to Info also when an ASSERT leaves the test early, so
    // later tests do not log at Debug.
    struct DebugLevel {
        DebugLevel() { engine::log::set_level(engine::log::Level::Debug); }
        ~DebugLevel() { engine::log::set_level(engine::log::Level::Info); }
    } debug;
    select(9);
    // Several frames of waiting, so a root made anew or a line logged per frame would show.
    for (int f = 0; f < 3; ++f) frame();
    ASSERT_TRUE(standin().stand_in);
    const engine::Entity root = *standin().stand_in;
    // The root exists from the selection on, but `built` stays false until the model is there to
    // fill it.
    EXPECT_FALSE(standin().built);
    EXPECT_TRUE(children_of(root).empty());
    EXPECT_FALSE(booth("stable").snap);
    EXPECT_EQ(lines_with("stable booth: stand-in"), 0u) << "nothing logged while waiting";

    creatures().displays.emplace(9, loaded({drawn_part(1), drawn_part(2), drawn_part(3, true)}));
    for (int f = 0; f < 3; ++f) frame();
    EXPECT_EQ(standin().stand_in, root) << "the same root is filled";
    EXPECT_EQ(children_of(root).size(), 3u);
    EXPECT_EQ(lines_with("stable booth: stand-in for display 9 — 2 part(s), 1 camera-facing"), 1u);
    EXPECT_TRUE(booth("stable").snap);
}

TEST_F(StableStandInTest, ANewSelectionStartsOver) {
    creatures().displays.emplace(7, loaded({drawn_part(1)}));
    creatures().displays.emplace(8, loaded({drawn_part(2), drawn_part(3)}));
    select(7);
    frame();
    const engine::Entity first = *standin().stand_in;
    const auto first_child = children_of(first).front();
    select(8);
    frame();
    EXPECT_FALSE(w.alive(first));
    EXPECT_FALSE(w.alive(first_child));
    ASSERT_TRUE(standin().stand_in);
    EXPECT_NE(*standin().stand_in, first);
    EXPECT_EQ(standin().display, 8u);
    // Two parts of display 8 and nothing left over from the single part of display 7.
    EXPECT_EQ(children_of(*standin().stand_in).size(), 2u);
    EXPECT_EQ(booth("stable").snap->entity, *standin().stand_in);
}

}  // namespace
}  // namespace quarnel_app::portrait
