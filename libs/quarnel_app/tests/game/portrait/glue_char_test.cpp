// The pre-game character and its pet on the glue stage, run as systems over a small world: when
// the character is rebuilt and when only turned, the new character held off the old background,
// the retries while its display is not ready, the ghost's twins and tint, the booth log's rebuild
// line, and the pet's stand, respawn and removal.
#include "quarnel_app/game/portrait/glue_char.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/app/error_handler.hpp"
#include "engine/assets/asset_app.hpp"
#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/material.hpp"
#include "engine/scene/hierarchy.hpp"
#include "quarnel_app/game/portrait/booth/scene.hpp"
#include "quarnel_app/game/portrait/preview_convert.hpp"
#include "quarnel_app/tests/game/named_systems.hpp"
#include "quarnel_world/tests/emitter_fixture.hpp"
#include "quarnel_m2/models/mat_anim.hpp"
#include "quarnel_world/lane/buffer.hpp"
#include "quarnel_world/model_mat/fade.hpp"
#include "quarnel_world/particles/emitter.hpp"
#include "quarnel_world/rig_anim/pose.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace quarnel_app::portrait::glue_booth {
namespace {

namespace mm = quarnel_world::model_mat;
namespace rp = quarnel_world::rig_palette;

// Display ids used as keys into the creature catalogue. They differ so that the character and the
// pet cannot pick up each other's model.
constexpr uint32_t kBody = 7;
constexpr uint32_t kPet = 9;

// Returns a new, empty buffer on every call. The tests never read its contents; they compare
// pointers to see which light a material was given.
light::LightBuffer buffer() { return std::make_shared<const engine::gpu::Buffer>(); }

// Builds the smallest world in which both systems run: one booth with a stage and camera, a scene
// that is up and lit, two loaded displays and a character bake waiting to be built. No frame has
// run when a test starts, so its first frame is the first build.
class GlueChar : public ::testing::Test {
public:
    void SetUp() override {
        // The hooks go in before the first entity is spawned, so no parent link is made without
        // them; the tests later walk the hierarchy through engine::descendants.
        engine::install_hierarchy_hooks(w);
        engine::init_asset<mm::ModelMaterial>(w);
        w.init_resource<engine::Assets<engine::Mesh>>();
        w.init_resource<GluePreview>();
        w.init_resource<GluePreviewBake>();
        w.init_resource<GluePetBake>();
        w.insert_resource(rp::RigPalettes{});
        w.init_resource<mm::InstanceTints>();
        w.insert_resource(light::BoothLight{});
        // The portrait light and the scene light are different buffers, so a material shows by its
        // pointer which of the two lit it.
        w.res_mut<light::BoothLight>()->portrait().light = portrait_light;

        Booth glue;
        glue.stage = w.spawn(engine::Transform{}, engine::GlobalTransform{});
        glue.layers = engine::RenderLayers::only(20);
        // The stage is copied out before the booth is moved into the map on the lines below, since
        // the local booth must not be read after that.
        stage = glue.stage;
        w.init_resource<Booths>();
        w.res_mut<Booths>()->map.emplace("glue", std::move(glue));
        camera = w.spawn(BoothCam{"glue"}, engine::Transform{}, engine::Projection{});

        CreateScene scene;
        scene.art_root = w.spawn(engine::Transform{}, engine::GlobalTransform{});
        scene.pet_root = w.spawn(engine::Transform{}, engine::GlobalTransform{});
        scene.light = scene_light;
        scene.name = "Orc";
        scene.up = true;
        scene.light_revision = 1;
        w.insert_resource(std::move(scene));
        // RaceScene{2} is the wanted scene that goes with the name "Orc" above. The two have to
        // agree, or the character would be held back and nothing would be built.
        w.res_mut<GluePreview>()->scene = RaceScene{2};

        entities::Creatures creatures;
        // The body has three joints because the character below hangs an item on joint 1 and a
        // card on joint 2; the pet hangs nothing and needs one.
        creatures.displays[kBody] = display(3);
        creatures.displays[kPet] = display(1);
        w.insert_resource(std::move(creatures));

        bake() = character(1);
    }

    // A loaded display with `joints` joints in a chain.
    entities::DisplayModel display(size_t joints) {
        entities::DisplayModel d = entities::display::no_model();
        // The model starts from the display that has no model and is given a single part with a
        // real mesh.
        d.parts->resize(1);
        (*d.parts)[0].mesh = mesh();
        d.pivots.resize(joints);
        // Joint 0 stays the root and each later joint hangs half a unit above the one before: for
        // three joints, joint 1 has parent 0 and joint 2 has parent 1.
        for (size_t i = 1; i < joints; ++i) {
            d.pivots[i].parent = int16_t(i - 1);
            d.pivots[i].rest_translation = glm::vec3(0, 0.5f, 0);
        }
        d.inverse_bindposes = engine::Handle<engine::SkinnedMeshInverseBindposes>{};
        d.body_center = glm::vec3(0, 1, 0);
        return d;
    }
    // Every call adds a new asset, so no two parts share a mesh or material by accident.
    engine::Handle<engine::Mesh> mesh() { return w.res_mut<engine::Assets<engine::Mesh>>()->add(engine::Mesh{}); }
    MaterialHandle material() { return w.res_mut<mm::MaterialStore>()->add(mm::ModelMaterial{}); }

    // A character of one part with blend and pre-fill twins, one hung item and one card.
    GluePreviewBake character(uint64_t revision) {
        GluePreviewBake b;
        // Only this part carries twins. The item and the card below pass none, which is why the
        // ghost test expects exactly one faded entity although three things are drawn.
        b.parts.push_back(PreviewPart{mesh(), material(), mesh(), material(), material(), nullptr});
        b.riders.push_back(PreviewRider{mesh(), material(), std::nullopt, std::nullopt, glm::vec3(0.1f, 0, 0), 1});
        b.billboards.push_back(PreviewBillboard{mesh(), material(), std::nullopt, std::nullopt, glm::vec3(0), 2, 1});
        // The revision is what marks a bake as new. Tests that replace the bake pass a number not
        // yet built, or the system would take it for the one already standing.
        b.revision = revision;
        b.look = GlueLook{CreateLook{2, 0, 1}};
        b.display = kBody;
        return b;
    }

    // These accessors look the resource up anew on each call, so they stay right after a test
    // replaces it. They dereference the result, so the resource must exist: scene() must not be
    // called once CreateScene has been removed.
    GluePreviewBake& bake() { return *w.res_mut<GluePreviewBake>(); }
    GluePetBake& pet() { return *w.res_mut<GluePetBake>(); }
    GluePreview& preview() { return *w.res_mut<GluePreview>(); }
    CreateScene& scene() { return *w.res_mut<CreateScene>(); }
    Booth& glue() { return *w.res_mut<Booths>()->find("glue"); }

    // The two systems are run apart, so a test sees the effect of the character's system or the
    // pet's without the other.
    void frame() { systems.run<&sync_glue_booth>("sync_glue_booth"); }
    void pet_frame() { systems.run<&sync_glue_pet>("sync_glue_pet"); }
    std::string logged_frame() {
        ::testing::internal::CaptureStdout();
        frame();
        return ::testing::internal::GetCapturedStdout();
    }

    // A rebuild despawns the old entities and spawns new ones, so comparing this set before and
    // after a frame tells a rebuild from a mere turn.
    std::set<engine::Entity> under(engine::Entity root) {
        const auto all = engine::descendants(w, root);
        return {all.begin(), all.end()};
    }
    // The drawn entities under `root`: their materials.
    std::vector<const mm::ModelMaterial*> drawn(engine::Entity root) {
        // An entry is null when a handle points at a material missing from the store, so callers
        // check the pointer before reading the light.
        std::vector<const mm::ModelMaterial*> out;
        for (engine::Entity e : engine::descendants(w, root))
            if (const auto* m = w.get<engine::MeshMaterial3d<mm::ModelMaterial>>(e))
                out.push_back(w.res<mm::MaterialStore>()->get(m->h));
        return out;
    }
    glm::quat stage_rotation() { return w.get<engine::Transform>(stage)->rotation; }

    engine::World w;
    // Declared after the world it refers to, because members are initialised in the order of
    // declaration.
    testing::NamedSystems systems{w};
    engine::Entity stage, camera;
    light::LightBuffer portrait_light = buffer(), scene_light = buffer();
};

// A turn about the up axis, in radians.
glm::quat turn(float yaw) { return glm::angleAxis(yaw, glm::vec3(0, 1, 0)); }

TEST_F(GlueChar, RebuildsOnANewBakeOrSceneAndOnlyTurnsForAYaw) {
    // One step of a running sequence: the change to make, whether the character must be rebuilt,
    // and the yaw the stage must have afterwards.
    struct Step {
        const char* what;
        void (*change)(GlueChar&);
        bool rebuilt;
        float yaw;
    };
    // The steps share one world and build on each other: the yaw of 0.5 set in the third step must
    // survive the two rebuilds that follow.
    const Step steps[] = {
        {"no memory", [](GlueChar&) {}, true, 0.0f},
        {"nothing changed", [](GlueChar&) {}, false, 0.0f},
        {"a yaw", [](GlueChar& t) { t.preview().yaw = 0.5f; }, false, 0.5f},
        {"a new bake revision", [](GlueChar& t) { t.bake().revision = 2; }, true, 0.5f},
        {"the scene relit", [](GlueChar& t) { t.scene().light_revision = 2; }, true, 0.5f},
        {"a yaw again", [](GlueChar& t) { t.preview().yaw = -0.2617994f; }, false, -0.2617994f},
    };
    std::set<engine::Entity> before;
    for (const Step& s : steps) {
        s.change(*this);
        // A stray transform shows whether this frame queued one.
        w.get_mut<engine::Transform>(stage)->translation = glm::vec3(9.0f);
        frame();
        const std::set<engine::Entity> now = under(stage);
        EXPECT_FALSE(now.empty()) << s.what;
        EXPECT_EQ(now != before, s.rebuilt) << s.what;
        const bool turned = w.get<engine::Transform>(stage)->translation != glm::vec3(9.0f);
        // The expected move is read from the step's name, so a step that only turns the stage must
        // have a name starting with "a yaw".
        const bool moved = s.rebuilt || std::string(s.what).starts_with("a yaw");
        EXPECT_EQ(turned, moved) << s.what;
        if (moved) {
            // A quaternion and its negative are the same rotation, so the absolute dot product is
            // compared with 1.
            EXPECT_NEAR(std::abs(glm::dot(stage_rotation(), turn(s.yaw))), 1.0f, 1e-6f) << s.what;
        }
        before = now;
    }
}

TEST_F(GlueChar, TheStageTurnsInsideItsFacing) {
    // The facing includes a tilt about x on purpose. With a turn about y alone, facing and yaw
    // could be multiplied in either order with the same result.
    const glm::quat facing = glm::angleAxis(1.0f, glm::vec3(0, 1, 0)) * glm::angleAxis(0.3f, glm::vec3(1, 0, 0));
    scene().stage_position = glm::vec3(1, 2, 3);
    scene().stage_rotation = facing;
    scene().stage_scale = 2.0f;
    preview().yaw = -0.2617994f;
    frame();
    const auto* t = w.get<engine::Transform>(stage);
    EXPECT_EQ(t->translation, glm::vec3(1, 2, 3));
    EXPECT_EQ(t->scale, glm::vec3(2.0f));
    // The yaw is applied first, about the character's own up axis, and the facing after it.
    const glm::quat want = facing * turn(-0.2617994f);
    EXPECT_NEAR(std::abs(glm::dot(t->rotation, want)), 1.0f, 1e-6f);

    // Before the scene is up the character stands at the origin, unturned by any stage.
    scene().up = false;
    // A new revision makes the next frame rebuild the character and so write the stage's transform
    // again; the yaw is kept while the position, scale and facing are dropped.
    bake().revision = 2;
    frame();
    t = w.get<engine::Transform>(stage);
    EXPECT_EQ(t->translation, glm::vec3(0.0f));
    EXPECT_EQ(t->scale, glm::vec3(1.0f));
    EXPECT_NEAR(std::abs(glm::dot(t->rotation, turn(-0.2617994f))), 1.0f, 1e-6f);
}

TEST_F(GlueChar, TheNewCharacterWaitsForItsBackground) {
    frame();
    const auto old = under(stage);
    // A new race was picked: its bake is there, the background still the old one.
    preview().scene = RaceScene{4};
    bake() = character(2);
    // The bake wants RaceScene{4} while the scene is still named "Orc", so the frame must leave
    // the old entities alone.
    frame();
    EXPECT_EQ(under(stage), old) << "held while the old background shows";
    preview().yaw = 0.7f;
    frame();
    EXPECT_EQ(under(stage), old);
    EXPECT_NEAR(std::abs(glm::dot(stage_rotation(), turn(0.7f))), 1.0f, 1e-6f) << "the yaw still turns it";

    // The swap: the scene's name and light change, and the character is rebuilt.
    scene().name = "NightElf";
    // The bake is not touched here: its revision 2 is still waiting and is built as soon as the
    // scene's name matches.
    scene().light_revision = 2;
    frame();
    EXPECT_NE(under(stage), old);

    // Main menu and no scene name; and no wanted scene with no current one.
    struct Pair {
        GlueScene wanted;
        std::optional<std::string> current;
        bool built;
    } pairs[] = {
        {MainMenu{}, "MainMenu", true}, {MainMenu{}, "Human", false}, {RaceScene{1}, "Human", true},
        {RaceScene{9}, "Human", true},  {RaceScene{7}, "Dwarf", true}, {RaceScene{8}, "Orc", true},
        {RaceScene{5}, "Scourge", true}, {RaceScene{6}, "Tauren", true}, {RaceScene{3}, "Orc", false},
        {GlueScene{}, std::nullopt, true}, {GlueScene{}, "Orc", false}, {RaceScene{2}, std::nullopt, false},
    };
    // Starts above the revisions used so far and rises with each pair, so a character that is not
    // rebuilt was held by the scene and not by an old revision.
    uint64_t rev = 10;
    // Ids 1 and 9 both go with "Human", the scene that also serves as fallback. A wanted scene and
    // a missing name never match, while no wanted scene matches only a missing name.
    for (const Pair& p : pairs) {
        preview().scene = p.wanted;
        scene().name = p.current;
        const auto before = under(stage);
        bake() = character(++rev);
        frame();
        EXPECT_EQ(under(stage) != before, p.built) << (p.current ? *p.current : "(none)") << " rev " << rev;
    }
}

TEST_F(GlueChar, WithoutASceneTheCharacterIsBuiltAtOnce) {
    // With no scene resource there is no background to wait for, so the bake is built in the first
    // frame although a race scene is wanted.
    w.remove_resource<CreateScene>();
    frame();
    EXPECT_FALSE(under(stage).empty());
    for (const auto* m : drawn(stage)) {
        ASSERT_TRUE(m);
        EXPECT_EQ(m->ext.light, portrait_light) << "the portrait light until there is a scene";
    }
}

TEST_F(GlueChar, AnEmptyBakeClearsTheStage) {
    frame();
    ASSERT_FALSE(under(stage).empty());
    EXPECT_TRUE(glue().has_rig);
    EXPECT_TRUE(w.has<quarnel_world::rig_anim::RigPose>(stage));
    // Set by hand so that the check below proves the clear resets it.
    glue().parked = true;
    // The default bake has nothing to draw; the new revision on the next line makes the system
    // notice it. The yaw changes in the same frame to show that a clear still turns the stage.
    bake() = GluePreviewBake{};
    bake().revision = 2;
    preview().yaw = 0.25f;
    frame();
    EXPECT_TRUE(under(stage).empty());
    EXPECT_FALSE(w.has<quarnel_world::rig_anim::RigPose>(stage));
    EXPECT_FALSE(w.has<StageRig>(stage));
    EXPECT_FALSE(w.has<rp::RigSkin>(stage));
    EXPECT_FALSE(glue().has_rig);
    EXPECT_FALSE(glue().parked);
    EXPECT_NEAR(std::abs(glm::dot(stage_rotation(), turn(0.25f))), 1.0f, 1e-6f);
    // Remembered: the next frame does nothing.
    w.get_mut<engine::Transform>(stage)->translation = glm::vec3(9.0f);
    frame();
    // The stray position survives, so the cleared bake was recorded as handled and is not cleared
    // again every frame.
    EXPECT_EQ(w.get<engine::Transform>(stage)->translation, glm::vec3(9.0f));
}

TEST_F(GlueChar, AVanishedStageIsWarnedAbout) {
    // With the fatal handler installed, an error that reached it would not pass quietly, so a
    // missing stage has to end as a log line.
    w.set_error_handler(engine::fatal_handler());
    frame();
    // The booth still holds this entity, so the following frames work with a stage that no longer
    // exists.
    engine::despawn_recursive(w, stage);
    engine::log::clear_recent();
    preview().yaw = 0.3f;
    EXPECT_NO_THROW(frame()) << "a turn";
    bake() = GluePreviewBake{};
    bake().revision = 2;
    EXPECT_NO_THROW(frame()) << "a clear";
    const auto lines = engine::log::recent();
    // One line comes from the turn and one from the clear, which writes the stage's transform too.
    // Only the clear touches the children, hence the single line checked next.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) {
                                return l.find("could not insert `engine::Transform`") != std::string::npos;
                            }),
              2)
        << "the turn's and the clear's transforms";
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("could not clear the children") != std::string::npos; }),
              1);
}

TEST_F(GlueChar, ADisplayNotReadyIsRetriedEveryFrame) {
    struct Case {
        const char* what;
        void (*unready)(GlueChar&);
    } cases[] = {
        {"no creature catalogue", [](GlueChar& t) { t.w.remove_resource<entities::Creatures>(); }},
        {"display unknown", [](GlueChar& t) { t.w.res_mut<entities::Creatures>()->displays.erase(kBody); }},
        {"display not built",
         [](GlueChar& t) { t.w.res_mut<entities::Creatures>()->displays[kBody] = entities::display::empty_shell(); }},
    };
    // Revision 1 is the bake from SetUp, built by the frame below; the cases go on from 2.
    uint64_t rev = 1;
    frame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto old = under(stage);
        ASSERT_FALSE(old.empty());
        // A full copy taken before the case breaks the catalogue, so it can be put back whole
        // whatever the case removed.
        const entities::Creatures ready = *w.res<entities::Creatures>();
        c.unready(*this);
        bake() = character(++rev);
        // The second frame shows that a failed attempt neither clears the stage nor marks the bake
        // as built.
        for (int i = 0; i < 2; ++i) {
            frame();
            EXPECT_EQ(under(stage), old) << "the old character stays";
        }
        w.insert_resource(entities::Creatures(ready));
        frame();
        EXPECT_NE(under(stage), old) << "built once ready, with no new bake";
    }
}

TEST_F(GlueChar, AGhostGetsItsTwinsAndTint) {
    struct Case {
        std::optional<GhostLook> ghost;
        uint32_t tint;
        // The tint word is 0xFF followed by red, green and blue, so {0x10, 0x20, 0x30} gives
        // 0xFF102030, and 0 means no tint. Twins depend on the alpha alone: at 1.0 the ghost is
        // tinted but not faded.
        bool twins;
    } cases[] = {
        {std::nullopt, 0u, false},
        {GhostLook{0.5f, {0x10, 0x20, 0x30}}, 0xFF102030u, true},
        {GhostLook{1.0f, {0xAA, 0xBB, 0xCC}}, 0xFFAABBCCu, false},
    };
    uint64_t rev = 0;
    for (const Case& c : cases) {
        bake() = character(++rev);
        bake().ghost = c.ghost;
        frame();
        const auto* skin = w.get<rp::RigSkin>(stage);
        ASSERT_TRUE(skin);
        // The word is stored under the slot of the stage's skin, so the whole character shares one
        // tint.
        EXPECT_EQ(w.res<mm::InstanceTints>()->word(skin->slot), c.tint) << rev;
        size_t faded = 0;
        for (engine::Entity e : engine::descendants(w, stage)) {
            const auto* fade = w.get<mm::FadeMaterials>(e);
            if (!fade) continue;
            ++faded;
            const auto& store = *w.res<mm::MaterialStore>();
            ASSERT_TRUE(fade->prefill);
            // All three materials must be moved to the scene's light; one left behind would be lit
            // differently as soon as it is drawn.
            for (const MaterialHandle& h : {fade->base, fade->blend, *fade->prefill}) {
                ASSERT_TRUE(store.get(h));
                EXPECT_EQ(store.get(h)->ext.light, scene_light) << "twins in the scene's lane";
            }
            EXPECT_NE(fade->blend.id(), fade->base.id());
            EXPECT_EQ(w.get<engine::MeshMaterial3d<mm::ModelMaterial>>(e)->h.id(), fade->blend.id()) << "drawn blended";
        }
        EXPECT_EQ(faded, c.twins ? 1u : 0u) << "the one part with twins";
    }
}

TEST_F(GlueChar, TheCharacterIsLitByTheSceneOnceItHasItsLight) {
    struct Case {
        bool has_light;
        bool up;
        light::LightBuffer want;
    };
    // The light counts as soon as the scene has one, even before the scene is up. The portrait
    // light is used only while there is none.
    const Case cases[] = {{true, true, scene_light}, {true, false, scene_light}, {false, false, portrait_light}};
    uint64_t rev = 0;
    for (const Case& c : cases) {
        scene().light = c.has_light ? scene_light : nullptr;
        scene().up = c.up;
        bake() = character(++rev);
        frame();
        const auto mats = drawn(stage);
        // The part, the hung item and the card.
        ASSERT_EQ(mats.size(), 3u);
        for (const auto* m : mats) {
            ASSERT_TRUE(m);
            EXPECT_EQ(m->ext.light, c.want) << rev;
        }
    }
}

// Stricter than the rule for the body's materials: the scene has its light in the loading case as
// well, yet the emitter gets no override until the scene is up.
TEST_F(GlueChar, ItemEffectsTakeTheScenesLightOnlyOnceItIsUp) {
    struct Case {
        const char* what;
        bool scene;
        bool up;
        // The case without a scene comes last because it removes the resource and nothing puts it
        // back.
        bool lit;
    } cases[] = {{"scene up", true, true, true}, {"scene loading", true, false, false}, {"no scene", false, false, false}};
    uint64_t rev = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.scene) w.remove_resource<CreateScene>();
        if (c.scene) scene().up = c.up;
        engine::log::clear_recent();
        bake() = character(++rev);
        bake().effects.push_back(PreviewEffects{{quarnel_world::test_fixtures::steady_emitter()}, glm::vec3(0, 0.2f, 0), 2});
        frame();
        size_t emitters = 0;
        for (engine::Entity e : engine::descendants(w, stage)) {
            if (!w.has<quarnel_world::particles::ParticleEmitter>(e)) continue;
            ++emitters;
            const auto* over = w.get<quarnel_world::lane::EffectLightOverride>(e);
            // Without the scene's light the component is absent altogether, not present with
            // another buffer.
            EXPECT_EQ(over != nullptr, c.lit);
            if (over) {
                EXPECT_EQ(over->buffer, scene_light);
            }
        }
        EXPECT_EQ(emitters, 1u);
        // The log was emptied before the bake, so a count of 1 means one summary line for this
        // rebuild. It counts emitters and the models they came from separately.
        const auto lines = engine::log::recent();
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
                      return l.find("glue booth: 1 item emitter(s) up on 1 effect model(s), 0 on a billboard frame") !=
                             std::string::npos;
                  }),
                  1);
    }
}

// While the scene is down, the camera is framed from the body's second camera, or from a default
// when it has none. A stored field of 1.0 becomes 1 / 1.4142135, about 0.707.
TEST_F(GlueChar, TheBodyFramesTheCameraOnlyWhileTheSceneIsDown) {
    struct Case {
        bool up;
        std::optional<float> body_fov;
        std::optional<float> want;
    } cases[] = {
        {true, std::nullopt, std::nullopt},
        {false, std::nullopt, 0.35355338f},
        {false, 1.0f, 1.0f / 1.4142135f},
    };
    uint64_t rev = 0;
    for (const Case& c : cases) {
        *w.get_mut<engine::Projection>(camera) = engine::Projection{engine::Ortho{}};
        scene().up = c.up;
        auto& d = w.res_mut<entities::Creatures>()->displays[kBody];
        // The display is shared by the cases, so a camera from an earlier one is removed first.
        d.second_camera.reset();
        if (c.body_fov) d.second_camera = quarnel_assets::m2::ModelCamera{};
        if (c.body_fov) d.second_camera->fov = *c.body_fov;
        if (c.body_fov) d.second_camera->position = glm::vec3(0, 1, 3);
        bake() = character(++rev);
        frame();
        const auto& p = w.get<engine::Projection>(camera)->p;
        // The projection was set to orthographic before the frame. Finding it still so proves the
        // system did not write to the camera.
        if (!c.want) {
            EXPECT_TRUE(std::holds_alternative<engine::Ortho>(p)) << "the scene's own camera decides";
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<engine::Perspective>(p)) << rev;
        const auto& persp = std::get<engine::Perspective>(p);
        EXPECT_FLOAT_EQ(persp.fov, *c.want);
        EXPECT_FLOAT_EQ(persp.aspect, 1.0f);
        EXPECT_FLOAT_EQ(persp.near, 0.02f);
        EXPECT_FLOAT_EQ(persp.far, 100.0f);
    }
}

TEST_F(GlueChar, TheBoothLogTellsEachRebuildAndItsCause) {
    engine::env::ScopedEnv env{{"QUARNEL_BOOTH_LOG", ""}};
    scene().light_revision = 4;
    // On the first build both the bake and the scene are new to the system, and the cause given is
    // the look.
    EXPECT_EQ(logged_frame(), "[booth] glue rebake display=7 parts=1 riders=1 bake_rev=1 scene_rev=4 by=look\n");
    EXPECT_EQ(logged_frame(), "");
    // With the bake unchanged, a new light revision alone is reported as the scene's doing.
    scene().light_revision = 5;
    EXPECT_EQ(logged_frame(), "[booth] glue rebake display=7 parts=1 riders=1 bake_rev=1 scene_rev=5 by=scene\n");
    // Now only the bake is new, so the cause is the look again, and the line counts the riders of
    // the new bake.
    bake().revision = 2;
    bake().riders.clear();
    EXPECT_EQ(logged_frame(), "[booth] glue rebake display=7 parts=1 riders=0 bake_rev=2 scene_rev=5 by=look\n");
}

TEST_F(GlueChar, NoRebuildLineWhileTheLogIsOff) {
    engine::env::ScopedEnv env{{"HOME", "/"}};
    EXPECT_EQ(logged_frame(), "");
    // The switch governs the printing alone; the character is built all the same.
    EXPECT_FALSE(under(stage).empty());
}

TEST_F(GlueChar, ThePetStandsOncePerBakeAndOnlyWithTheScene) {
    // The part has a blend material, so the later check that no entity holds FadeMaterials shows
    // that the pet's conversion leaves it out.
    pet().parts.push_back(PreviewPart{mesh(), material(), std::nullopt, material(), std::nullopt, nullptr});
    pet().display = kPet;
    pet().revision = 3;
    // Zero is raised to 0.01 before the scene's pet scale is applied, giving 0.01 * 1.5 = 0.015 on
    // the root. The log line keeps the raw value and prints 0.000.
    pet().scale = 0.0f;
    scene().pet_position = glm::vec3(2, 0, 1);
    scene().pet_scale = 1.5f;
    const engine::Entity root = scene().pet_root;

    // The two conditions are tried one at a time: first a scene that is not up, then one that is
    // up but has no light. In both the pet must stay pending so that a later frame can build it.
    scene().up = false;
    pet_frame();
    EXPECT_TRUE(under(root).empty()) << "waits for the background";
    scene().up = true;
    scene().light = nullptr;
    pet_frame();
    EXPECT_TRUE(under(root).empty()) << "waits for the scene's light";
    scene().light = scene_light;
    {
        const quarnel_fixtures::DebugLines lines;
        pet_frame();
        EXPECT_EQ(quarnel_fixtures::log_lines_with(
                      " up \u2014 1 part(s), 0 camera-facing, 0 emitter(s) (0 on a billboard frame), scale 0.000 at [2, 0, 1]"),
                  1u)
            << "the stand as a plain vector";
    }
    const auto first = under(root);
    ASSERT_FALSE(first.empty());
    // The scene remembers which pet revision it holds; this is what stops the next frame from
    // spawning the pet again.
    EXPECT_EQ(scene().pet_revision, 3u);
    const auto* t = w.get<engine::Transform>(root);
    EXPECT_EQ(t->translation, glm::vec3(2, 0, 1));
    EXPECT_FLOAT_EQ(t->scale.x, 0.01f * 1.5f) << "a zero scale is drawn at the least";
    for (const auto* m : drawn(root)) {
        ASSERT_TRUE(m);
        EXPECT_EQ(m->ext.light, scene_light);
    }
    for (engine::Entity e : under(root)) EXPECT_FALSE(w.has<mm::FadeMaterials>(e)) << "a pet has no twins";

    pet_frame();
    EXPECT_EQ(under(root), first) << "already standing";
    preview().yaw = 1.0f;
    pet_frame();
    EXPECT_EQ(under(root), first) << "the pet does not follow the yaw";

    // The scene rebuilt: it forgets the pet, which is spawned again.
    scene().pet_revision.reset();
    pet_frame();
    EXPECT_NE(under(root), first);
    EXPECT_EQ(scene().pet_revision, 3u);

    // No pet wanted any more.
    pet().display = 0;
    pet_frame();
    EXPECT_TRUE(under(root).empty());
    EXPECT_FALSE(scene().pet_revision);
    EXPECT_FALSE(w.has<quarnel_world::rig_anim::RigPose>(root));
}

TEST_F(GlueChar, ThePetIsRebuiltOnANewRevision) {
    pet().parts.push_back(PreviewPart{mesh(), material(), std::nullopt, std::nullopt, std::nullopt, nullptr});
    pet().display = kPet;
    pet().revision = 1;
    pet().scale = 2.0f;
    const engine::Entity root = scene().pet_root;
    pet_frame();
    const auto first = under(root);
    ASSERT_FALSE(first.empty());
    // The fixture leaves the scene's pet scale at its default, so the pet's own scale reaches the
    // root unchanged.
    EXPECT_FLOAT_EQ(w.get<engine::Transform>(root)->scale.x, 2.0f);
    pet().revision = 2;
    pet_frame();
    EXPECT_NE(under(root), first);
    EXPECT_EQ(scene().pet_revision, 2u);

    // Without the scene resource or the booth, nothing happens.
    w.res_mut<Booths>()->map.clear();
    // A new revision arrives while there is no booth. The scene must keep 2 as its remembered
    // revision, so that the pet is not counted as built.
    pet().revision = 3;
    pet_frame();
    EXPECT_EQ(scene().pet_revision, 2u);
}

TEST(PreviewConvert, TwinsOnlyWhileFaded) {
    engine::World w;
    auto& store = engine::init_asset<mm::ModelMaterial>(w);
    const MaterialHandle base = store.add(mm::ModelMaterial{}), blend = store.add(mm::ModelMaterial{}),
                         prefill = store.add(mm::ModelMaterial{}), lit = store.add(mm::ModelMaterial{});
    int calls = 0;
    // Stands in for the step that moves a material to a light: it counts its calls and returns the
    // same handle each time, so any material that went through it has the id of lit.
    const auto lane = [&](const MaterialHandle&) {
        ++calls;
        return lit;
    };
    const PreviewRider rider{engine::Handle<engine::Mesh>{}, base, blend, prefill, glm::vec3(1, 2, 3), 4};
    struct Case {
        float alpha;
        bool twins;
    } cases[] = {{1.0f, false}, {0.99f, true}, {0.0f, true}, {1.5f, false}};
    // Only an alpha below 1 brings the twins; 1.5 behaves like 1.0. The count is 3 for base, blend
    // and pre-fill, and 1 for the base alone.
    for (const Case& c : cases) {
        calls = 0;
        const booth::BoothRider out = to_booth_rider(rider, c.alpha, lane);
        EXPECT_EQ(out.material.id(), lit.id());
        EXPECT_EQ(out.twins.blend.has_value(), c.twins) << c.alpha;
        EXPECT_EQ(out.twins.prefill.has_value(), c.twins) << c.alpha;
        EXPECT_EQ(calls, c.twins ? 3 : 1) << "materials not drawn are not lit";
        EXPECT_EQ(out.offset, glm::vec3(1, 2, 3));
        EXPECT_EQ(out.joint, 4u);
    }
    // Here the blend twin is missing and the pre-fill twin is there. Each is carried over on its
    // own, so a missing one does not drop the other.
    const PreviewBillboard card{engine::Handle<engine::Mesh>{}, base, std::nullopt, prefill, glm::vec3(0), 5, 3};
    const booth::BoothBillboardSpec hung = to_booth_billboard(card, 0.5f, lane);
    EXPECT_EQ(hung.kind, 3u);
    EXPECT_FALSE(hung.twins.blend);
    EXPECT_TRUE(hung.twins.prefill);
    // The part comes with a transparency animation, so the empty track below shows that the
    // conversion drops it.
    const PreviewPart part{engine::Handle<engine::Mesh>{}, base, std::nullopt, std::nullopt, std::nullopt,
                           std::make_shared<const quarnel_m2::models::mat_anim::AlphaAnim>()};
    const booth::BoothPart p = to_booth_part(part, 1.0f, lane);
    EXPECT_FALSE(p.alpha_track) << "a still bake's part keeps no transparency track";
    EXPECT_FALSE(p.animated_material);
}

}  // namespace
}  // namespace quarnel_app::portrait::glue_booth
