// The terrain material on the headless driver: four layers splatted by the alpha map with the
// baked shadow, the per-vertex lighting with its point-light reach, fog and the far-clip wall.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "quarnel_assets/materials/terrain.hpp"
#include "quarnel_assets/terrain.hpp"
#include "quarnel_assets/tests/gpu/material_scene.hpp"
#include "quarnel_assets/tests/gpu/reflection.hpp"

namespace {

using namespace material_scene;
using mat::TerrainExtension;
using TerrainMaterial = engine::ExtendedMaterial<TerrainExtension>;

// Layer colours (layer 0 is the placeholder): red, green, blue, grey.
constexpr std::array<std::array<uint8_t, 4>, 5> kLayers{{{9, 9, 9, 0}, {200, 0, 0, 0}, {0, 200, 0, 0}, {0, 0, 200, 0}, {100, 100, 100, 0}}};
// Somewhere in the middle of one terrain chunk (cells of 533.33333 / 16 yards).
const glm::vec3 kCentre{16.666666f, 0.0f, 16.666666f};

// One draw and the colour it must give. run_terrain builds a fresh scene from each case, so cases
// share no state.
struct TerrainCase {
    const char* name;
    std::array<uint8_t, 4> alpha;  // the alpha map's texel (r, g, b blend toward layers 1, 2, 3)
    // An empty value and 0 take different paths: empty writes −1 as the second UV1 component,
    // while 0 selects the shadow map with no shadow in it. Both leave the ground at full
    // brightness.
    std::optional<uint8_t> shadow;
    glm::vec4 ambient{1, 1, 1, 1};
    // w switches fog on; at 0 the colour must have no effect.
    glm::vec4 fog_color{0, 0, 0, 0};
    // x and y are the start and end depth of linear fog, w is the depth of the far-clip wall, and
    // a w of 0 means no wall.
    glm::vec4 fog_params{0, 0, 0, 0};
    // Two entries per light: position with range in w, then colour.
    std::vector<glm::vec4> points;
    glm::vec3 expect;  // 0–255
    bool cleared = false;  // the fragment is discarded: the clear colour shows
};

glm::vec3 layer(int i) { return glm::vec3(kLayers[i][0], kLayers[i][1], kLayers[i][2]); }
// Each weight blends the result so far toward the next layer, so the order matters and later
// layers cover earlier ones. For {128, 64, 32} red goes 200 → 99.6 → 74.6 → 77.8, and the whole
// result is about (78, 78, 56).
glm::vec3 splat(std::array<uint8_t, 4> a) {
    return glm::mix(glm::mix(glm::mix(layer(1), layer(2), a[0] / 255.f), layer(3), a[1] / 255.f), layer(4), a[2] / 255.f);
}
// One point light straight in front of the quad's centre lighting its 6 × 6 corners.
float corner_light(float c) {
    // A corner lies 3 across, 3 up and 1 behind the light, so the distance is √(9 + 9 + 1) and the
    // cosine to the normal is 1/d. All four corners get the same value, so interpolation keeps it
    // across the quad. For c = 10 the result is about 0.63.
    float d = std::sqrt(19.0f);
    return c * (1.0f / d) / (0.7f * d + 0.03f * d * d);
}

// Draws one case and compares a pixel. `after` runs while the scene and its pipelines are still
// alive, but not if a fatal assertion has returned earlier.
void run_terrain(const TerrainCase& c, const std::function<void(Scene&)>& after = {}) {
    SCOPED_TRACE(c.name);
    Scene s;
    std::string why;
    if (!s.open([](engine::App& a) { a.add_plugin(engine::ExtendedMaterialPlugin<TerrainExtension>{}); }, why)) QUARNEL_NO_GPU(why);
    auto& images = *s.world().res_mut<engine::Assets<engine::Image>>();
    quarnel_assets::terrain::PackedLayers packed;
    packed.mip_levels = 1;
    // Layers are packed one after another, each as 4 × 4 equal texels, so the position in kLayers
    // is the array index that the mesh refers to.
    for (auto& l : kLayers)
        for (int i = 0; i < 16; ++i) packed.bytes.insert(packed.bytes.end(), l.begin(), l.end());
    auto layers = quarnel_assets::terrain::layer_array_image(4, 5, packed);
    std::vector<uint8_t> alpha_bytes;
    for (int i = 0; i < 64 * 64; ++i) alpha_bytes.insert(alpha_bytes.end(), c.alpha.begin(), c.alpha.end());
    auto alpha = quarnel_assets::terrain::alpha_array_image(64, 1, alpha_bytes);
    // The shadow array is built even for a case without shadow, because the material is given all
    // three textures; the −1 in UV1 is what turns it off.
    auto shadow = quarnel_assets::terrain::shadow_array_image(64, 1, std::vector<uint8_t>(64 * 64, c.shadow.value_or(0)));
    ASSERT_TRUE(layers && alpha && shadow);

    TerrainExtension ext;
    ext.layer_array = images.add(std::move(*layers));
    ext.alpha_array = images.add(std::move(*alpha));
    ext.shadow_array = images.add(std::move(*shadow));
    ext.params = {1, 0, 0, 0};
    auto m = s.world().res_mut<engine::Assets<TerrainMaterial>>()->add(TerrainMaterial{engine::StandardMaterial{}, ext});

    engine::Mesh mesh = engine::Mesh::quad(6, 6);
    // Both map arrays hold a single layer, hence index 0; −1 in the second component stands for no
    // shadow map.
    std::vector<glm::vec2> maps(4, glm::vec2(0.0f, c.shadow ? 0.0f : -1.0f));
    // The vertex colour carries the four layer indices. Starting at 1 leaves the placeholder out,
    // so its (9, 9, 9) would show up as a wrong colour.
    std::vector<glm::vec4> indices(4, glm::vec4(1, 2, 3, 4));
    mesh.set(engine::mesh_attr::UV1, {reinterpret_cast<uint8_t*>(maps.data()), reinterpret_cast<uint8_t*>(maps.data() + 4)});
    mesh.set(engine::mesh_attr::COLOR, {reinterpret_cast<uint8_t*>(indices.data()), reinterpret_cast<uint8_t*>(indices.data() + 4)});
    auto mh = s.world().res_mut<engine::Assets<engine::Mesh>>()->add(std::move(mesh));
    s.world().spawn(engine::Mesh3d{mh}, engine::MeshMaterial3d<TerrainMaterial>{m}, engine::GlobalTransform{glm::translate(glm::mat4(1), kCentre)});
    // The camera is 2 in front of the ground, and the fog and wall cases rely on that depth: 2 is
    // halfway through 0–4, beyond a wall at 1.5 and before one at 3.
    s.camera(kCentre + glm::vec3(0, 0, 2), {0.2f, 0.4f, 0.6f, 1});

    // The order must follow the light block: ambient is row 0, the sun row 2, specular row 3, fog
    // colour row 4 and fog parameters row 5. Row 1 is black, so without point lights the ambient
    // alone sets the brightness.
    s.rows(0, {c.ambient, {0, 0, 0, 1}, {0, 0, 1, 1}, {0, 0, 0, 20}, c.fog_color, c.fog_params});
    // The count is in lights, not in vec4 entries, and is written for zero lights too.
    s.rows(mat::light_row::point_count, {{float(c.points.size() / 2), 0, 0, 0}});
    if (!c.points.empty()) s.points(c.points);

    auto img = s.shoot();
    ASSERT_TRUE(img);
    auto p = pixel(*img, 8, 8);
    // This must stay equal to the clear colour handed to the camera above.
    glm::vec3 want = c.cleared ? glm::vec3(0.2f, 0.4f, 0.6f) * 255.0f : c.expect;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], want[k], 2.0) << "channel " << k;
    if (after) after(s);
}

TEST(TerrainMaterial, SplatShadowLightsFogAndWall) {
    const glm::vec3 half_mix = splat({128, 64, 32, 0});
    // Expected values follow from the layer colours: full shadow gives 200 · 0.7 = 140, and half
    // fog gives (100, 127.5, 0). The far light is bright on purpose: by the falloff in
    // corner_light its nearest corners, about 31.2 away, would still get 0.63, so black proves the
    // light was left out and not merely dim.
    std::vector<TerrainCase> cases = {
        {"one layer: alpha zero shows layer 1 alone", {0, 0, 0, 0}, std::nullopt, {1, 1, 1, 1}, {}, {}, {}, layer(1)},
        {"four layers blended by r, g, b", {128, 64, 32, 0}, std::nullopt, {1, 1, 1, 1}, {}, {}, {}, half_mix},
        {"full shadow takes 30 % off", {255, 0, 0, 0}, 255, {1, 1, 1, 1}, {}, {}, {}, layer(2) * 0.7f},
        {"half ambient lights half", {0, 0, 0, 0}, 0, {0.5f, 0.5f, 0.5f, 1}, {}, {}, {}, layer(1) * 0.5f},
        {"linear fog halfway at depth 2 of 0–4", {0, 0, 0, 0}, std::nullopt, {1, 1, 1, 1}, {0, 1, 0, 1}, {0, 4, 0, 0}, {},
         glm::mix(glm::vec3(0, 255, 0), layer(1), 0.5f)},
        {"fog colour unused while disabled", {0, 0, 0, 0}, std::nullopt, {1, 1, 1, 1}, {0, 1, 0, 0}, {0, 4, 0, 0}, {}, layer(1)},
        {"a wall nearer than the ground discards it", {0, 0, 0, 0}, std::nullopt, {1, 1, 1, 1}, {}, {0, 0, 0, 1.5f}, {}, {}, true},
        {"a wall beyond the ground keeps it", {0, 0, 0, 0}, std::nullopt, {1, 1, 1, 1}, {}, {0, 0, 0, 3}, {}, layer(1)},
        {"a point light in front lights by distance", {0, 0, 0, 0}, std::nullopt, {0, 0, 0, 1}, {}, {},
         {{kCentre + glm::vec3(0, 0, 1), 10}, {10, 10, 10, 0}}, layer(1) * corner_light(10)},
        {"a point light 34 yards off the chunk centre never lights it", {0, 0, 0, 0}, std::nullopt, {0, 0, 0, 1}, {}, {},
         {{kCentre + glm::vec3(34, 0, 1), 10}, {1000, 1000, 1000, 0}}, glm::vec3(0)},
    };
    // A fatal assertion returns from run_terrain alone, so the remaining cases still run.
    for (const auto& c : cases) run_terrain(c);
}

// The light block as the driver laid it out must match the byte layout the buffer's writers use.
TEST(TerrainMaterial, LightBlockOffsetsMatchTheBufferLayout) {
    // The check is passed as `after` because the pipeline has to be built by a drawn frame before
    // its program can be queried.
    run_terrain({"plain", {0, 0, 0, 0}, std::nullopt, {1, 1, 1, 1}, {}, {}, {}, layer(1)}, [](Scene& s) {
        const engine::gpu::Pipeline* p = ready_pipeline(s, "terrain");
        ASSERT_NE(p, nullptr);
        expect_light_block(*p);
    });
}

}  // namespace

namespace {

// A mesh without the layer indices is refused: nothing is drawn, rather than GL's (0, 0, 0, 1).
TEST(TerrainMaterial, MeshWithoutLayerIndicesDrawsNothing) {
    Scene s;
    std::string why;
    if (!s.open([](engine::App& a) { a.add_plugin(engine::ExtendedMaterialPlugin<TerrainExtension>{}); }, why)) QUARNEL_NO_GPU(why);
    auto& images = *s.world().res_mut<engine::Assets<engine::Image>>();
    TerrainExtension ext;
    // A strong red under the full ambient set below makes any drawn ground easy to tell from the
    // blue-grey clear colour.
    ext.layer_array = images.add(engine::Image::solid(4, 4, {200, 0, 0, 255}, engine::gpu::Format::RGBA8));
    ext.alpha_array = images.add(engine::Image::solid(4, 4, {0, 0, 0, 0}, engine::gpu::Format::RGBA8));
    ext.shadow_array = images.add(engine::Image::solid(4, 4, {0, 0, 0, 0}, engine::gpu::Format::RGBA8));
    auto m = s.world().res_mut<engine::Assets<TerrainMaterial>>()->add(TerrainMaterial{engine::StandardMaterial{}, ext});
    // Unlike in run_terrain, neither UV1 nor COLOR is set on this quad.
    auto mh = s.world().res_mut<engine::Assets<engine::Mesh>>()->add(engine::Mesh::quad(6, 6));
    s.world().spawn(engine::Mesh3d{mh}, engine::MeshMaterial3d<TerrainMaterial>{m}, engine::GlobalTransform{glm::translate(glm::mat4(1), kCentre)});
    s.camera(kCentre + glm::vec3(0, 0, 2), {0.2f, 0.4f, 0.6f, 1});
    s.rows(0, {{1, 1, 1, 1}});
    auto img = s.shoot();
    ASSERT_TRUE(img);
    auto p = pixel(*img, 8, 8);
    // The camera's (0.2, 0.4, 0.6) times 255.
    const int clear[3] = {51, 102, 153};
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], clear[k], 1) << "channel " << k << ": the clear colour";
}

// A writer cannot reach past its own region into the next one.
TEST(SharedLightBuffer, WritesStayInsideTheirRegion) {
    Scene s;
    std::string why;
    if (!s.open([](engine::App&) {}, why)) QUARNEL_NO_GPU(why);
    // Exactly as many rows as the prefix holds: starting at row 0 they fit, starting at row 1 the
    // last one falls outside.
    std::vector<glm::vec4> rows(mat::light_row::prefix_rows, glm::vec4(1));
    EXPECT_TRUE(s.light->write_rows(mat::LightRegion::Prefix, 0, rows));
    EXPECT_FALSE(s.light->write_rows(mat::LightRegion::Prefix, 1, rows)) << "one row into the point lights";
    // The offset is 2^64 − 3, so adding 8 bytes wraps to 5, which a plain check of the end against
    // the region's size would accept.
    EXPECT_FALSE(s.light->write(mat::LightRegion::WaterClip, ~uint64_t(0) - 2, std::vector<uint8_t>(8)))
        << "an offset that wraps around";
    // The last 48 bytes end exactly at the region's size, so the upper bound is inclusive.
    EXPECT_TRUE(s.light->write(mat::LightRegion::Palettes, mat::region(mat::LightRegion::Palettes).size - 48, std::vector<uint8_t>(48)));
}

}  // namespace
