// The palette on the GPU: the uploaded tail of the shared light buffer read by GLSL through the
// tail's std430 declaration, skinning two-bone vertices by the slot word (joint indices clamped to
// the rig) and compared with the rows the main world wrote.
#include <gtest/gtest.h>

#include <cstring>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/assets/plugin.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/render/extended_material.hpp"
#include "engine/render/gpu/testing/gpu_required.hpp"
#include "engine/render/plugin.hpp"
#include "engine/render/render_plugins.hpp"
#include "quarnel_world/rig_palette.hpp"
#include "tests/fixtures/offscreen_window.hpp"
#include "tests/fixtures/screenshots.hpp"

namespace {

using namespace engine;
using namespace engine::render;
namespace rp = quarnel_world::rig_palette;

// The palette declaration and the bone lookup are spliced in from the library, so the test reads
// the buffer through the code that real shaders use. Each of the four vertices owns a strip four
// pixels wide, green if it landed within 1e-3 of the expected point and red if not. A bone is
// three rows, hence index 3 * bone + row, and `frame` turns the rows into glsl columns.
std::string skin_glsl() {
    return std::string(R"(#version 450 core
#ifdef FRAGMENT
layout(location = 0) out vec4 out_color;
layout(std140, binding = 5) uniform Case { vec4 expected[4]; uvec4 slot; } cs;
)") + rp::kGameLightTailGlsl + rp::kSkinBoneGlsl + R"(
void main() {
    int k = clamp(int(gl_FragCoord.x) / 4, 0, 3);
    // Vertex k: position, joints and weights.
    vec3 p[4] = vec3[4](vec3(1, 0, 0), vec3(0, 1, 0), vec3(1, 1, 0), vec3(0, 0, 1));
    uvec2 j[4] = uvec2[4](uvec2(0, 1), uvec2(0, 1), uvec2(1, 1), uvec2(0, 9));
    vec2 w[4] = vec2[4](vec2(1, 0), vec2(0.5, 0.5), vec2(0.25, 0.75), vec2(0.5, 0.5));
    uint s = cs.slot.x;
    uint word = game_light.rig_table[s];
    vec4 r[3];
    for (int row = 0; row < 3; ++row) {
        r[row] = vec4(0);
        for (int i = 0; i < 2; ++i) r[row] += w[k][i] * game_light.palettes[3u * rig_skin_bone(word, j[k][i]) + uint(row)];
    }
    mat4 frame = mat4(vec4(r[0].x, r[1].x, r[2].x, 0), vec4(r[0].y, r[1].y, r[2].y, 0),
                      vec4(r[0].z, r[1].z, r[2].z, 0), vec4(r[0].w, r[1].w, r[2].w, 1));
    vec3 at = (frame * vec4(p[k], 1)).xyz + game_light.rig_origin[s].xyz;
    bool ok = distance(at, cs.expected[k].xyz) < 1e-3;
    out_color = vec4(ok ? 0.0 : 1.0, ok ? 1.0 : 0.0, 0.0, 1.0);
}
#endif
)";
}
// Lives at namespace scope, so the text outlasts the span over it that the test hands to the asset
// server.
const std::string kSkin = skin_glsl();

// Material extension that carries the expected positions and the slot number to the fragment
// shader.
struct SkinCase {
    glm::vec4 expected[4];
    uint32_t slot = 0;
    static std::string fragment() { return "embedded://test/skin.glsl"; }
    // Must match the std140 block `Case` in the shader: four vec4 take bytes 0 to 63 and the uvec4
    // takes 64 to 79. The slot goes into its x; the other 12 bytes stay zero.
    std::vector<uint8_t> uniform() const {
        std::vector<uint8_t> b(80, 0);
        std::memcpy(b.data(), expected, 64);
        std::memcpy(b.data() + 64, &slot, 4);
        return b;
    }
    using Key = bool;
    // One constant key, since the cases differ in their uniform data and never need a second
    // pipeline.
    Key key() const { return false; }
    static void specialize(gpu::PipelineDesc&, const gpu::VertexLayout&, const bool&) {}
    std::vector<std::pair<uint32_t, Handle<Image>>> textures() const { return {}; }
};

// Lets the palette upload write to a real GPU buffer. Both pointers are borrowed, so device and
// buffer must outlive it.
struct GpuBuffer final : rp::PaletteBuffer {
    gpu::Device* device;
    const gpu::Buffer* buffer;
    GpuBuffer(gpu::Device* d, const gpu::Buffer* b) : device(d), buffer(b) {}
    void write(size_t offset, std::span<const std::byte> bytes) override {
        ASSERT_TRUE(device->queue().write_buffer(*buffer, offset, {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}));
    }
};

using quarnel_fixtures::Shots;

TEST(RigPaletteGpu, ShaderSkinsTwoBoneVerticesFromTheUploadedTail) {
    App app;
    platform::Window desc = quarnel_fixtures::offscreen_window(16, 16);
    app.add_plugins(window_render_plugins(desc));
    app.add_plugin(ExtendedMaterialPlugin<SkinCase>{});
    app.init_resource<Shots>();
    app.update();
    // The capabilities are looked up after one update, once the render plug-in has had its chance
    // to create them. Without them there is no GPU to test on.
    if (!app.world().res<RenderCaps>()) QUARNEL_NO_GPU("the render plug-in made none");
    World& w = app.world();
    w.res_mut<AssetServer>()->embed("embedded://test/skin.glsl", {reinterpret_cast<const uint8_t*>(kSkin.data()), kSkin.size()});

    // Two rigs so the second one's block is not at bone 0; bone matrices relative to the origin.
    rp::RigPalettes pal;
    (void)rp::RigSkin::allocate_bones(pal, 3, {});
    // Follows a three-bone rig, so a shader that ignored the slot's base would read the wrong
    // bones.
    auto skin = *rp::RigSkin::allocate_bones(pal, 2, {});
    // Large on purpose: an origin that is lost or added twice cannot pass. Near 7000 a float's
    // steps are about 0.0005, which the shader's tolerance of 1e-3 allows for.
    const glm::vec3 origin(500, 20, -7000);
    const glm::mat4 worlds[2] = {glm::translate(glm::mat4(1), glm::vec3(1, 0, 0)),
                                 glm::translate(glm::mat4(1), glm::vec3(0, 2, 0)) *
                                     glm::rotate(glm::mat4(1), glm::radians(90.0f), glm::vec3(0, 0, 1))};
    const glm::mat4 ibp[2] = {glm::mat4(1), glm::scale(glm::mat4(1), glm::vec3(2))};
    pal.write_rig_worlds(skin, worlds, ibp, origin);
    rp::RigPaletteExtract ex;
    // The upload reads the extract and not the palettes, so the rows have to be written and
    // published before it runs.
    rp::publish(pal, ex);

    World& rw = app.render_app()->world();
    auto& dev = rw.res_mut<RenderDevice>()->device;
    // The palette is the tail of the shared light buffer, so the buffer gets its full size for the
    // offsets to hold. Storage lets the shader read it and CopyDst lets the queue write it.
    auto light = dev.buffer("light", rp::kLightBufferSize, gpu::Storage | gpu::CopyDst);
    ASSERT_TRUE(light);
    GpuBuffer target(&dev, &*light);
    rp::UploadedGenerations up;
    rp::upload(ex, up, &target, nullptr);
    // Holds a bare pointer to the local `light`, which is why the resource is removed again at the
    // end of the test.
    rw.insert_resource(MaterialSharedStorage{&*light});

    // The expected positions from the CPU's view of the same rows, with the same clamp.
    const auto bones = *pal.world_palette(skin.slot, 2);
    const glm::vec3 p[4] = {{1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}};
    const glm::ivec2 j[4] = {{0, 1}, {0, 1}, {1, 1}, {0, 1}};  // joint 9 clamps to the rig's last bone
    const glm::vec2 wt[4] = {{1, 0}, {0.5f, 0.5f}, {0.25f, 0.75f}, {0.5f, 0.5f}};
    SkinCase sc;
    sc.slot = skin.slot;
    for (int k = 0; k < 4; ++k) {
        // Vertex 1 as an example: bone 0 moves (0, 1, 0) to (1, 1, 0), while bone 1 doubles, turns
        // and shifts it to (-2, 2, 0). Half of each is (-0.5, 1.5, 0), or (499.5, 21.5, -7000)
        // with the origin.
        const glm::mat4 m = bones[size_t(j[k].x)] * wt[k].x + bones[size_t(j[k].y)] * wt[k].y;
        sc.expected[k] = glm::vec4(glm::vec3(m * glm::vec4(p[k], 1)), 1);
    }

    Handle<Image> image = w.res_mut<Assets<Image>>()->add(Image::render_target(16, 8));
    // Larger than the view: at distance 2 a 90 degree camera with aspect 2 sees 8 by 4 units, so
    // the 16 by 8 quad covers each pixel of the image.
    Handle<Mesh> quad = w.res_mut<Assets<Mesh>>()->add(Mesh::quad(16, 8));
    auto mat = w.res_mut<Assets<ExtendedMaterial<SkinCase>>>()->add({StandardMaterial{}, sc});
    Camera cam;
    cam.target = RenderTarget::to_image(image);
    w.spawn(cam, Camera3d{}, Projection{Perspective{glm::half_pi<float>(), 2, 0.1f, 100}},
            GlobalTransform{glm::translate(glm::mat4(1), glm::vec3(0, 0, 2))});
    w.spawn(Mesh3d{quad}, MeshMaterial3d<ExtendedMaterial<SkinCase>>{mat}, GlobalTransform{});
    Entity shot = w.spawn(Screenshot{RenderTarget::to_image(image)});
    w.observe(shot, "keep", [](Trigger<ScreenshotCaptured> t, ResMut<Shots> s) { s->images.push_back(t.event().image); });
    // The capture arrives some frames after it is requested. The loop stops at the first image and
    // gives up after six updates, so a missing one fails the check below instead of hanging.
    for (int i = 0; i < 6 && w.res<Shots>()->images.empty(); ++i) app.update();
    ASSERT_EQ(w.res<Shots>()->images.size(), 1u);
    const Image& img = w.res<Shots>()->images[0];
    for (uint32_t k = 0; k < 4; ++k) {
        // Samples row 4 in the middle of vertex k's strip, away from its borders, at four bytes
        // per pixel. For k = 1 that is (64 + 6) * 4 = 280.
        const size_t px = (size_t(4) * 16 + k * 4 + 2) * 4;
        EXPECT_EQ(int(img.data[px + 1]), 255) << "vertex " << k << " skinned as on the CPU";
        EXPECT_EQ(int(img.data[px]), 0) << "vertex " << k;
    }
    rw.remove_resource<MaterialSharedStorage>();
}

}  // namespace
