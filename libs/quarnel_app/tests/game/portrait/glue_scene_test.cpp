// The pre-game scene: the background's name per scene, the request's switches, the swap that waits
// for its character, the stage facing, the glow strength and the pillarbox; and the scene system
// on a world with fixture backgrounds loaded through the asset server: build, teardown, fog
// rebuild, ghost relight, held and forced swaps.
#include "quarnel_app/game/portrait/glue_scene.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/clip.hpp"
#include "engine/anim/graph.hpp"
#include "engine/assets/asset_app.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/hierarchy.hpp"
#include "quarnel_app/game/portrait/framing.hpp"
#include "quarnel_app/game/portrait/registry.hpp"
#include "quarnel_app/tests/game/named_systems.hpp"
#include "quarnel_assets/m2/model.hpp"
#include "quarnel_app/tests/game/portrait/booth_world.hpp"
#include "quarnel_assets/mpq_source.hpp"
#include "quarnel_protocol/messages/roster.hpp"
#include "quarnel_world/model_mat/parked.hpp"
#include "tests/fixtures/m2_builder.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace quarnel_app::portrait::glue_booth {
namespace {

namespace mm = quarnel_world::model_mat;
using quarnel_assets::m2::M2Model;
using quarnel_assets::model::GlobalBone;
using quarnel_assets::model::GlobalSeqChannel;
using quarnel_assets::model::ModelAttachment;
using quarnel_assets::model::ModelJoint;
using namespace quarnel_fixtures;

// Counts how many recent log lines contain the text as a substring, not how often it occurs, so a
// short fragment can match several different messages. The log outlives a single test: a test that
// counts lines has to call clear_recent first, as the fixture's SetUp does.
size_t lines_with(std::string_view text) {
    const auto lines = engine::log::recent();
    return size_t(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

// Sets the parent link and leaves the rest of the joint at its defaults, which is enough for a
// walk up the bone chain. A parent of -1 marks a root.
ModelJoint joint(int16_t parent) {
    ModelJoint j;
    j.parent = parent;
    return j;
}

// Compares component by component, each difference strictly below eps; it is not a distance. Used
// where axis conversion or quaternion products leave rounding errors that would break an exact
// comparison.
bool near(glm::vec3 a, glm::vec3 b, float eps = 1e-4f) { return glm::all(glm::lessThan(glm::abs(a - b), glm::vec3(eps))); }

TEST(GlueSceneNames, EveryRaceAndTheMainMenuHaveTheirBackground) {
    struct Case {
        GlueScene scene;
        std::optional<std::string_view> name;
    };
    // Races 1 to 8 have a background, with 7 sharing the Dwarf one and 8 the Orc one. The numbers
    // outside that range (0, 9, 255) fall back to Human instead of giving no name; no name comes
    // back just for the empty scene.
    const Case cases[] = {
        {std::monostate{}, std::nullopt}, {MainMenu{}, "MainMenu"},      {RaceScene{0}, "Human"},
        {RaceScene{1}, "Human"},          {RaceScene{2}, "Orc"},          {RaceScene{3}, "Dwarf"},
        {RaceScene{4}, "NightElf"},       {RaceScene{5}, "Scourge"},      {RaceScene{6}, "Tauren"},
        {RaceScene{7}, "Dwarf"},          {RaceScene{8}, "Orc"},          {RaceScene{9}, "Human"},
        {RaceScene{255}, "Human"},
    };
    for (const Case& c : cases) {
        // Serves the failure message alone: -1 stands for a scene that is not a race, since
        // std::get on the wrong alternative would throw.
        const int race = std::holds_alternative<RaceScene>(c.scene) ? std::get<RaceScene>(c.scene).race : -1;
        EXPECT_EQ(scene_name(c.scene), c.name) << "race " << race;
    }
    // The same background has two spellings. The model name keeps its case, backslashes and .mdx
    // ending, while the asset URL is lower case with forward slashes and the .m2 ending.
    EXPECT_EQ(background_model("NightElf"), "Interface\\Glues\\Models\\UI_NightElf\\UI_NightElf.mdx");
    EXPECT_EQ(background_url("NightElf"), "mpq://interface/glues/models/ui_nightelf/ui_nightelf.m2");
}

TEST(GlueSceneFlags, FogGhostAndNoLookFollowTheRequest) {
    SelectLook dead;
    // The extra low bit shows that the ghost test masks 0x2000 out of the flags: comparing the
    // whole value would miss this character. The living one carries the low bit alone and must not
    // count as a ghost.
    dead.flags = 0x2000 | 0x1;
    SelectLook alive;
    alive.flags = 0x1;
    struct Case {
        GlueLook look;
        GlueScene scene;
        SceneFlags flags;
        uint8_t ffx;
    };
    // The three switches are fog, ghost and no look, in that order. Fog comes from the main menu
    // or a creation look, ghost from the 0x2000 bit of a selection look, so the last row has both.
    // The last column is the glow strength: 0 without a selection look, 1 for a living character,
    // 2 for a dead one.
    const Case cases[] = {
        {NoLook{}, MainMenu{}, {true, false, true}, 0},          // login
        {CreateLook{}, RaceScene{2}, {true, false, false}, 0},   // creation
        {alive, RaceScene{2}, {false, false, false}, 1},         // selection
        {dead, RaceScene{2}, {false, true, false}, 2},           // a dead character
        {NoLook{}, RaceScene{2}, {false, false, true}, 0},       // an empty list
        {dead, MainMenu{}, {true, true, false}, 2},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        GluePreview p;
        p.look = cases[i].look;
        p.scene = cases[i].scene;
        EXPECT_EQ(scene_flags(p), cases[i].flags) << "case " << i;
        EXPECT_EQ(glue_ffx_for(p.look), cases[i].ffx) << "case " << i;
    }
}

TEST(GlueSceneSwap, HeldWhileTheCharacterIsComingAtMostTwoSeconds) {
    CreateLook old_look{2, 0, 1}, new_look{3, 0, 1};
    // The bakes differ in two ways that matter to the check: whose look was baked, and whether
    // there are any parts. This one is a visible body of the old character; the others are the new
    // body, a new look with no parts, and a bake that never ran.
    GluePreviewBake with_parts;
    with_parts.parts.resize(1);
    with_parts.look = GlueLook{old_look};
    GluePreviewBake new_parts = with_parts;
    new_parts.look = GlueLook{new_look};
    GluePreviewBake empty_body;
    empty_body.look = GlueLook{new_look};
    const GluePreviewBake no_look;
    struct Case {
        const char* what;
        bool art_ready;
        const GluePreviewBake* bake;
        GlueLook wanted;
        float elapsed;
        bool held;
    };
    // A swap is held while the background or the matching body is missing, but just under two
    // seconds: 1.9 still holds, exactly 2.0 lets go. Without baked parts there is no visible
    // character to keep paired with its background, so the swap goes ahead at once even when the
    // art is not ready.
    const Case cases[] = {
        {"the old character is still baked", true, &with_parts, new_look, 0.5f, true},
        {"the background still loads", false, &new_parts, new_look, 1.9f, true},
        {"both ready", true, &new_parts, new_look, 0.0f, false},
        {"bound reached", false, &with_parts, new_look, 2.0f, false},
        {"a bake without parts", false, &empty_body, new_look, 0.0f, false},
        {"nothing baked yet", false, &no_look, new_look, 0.0f, false},
        {"no bake at all", false, nullptr, new_look, 0.0f, false},
        {"nobody wanted, old body baked", true, &with_parts, NoLook{}, 0.1f, true},
    };
    for (const Case& c : cases) EXPECT_EQ(hold_swap(swap_check(c.art_ready, c.bake, c.wanted), c.elapsed), c.held) << c.what;
    // The body counts as ready when the baked look equals the wanted one, and that includes
    // wanting nobody. The art is passed as missing here to show that the two answers are
    // independent.
    EXPECT_TRUE(swap_check(false, &no_look, NoLook{}).body_ok) << "no look wanted and none baked";
    EXPECT_FALSE(swap_check(true, &with_parts, NoLook{}).body_ok);
}

// Makes a global bone whose channels have one key at time 0, so the sampled pose does not depend
// on the time. The 7s in y and z are decoys: a facing that used anything but x of the scale would
// give a visibly wrong number.
GlobalBone turning(uint16_t joint, glm::quat rotation, float scale) {
    GlobalBone b;
    b.joint = joint;
    b.rotation = GlobalSeqChannel<glm::quat>{{{0.0f, rotation}}, 1.0f};
    b.scale = GlobalSeqChannel<glm::vec3>{{{0.0f, glm::vec3(scale, 7.0f, 7.0f)}}, 1.0f};
    return b;
}

TEST(GlueSceneStage, FacingAndScaleComeFromTheAttachmentsBoneChain) {
    const glm::quat quarter = glm::angleAxis(glm::half_pi<float>(), glm::vec3(0, 1, 0));
    const glm::quat tilt = glm::angleAxis(0.3f, glm::vec3(1, 0, 0));
    M2Model model;
    model.joints = {joint(-1), joint(0), joint(1)};
    // Each entry ends with its attachment number and its joint. Number 0 appears twice on purpose:
    // the first entry, on joint 2, must win, as starting from joint 0 would give a scale of 2
    // instead of 1.
    model.attachments = {ModelAttachment{{}, 0, 2}, ModelAttachment{{}, 0, 0}, ModelAttachment{{}, 1, 1}};
    model.animations.emplace();
    // Joint 1 has no global bone, so the walk from joint 2 must pass through it unchanged and
    // still reach joint 0.
    model.animations->global_bones = {turning(0, quarter, 2.0f), turning(2, tilt, 0.5f)};

    const StageFacing stage = bone_chain_facing(model, 0);  // the first attachment 0 is on joint 2
    const glm::quat want = quarter * tilt;                  // the parent's turn applied last
    // A quaternion and its negation are the same rotation, so the dot product may be 1 or -1; its
    // absolute value accepts both.
    EXPECT_NEAR(std::abs(glm::dot(stage.rotation, want)), 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(stage.scale, 1.0f) << "x of each scale sample: 0.5 × 2";
    EXPECT_EQ(bone_chain_facing(model, 5), StageFacing{}) << "no such attachment";

    // A parent link that loops ends after as many steps as there are joints.
    M2Model looped = model;
    // Closes the loop 2, 1, 0, 2. A fourth step would apply joint 2 again and bring the scale down
    // from 1.0 to 0.5, so the scale shows the exact length of the walk.
    looped.joints[0].parent = 2;
    const StageFacing bounded = bone_chain_facing(looped, 0);
    EXPECT_FLOAT_EQ(bounded.scale, 1.0f) << "joints 2, 1, 0 once each";
    EXPECT_NEAR(std::abs(glm::dot(bounded.rotation, want)), 1.0f, 1e-5f);

    // A parent past the joint list stops the walk.
    M2Model broken = model;
    // The walk takes 0.5 from joint 2, finds nothing on joint 1 and ends at the bad link, so the
    // factor 2 of joint 0 never comes in.
    broken.joints[1].parent = 40;
    EXPECT_FLOAT_EQ(bone_chain_facing(broken, 0).scale, 0.5f);

    // The attachments and global bones are still there, but the attachment's joint number now
    // points past the empty joint list, which has to give the default facing and not an
    // out-of-range read.
    M2Model rigless = model;
    rigless.joints.clear();
    EXPECT_EQ(bone_chain_facing(rigless, 0), StageFacing{});
}

TEST(GlueSceneStage, YawTurnsInsideTheStageFacing) {
    // The tilt about x matters: two turns about y alone give the same result in either order, and
    // the test could not tell whether the yaw is applied inside the stage facing or outside it.
    const glm::quat facing = glm::angleAxis(0.5f, glm::vec3(0, 1, 0)) * glm::angleAxis(0.2f, glm::vec3(1, 0, 0));
    // The yaw is in radians: -0.2617994 is -15 degrees.
    const engine::Transform t = yawed_transform({1, 2, 3}, facing, 1.5f, -0.2617994f);
    EXPECT_EQ(t.translation, glm::vec3(1, 2, 3));
    EXPECT_EQ(t.scale, glm::vec3(1.5f));
    // The model's own forward (−Z) turned by the yaw first, then by the stage.
    const glm::vec3 own = glm::angleAxis(-0.2617994f, glm::vec3(0, 1, 0)) * glm::vec3(0, 0, -1);
    EXPECT_TRUE(near(t.rotation * glm::vec3(0, 0, -1), facing * own));
}

TEST(GlueSceneLook, ACharacterListEntryBecomesItsLook) {
    quarnel_protocol::messages::roster::Character c;
    // The values differ from one another, so two appearance fields swapped in the conversion show
    // up as a mismatch.
    c.race = 5, c.gender = 1, c.skin = 2, c.face = 3, c.hair_style = 4, c.hair_color = 6, c.facial_hair = 7;
    c.flags = 0x2000;
    c.pet_display_id = 901, c.pet_level = 12, c.pet_family = 3;
    c.equipment[4] = {3333, 5};
    c.equipment[18] = {44, 19};
    const SelectLook look = SelectLook::from(c);
    EXPECT_EQ(look.race, 5);
    EXPECT_TRUE(look.female);
    EXPECT_EQ((std::array<uint8_t, 5>{look.skin, look.face, look.hair_style, look.hair_color, look.facial_hair}),
              (std::array<uint8_t, 5>{2, 3, 4, 6, 7}));
    EXPECT_EQ(look.flags, 0x2000u);
    EXPECT_EQ(look.pet_display, 901u);
    EXPECT_EQ(look.pet_level, 12u);
    EXPECT_EQ(look.pet_family, 3u);
    // Slots 4 and 18 were filled, and each must come out at the same index with its pair of values
    // in the same order.
    EXPECT_EQ(look.items[4], (SelectItem{3333, 5}));
    EXPECT_EQ(look.items[18], (SelectItem{44, 19}));
    c.gender = 0;
    EXPECT_FALSE(SelectLook::from(c).female);
}

TEST(GlueSceneLight, WithoutARenderDeviceTheLightWaitsAndSaysSoOnce) {
    engine::log::clear_recent();
    CreateScene scene;
    GlueSceneMemo memo;
    const SceneDevice none;
    // There are two ways to have no device: no SceneDevice at all, and one whose device is still
    // empty. Both calls share one memo, which is what keeps the second from logging the message
    // again.
    EXPECT_FALSE(ensure_scene_light(scene, nullptr, memo));
    EXPECT_FALSE(ensure_scene_light(scene, &none, memo));
    EXPECT_FALSE(scene.light);
    EXPECT_EQ(lines_with("no render device for the scene light"), 1u);
    // A light already there is kept, device or not.
    scene.light = std::make_shared<const engine::gpu::Buffer>();
    const auto kept = scene.light;
    EXPECT_TRUE(ensure_scene_light(scene, nullptr, memo));
    EXPECT_EQ(scene.light, kept);
}

// ---- the systems on a world --------------------------------------------------------------------

// A small background: one quad, two joints, the stage (attachment 0) and the pet's spot
// (attachment 1), one camera, a directional and a point light.
std::vector<uint8_t> background(float camera_x) {
    // Builds the model file in the game's axes, where z is up. Loading turns a point (x, y, z)
    // into (-y, z, -x) in engine axes, so the stage at (1.5, 2, 0) ends up at (-2, 0, -1.5).
    M2Builder b;
    m2_add_quad(b, {});
    M2BoneSpec root, arm;
    arm.parent = 0;
    arm.pivot = {1.0f, 2.0f, 0.0f};
    b.bones({root, arm});
    b.sequences({M2SequenceSpec{}});
    // Each entry is the attachment number, its bone and its position. The lookup array below maps
    // a number to its index in this list, so the two must change together.
    b.attachments({{0, 1, {1.5f, 2.0f, 0.0f}}, {1, 0, {-1.0f, 1.0f, 0.0f}}});
    b.u16_array(m2_header::attachment_lookup, {0, 1});
    M2CameraSpec camera;
    camera.fov = 0.9f;
    camera.near_clip = 0.2f;
    camera.far_clip = 300.0f;
    // The x position is the caller's mark on the file: the Orc background gets 5 and the Dwarf one
    // 8, and the tests read it back from the camera to see which background is up.
    camera.position_base = {camera_x, 0.0f, 1.5f};
    camera.target_base = {0.0f, 0.0f, 1.0f};
    b.cameras({camera});
    b.u16_array(m2_header::camera_lookup, {0});
    M2LightSpec sun;
    sun.kind = 0;
    // Tracks 0 and 1 are the ambient colour and its strength, 2 and 3 the diffuse ones. The lamp
    // below sets no ambient tracks, so the scene's ambient is the sun's 0.2 grey.
    sun.tracks[0] = M2TrackSpec::vec3({{0, {0.2f, 0.2f, 0.2f}}});
    sun.tracks[1] = M2TrackSpec::f32({{0, 1.0f}});
    sun.tracks[2] = M2TrackSpec::vec3({{0, {1.0f, 0.9f, 0.8f}}});
    sun.tracks[3] = M2TrackSpec::f32({{0, 1.0f}});
    M2LightSpec lamp;
    lamp.kind = 1;
    lamp.position = {0.0f, 0.0f, 2.0f};
    lamp.tracks[2] = M2TrackSpec::vec3({{0, {1.0f, 0.5f, 0.2f}}});
    lamp.tracks[3] = M2TrackSpec::f32({{0, 2.0f}});
    b.lights({sun, lamp});
    b.bbox({-5, -5, 0}, {5, 5, 3}, 6.0f);
    return b.build();
}

// A world with the resources the scene systems use and an asset server that reads a small archive
// in memory. A test changes the request, the bake, the clock or the window, runs frame() and then
// looks at the CreateScene resource and the entities under its roots.
class GlueSceneWorld : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::clear_recent();
        // The parked materials are not part of the world, so a new world does not clear them. They
        // are reset before and after each test to keep one test's leftovers out of the next.
        mm::parked::reset_for_tests();
        engine::install_hierarchy_hooks(w);
        booth_testing::add_model_asset_stores(w);
        // Just these two races have a background here; the failed-load test depends on the night
        // elf one being absent.
        data.archive("model.MPQ", {{"Interface\\Glues\\Models\\UI_Orc\\UI_Orc.m2", background(5.0f)},
                                   {"Interface\\Glues\\Models\\UI_Dwarf\\UI_Dwarf.m2", background(8.0f)}});
        auto& server = *w.res_mut<engine::AssetServer>();
        auto chain = data.shared();
        // The factory captures the shared chain by value, so the archive stays alive for as long
        // as the server can still make readers from it.
        server.register_source("mpq", [chain] { return std::make_unique<quarnel_assets::MpqAssetReader>(chain); });
        server.register_loader(quarnel_assets::m2::M2ModelLoader{});

        w.init_resource<GluePreview>();
        w.init_resource<GluePreviewBake>();
        w.insert_resource(engine::RealTime{});
        w.init_resource<mm::ModelMaterials>();
        w.init_resource<quarnel_world::rig_palette::RigPalettes>();
        w.init_resource<quarnel_world::placements::ModelForms>();
        w.init_resource<quarnel_world::doodad_anim::UvAnimMaterials>();
        w.init_resource<quarnel_world::doodad_anim::TintAnimMaterials>();
        w.init_resource<quarnel_world::mat_anim_table::MatAnimTable>();
        w.init_resource<quarnel_world::ffx_glow::GlueFfx>();
        // The booth set-up's light, as a renderer-less run can have it: the buffers stand in.
        light::BoothLight booth_light;
        booth_light.portrait().light = std::make_shared<const engine::gpu::Buffer>();
        w.insert_resource(std::move(booth_light));

        Booths booths;
        Booth glue;
        // The image starts at the idle size, the same size it must shrink back to when the scene
        // is torn down.
        glue.image = w.res_mut<engine::Assets<engine::Image>>()->add(booth_image(kIdleGlueSide));
        glue.layers = engine::RenderLayers::only(20);
        glue.stage = w.spawn(engine::Transform{});
        booths.map.emplace("glue", glue);
        w.insert_resource(std::move(booths));
        CreateScene scene;
        scene.art_root = w.spawn(engine::Transform{});
        scene.pet_root = w.spawn(engine::Transform{});
        // With a light already in place the scene does not need a render device, so the build can
        // run without a GPU.
        scene.light = std::make_shared<const engine::gpu::Buffer>();
        w.insert_resource(std::move(scene));
        camera = w.spawn(BoothCam{"glue"}, engine::Transform{}, engine::Projection{}, engine::Camera{});
        window = w.spawn(engine::platform::Window{}, engine::platform::PrimaryWindow{});
        resize_window(1600, 900);
    }
    void TearDown() override { mm::parked::reset_for_tests(); }

    void resize_window(uint32_t width, uint32_t height) { w.get_mut<engine::platform::Window>(window)->physical = {width, height}; }
    // Takes the absolute time in seconds, not a step: at(10.0) followed by at(11.0) moves the
    // clock on by one second.
    void at(double secs) {
        w.res_mut<engine::RealTime>()->advance_to(std::chrono::duration_cast<engine::Duration>(std::chrono::duration<double>(secs)));
    }
    // One frame: the scene, the glow strength and the pillarbox; then whatever was asked of the
    // asset server lands.
    void frame() {
        // The order matters: the pillarbox depends on the extent of the art, which the scene
        // system sets when it builds. Loads are applied after the systems, so a background asked
        // for in one frame can be built in the next at the earliest.
        systems.run<&sync_glue_scene>("sync_glue_scene");
        systems.run<&sync_glue_ffx>("sync_glue_ffx");
        systems.run<&pillarbox_glue_scene>("pillarbox_glue_scene");
        auto& server = *w.res_mut<engine::AssetServer>();
        server.wait_idle();
        server.apply(w);
    }
    GluePreview& preview() { return *w.res_mut<GluePreview>(); }
    const CreateScene& scene() { return *w.res<CreateScene>(); }
    // Sets look and scene together, as a selected character needs both to agree. The change has no
    // effect until the next frame().
    void select(uint8_t race, uint32_t flags = 0) {
        SelectLook look;
        look.race = race;
        look.flags = flags;
        preview().look = look;
        preview().scene = RaceScene{race};
    }
    // Stands in for the character bake, which does not run here. At least one part is needed,
    // because a bake without parts never holds a swap, and the revision goes up so that the bake
    // counts as new.
    void bake(const GlueLook& look) {
        GluePreviewBake& b = *w.res_mut<GluePreviewBake>();
        b.look = look;
        b.parts.resize(1);
        ++b.revision;
    }
    // Returns a copy, so a list taken before a rebuild can still be checked against the world
    // afterwards. A root without a Children component gives an empty list.
    std::vector<engine::Entity> under(engine::Entity root) {
        const auto* children = w.get<engine::Children>(root);
        return children ? children->to_vector() : std::vector<engine::Entity>{};
    }
    glm::uvec2 glue_image_size() {
        const Booth& glue = *w.res<Booths>()->find("glue");
        return w.res<engine::Assets<engine::Image>>()->get(glue.image.id())->size();
    }
    // Call it after the background has been loaded, for instance after settle(); before that the
    // store has no model under this URL.
    const M2Model& loaded(std::string_view name) {
        const auto h = w.res<engine::AssetServer>()->get_handle<M2Model>(background_url(name));
        const M2Model* m = w.res<engine::Assets<M2Model>>()->get(h.id());
        EXPECT_NE(m, nullptr) << name;
        return *m;
    }
    // Two frames: the load is asked for, then the loaded background is built.
    void settle() {
        frame();
        frame();
    }

    engine::World w;
    MemoryChain data;
    // Keeps a reference to the world, so it must stay declared after it: members are constructed
    // in the order of their declaration.
    testing::NamedSystems systems{w};
    engine::Entity camera, window;
};

TEST_F(GlueSceneWorld, BuildsTheBackgroundOnItsStageWithItsCameraAndTearsItDown) {
    select(2);
    settle();
    ASSERT_TRUE(scene().up);
    EXPECT_EQ(scene().name, "Orc");
    EXPECT_FALSE(scene().pending);
    const M2Model& orc = loaded("Orc");
    EXPECT_EQ(under(scene().art_root).size(), orc.submeshes.size());
    // The revision goes up with each lighting of the scene, so later tests read it to tell a
    // relight from no change.
    EXPECT_EQ(scene().light_revision, 1u);
    EXPECT_FALSE(scene().built_fog) << "a listed character's scene is unfogged";
    EXPECT_FALSE(scene().lit_ghost);

    const auto stage = framing::attachment_point(orc.joints, orc.attachments, 0);
    const auto pet = framing::attachment_point(orc.joints, orc.attachments, 1);
    ASSERT_TRUE(stage && pet);
    EXPECT_TRUE(near(scene().stage_position, *stage));
    EXPECT_TRUE(near(scene().pet_position, *pet));
    EXPECT_FALSE(near(*stage, *pet));

    ASSERT_TRUE(scene().camera);
    EXPECT_TRUE(near(scene().camera->position, glm::vec3(0.0f, 1.5f, -5.0f))) << "game (5, 0, 1.5) in engine axes";
    EXPECT_FLOAT_EQ(scene().camera->fov, 0.9f);
    ASSERT_TRUE(scene().art_extent);
    EXPECT_FLOAT_EQ(scene().art_extent->first, 0.5573f);
    // The booth camera looks through the background's camera; the image follows the window.
    EXPECT_TRUE(near(w.get<engine::Transform>(camera)->translation, glm::vec3(0.0f, 1.5f, -5.0f)));
    EXPECT_EQ(glue_image_size(), glm::uvec2(1600, 900));
    const Booth& glue = *w.res<Booths>()->find("glue");
    EXPECT_TRUE(near(w.get<engine::Transform>(glue.stage)->translation, *stage));
    // Vectors print in their plain form.
    EXPECT_EQ(lines_with("create scene: UI_Orc rig — ambient [0.2, 0.2, 0.2], 1 point light(s), probe dc ("), 1u);
    // The facing is 0° and the scale 1 because the fixture's bones have no global animation, which
    // leaves the stage at its default facing.
    EXPECT_EQ(lines_with("create scene: UI_Orc up — 1 submeshes, camera true stage [-2, 0, -1.5] facing 0.00° scale 1.000"), 1u);

    // Leaving the screen: everything goes, the image shrinks back.
    preview().look = NoLook{};
    preview().scene = std::monostate{};
    // No pet system runs in this fixture, so a value is put in by hand to see that the teardown
    // clears it.
    w.res_mut<CreateScene>()->pet_revision = 4;
    frame();
    EXPECT_FALSE(scene().name);
    EXPECT_FALSE(scene().art);
    EXPECT_FALSE(scene().up);
    EXPECT_FALSE(scene().camera);
    EXPECT_FALSE(scene().pet_revision);
    EXPECT_EQ(scene().stage_position, glm::vec3(0.0f));
    EXPECT_TRUE(under(scene().art_root).empty());
    EXPECT_TRUE(w.alive(scene().art_root) && w.alive(scene().pet_root)) << "the roots stay";
    EXPECT_EQ(glue_image_size(), glm::uvec2(kIdleGlueSide, kIdleGlueSide));

    // The next scene is built from scratch.
    select(2);
    settle();
    EXPECT_TRUE(scene().up);
    // The count goes on from 1 instead of starting over after the teardown, so anyone who
    // remembers the last revision still sees a change.
    EXPECT_EQ(scene().light_revision, 2u);
}

TEST_F(GlueSceneWorld, SelectionToCreationOnTheSameRaceRebuildsForFogInOneFrame) {
    select(2);
    settle();
    ASSERT_TRUE(scene().up);
    const std::vector<engine::Entity> before = under(scene().art_root);
    preview().look = CreateLook{2, 1, 1};
    // One frame is enough because the model is already in the store. Fog is part of what is built,
    // so going from selection to creation replaces the entities even though the background's name
    // stays the same.
    frame();
    EXPECT_TRUE(scene().up);
    EXPECT_TRUE(scene().built_fog);
    EXPECT_FALSE(scene().pending) << "the same background: no swap";
    EXPECT_EQ(scene().light_revision, 2u);
    const std::vector<engine::Entity> after = under(scene().art_root);
    EXPECT_EQ(after.size(), before.size());
    for (engine::Entity e : before) EXPECT_FALSE(w.alive(e)) << "the old build is gone";
}

TEST_F(GlueSceneWorld, ADeadCharacterRelightsWithoutReloading) {
    select(2);
    settle();
    ASSERT_TRUE(scene().up);
    const std::vector<engine::Entity> before = under(scene().art_root);
    select(2, 0x2000);
    frame();
    EXPECT_TRUE(scene().lit_ghost);
    EXPECT_EQ(scene().light_revision, 2u);
    // Compares the entities themselves, not their number: a rebuild would give the same count with
    // new entities. Only the light revision moves.
    EXPECT_EQ(under(scene().art_root), before) << "the background stays";
    EXPECT_EQ(w.res<quarnel_world::ffx_glow::GlueFfx>()->v, 2);
    EXPECT_EQ(lines_with("glue scene: GHOST light — 1 directional, 0 point light(s)"), 1u);
    select(2);
    frame();
    EXPECT_FALSE(scene().lit_ghost);
    EXPECT_EQ(scene().light_revision, 3u);
    EXPECT_EQ(lines_with("glue scene: authored light — 1 directional, 1 point light(s)"), 1u);
    EXPECT_EQ(w.res<quarnel_world::ffx_glow::GlueFfx>()->v, 1);
}

TEST_F(GlueSceneWorld, ANewRaceWaitsForItsCharacterThenSwaps) {
    select(2);
    bake(preview().look);
    settle();
    ASSERT_EQ(scene().name, "Orc");
    const std::vector<engine::Entity> orc = under(scene().art_root);

    at(10.0);
    select(3);
    // The second frame sees the Dwarf model loaded, so from here on the missing body is the one
    // thing that holds the swap.
    settle();
    EXPECT_EQ(scene().name, "Orc") << "the old pair stays while the new character is not baked";
    ASSERT_TRUE(scene().pending);
    EXPECT_EQ(scene().pending->name, "Dwarf");
    EXPECT_FLOAT_EQ(scene().pending->since, 10.0f);
    EXPECT_EQ(under(scene().art_root), orc);

    // One second into the wait, under the bound of two, so the swap must come from the new bake
    // and not from the time limit. That is also why no warning may be logged.
    at(11.0);
    bake(preview().look);
    frame();
    EXPECT_EQ(scene().name, "Dwarf");
    EXPECT_TRUE(scene().up);
    EXPECT_FALSE(scene().pending);
    EXPECT_TRUE(near(scene().camera->position, glm::vec3(0.0f, 1.5f, -8.0f)));
    for (engine::Entity e : orc) EXPECT_FALSE(w.alive(e));
    EXPECT_EQ(lines_with("swapping after"), 0u);
}

TEST_F(GlueSceneWorld, ASwapIsForcedAfterTheBoundAndDroppedWhenTheRaceComesBack) {
    select(2);
    bake(preview().look);
    settle();
    ASSERT_EQ(scene().name, "Orc");

    // Back to the current race before the new one is ready: the pending swap goes.
    at(1.0);
    select(3);
    frame();
    ASSERT_TRUE(scene().pending);
    select(2);
    frame();
    EXPECT_FALSE(scene().pending);
    EXPECT_EQ(scene().name, "Orc");

    // The character never comes: held up to the bound, then swapped with a warning.
    at(20.0);
    select(3);
    frame();
    at(21.9);
    frame();
    EXPECT_EQ(scene().name, "Orc");
    // Exactly 2.0 seconds after the request at 20.0; the frame at 21.9 was still inside the bound.
    // The art had loaded by then, so the warning names the body alone as missing.
    at(22.0);
    frame();
    EXPECT_EQ(scene().name, "Dwarf");
    EXPECT_EQ(lines_with("glue scene: UI_Dwarf swapping after 2.0s without its pair (art true, body false)"), 1u);
}

TEST_F(GlueSceneWorld, ABackgroundThatCannotLoadIsToldOnceAndTheSceneKeepsLoading) {
    select(4);  // the archive has no night elf background
    // More frames than a load needs, so a request or message repeated each frame would push the
    // counts below past one.
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(scene().name, "NightElf") << "nobody to wait for: the swap is made";
    EXPECT_FALSE(scene().up);
    // The asset server tells the failed load; the scene adds no line of its own.
    EXPECT_EQ(lines_with("failed to load mpq://interface/glues/models/ui_nightelf/ui_nightelf.m2"), 1u);
    EXPECT_EQ(lines_with("ui_nightelf.m2"), 1u);
    select(2);
    settle();
    EXPECT_TRUE(scene().up) << "a loadable background still comes up";
}

TEST_F(GlueSceneWorld, LeavingWhileTheFirstBackgroundWaitsStartsTheNextVisitAfresh) {
    select(2);
    // The baked body has parts but belongs to another look, so the swap is held even though no
    // background is up yet.
    bake(CreateLook{9});  // an older character: the swap waits
    at(1.0);
    frame();
    ASSERT_TRUE(scene().pending);
    preview().look = NoLook{};
    preview().scene = std::monostate{};
    frame();
    EXPECT_FALSE(scene().pending);
    at(30.0);
    select(2);
    frame();
    ASSERT_TRUE(scene().pending);
    // A start time left over from the first visit would make this wait 29 seconds old and force
    // the swap with a warning.
    EXPECT_FLOAT_EQ(scene().pending->since, 30.0f);
    EXPECT_EQ(lines_with("swapping after"), 0u);
}

TEST_F(GlueSceneWorld, APillarboxOnlyPastTheWidestArt) {
    struct Case {
        uint32_t width, height;
        std::optional<engine::Viewport> viewport;
    };
    // The widest art is about 1.672 times its height. At 2000 by 1000 that is 1672 pixels, and
    // half of the remaining 328 gives the left edge at 164. At 1600 by 900 it is 1504.8, rounded
    // to 1505, with 47.5 cut to 47. A 1500 by 900 window, at 1.667, is just narrow enough to need
    // no bars.
    const Case cases[] = {
        {2000, 1000, engine::Viewport{{164, 0}, {1672, 1000}}},
        {1600, 900, engine::Viewport{{47, 0}, {1505, 900}}},  // 16:9 is past the art
        {1500, 900, std::nullopt},
        {1000, 1000, std::nullopt},
        {4000, 1, engine::Viewport{{1999, 0}, {2, 1}}},
    };
    select(2);
    settle();
    for (const Case& c : cases) {
        resize_window(c.width, c.height);
        frame();
        const auto& got = w.get<engine::Camera>(camera)->viewport;
        // Stops the test on a mismatch, because the checks below read the expected viewport
        // whenever there is an actual one.
        ASSERT_EQ(got.has_value(), c.viewport.has_value()) << c.width << "x" << c.height;
        if (got) {
            EXPECT_EQ(got->pos, c.viewport->pos) << c.width << "x" << c.height;
            EXPECT_EQ(got->size, c.viewport->size) << c.width << "x" << c.height;
        }
        EXPECT_EQ(scene().pillarbox.has_value(), c.viewport.has_value());
    }
}

TEST_F(GlueSceneWorld, WithoutOnePrimaryWindowTheImageAndPillarboxStayAndTheCameraFramesAt4By3) {
    resize_window(2000, 1000);
    select(2);
    settle();
    ASSERT_TRUE(scene().pillarbox);
    // With the window gone there is no size to follow: the image and bars keep their last values,
    // while the camera's field of view is worked out for an aspect of 4:3 instead of the image's
    // 2:1.
    w.despawn(window);
    frame();
    EXPECT_EQ(glue_image_size(), glm::uvec2(2000, 1000));
    EXPECT_TRUE(scene().pillarbox);
    const auto* perspective = std::get_if<engine::Perspective>(&w.get<engine::Projection>(camera)->p);
    ASSERT_NE(perspective, nullptr);
    EXPECT_FLOAT_EQ(perspective->fov, scene_vertical_fov(0.9f, scene().art_extent, 1.3333334f));
}

TEST_F(GlueSceneWorld, WithoutTheBoothSetUpNothingIsBuilt) {
    w.res_mut<light::BoothLight>()->portrait().light.reset();
    select(2);
    settle();
    EXPECT_EQ(scene().name, "Orc") << "the background is chosen and loaded";
    EXPECT_FALSE(scene().up) << "but waits for the booth light";
    w.res_mut<light::BoothLight>()->portrait().light = std::make_shared<const engine::gpu::Buffer>();
    // One frame is enough: the model was loaded while the light was missing, and the build is
    // tried again each frame until it can be done.
    frame();
    EXPECT_TRUE(scene().up);

    // Without the booth the system stops before it looks at the request, so even an empty scene,
    // which would otherwise tear everything down, leaves the name in place.
    w.res_mut<Booths>()->map.clear();
    preview().scene = std::monostate{};
    frame();
    EXPECT_EQ(scene().name, "Orc") << "no glue booth: nothing happens";
}

}  // namespace
}  // namespace quarnel_app::portrait::glue_booth
