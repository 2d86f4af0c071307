// The dressing room's booth without a GPU: when the bake is rebuilt, turned or cleared, what waits
// for the display and the lit materials, and the test switch.
#include "quarnel_app/game/portrait/dressup_booth.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/gpu/resources.hpp"
#include "engine/render/material.hpp"
#include "engine/scene/hierarchy.hpp"
#include "quarnel_app/game/portrait/framing.hpp"
#include "quarnel_app/tests/game/named_systems.hpp"
#include "quarnel_world/model_mat/fade.hpp"

namespace quarnel_app::portrait::dressup {
namespace {

namespace mm = quarnel_world::model_mat;

constexpr uint32_t kDisplay = 49;

// The smallest display the booth can build from: one part, two joints with the second a child of
// joint 0 and one unit above it, and a body camera. The camera's fov of 0.7 is what the
// first-build test finds again in the projection.
entities::display::DisplayModel body_display() {
    entities::display::DisplayModel d;
    // Filled parts mean the display is built. The waiting test resets them to make the booth hold
    // its build back.
    d.parts.emplace(1);
    quarnel_assets::model::ModelJoint hand;
    hand.rest_translation = {0.0f, 1.0f, 0.0f};
    hand.parent = 0;
    d.pivots = {quarnel_assets::model::ModelJoint{}, hand};
    quarnel_assets::m2::ModelCamera cam;
    cam.position = {0.0f, 1.0f, -4.0f};
    cam.target = {0.0f, 1.0f, 0.0f};
    cam.fov = 0.7f, cam.near_clip = 0.1f, cam.far_clip = 50.0f;
    d.second_camera = cam;
    return d;
}

// One dressing room: the booth, its camera, the display of the body and a textured world material.
struct Room {
    Room() {
        // The hooks go in before anything is spawned or parented, because the tests read the
        // stage's Children to see what was built.
        engine::install_hierarchy_hooks(w);
        w.init_resource<DressUpPreview>();
        w.init_resource<DressUpBake>();
        w.init_resource<BoothPanes>();
        w.init_resource<mm::MaterialStore>();
        w.init_resource<quarnel_world::rig_palette::RigPalettes>();
        light::BoothLight light;
        // The same shared buffer stays in pane_light, so a test can tell by pointer that a
        // material was lit by this pane.
        light.model_pane().light = pane_light;
        w.insert_resource(std::move(light));
        Booth b;
        b.stage = w.spawn(engine::Transform{}, engine::GlobalTransform{});
        b.layers = engine::RenderLayers::only(21);
        Booths booths;
        // The key "dressup" has to match the name in BoothCam below and the key the tests use in
        // BoothPanes requests.
        booths.map.emplace("dressup", std::move(b));
        w.insert_resource(std::move(booths));
        camera = w.spawn(BoothCam{"dressup"}, engine::Transform{}, engine::Projection{});
        entities::Creatures creatures;
        creatures.displays.emplace(kDisplay, body_display());
        w.insert_resource(std::move(creatures));
        mm::ModelMaterial textured;
        // Just an id: the room has no image store, and the tests compare ids without loading
        // anything.
        texture = engine::Handle<engine::Image>::weak(engine::AssetId<engine::Image>{7, 0});
        textured.base.base_color_texture = texture;
        base = store().add(std::move(textured));
    }

    mm::MaterialStore& store() { return *w.res_mut<mm::MaterialStore>(); }
    Booth& booth() { return *w.res_mut<Booths>()->find("dressup"); }
    DressUpBake& bake() { return *w.res_mut<DressUpBake>(); }

    // A new assembly of one part and one item in the right hand.
    void new_bake(uint32_t display = kDisplay) {
        DressUpBake& b = bake();
        // One base handle fills each material slot of the part and of the item, so whatever the
        // booth draws can be compared with that single world material.
        b.parts = {glue_booth::PreviewPart{engine::Handle<engine::Mesh>{}, base, std::nullopt, base, base, nullptr}};
        b.riders = {glue_booth::PreviewRider{engine::Handle<engine::Mesh>{}, base, base, base, glm::vec3(0.1f), 1}};
        b.display = display;
        b.look = DressUpLook{};
        b.grips = glue_booth::grips_of(true, false);
        // The revision is what marks a bake as new. Two calls in a row leave the same contents,
        // and the waiting test still expects the second one to be built.
        b.revision += 1;
    }
    void emptied_bake() {
        DressUpBake& b = bake();
        // Assigning a default DressUpBake also resets the revision, so the next number is worked
        // out first and put back after. The emptied bake then counts as a change like any other.
        const uint64_t next = b.revision + 1;
        b = DressUpBake{};
        b.revision = next;
    }

    void frame() { systems.run<&sync_dressup_booth>("sync_dressup_booth"); }

    // The children as a set of 64-bit keys, generation in the high half and index in the low half.
    // A rebuild that gets a despawned child's index back still gives a different key, so comparing
    // two sets shows whether the stage was rebuilt. No Children component and an empty list both
    // give an empty set.
    std::set<uint64_t> stage_children() {
        std::set<uint64_t> out;
        if (const auto* kids = w.get<engine::Children>(booth().stage))
            for (engine::Entity c : *kids) out.insert(uint64_t(c.gen) << 32 | c.index);
        return out;
    }
    // Null when the camera still has a plain projection or a custom one of another type, so
    // callers assert on it before they read fov or aspect.
    const framing::GamePortraitProjection* projection() {
        const auto* custom = std::get_if<std::shared_ptr<engine::CustomProjection>>(&w.get<engine::Projection>(camera)->p);
        return custom ? dynamic_cast<const framing::GamePortraitProjection*>(custom->get()) : nullptr;
    }
    glm::quat stage_rotation() { return w.get<engine::Transform>(booth().stage)->rotation; }

    engine::World w;
    testing::NamedSystems systems{w};
    // Member initializers run before the constructor body, so the buffer exists by the time the
    // body hands it to the booth light.
    light::LightBuffer pane_light = std::make_shared<const engine::gpu::Buffer>();
    engine::Entity camera;
    engine::Handle<engine::Image> texture;
    mm::MaterialHandle base;
};

// glm's constructor takes w first, so this is a turn of f radians about +Y.
glm::quat facing_turn(float f) { return glm::quat(std::cos(f / 2), 0.0f, std::sin(f / 2), 0.0f); }

TEST(DressRoom, TheFirstBuildFramesTheBodyWithoutATurnRequest) {
    Room r;
    r.new_bake();
    r.frame();
    Booth& b = r.booth();
    EXPECT_FALSE(r.stage_children().empty());
    EXPECT_TRUE(b.is_pane);
    EXPECT_TRUE(b.has_rig);
    EXPECT_TRUE(b.settling);
    // Wake holds the camera on for this many frames. Only the sync runs in this room and not the
    // camera gate, so the 4 is not counted down here.
    EXPECT_EQ(b.wake, 4u);
    EXPECT_FALSE(b.turn.request) << "no facing before the first build: nothing to shuffle from";
    ASSERT_TRUE(b.last_facing);
    // The test sets no facing, so 0.61 is the value a new DressUpPreview starts with.
    EXPECT_FLOAT_EQ(*b.last_facing, 0.61f);
    const glm::quat q = r.stage_rotation();
    // Half of 0.61 is 0.305, with sin 0.305 = 0.3002932 for y and cos 0.305 = 0.9538469 for w.
    EXPECT_NEAR(q.y, 0.3002932f, 1e-6f);
    EXPECT_NEAR(q.w, 0.9538469f, 1e-6f);
    EXPECT_EQ(r.w.get<engine::Transform>(b.stage)->scale, glm::vec3(1.0f)) << "no window-aspect scaling";
    // Part and item share one material and so one texture id, yet both are listed: the list is not
    // reduced to distinct textures.
    ASSERT_EQ(b.pending_textures.size(), 2u) << "the part's and the item's texture";
    EXPECT_EQ(b.pending_textures[0].id(), r.texture.id());
    // Framed by the display's body camera at the booth's own aspect.
    ASSERT_TRUE(r.projection());
    EXPECT_FLOAT_EQ(r.projection()->fov, 0.7f);
    // No pane has asked for a shape yet, so the booth frames at its starting aspect of 1.
    EXPECT_FLOAT_EQ(r.projection()->aspect, 1.0f);
}

TEST(DressRoom, PartsAndItemsAreLitByThePaneLightWithoutTwins) {
    Room r;
    r.new_bake();
    r.frame();
    size_t drawn = 0;
    for (auto [e, material] : r.w.query<engine::Entity, const engine::MeshMaterial3d<mm::ModelMaterial>&>()) {
        ++drawn;
        EXPECT_NE(material.h.id(), r.base.id()) << "a booth variant, not the world material";
        const mm::ModelMaterial* m = r.store().get(material.h);
        ASSERT_TRUE(m);
        // Compares the buffer pointers: the variant must hold the pane's own light and not an
        // equal copy.
        EXPECT_EQ(m->ext.light, r.pane_light);
        EXPECT_FALSE(r.w.has<mm::FadeMaterials>(e)) << "the bake's blend and pre-fill twins are not used";
    }
    // One part and one item. Without this count the loop would also pass with nothing drawn.
    EXPECT_EQ(drawn, 2u);
}

TEST(DressRoom, TurningPostsShufflesAndOnlyRotatesTheStage) {
    Room r;
    r.new_bake();
    r.frame();
    const std::set<uint64_t> built = r.stage_children();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each step starts from the facing the last one left. From 0.61 up to 0.9 shuffles right, and
    // back down shuffles left. Going into or out of NaN has no direction, so it posts request 0. A
    // repeated NaN counts as unchanged although NaN != NaN, so a plain comparison in the sync
    // would wake the booth each frame.
    const struct {
        float facing;
        std::optional<uint16_t> request;
        bool woken;
    } steps[] = {
        {0.9f, kShuffleRight, true}, {0.9f, std::nullopt, false}, {0.61f, kShuffleLeft, true},
        {nan, uint16_t(0), true},    {nan, std::nullopt, false},  {0.5f, uint16_t(0), true},
    };
    for (const auto& s : steps) {
        // Cleared by hand because the driver does not run here; a request left from the last step
        // would hide that a step posts none.
        r.booth().turn.request.reset();  // the turn driver takes it every frame
        r.booth().wake = 0;
        r.w.res_mut<DressUpPreview>()->facing = s.facing;
        r.frame();
        EXPECT_EQ(r.booth().turn.request, s.request) << s.facing;
        EXPECT_EQ(r.booth().wake, s.woken ? 4u : 0u) << s.facing;
        EXPECT_EQ(r.stage_children(), built) << s.facing << ": a turn never rebuilds";
        // A NaN facing has no rotation to compare with, and EXPECT_NEAR fails on NaN.
        if (!std::isnan(s.facing)) {
            const glm::quat q = r.stage_rotation(), want = facing_turn(s.facing);
            EXPECT_NEAR(q.y, want.y, 1e-6f) << s.facing;
            EXPECT_NEAR(q.w, want.w, 1e-6f) << s.facing;
        }
    }
}

TEST(DressRoom, ANewPaneAspectRebuildsAndAHiddenPaneKeepsTheLast) {
    Room r;
    r.new_bake();
    r.frame();
    // The aspect is remembered between steps: after 1.5 is built, the same 1.5 or an unpainted
    // pane leaves the children alone, and 0.75 builds again.
    const struct {
        std::optional<float> drawn;  // none: the pane was not painted
        bool rebuilt;
        float aspect;
    } steps[] = {{std::nullopt, false, 1.0f}, {1.5f, true, 1.5f}, {1.5f, false, 1.5f}, {std::nullopt, false, 1.5f},
                 {0.75f, true, 0.75f}};
    for (const auto& s : steps) {
        auto& panes = r.w.res_mut<BoothPanes>()->requests;
        // A hidden pane is one with no entry, so the last step's request must go first.
        panes.clear();
        if (s.drawn) panes["dressup"] = *s.drawn;
        const std::set<uint64_t> before = r.stage_children();
        r.frame();
        EXPECT_EQ(r.stage_children() != before, s.rebuilt) << s.drawn.value_or(-1);
        EXPECT_FLOAT_EQ(r.booth().pane_aspect, s.aspect);
        ASSERT_TRUE(r.projection());
        EXPECT_FLOAT_EQ(r.projection()->aspect, s.aspect);
    }
}

TEST(DressRoom, AnEmptiedBakeClearsTheStageOnce) {
    Room r;
    r.new_bake();
    r.frame();
    r.emptied_bake();
    r.frame();
    EXPECT_TRUE(r.stage_children().empty());
    EXPECT_FALSE(r.booth().is_pane);
    EXPECT_FALSE(r.booth().has_rig);
    EXPECT_TRUE(r.booth().pending_textures.empty());
    // The clear wakes the camera as a build does, so the emptied stage gets rendered too.
    EXPECT_EQ(r.booth().wake, 4u);
    // Nothing more until a new bake comes.
    r.booth().wake = 0;
    for (int f = 0; f < 2; ++f) r.frame();
    EXPECT_EQ(r.booth().wake, 0u);
    r.new_bake();
    r.frame();
    EXPECT_FALSE(r.stage_children().empty());
    EXPECT_TRUE(r.booth().is_pane);
}

TEST(DressRoom, AClearWithNothingBuiltHereLeavesTheBoothAlone) {
    Room r;
    // A child that the sync did not build, as if someone else were using the stage. The emptied
    // bake has a new revision, but clearing for it would despawn this child and reset is_pane.
    const engine::Entity stray = r.w.spawn(engine::Transform{});
    r.w.insert(stray, engine::ChildOf{r.booth().stage});
    r.booth().is_pane = true;
    r.emptied_bake();
    r.frame();
    EXPECT_EQ(r.stage_children().size(), 1u);
    EXPECT_TRUE(r.booth().is_pane);
    EXPECT_EQ(r.booth().wake, 0u);
}

TEST(DressRoom, ABuildThatMustWaitKeepsTheBodyAndIsTriedAgain) {
    struct Case {
        const char* name;
        std::function<void(Room&)> spoil, mend;
        uint32_t wake;
    };
    // Each case makes the build impossible and then possible again. The last number is the wake
    // expected while waiting: a missing catalogue leaves it at 0, while a missing display or
    // material sets it to 4 so the booth keeps rendering.
    const Case cases[] = {
        {"no creature catalogue", [](Room& r) { r.w.remove_resource<entities::Creatures>(); },
         [](Room& r) {
             entities::Creatures c;
             c.displays.emplace(kDisplay, body_display());
             r.w.insert_resource(std::move(c));
         },
         0},
        {"display not built yet", [](Room& r) { r.w.res_mut<entities::Creatures>()->displays.at(kDisplay).parts.reset(); },
         [](Room& r) { r.w.res_mut<entities::Creatures>()->displays.at(kDisplay) = body_display(); }, 4},
        {"material not in the store yet",
         [](Room& r) { r.bake().parts[0].material = mm::MaterialHandle::weak(mm::MaterialId{999, 0}); },
         [](Room& r) { r.bake().parts[0].material = r.base; }, 4},
    };
    for (const Case& c : cases) {
        // A new bake, or only a new pane aspect: either must be built once it can be.
        for (const bool aspect_only : {false, true}) {
            // A room of its own for each run, since spoil and mend change the catalogue or the
            // bake.
            Room r;
            r.new_bake();
            r.frame();
            const std::set<uint64_t> built = r.stage_children();
            if (aspect_only) r.w.res_mut<BoothPanes>()->requests["dressup"] = 1.25f;
            else r.new_bake();
            r.booth().wake = 0;
            // Comes after new_bake(), which would otherwise write a good material over the spoiled
            // one.
            c.spoil(r);
            // Two frames, because a sync that noted the revision or aspect as done on the first
            // failed try would still look right after one.
            for (int f = 0; f < 2; ++f) {
                r.frame();
                EXPECT_EQ(r.stage_children(), built) << c.name << " " << aspect_only;
                EXPECT_EQ(r.booth().wake, c.wake) << c.name << " " << aspect_only;
                EXPECT_FALSE(r.w.res<light::BoothLight>()->model_pane().missed) << c.name;
            }
            c.mend(r);
            // Mending raises no revision and asks for no new aspect, so this build happens only if
            // the sync still remembers what it owes.
            r.frame();
            EXPECT_NE(r.stage_children(), built) << c.name << " " << aspect_only << ": built once it could";
            EXPECT_FLOAT_EQ(r.booth().pane_aspect, aspect_only ? 1.25f : 1.0f) << c.name;
            ASSERT_TRUE(r.projection());
            EXPECT_FLOAT_EQ(r.projection()->aspect, aspect_only ? 1.25f : 1.0f) << c.name;
        }
    }
}

TEST(DressRoom, TheTestSwitchKeepsItOffTheBooth) {
    Room r;
    engine::env::ScopedEnv env{{"QUARNEL_PORTRAIT_TEST", "Creature\\Wolf\\Wolf.mdx"}};
    r.new_bake();
    // Both a bake and a changed facing are waiting, so either a build or a turn would show up
    // below.
    r.w.res_mut<DressUpPreview>()->facing = 1.0f;
    r.frame();
    EXPECT_TRUE(r.stage_children().empty());
    EXPECT_FALSE(r.booth().is_pane);
    EXPECT_FALSE(r.booth().last_facing);
    EXPECT_EQ(r.booth().wake, 0u);
}

}  // namespace
}  // namespace quarnel_app::portrait::dressup
