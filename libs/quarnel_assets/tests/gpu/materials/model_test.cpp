// The model material on the headless driver: the served game's blend modes by marker bit, the
// depth-only pre-fill twin, the tag's fade alpha, the fog colour policies and the WMO batch order.
#include <gtest/gtest.h>

#include "quarnel_assets/materials/model.hpp"
#include "quarnel_assets/model/mesh.hpp"
#include "quarnel_assets/tests/gpu/material_scene.hpp"
#include "quarnel_assets/tests/gpu/reflection.hpp"

namespace {

using namespace material_scene;
using mat::GameModelExt;
using ModelMaterial = engine::ExtendedMaterial<GameModelExt>;
namespace marker = mat::marker;

struct Quad {
    float z;
    glm::vec4 colour;
    uint32_t bits = 0;
    engine::AlphaMode alpha = engine::AlphaMode::Opaque;
    uint32_t tag = 0;
    float order = 0;  // WMO batch order
};

struct ModelCase {
    const char* name;
    std::vector<Quad> quads;
    glm::vec3 expect;  // 0–1
    glm::vec4 fog_color{0.0f};
    glm::vec4 fog_params{0.0f};
};


void run_model(const ModelCase& c, const std::function<void(Scene&)>& after = {}) {
    SCOPED_TRACE(c.name);
    Scene s;
    std::string why;
    if (!s.open([](engine::App& a) { a.add_plugin(engine::ExtendedMaterialPlugin<GameModelExt>{}); }, why)) QUARNEL_NO_GPU(why);
    auto mesh = s.world().res_mut<engine::Assets<engine::Mesh>>()->add(engine::Mesh::quad(6, 6));
    for (const Quad& q : c.quads) {
        GameModelExt ext;
        ext.model_flags.w = 1.0f;  // unlit fullbright: the colour is the base colour
        ext.set_markers(q.bits);
        ext.sun_scale.y = q.order;
        engine::StandardMaterial base;
        base.base_color = q.colour;
        base.alpha = q.alpha;
        auto m = s.world().res_mut<engine::Assets<ModelMaterial>>()->add(ModelMaterial{base, ext});
        engine::Entity e = s.world().spawn(engine::Mesh3d{mesh}, engine::MeshMaterial3d<ModelMaterial>{m},
                                           engine::GlobalTransform{glm::translate(glm::mat4(1), glm::vec3(0, 0, q.z))});
        if (q.tag) s.world().insert(e, engine::MeshTag{q.tag});
    }
    s.camera({0, 0, 2}, kClear);
    s.rows(0, {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 1, 1}, {0, 0, 0, 20}, c.fog_color, c.fog_params});
    auto img = s.shoot();
    ASSERT_TRUE(img);
    auto p = pixel(*img, 8, 8);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], c.expect[k] * 255.0f, 2.0) << "channel " << k;
    if (after) after(s);
}

TEST(ModelMaterial, MarkerBlendsFadeAndFog) {
    const glm::vec4 grey{0.5f, 0.5f, 0.5f, 1.0f};
    const Quad back{-1, grey};
    std::vector<ModelCase> cases = {
        {"opaque", {back}, glm::vec3(0.5f)},
        {"additive adds", {back, {0, {0.2f, 0.1f, 0.0f, 1}, marker::additive}}, {0.7f, 0.6f, 0.5f}},
        {"additive scales by the faded alpha",
         {back, {0, {0.4f, 0.4f, 0.4f, 1}, marker::additive, engine::AlphaMode::Opaque, 0x20u}}, {0.5f + 0.4f * 32 / 63.f, 0.5f + 0.4f * 32 / 63.f, 0.5f + 0.4f * 32 / 63.f}},
        {"Mod multiplies", {back, {0, {0.5f, 1.0f, 0.0f, 1}, marker::mod}}, {0.25f, 0.5f, 0.0f}},
        {"Mod2x doubles the product", {back, {0, {0.75f, 0.25f, 0.5f, 1}, marker::mod2x}}, {0.75f, 0.25f, 0.5f}},
        {"depth-prime twin writes no colour", {{0, {1, 0, 0, 1}, marker::depth_prime}}, glm::vec3(kClear)},
        {"a tag without fade bits draws with fade 0", {back, {0, {1, 0, 0, 1}, 0, engine::AlphaMode::Blend, 1u << 7}}, glm::vec3(0.5f)},
        {"a fade of 32/63 blends", {back, {0, {1, 0, 0, 1}, 0, engine::AlphaMode::Blend, 32}},
         glm::mix(glm::vec3(0.5f), glm::vec3(1, 0, 0), 32 / 63.f)},
        {"scene fog", {{0, {1, 0, 0, 1}}}, {0.5f, 0.5f, 0.0f}, {0, 1, 0, 1}, {0, 4, 0, 0}},
        {"grey fog policy", {{0, {1, 0, 0, 1}, uint32_t(mat::FogPolicy::Grey) << marker::fog_shift}},
         glm::mix(glm::vec3(128 / 255.f), glm::vec3(1, 0, 0), 0.5f), {0, 1, 0, 1}, {0, 4, 0, 0}},
        {"no-fog policy", {{0, {1, 0, 0, 1}, uint32_t(mat::FogPolicy::None) << marker::fog_shift}}, {1, 0, 0}, {0, 1, 0, 1}, {0, 4, 0, 0}},
        {"coplanar WMO batches: the later order wins", {{0, {0, 0, 1, 1}, 0, engine::AlphaMode::Opaque, 0, 2}, {0, {1, 0, 0, 1}, 0, engine::AlphaMode::Opaque, 0, 1}},
         {0, 0, 1}},
        {"coplanar WMO batches in the other spawn order", {{0, {1, 0, 0, 1}, 0, engine::AlphaMode::Opaque, 0, 1}, {0, {0, 0, 1, 1}, 0, engine::AlphaMode::Opaque, 0, 2}},
         {0, 0, 1}},
    };
    for (const auto& c : cases) run_model(c);
}

TEST(ModelMaterial, LightBlockOffsetsMatchTheBufferLayout) {
    run_model({"plain", {{0, {1, 1, 1, 1}}}, {1, 1, 1}}, [](Scene& s) {
        const engine::gpu::Pipeline* p = ready_pipeline(s, "game_model");
        ASSERT_NE(p, nullptr);
        expect_light_block(*p);
    });
}

// Two coplanar WMO batches near (9000, 0, 9000), seen from about three yards by a slightly turned
// camera: their quads share the plane but not their vertices (another place, size and diagonal),
// so only positions composed relative to the camera keep the depth steady enough for the later
// batch order to win on every pixel, in either spawn order.
// Two coplanar WMO batches near (9000, 0, 9000), seen from about three yards by a slightly turned
// camera: their quads share the plane but not their vertices (another place, size and diagonal).
// Composed relative to the camera, their depths are as steady as at the origin, and the later
// batch order wins every pixel in either spawn order; a world position of 9,000 yards in the
// product with the view transform lets the earlier batch show through. (Batches whose vertices
// differ need a few orders apart even at the origin: one order is one unit in the last place.)
TEST(ModelMaterial, CoplanarWmoBatchesFarFromTheOriginKeepTheirOrder) {
    const glm::vec3 wall{9000.0f, 0.0f, 9000.0f};
    for (const bool later_first : {false, true}) {
        SCOPED_TRACE(later_first ? "the later batch spawned first" : "the later batch spawned last");
        Scene s;
        std::string why;
        if (!s.open([](engine::App& a) { a.add_plugin(engine::ExtendedMaterialPlugin<GameModelExt>{}); }, why)) QUARNEL_NO_GPU(why);
        auto* meshes = s.world().res_mut<engine::Assets<engine::Mesh>>();
        const auto wide = meshes->add(engine::Mesh::quad(24, 24)), narrow = meshes->add(engine::Mesh::quad(17, 19));
        const glm::mat4 first = glm::translate(glm::mat4(1), wall);
        const glm::mat4 second = glm::rotate(glm::translate(glm::mat4(1), wall + glm::vec3(0.37f, -0.21f, 0.0f)),
                                             glm::radians(33.0f), glm::vec3(0, 0, 1));
        auto batch = [&](engine::Handle<engine::Mesh> mesh, const glm::mat4& at, glm::vec4 colour, float order) {
            GameModelExt ext;
            ext.model_flags = {1.0f, 0.0f, 0.0f, 1.0f};  // a WMO surface, unlit fullbright
            ext.sun_scale.y = order;
            engine::StandardMaterial base;
            base.base_color = colour;
            auto m = s.world().res_mut<engine::Assets<ModelMaterial>>()->add(ModelMaterial{base, ext});
            s.world().spawn(engine::Mesh3d{mesh}, engine::MeshMaterial3d<ModelMaterial>{m}, engine::GlobalTransform{at});
        };
        if (later_first) batch(narrow, second, {0, 0, 1, 1}, 5);
        batch(wide, first, {1, 0, 0, 1}, 1);
        if (!later_first) batch(narrow, second, {0, 0, 1, 1}, 5);
        engine::Camera cam;
        cam.target = engine::RenderTarget::to_image(s.target);
        cam.clear = kClear;
        const glm::mat4 eye = glm::rotate(glm::rotate(glm::translate(glm::mat4(1), wall + glm::vec3(0.61f, 0.43f, 3.17f)),
                                                      glm::radians(11.0f), glm::vec3(0, 1, 0)),
                                          glm::radians(-7.0f), glm::vec3(1, 0, 0));
        s.world().spawn(cam, engine::Camera3d{}, engine::Projection{engine::Perspective{glm::half_pi<float>(), 1, 0.1f, 100}},
                        engine::GlobalTransform{eye});
        s.rows(0, {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 1, 1}, {0, 0, 0, 20}, {0, 0, 0, 0}, {0, 0, 0, 0}});
        auto img = s.shoot();
        ASSERT_TRUE(img);
        int later = 0;
        for (uint32_t y = 0; y < kSize; ++y)
            for (uint32_t x = 0; x < kSize; ++x) {
                const auto p = pixel(*img, x, y);
                later += p[2] > 250 && p[0] < 5;
            }
        EXPECT_EQ(later, int(kSize * kSize)) << "pixels of the later batch";
    }
}

// One blended quad across the waterline y = 0 (rig slot 0), and where its halves survive.
struct ClipCase {
    const char* name;
    glm::vec2 clip;  // waterline, side kept
    uint32_t bits;
    float far_clip;
    bool top, bottom;  // drawn in the upper and the lower half of the target
};

void run_clip(const ClipCase& c) {
    SCOPED_TRACE(c.name);
    Scene s;
    std::string why;
    if (!s.open([](engine::App& a) { a.add_plugin(engine::ExtendedMaterialPlugin<GameModelExt>{}); }, why)) QUARNEL_NO_GPU(why);
    auto mesh = s.world().res_mut<engine::Assets<engine::Mesh>>()->add(engine::Mesh::quad(6, 6));
    GameModelExt ext;
    ext.model_flags.w = 1.0f;
    ext.set_markers(c.bits);
    engine::StandardMaterial base;
    base.base_color = {1, 0, 0, 1};
    base.alpha = engine::AlphaMode::Blend;
    auto m = s.world().res_mut<engine::Assets<ModelMaterial>>()->add(ModelMaterial{base, ext});
    s.world().spawn(engine::Mesh3d{mesh}, engine::MeshMaterial3d<ModelMaterial>{m}, engine::GlobalTransform{glm::mat4(1)});
    s.camera({0, 0, 2}, kClear);
    s.rows(0, {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 1, 1}, {0, 0, 0, 20}, {0, 0, 0, 0}, {0, 0, 0, c.far_clip}});
    const float pair[2] = {c.clip.x, c.clip.y};
    ASSERT_TRUE(s.light->write(mat::LightRegion::WaterClip, 0, {reinterpret_cast<const uint8_t*>(pair), 8}));
    auto img = s.shoot();
    ASSERT_TRUE(img);
    EXPECT_EQ(pixel(*img, 8, 3)[0] > 200, c.top) << "upper half";
    EXPECT_EQ(pixel(*img, 8, 12)[0] > 200, c.bottom) << "lower half";
}

TEST(ModelMaterial, WaterClipAndFarWall) {
    const ClipCase cases[] = {
        {"no clip", {0, 0}, 0, 0, true, true},
        {"keeps above the waterline", {0, 1}, 0, 0, true, false},
        {"keeps below the waterline", {0, -1}, 0, 0, false, true},
        {"the far copy keeps the other side", {0, 1}, marker::far_copy, 0, false, true},
        {"a far wall nearer than the quad discards it", {0, 0}, 0, 1.5f, false, false},
        {"a far wall behind the quad keeps it", {0, 0}, 0, 3.0f, true, true},
    };
    for (const auto& c : cases) run_clip(c);
}

// A skinned quad placed by its rig slot's palette: the rig table's word names the slot's first bone
// row and bone count, the bone's 3 × 4 rows move it 2 yards along +X from the rig origin.
TEST(ModelMaterial, SkinnedThroughRigTableAndPalette) {
    Scene s;
    std::string why;
    if (!s.open([](engine::App& a) { a.add_plugin(engine::ExtendedMaterialPlugin<GameModelExt>{}); }, why)) QUARNEL_NO_GPU(why);
    engine::Mesh mesh = engine::Mesh::quad(2, 2);
    const uint16_t joints[16] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    std::vector<glm::vec4> weights(4, glm::vec4(1, 0, 0, 0));
    mesh.set(quarnel_assets::model::attr::JOINT_INDEX, {reinterpret_cast<const uint8_t*>(joints), reinterpret_cast<const uint8_t*>(joints + 16)});
    mesh.set(quarnel_assets::model::attr::JOINT_WEIGHT, {reinterpret_cast<uint8_t*>(weights.data()), reinterpret_cast<uint8_t*>(weights.data() + 4)});
    auto mh = s.world().res_mut<engine::Assets<engine::Mesh>>()->add(std::move(mesh));
    GameModelExt ext;
    ext.model_flags.w = 1.0f;
    engine::StandardMaterial base;
    base.base_color = {1, 0, 0, 1};
    auto m = s.world().res_mut<engine::Assets<ModelMaterial>>()->add(ModelMaterial{base, ext});
    const uint32_t slot = 5;
    engine::Entity e = s.world().spawn(engine::Mesh3d{mh}, engine::MeshMaterial3d<ModelMaterial>{m}, engine::GlobalTransform{glm::mat4(1)});
    s.world().insert(e, engine::MeshTag{(slot << 19) | 63u});
    s.camera({0, 0, 2}, kClear);
    s.rows(0, {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 1, 1}});
    // The slot's word: the rig's first bone in the low 17 bits, its two bones above them.
    const uint32_t base_row = 10, word = base_row | (2u << 17);
    ASSERT_TRUE(s.light->write(mat::LightRegion::RigTable, slot * 4, {reinterpret_cast<const uint8_t*>(&word), 4}));
    // Bone base + 1 (the joint index): translate by +1 in x; the rig origin adds another +1.
    const std::vector<glm::vec4> bone{{1, 0, 0, 1}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    ASSERT_TRUE(s.light->write_rows(mat::LightRegion::Palettes, (base_row + 1) * 3, bone));
    ASSERT_TRUE(s.light->write_rows(mat::LightRegion::RigOrigin, slot, std::vector<glm::vec4>{{1, 0, 0, 0}}));
    auto img = s.shoot();
    ASSERT_TRUE(img);
    EXPECT_GT(pixel(*img, 14, 8)[0], 200) << "moved to x 1…3";
    EXPECT_LT(pixel(*img, 6, 8)[0], 100) << "no longer at its bind place";
}

}  // namespace
