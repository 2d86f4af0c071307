// The pre-game scene's pure rules: the light rig from the background's lights and the ghost's cold
// light, the fog table, the light blob with its 256 point lights, the camera's widening and opening
// for the window's shape, and the pillarbox.
#include "quarnel_app/game/portrait/glue_booth.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "quarnel_app/game/portrait/framing.hpp"
#include "quarnel_assets/m2/effects.hpp"
#include "quarnel_world/lighting/blob.hpp"
#include "quarnel_world/lighting/sh.hpp"

namespace quarnel_app::portrait::glue_booth {
namespace {

using quarnel_assets::m2::ModelLight;
using quarnel_world::lighting::blob::LightBlob;

// Sets the seven fields the rig reads here and leaves the rest of the definition at its defaults.
// Callers put stand-out values such as {9, 9, 9} into the vector a light's kind should not use, so
// a rig that reads position for direction, or the reverse, fails the comparison.
ModelLight light(uint16_t kind, quarnel_m2::Vec3 position, quarnel_m2::Vec3 direction, quarnel_m2::Vec3 ambient,
                 float ambient_intensity, quarnel_m2::Vec3 diffuse, float diffuse_intensity) {
    ModelLight l;
    l.definition.kind = kind;
    l.definition.position = position;
    l.definition.direction = direction;
    l.definition.ambient_color = ambient;
    l.definition.ambient_intensity = ambient_intensity;
    l.definition.diffuse_color = diffuse;
    l.definition.diffuse_intensity = diffuse_intensity;
    return l;
}

// Kind 1 goes to the point list, while kinds 0 and 2 both go to the directional list, and each
// list keeps the input order. A light's colour is its diffuse colour times its diffuse intensity.
TEST(GlueSceneRig, SortsLightsByTypeIntoEngineAxesAndSumsEveryAmbient) {
    const std::vector<ModelLight> lights{
        light(1, {1, 2, 3}, {9, 9, 9}, {0.1f, 0.2f, 0.3f}, 1.0f, {1, 0.5f, 0.25f}, 2.0f),
        light(0, {9, 9, 9}, {0, 0, 1}, {0.5f, 0.5f, 0.5f}, 0.2f, {0.2f, 0.4f, 0.6f}, 0.5f),
        light(2, {9, 9, 9}, {1, 0, 0}, {1, 0, 0}, 0.5f, {1, 1, 1}, 1.0f),
        light(1, {-4, 0, 1}, {0, 0, 0}, {0, 0, 0}, 0.0f, {0, 1, 0}, 1.0f),
    };
    // The first light at (1, 2, 3) lands at (-2, 3, -1), and its diffuse (1, 0.5, 0.25) times 2
    // gives (2, 1, 0.5).
    const SceneRig rig = scene_rig(lights);
    // Game (x, y, z) is engine (−y, z, −x).
    EXPECT_EQ(rig.point, (std::vector<PointLight>{{{-2, 3, -1}, {2, 1, 0.5f}}, {{0, 1, 4}, {0, 1, 0}}}));
    // The kind 0 light points along game z, which is engine y, and (0.2, 0.4, 0.6) times 0.5 gives
    // (0.1, 0.2, 0.3). The kind 2 light points along game x, which is engine -z.
    EXPECT_EQ(rig.directional,
              (std::vector<DirectionalLight>{{{0, 1, 0}, {0.1f, 0.2f, 0.3f}}, {{0, 0, -1}, {1, 1, 1}}}));
    // Ambient is summed over the lights whatever their kind, each weighted by its own ambient
    // intensity. For x that is 0.1 * 1 from the point light, 0.5 * 0.2 from the kind 0 light and 1
    // * 0.5 from the kind 2 light, 0.7 in all.
    EXPECT_NEAR(rig.ambient.x, 0.1f + 0.1f + 0.5f, 1e-6);
    EXPECT_NEAR(rig.ambient.y, 0.2f + 0.1f, 1e-6);
    EXPECT_NEAR(rig.ambient.z, 0.3f + 0.1f, 1e-6);

    EXPECT_EQ(scene_rig({}), SceneRig{}) << "no lights: nothing, not even ambient";
}

TEST(GlueSceneRig, GhostLightIsOneColdDirectionalLight) {
    const SceneRig ghost = ghost_rig();
    ASSERT_EQ(ghost.directional.size(), 1u);
    // The direction is compared exactly, while the colours are byte values divided by 255 and so
    // get a small tolerance.
    EXPECT_EQ(ghost.directional[0].direction, glm::vec3(0, 1, 0));
    EXPECT_NEAR(ghost.directional[0].colour.x, 94 / 255.0f, 1e-6);
    EXPECT_NEAR(ghost.directional[0].colour.y, 153 / 255.0f, 1e-6);
    EXPECT_NEAR(ghost.directional[0].colour.z, 198 / 255.0f, 1e-6);
    EXPECT_TRUE(ghost.point.empty());
    EXPECT_NEAR(ghost.ambient.x, 26 / 255.0f, 1e-6);
    EXPECT_NEAR(ghost.ambient.y, 56 / 255.0f, 1e-6);
    EXPECT_NEAR(ghost.ambient.z, 85 / 255.0f, 1e-6);
}

TEST(GlueSceneRig, FogByNameFallsBackToTheHumanScene) {
    const SceneFog human{{0.8f, 0.65f, 0.73f}, 222.0f};
    struct Case {
        std::string name;
        SceneFog fog;
    };
    // Names match exactly, case included: "orc" misses the Orc entry and gets the human fog, as do
    // the empty name and "Gnome".
    const Case cases[] = {
        {"Orc", {{0.5f, 0.5f, 0.5f}, 270.0f}},          {"Dwarf", {{0.85f, 0.88f, 1.0f}, 500.0f}},
        {"Tauren", {{1.0f, 0.61f, 0.42f}, 153.0f}},     {"Scourge", {{0.0f, 0.22f, 0.22f}, 26.0f}},
        {"MainMenu", {{0.25f, 0.06f, 0.015f}, 1200.0f}}, {"NightElf", {{0.25f, 0.22f, 0.55f}, 611.0f}},
        {"Human", human},                                {"orc", human},
        {"", human},                                     {"Gnome", human},
    };
    for (const Case& c : cases) EXPECT_EQ(scene_fog(c.name), c.fog) << '"' << c.name << '"';
}

TEST(GlueSceneRig, LightBlobCarriesAmbientProbeAndFogRows) {
    // Two directional lights and one point light, with different colours, so a light that ends up
    // in the wrong part of the blob changes a compared value.
    const SceneRig rig{{{{0, 1, 0}, {0.3f, 0.2f, 0.1f}}, {{1, 0, 0}, {0, 0, 0.5f}}}, {{{4, 5, 6}, {1, 0.5f, 0}}},
                       {0.1f, 0.2f, 0.3f}};
    struct Case {
        bool fog_on;
        float on_flag;
    };
    // Turning the fog off changes only the flag in row 4's last component; the fog colour and the
    // distance of 1200 in row 5 are still written.
    for (const Case c : {Case{true, 1.0f}, Case{false, 0.0f}}) {
        const LightBlob b = scene_light_blob(rig, {0.25f, 0.06f, 0.015f}, 1200.0f, c.fog_on);
        // Rows 0 to 3 must equal those of a plain model blob with the rig's ambient and a black
        // diffuse light, since the directional lights reach the model through the probe instead.
        const LightBlob model = LightBlob::model(rig.ambient, glm::vec3(0), glm::vec3(0, -1, 0));
        for (size_t row = 0; row < 4; ++row) EXPECT_EQ(b.rows[row], model.rows[row]) << "row " << row;
        EXPECT_EQ(b.rows[0], glm::vec4(rig.ambient, 1.0f));
        EXPECT_EQ(b.rows[4], glm::vec4(0.25f, 0.06f, 0.015f, c.on_flag));
        EXPECT_EQ(b.rows[5], glm::vec4(0.0f, 1200.0f, 0.0f, 10000.0f));
        EXPECT_EQ(b.rows[19], glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
        // The samples repeat the rig's directional lights in order. The point light is left out,
        // because it travels in the blob's point list and would otherwise count twice.
        const std::vector<quarnel_world::lighting::sh::LightSample> samples{{{0, 1, 0}, {0.3f, 0.2f, 0.1f}},
                                                                            {{1, 0, 0}, {0, 0, 0.5f}}};
        ASSERT_TRUE(b.probe_rows);
        EXPECT_EQ(*b.probe_rows, quarnel_world::lighting::sh::prop_probe_coeffs(rig.ambient, samples));
        // Each point light takes two entries in the list, the first with its position, so one
        // light gives a size of 2 while the count in row 20 is 1.
        ASSERT_EQ(b.points.size(), 2u);
        EXPECT_EQ(b.points[0], glm::vec4(4, 5, 6, 1000000.0f));
        EXPECT_EQ(b.rows[20].x, 1.0f);
    }
    // No lights at all: the probe is there, built from nothing.
    const LightBlob empty = scene_light_blob(SceneRig{}, glm::vec3(0), 222.0f, false);
    ASSERT_TRUE(empty.probe_rows);
    EXPECT_EQ(LightBlob::probe_dc(empty), glm::vec3(0));
    EXPECT_TRUE(empty.points.empty());
}

TEST(GlueSceneRig, LightBlobKeeps256PointLightsAndWarnsOnce) {
    struct Case {
        size_t lights, kept;
        size_t warnings;
    };
    // 256 lights fit exactly and must not warn; 300 lights lose 300 - 256 = 44, the number the
    // warning has to name.
    for (const Case c : {Case{256, 256, 0}, Case{300, 256, 1}}) {
        SceneRig rig;
        // Each light's x is its index, so the kept lights can be told apart: the last one kept
        // sits at entry 2 * 255 = 510 with x = 255.
        for (size_t i = 0; i < c.lights; ++i) rig.point.push_back({{float(i), 0, 0}, {1, 1, 1}});
        // The recent log lines are shared by the cases, so they are emptied first and the count
        // covers this call alone.
        engine::log::clear_recent();
        const LightBlob b = scene_light_blob(rig, glm::vec3(0), 100.0f, true);
        ASSERT_EQ(b.points.size(), 2 * c.kept) << c.lights;
        EXPECT_EQ(b.rows[20].x, float(c.kept));
        EXPECT_EQ(b.points[2 * (c.kept - 1)].x, float(c.kept - 1)) << "the first lights are the ones kept";
        size_t warnings = 0;
        for (const std::string& line : engine::log::recent())
            if (line.find("WARN") != std::string::npos) {
                ++warnings;
                EXPECT_NE(line.find("dropping 44"), std::string::npos) << line;
            }
        EXPECT_EQ(warnings, c.warnings) << c.lights;
    }
}

TEST(GlueSceneCamera, WidensForWideWindowsAndOpensForNarrowOnes) {
    const float fov = 1.134464f;
    // Precomputed half-height tangents: t belongs to the 4:3 framing and t2 to the wide one. The
    // cases compare tangents rather than angles because the widening and opening rules are plain
    // products in tangent space.
    const float t = 0.35411856f, t2 = 0.28548952f;  // tan(fov ÷ 1.6666667 ÷ 2), tan(fov ÷ 2.039729 ÷ 2)
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        float aspect;
        std::optional<ArtExtent> art;
        float v;  // the expected vertical half-height tangent
    };
    // Between the two framings the half-width is held at 1.6720427 * t2, so 1.5 gives about 0.318.
    // In narrow windows the height is the art's height kept between t and 4/3 * t / aspect: at
    // aspect 1 that range is 0.354 to 0.472, so 0.4 passes, 0.3 rises to 0.354 and 0.9 drops to
    // 0.472. At 0.5 the upper bound is about 0.944, so 0.4866 stands.
    const Case cases[] = {
        {"4:3 keeps the authored framing", 1.3333334f, std::nullopt, t},
        {"1.5 sees more of the art sideways", 1.5f, std::nullopt, 1.6720427f * t2 / 1.5f},
        {"16:9 shows the 16:9 framing", 1.7777778f, std::nullopt, t2},
        {"square opens upward without art", 1.0f, std::nullopt, 4.0f / 3.0f * t},
        {"square opens up to the art", 1.0f, ArtExtent{0.5f, 0.4f}, 0.4f},
        {"art lower than authored keeps the authored height", 1.0f, ArtExtent{0.5f, 0.3f}, t},
        {"art taller than the opening", 1.0f, ArtExtent{0.5f, 0.9f}, 4.0f / 3.0f * t},
        {"portrait window", 0.5f, ArtExtent{0.6548f, 0.4866f}, 0.4866f},
    };
    for (const Case& c : cases) EXPECT_NEAR(std::tan(scene_vertical_fov(fov, c.art, c.aspect) / 2), c.v, 2e-6) << c.what;
    // Without a window shape, the stored field narrowed to the 4:3 height, not widened.
    for (const float aspect : {0.0f, -1.0f, nan})
        EXPECT_FLOAT_EQ(scene_vertical_fov(fov, ArtExtent{0.5f, 0.4f}, aspect), fov / 1.6666667f) << aspect;
}

TEST(GlueSceneCamera, PlacementIsTheModelCameraWithAFarOfAtLeast1000) {
    quarnel_assets::m2::CameraPose cam;
    cam.position = {0, 2, 10};
    cam.target = {0, 1, 0};
    cam.roll = 0.2f;
    cam.fov = 1.134464f;
    cam.near_clip = 0.5f;
    // A far of 300 is raised to 1000, 2500 is kept, and NaN becomes 1000.
    for (const float far : {300.0f, 2500.0f, std::numeric_limits<float>::quiet_NaN()}) {
        cam.far_clip = far;
        const framing::CameraPlacement p = scene_camera(cam, std::nullopt, 1.0f);
        EXPECT_EQ(p.transform, framing::sample_transform(cam));
        ASSERT_TRUE(std::holds_alternative<engine::Perspective>(p.projection));
        const auto& persp = std::get<engine::Perspective>(p.projection);
        EXPECT_EQ(persp.fov, scene_vertical_fov(cam.fov, std::nullopt, 1.0f));
        EXPECT_EQ(persp.aspect, 1.0f);
        EXPECT_EQ(persp.near, 0.5f);
        // NaN is handled apart because std::max returns its first argument when the comparison is
        // false, which would make the expected value NaN.
        EXPECT_EQ(persp.far, std::isnan(far) ? 1000.0f : std::max(far, 1000.0f)) << far;
    }
}

TEST(GluePillarbox, OnlyPastTheWidestArtAspect) {
    struct Case {
        float aspect;
        std::optional<float> pillarbox;
    };
    // The limit itself gets no pillarbox; the next float above it does. NaN compares false with
    // everything and gets none.
    const Case cases[] = {{1.3333334f, std::nullopt}, {1.6720427f, std::nullopt}, {std::nextafter(1.6720427f, 2.0f), 1.6720427f},
                          {2.0f, 1.6720427f},         {std::numeric_limits<float>::quiet_NaN(), std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(pillarbox_for(c.aspect), c.pillarbox) << c.aspect;

    struct Window {
        uint32_t w, h;
        float scale, aspect;
    };
    // Both sides are divided by the scale and then held to at least 1: 2000x1 at scale 2 is 1000
    // by 0.5, which counts as 1000 by 1. A zero or NaN scale leaves the plain ratio.
    const Window windows[] = {{2000, 1000, 1.0f, 2.0f}, {2000, 1000, 2.0f, 2.0f}, {2000, 1, 2.0f, 1000.0f},
                              {800, 0, 1.0f, 800.0f},   {1000, 1000, 0.0f, 1.0f}, {1000, 500, std::nanf(""), 2.0f}};
    for (const Window& w : windows) EXPECT_FLOAT_EQ(window_aspect(w.w, w.h, w.scale), w.aspect) << w.w << "x" << w.h;
}

TEST(GluePillarbox, ColumnsAreCentredAndBounded) {
    struct Case {
        uint32_t w, h;
        float widest;
        PillarboxColumns columns;
    };
    // The width is height times the widest aspect, rounded to nearest: 1672.04 gives 1672, and
    // (2000 - 1672) / 2 leaves 164 on the left. For 10x0 the height counts as 1, so 1.67 rounds to
    // 2. The last two rows have products beyond the 32-bit range, which must be bounded by the
    // window's width before they are turned back into an integer.
    const Case cases[] = {
        {2000, 1000, 1.6720427f, {164, 1672}},
        {2001, 1000, 1.6720427f, {164, 1672}},  // the odd column goes right
        {1000, 1000, 1.6720427f, {0, 1000}},    // never wider than the window
        {0, 0, 1.6720427f, {0, 1}},             // sizes count as at least 1
        {10, 0, 1.6720427f, {4, 2}},
        {10, 10, 0.0f, {4, 1}},                 // at least one column
        {4000000000u, 4000000000u, 1.6720427f, {0, 4000000000u}},
        {4000000000u, 10, 1.0e30f, {0, 4000000000u}},
    };
    for (const Case& c : cases) EXPECT_EQ(pillarbox_columns(c.w, c.h, c.widest), c.columns) << c.w << "x" << c.h;
}

}  // namespace
}  // namespace quarnel_app::portrait::glue_booth
