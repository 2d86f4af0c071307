// An extended material: its own fragment shader with its uniform block, the shared storage buffer,
// and a specialisation key that changes the pipeline.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/assets/plugin.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/render/extended_material.hpp"
#include "engine/render/gpu/testing/gpu_required.hpp"
#include "engine/render/plugin.hpp"
#include "engine/render/render_plugins.hpp"
#include "tests/fixtures/offscreen_window.hpp"
#include "tests/fixtures/screenshots.hpp"

namespace engine::render {
namespace {

// Reads element 1 of the storage buffer, or element 0 when there is just one, and scales the tint
// by it. The tests store 0 in element 0 and the real value in element 1, so a wrong index or an
// unbound buffer does not give the expected colour.
const char* glow_glsl = R"(#version 450 core
#ifdef FRAGMENT
layout(location = 0) in vec3 v_normal;
layout(location = 1) in vec2 v_uv;
layout(location = 2) in vec4 v_color;
layout(location = 0) out vec4 out_color;
layout(std140, binding = 5) uniform Glow { vec4 tint; } glow;
layout(std430, binding = 6) readonly buffer Shared { float values[]; } shared_values;
void main() {
    float s = shared_values.values[min(1u, uint(shared_values.values.length()) - 1u)];
    vec3 c = glow.tint.rgb * s;
#ifdef DOUBLED
    c *= 2.0;
#endif
    out_color = vec4(c, 1.0);
}
#endif
)";

// The extension half of the material. It supplies the shader path, the uniform bytes, the pipeline
// key and an optional storage buffer; the bindings in the shader text must agree with what it
// returns.
struct Glow {
    glm::vec4 tint{1.0f};
    bool doubled = false;
    std::shared_ptr<const gpu::Buffer> own;  // read in place of the shared storage when set
    static std::string fragment() { return "embedded://test/glow.glsl"; }
    // A std140 block holding a single vec4 is 16 bytes, so the tint can be copied as it is. Any
    // field added to the shader's block has to be added here with std140 padding.
    std::vector<uint8_t> uniform() const {
        std::vector<uint8_t> b(16);
        std::memcpy(b.data(), &tint, 16);
        return b;
    }
    using Key = bool;
    // Holds just what changes the pipeline. The tint stays out, as it travels in the uniform and
    // needs no pipeline of its own.
    Key key() const { return doubled; }
    // Turns the key into a shader define, so the two key values compile to different programs.
    static void specialize(gpu::PipelineDesc& d, const gpu::VertexLayout&, const bool& doubled) {
        if (doubled) d.defs.push_back("DOUBLED");
    }
    std::vector<std::pair<uint32_t, Handle<Image>>> textures() const { return {}; }
    std::shared_ptr<const gpu::Buffer> storage() const { return own; }
};

using quarnel_fixtures::Shots;

// The render plug-ins on a 16 x 16 offscreen window with the glow material and its shader; false
// when the render plug-in found no GL device.
bool start_glow_app(App& app) {
    platform::Window desc = quarnel_fixtures::offscreen_window(16, 16);
    app.add_plugins(window_render_plugins(desc));
    app.add_plugin(ExtendedMaterialPlugin<Glow>{});
    app.init_resource<Shots>();
    // The render capabilities are looked up after this first frame; their absence is how a missing
    // device is recognised.
    app.update();
    if (!app.world().res<RenderCaps>()) return false;
    // Must happen before a glow material is drawn, because Glow::fragment names this path. strlen
    // leaves the terminating zero out of the shader source.
    app.world().res_mut<AssetServer>()->embed("embedded://test/glow.glsl",
                                              {reinterpret_cast<const uint8_t*>(glow_glsl), strlen(glow_glsl)});
    return true;
}

// Draws `left` and `right` on two half-width quads into a 16 x 8 target and keeps its screenshot in
// Shots; false when no shot came within six frames.
bool shoot_side_by_side(App& app, const Handle<ExtendedMaterial<Glow>>& left, const Handle<ExtendedMaterial<Glow>>& right) {
    World& w = app.world();
    Handle<Image> target = w.res_mut<Assets<Image>>()->add(Image::render_target(16, 8));
    Handle<Mesh> half = w.res_mut<Assets<Mesh>>()->add(Mesh::quad(4, 8));
    Camera cam;
    cam.target = RenderTarget::to_image(target);
    // At distance 2 with aspect 2 the camera sees 8 × 4 units, two pixels to the unit. The quads,
    // 4 wide and centred at x = -2 and 2, fill columns 0–7 and 8–15 and reach past the top and
    // bottom.
    w.spawn(cam, Camera3d{}, Projection{Perspective{glm::half_pi<float>(), 2, 0.1f, 100}},
            GlobalTransform{glm::translate(glm::mat4(1), glm::vec3(0, 0, 2))});
    w.spawn(Mesh3d{half}, MeshMaterial3d<ExtendedMaterial<Glow>>{left}, GlobalTransform{glm::translate(glm::mat4(1), glm::vec3(-2, 0, 0))});
    w.spawn(Mesh3d{half}, MeshMaterial3d<ExtendedMaterial<Glow>>{right}, GlobalTransform{glm::translate(glm::mat4(1), glm::vec3(2, 0, 0))});
    Entity shot = w.spawn(Screenshot{RenderTarget::to_image(target)});
    w.observe(shot, "keep", [](Trigger<ScreenshotCaptured> t, ResMut<Shots> s) { s->images.push_back(t.event().image); });
    // The capture arrives through the observer during a later update, so frames run until it is
    // there. The limit of six turns a lost capture into a false result instead of an endless loop.
    for (int i = 0; i < 6 && w.res<Shots>()->images.empty(); ++i) app.update();
    return w.res<Shots>()->images.size() == 1;
}

TEST(ExtendedMaterial, OwnShaderUniformSharedStorageAndKey) {
    App app;
    if (!start_glow_app(app)) QUARNEL_NO_GPU("the render plug-in made none");
    World& w = app.world();

    World& rw = app.render_app()->world();
    auto shared = rw.res_mut<RenderDevice>()->device.buffer("shared", 8, gpu::Storage | gpu::CopyDst);
    ASSERT_TRUE(shared);
    const float values[2] = {0.0f, 0.25f};
    ASSERT_TRUE(rw.res_mut<RenderDevice>()->device.queue().write_buffer(*shared, 0, {reinterpret_cast<const uint8_t*>(values), 8}));
    // The resource holds a plain pointer and does not own the buffer, so the buffer has to outlive
    // each frame drawn while the resource is present.
    rw.insert_resource(MaterialSharedStorage{&*shared});

    auto& mats = *w.res_mut<Assets<ExtendedMaterial<Glow>>>();
    Handle<ExtendedMaterial<Glow>> plain = mats.add({StandardMaterial{}, Glow{{1, 0, 0, 1}, false, nullptr}});
    // Same tint and same shared buffer as the plain material; only the key differs, so any
    // difference in brightness comes from the specialised pipeline.
    Handle<ExtendedMaterial<Glow>> doubled = mats.add({StandardMaterial{}, Glow{{1, 0, 0, 1}, true, nullptr}});
    ASSERT_TRUE(shoot_side_by_side(app, plain, doubled));
    const Image& img = w.res<Shots>()->images[0];
    // Four bytes to a pixel and 16 pixels to a row. Columns 4 and 12 lie well inside the left and
    // right quads, away from the seam.
    auto red = [&](uint32_t x, uint32_t y) { return int(img.data[(size_t(y) * 16 + x) * 4]); };
    // Linear 0.25 encodes to about 0.537 in sRGB, and 0.537 * 255 is 137. Doubled to 0.5 it
    // encodes to about 0.735, which gives 188.
    EXPECT_NEAR(red(4, 4), 137, 1) << "0.25 from the shared buffer, encoded as sRGB";
    EXPECT_NEAR(red(12, 4), 188, 1) << "the doubled key's pipeline";
    EXPECT_EQ(int(img.data[(4 * 16 + 4) * 4 + 1]), 0);
    // The buffer is declared after the app and so is destroyed before it. Removing the resource
    // first keeps the render world from holding a dangling pointer during teardown.
    rw.remove_resource<MaterialSharedStorage>();
}

// A material with a storage buffer of its own reads that one; its neighbour without one still reads
// the shared buffer in the same frame.
TEST(ExtendedMaterial, OwnStorageBufferTakesThePlaceOfTheSharedOne) {
    App app;
    ASSERT_TRUE(start_glow_app(app)) << "no GL device: the render plug-in made no render capabilities";
    World& w = app.world();

    World& rw = app.render_app()->world();
    auto& device = rw.res_mut<RenderDevice>()->device;
    // Makes a two-float buffer with zero first and the given value second, the one the shader
    // reads. A failed creation or write gives null, which the assertion after both calls catches.
    auto storage = [&](float second) -> std::shared_ptr<const gpu::Buffer> {
        auto b = device.buffer("values", 8, gpu::Storage | gpu::CopyDst);
        if (!b) return nullptr;
        const float values[2] = {0.0f, second};
        if (!device.queue().write_buffer(*b, 0, {reinterpret_cast<const uint8_t*>(values), 8})) return nullptr;
        return std::make_shared<const gpu::Buffer>(std::move(*b));
    };
    auto shared = storage(0.25f);
    auto own = storage(0.5f);
    ASSERT_TRUE(shared && own);
    rw.insert_resource(MaterialSharedStorage{shared.get()});

    auto& mats = *w.res_mut<Assets<ExtendedMaterial<Glow>>>();
    Handle<ExtendedMaterial<Glow>> world_lit = mats.add({StandardMaterial{}, Glow{{1, 0, 0, 1}, false, nullptr}});
    // Differs from its neighbour in the buffer alone: same tint and same key, so both can use one
    // pipeline and the buffer has to be bound per material. A binding left over from the other
    // draw would make the two halves equal.
    Handle<ExtendedMaterial<Glow>> own_lit = mats.add({StandardMaterial{}, Glow{{1, 0, 0, 1}, false, own}});
    own.reset();  // the material keeps its buffer alive
    ASSERT_TRUE(shoot_side_by_side(app, world_lit, own_lit));
    const Image& img = w.res<Shots>()->images[0];
    auto red = [&](uint32_t x, uint32_t y) { return int(img.data[(size_t(y) * 16 + x) * 4]); };
    EXPECT_NEAR(red(4, 4), 137, 1) << "0.25 from the shared buffer";
    // 0.5 reaches the same 188 as the doubled key in the test above, here without the DOUBLED
    // define.
    EXPECT_NEAR(red(12, 4), 188, 1) << "0.5 from the material's own buffer";
    rw.remove_resource<MaterialSharedStorage>();
}

}  // namespace
}  // namespace engine::render
