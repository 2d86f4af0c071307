// Materials built by the model-material constructor, drawn on the headless driver into a 4 × 4
// target: the blend modes their marker bits select, the depth-only pre-fill twin, and the waterline
// discard of a blended part whose clip row went up through the water-clip table's upload. The light
// buffer and its writer are the lighting's, as in the programs; the tint and clip tables are read
// back from it.
#include <gtest/gtest.h>

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/assets/plugin.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/render/extended_material.hpp"
#include "engine/render/gpu/testing/gpu_required.hpp"
#include "engine/render/plugin.hpp"
#include "engine/render/render_plugins.hpp"
#include "engine/render/gpu/testing/test_window.hpp"
#include "quarnel_assets/materials/light_buffer.hpp"
#include "quarnel_assets/materials/shaders.hpp"
#include "quarnel_world/lighting/global_light.hpp"
#include "quarnel_world/lighting/plugin.hpp"
#include "quarnel_world/mesh_tag.hpp"
#include "quarnel_world/model_mat/instance_tint.hpp"
#include "quarnel_world/model_mat/material.hpp"
#include "quarnel_world/model_mat/parked.hpp"
#include "quarnel_world/model_mat/plugin.hpp"
#include "quarnel_world/model_mat/water_clip.hpp"
#include "quarnel_world/model_mat/water_side.hpp"
#include "quarnel_world/rig_palette.hpp"
#include "tests/fixtures/screenshots.hpp"

namespace {

namespace mm = quarnel_world::model_mat;
namespace mat = quarnel_assets::materials;
// Small enough to reason about single pixels: rows 0 and 1 lie above the middle of the view, 2 and
// 3 below it. pixel() uses it as the row length, so the target must keep this width.
constexpr uint32_t kSize = 4;
constexpr glm::vec4 kClear{0.1f, 0.2f, 0.3f, 1.0f};

using quarnel_fixtures::Shots;

// A headless app with a camera, a colour target and the lighting's buffer. open has to succeed
// before the other methods are used, as they rely on the resources and handles it fills in; draw
// then adds quads, and shoot runs frames until a picture arrives.
class Scene {
public:
    // Returns false with a reason when rendering cannot be set up, so that the caller can report a
    // missing GPU apart from a wrong picture.
    bool open(std::string& why) {
        // The parked materials are kept outside the app, so entries of an earlier scene would
        // otherwise still be there when the next case builds its own.
        mm::parked::reset_for_tests();
        const engine::platform::Window desc = engine::gpu::testing::test_window(kSize, kSize);
        app.add_plugins(engine::render::window_render_plugins(desc));
        app.add_plugin(std::make_unique<engine::ExtendedMaterialPlugin<mat::GameModelExt>>());
        mm::straddle_plugin(app);
        mm::instance_tint_plugin(app);
        app.init_resource<Shots>();
        app.update();
        if (!app.world().res<engine::render::RenderCaps>()) {
            why = "the render plug-in made none";
            return false;
        }
        if (auto r = mat::register_shaders(app); !r) {
            why = r.error().to_string();
            return false;
        }
        // The lighting's own set-up makes the buffer, its material binding and the tables' writer;
        // its per-frame record is left out, so the rows written here stay.
        quarnel_world::lighting::LightingPlugin{}.finish(app);
        // The light buffer is held by the render app's world, not by the main one that w()
        // returns.
        const auto* shared = app.render_app()->world().res<quarnel_world::lighting::global_light::SharedLight>();
        if (!shared || !shared->buffer) {
            why = "the lighting made no light buffer";
            return false;
        }
        // A borrowed pointer: the SharedLight resource keeps the buffer, so it must not be used
        // once the app is gone.
        light = shared->buffer.get();
        // Ambient 0, diffuse 0, sun straight down, no fog: unlit materials show their base colour.
        const std::vector<glm::vec4> rows{{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 1, 1}, {0, 0, 0, 20}, {0, 0, 0, 0}, {0, 0, 0, 0}};
        EXPECT_TRUE(light->write_rows(mat::LightRegion::Prefix, 0, rows));
        target = w().res_mut<engine::Assets<engine::Image>>()->add(engine::Image::render_target(kSize, kSize, engine::gpu::Format::RGBA8));
        engine::Camera cam;
        cam.target = engine::RenderTarget::to_image(target);
        cam.clear = kClear;
        // The camera sits at z = 2 with a 90 degree view and looks towards -z. It sees 2 units to
        // each side at z = 0 and 3 at z = -1.
        w().spawn(cam, engine::Camera3d{}, engine::Projection{engine::Perspective{glm::half_pi<float>(), 1, 0.1f, 100}},
                  engine::GlobalTransform{glm::translate(glm::mat4(1), glm::vec3(0, 0, 2))});
        // Three units to each side, which fills the view at both depths the tests draw at, so each
        // pixel is covered.
        quad = w().res_mut<engine::Assets<engine::Mesh>>()->add(engine::Mesh::quad(6, 6));
        return true;
    }
    // The body runs before the members are destroyed, so the shared storage is dropped while the
    // app still exists. The render app is tested first because open may have failed before there
    // was one.
    ~Scene() {
        if (app.render_app()) app.render_app()->world().remove_resource<engine::render::MaterialSharedStorage>();
        mm::parked::reset_for_tests();
    }
    engine::World& w() { return app.world(); }
    mm::MaterialStore& store() { return *w().res_mut_untracked<mm::MaterialStore>(); }

    // A material from the constructor, made live and given a base colour.
    mm::MaterialHandle make(mm::MatFacts f, glm::vec4 colour) {
        // Unlit, so the pixel shows the base colour itself and the expected values can be worked
        // out by hand.
        f.unlit = true;
        auto h = mm::model_material(cache, store(), std::nullopt, f, {0});
        // Must come before the colour is set: the pointer from get_mut is dereferenced without a
        // check, so the material has to be live in the store by then.
        mm::parked::realize(store(), h.id());
        store().get_mut(h.id())->base.base_color = colour;
        return h;
    }
    // A larger z is nearer to the camera. The default tag of 0 is the untagged word, which draws
    // opaque and names no slot.
    void draw(const mm::MaterialHandle& m, float z, uint32_t tag = 0) {
        w().spawn(engine::Mesh3d{quad}, engine::MeshMaterial3d<mm::ModelMaterial>{m}, engine::MeshTag{tag},
                  engine::GlobalTransform{glm::translate(glm::mat4(1), glm::vec3(0, 0, z))});
    }
    // A capture takes some frames to come back, so the app is updated until the observer has
    // stored an image, at most eight times. Returns nothing if none came, which the tests turn
    // into a failure.
    std::optional<engine::Image> shoot() {
        // Drops images of an earlier shot, which would end the loop below at once and be returned
        // as the new one.
        w().res_mut<Shots>()->images.clear();
        engine::Entity shot = w().spawn(engine::Screenshot{engine::RenderTarget::to_image(target)});
        w().observe(shot, "keep", [](engine::Trigger<engine::ScreenshotCaptured> t, engine::ResMut<Shots> s) {
            s->images.push_back(t.event().image);
        });
        for (int i = 0; i < 8 && w().res<Shots>()->images.empty(); ++i) app.update();
        if (w().res<Shots>()->images.empty()) return std::nullopt;
        return w().res<Shots>()->images[0];
    }

    // Declared first and so destroyed last: the cache and the handles below are released while the
    // stores they refer to still exist.
    engine::App app;
    mm::ModelMaterials cache;
    mat::SharedLightBuffer* light = nullptr;
    engine::Handle<engine::Image> target;
    engine::Handle<engine::Mesh> quad;
};

// Bytes of the light buffer as the GPU holds them, and a write that bypasses every table's upload.
template <class T>
T light_at(const Scene& s, size_t offset) {
    // Reads from the GL buffer object itself, so the tests see what was uploaded and not a copy
    // kept by the program. T must match the stored layout, as the bytes are taken as they are.
    T v{};
    glGetNamedBufferSubData(s.light->buffer().gl_name(), GLintptr(offset), sizeof(T), &v);
    return v;
}
// The tables do not notice this write, as their versions stay put; that lets a test see whether a
// later frame writes over it.
template <class T>
void scribble(const Scene& s, size_t offset, T v) {
    glNamedBufferSubData(s.light->buffer().gl_name(), GLintptr(offset), sizeof(T), &v);
}

// Pixels are four bytes each, row after row from the top, so y = 0 is the upper edge. The alpha
// byte is left out.
glm::vec3 pixel(const engine::Image& img, uint32_t x, uint32_t y) {
    const uint8_t* p = &img.data[(size_t(y) * kSize + x) * 4];
    return glm::vec3(p[0], p[1], p[2]) / 255.0f;
}

mm::MatFacts facts(mm::BlendClass blend, bool additive = false) {
    mm::MatFacts f;
    f.blend = blend;
    f.additive = additive;
    return f;
}

TEST(ModelMaterialGpu, MarkerBitStatesOfBuiltMaterials) {
    const glm::vec4 grey{0.5f, 0.5f, 0.5f, 1.0f};
    struct Case {
        const char* name;
        mm::MatFacts front;
        glm::vec4 colour;
        bool back;  // a grey opaque quad behind
        glm::vec3 expect;
    };
    // Over grey 0.5, additive red gives 0.5 + 0.2 = 0.7, Mod gives 0.5 * 0.5 = 0.25, and Mod2x
    // gives 2 * 0.75 * 0.5 = 0.75. Doubling against 0.5 hands back the front colour, which sets it
    // apart from plain Mod at half that value.
    const Case cases[] = {
        {"additive adds", facts(mm::BlendClass::Opaque, true), {0.2f, 0.1f, 0.0f, 1}, true, {0.7f, 0.6f, 0.5f}},
        {"Mod multiplies", facts(mm::BlendClass::Mod), {0.5f, 1.0f, 0.0f, 1}, true, {0.25f, 0.5f, 0.0f}},
        {"Mod2x doubles the product", facts(mm::BlendClass::Mod2x), {0.75f, 0.25f, 0.5f, 1}, true, {0.75f, 0.25f, 0.5f}},
        {"opaque covers", facts(mm::BlendClass::Opaque), {1, 0, 0, 1}, true, {1, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        std::string why;
        if (!s.open(why)) QUARNEL_NO_GPU(why);
        if (c.back) s.draw(s.make(facts(mm::BlendClass::Opaque), grey), -1);
        s.draw(s.make(c.front, c.colour), 0);
        auto img = s.shoot();
        ASSERT_TRUE(img);
        const glm::vec3 p = pixel(*img, 2, 2);
        // The target stores 8 bits per channel, so the comparison leaves two and a half steps for
        // rounding.
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], c.expect[k], 2.5f / 255.0f) << "channel " << k;
    }
}

TEST(ModelMaterialGpu, PrefillTwinWritesDepthOnly) {
    Scene s;
    std::string why;
    if (!s.open(why)) QUARNEL_NO_GPU(why);
    auto prefill = mm::zfill_material(s.cache, s.store(), std::nullopt, false, false, {0});
    mm::parked::realize(s.store(), prefill.id());
    // Red differs from the clear colour in every channel, so a single colour write by the twin
    // would show in the pixel.
    s.store().get_mut(prefill.id())->base.base_color = {1, 0, 0, 1};
    s.draw(prefill, 0, quarnel_world::mesh_tag::spawn_tag(0, 0.5f));
    auto img = s.shoot();
    ASSERT_TRUE(img);
    const glm::vec3 p = pixel(*img, 2, 2);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], kClear[k], 2.5f / 255.0f) << "channel " << k;
}

TEST(ModelMaterialGpu, WaterClipDiscardFromTheUploadedTable) {
    struct Case {
        const char* name;
        glm::vec2 row;
        bool far_copy;
        bool top, bottom;
    };
    // The row holds the waterline's height and then a sign: 1 keeps what is above, -1 what is
    // below, and 0 turns the clip off. The far twin reads the same row the other way round, so
    // together the two copies show the whole part.
    const Case cases[] = {
        {"no clip", {0, 0}, false, true, true},
        {"keeps above", {0, 1}, false, true, false},
        {"keeps below", {0, -1}, false, false, true},
        {"the far twin keeps the other half", {0, 1}, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        std::string why;
        if (!s.open(why)) QUARNEL_NO_GPU(why);
        auto m = s.make(facts(mm::BlendClass::Alpha), {1, 0, 0, 1});
        if (c.far_copy) {
            mm::FarSideTwins twins;
            m = mm::far_twin(twins, s.store(), m);
            // The table moves into the world, so the twin's entry outlives this block and is there
            // while the frames are drawn.
            s.w().insert_resource(std::move(twins));
        }
        // Slot 5 here and in the tag below must agree: the tag's slot is how the shader finds the
        // part's row. The upload itself happens in the updates that shoot runs.
        s.w().res_mut<mm::WaterClips>()->set(5, c.row);
        s.draw(m, 0, quarnel_world::mesh_tag::spawn_tag(5, 1.0f));
        auto img = s.shoot();
        ASSERT_TRUE(img);
        // The outer pixel rows have their centres 1.5 units above and below the waterline at 0,
        // well clear of the cut. Drawn red is 1 and the clear colour's red is 0.1, so 0.8
        // separates them.
        EXPECT_EQ(pixel(*img, 2, 0).r > 0.8f, c.top) << "upper half";
        EXPECT_EQ(pixel(*img, 2, 3).r > 0.8f, c.bottom) << "lower half";
    }
}

TEST(ModelMaterialGpu, TintsAndWaterClipsReachTheLightingsBuffer) {
    namespace rp = quarnel_world::rig_palette;
    Scene s;
    std::string why;
    if (!s.open(why)) QUARNEL_NO_GPU(why);
    s.w().res_mut<mm::InstanceTints>()->set(9, 0xFF102030u);
    s.w().res_mut<mm::WaterClips>()->set(5, {3.5f, -1.0f});
    s.app.update();
    // A tint takes 4 bytes per slot and a clip row 8, so slot 9 lies 36 bytes into its table and
    // slot 5 lies 40 bytes into the other.
    EXPECT_EQ(light_at<uint32_t>(s, rp::kRigTintOffset + 4 * 9), 0xFF102030u);
    EXPECT_EQ(light_at<glm::vec2>(s, rp::kWaterClipOffset + 8 * 5), glm::vec2(3.5f, -1.0f));

    // Unchanged tables are not written again; a moved version writes the whole table.
    scribble(s, rp::kRigTintOffset + 4 * 9, 7u);
    scribble(s, rp::kWaterClipOffset + 8 * 5, glm::vec2(7.0f));
    s.app.update();
    EXPECT_EQ(light_at<uint32_t>(s, rp::kRigTintOffset + 4 * 9), 7u);
    EXPECT_EQ(light_at<glm::vec2>(s, rp::kWaterClipOffset + 8 * 5), glm::vec2(7.0f));
    // Other slots than the scribbled ones are changed, so slots 9 and 5 can only get their values
    // back if the upload covers the table and not just the changed row.
    s.w().res_mut<mm::InstanceTints>()->set(10, 0xFF000000u);
    s.w().res_mut<mm::WaterClips>()->set(6, {1.0f, 1.0f});
    s.app.update();
    EXPECT_EQ(light_at<uint32_t>(s, rp::kRigTintOffset + 4 * 9), 0xFF102030u);
    EXPECT_EQ(light_at<glm::vec2>(s, rp::kWaterClipOffset + 8 * 5), glm::vec2(3.5f, -1.0f));
}

}  // namespace
