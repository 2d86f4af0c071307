// The application's eight shaders are registered under their paths and compile and link on the
// headless driver with the vertex stages and layouts their pipelines use; the three arena shaders
// specified with the set (cooldown sweep, colour grade, gradient fill) are probed on a few pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include <glm/gtc/packing.hpp>

#include "engine/app/app.hpp"
#include "engine/assets/server.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/gpu/testing/gpu_required.hpp"
#include "engine/render/plugin.hpp"
#include "engine/render/render_plugins.hpp"
#include "engine/render/shaders/shaders.hpp"
#include "quarnel_app/render2d/shaders/plugin.hpp"
#include "tests/fixtures/offscreen_window.hpp"

namespace render2d_shaders_plugin_test_file {

namespace {

using namespace engine;
namespace gpu = engine::gpu;
namespace sh = quarnel_app::shaders;

// The window and every probe texture share this size. The vertex stage below writes its size as a
// literal 16.0, and the sweep test names its pixels by hand, so a change here has to reach both.
constexpr uint32_t kW = 16, kH = 16;

// Stands in for the node interface's material vertex stage: one full-screen triangle with the
// node's uv, size, border and radii at the locations and with the qualifiers that stage writes.
constexpr std::string_view kMaterialVertex = R"(#version 450 core
#ifdef VERTEX
layout(location = 0) out vec2 uv;
layout(location = 1) flat out vec2 size;
layout(location = 2) flat out vec4 border;
layout(location = 3) flat out vec4 radius;
void main() {
    uv = vec2(float(gl_VertexID & 2), float((gl_VertexID << 1) & 2));
    border = vec4(0.0);
    radius = vec4(0.0);
    size = vec2(16.0, 16.0);
    gl_Position = vec4(uv.x * 2.0 - 1.0, 1.0 - uv.y * 2.0, 0.0, 1.0);
}
#endif
)";
// SetUp embeds the source under this path, so a pipeline can name it just as it names the
// application's own shaders.
constexpr std::string_view kMaterialVertexPath = "embedded://test/ui_material_vertex.glsl";

// Fixture for the shader probes. SetUp starts the app and finds the render world's device and
// pipeline cache; a test then queues a pipeline, has ready() build it, and either draws with
// draw() or records a pass of its own. No test opens a window of its own or shares an app with
// another test.
class AppShaders : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Window desc = quarnel_fixtures::offscreen_window(kW, kH);
        app.add_plugins(render::window_render_plugins(desc));
        sh::plugin(app);
        // The bytes are a literal with static storage, so the span stays valid for the whole run.
        app.world().res_mut<AssetServer>()->embed(
            kMaterialVertexPath, {reinterpret_cast<const uint8_t*>(kMaterialVertex.data()), kMaterialVertex.size()});
        app.update();
        // The missing capabilities resource is how a machine without a GPU shows itself after the
        // first update. The check has to come before the pointers below are taken, because they
        // are read through the render device.
        if (!app.world().res<render::RenderCaps>()) QUARNEL_NO_GPU("the render plug-in made none");
        rw = &app.render_app()->world();
        dev = &rw->res_mut<render::RenderDevice>()->device;
        cache = rw->res_mut<gpu::PipelineCache>();
    }

    // Describes a pipeline and returns only its id; whether it compiled is known after the cache
    // has been processed. Without a vertex layout the stage must make its own vertices, as the
    // full-screen triangles do. The fragment path serves as the label.
    gpu::PipelineId queue(std::string_view vs, std::string_view fs, std::vector<gpu::VertexLayout> vertex = {},
                          std::vector<std::string> defs = {}, gpu::Format fmt = gpu::Format::RGBA8) {
        gpu::PipelineDesc d;
        d.label = std::string(fs);
        d.vs.path = std::string(vs);
        d.fs.path = std::string(fs);
        d.vertex = std::move(vertex);
        d.defs = std::move(defs);
        // With culling off, the winding of the probe triangle does not matter.
        d.cull = gpu::Cull::None;
        d.targets = {gpu::ColorTarget{fmt}};
        return cache->queue(std::move(d));
    }
    // Processes the cache first, so an id queued a moment ago already has its final state when it
    // is checked. On failure the message carries the pipeline's description and the compile or
    // link error.
    const gpu::Pipeline& ready(gpu::PipelineId id) {
        cache->process();
        EXPECT_EQ(cache->state(id), gpu::PipelineState::Ready) << cache->describe(id) << "\n" << cache->error(id);
        return *cache->get(id);
    }
    // Makes a 16 × 16 texture, filled from `level` when bytes are given. The usage flags cover
    // drawing into it, sampling it and reading it back, so one helper serves for both sources and
    // targets.
    gpu::Texture texture(gpu::Format fmt, std::span<const uint8_t> level = {}) {
        gpu::TextureDesc td;
        td.label = "probe";
        td.w = kW;
        td.h = kH;
        td.fmt = fmt;
        td.usage = gpu::Attachment | gpu::Sampled | gpu::CopySrc | gpu::CopyDst;
        auto t = level.empty() ? dev->texture(td) : dev->texture(td, {&level, 1});
        EXPECT_TRUE(t);
        return std::move(*t);
    }
    // Uploads the floats in a buffer of at least 16 bytes, the range the smaller bindings ask for.
    // A single float takes 4 bytes and is followed by 12 zero bytes; the fill's 24 floats take 96
    // and get no padding.
    gpu::Buffer uniform(std::span<const float> values) {
        auto b = dev->buffer("probe uniform", std::max<size_t>(16, values.size_bytes()), gpu::Uniform | gpu::CopyDst);
        EXPECT_TRUE(b);
        std::vector<uint8_t> bytes(std::max<size_t>(16, values.size_bytes()), 0);
        std::memcpy(bytes.data(), values.data(), values.size_bytes());
        EXPECT_TRUE(dev->queue().write_buffer(*b, 0, bytes));
        return std::move(*b);
    }
    // One full-screen triangle into a cleared RGBA8 target; its bytes.
    std::vector<uint8_t> draw(const gpu::Pipeline& p, const gpu::BindGroup& g) {
        auto out = texture(gpu::Format::RGBA8);
        auto view = dev->view(out);
        EXPECT_TRUE(view);
        auto enc = dev->encoder();
        // Clearing to mid grey, about 128 in each channel, makes a pixel the triangle missed
        // differ from what the tests expect: black for the sweep, 124 with alpha 153 for the fill.
        gpu::ColorAttachment ca{&*view, nullptr, glm::vec4(0.5f)};
        auto pass = enc.begin_pass("probe", {&ca, 1});
        EXPECT_TRUE(pass);
        pass->set_pipeline(p);
        pass->set_bind_group(0, g);
        pass->draw(3);
        enc.end_pass(*pass);
        auto bytes = dev->queue().read_texture(out);
        EXPECT_TRUE(bytes);
        return bytes ? *bytes : std::vector<uint8_t>{};
    }

    App app;
    // These three point into the app's render world and own nothing; they are null until SetUp has
    // found a GPU.
    World* rw = nullptr;
    gpu::Device* dev = nullptr;
    gpu::PipelineCache* cache = nullptr;
};

// Byte offset of a pixel's red channel in tightly packed RGBA8 rows; alpha is 3 further on. For
// (12, 4) it is (4 × 16 + 12) × 4 = 304.
size_t at(uint32_t x, uint32_t y) { return (size_t(y) * kW + x) * 4; }

TEST_F(AppShaders, EveryShaderIsRegisteredAndCompilesWithItsPipelineInterface) {
    for (auto path : sh::kSources) {
        EXPECT_TRUE(path.starts_with("embedded://quarnel_app/shaders/")) << path;
        EXPECT_TRUE(app.world().res_mut_untracked<AssetServer>()->embedded().contains(path)) << path;
    }
    const std::string_view fullscreen = render::shaders::fullscreen_vertex;
    // Each layout is a stride followed by location, format and byte offset. Here position, uv and
    // colour take 12 + 8 + 16 = 36 bytes, and the locations skip from 0 to 2 to 5.
    const gpu::VertexLayout mesh2d{36, {{0, gpu::VertexAttr::F32x3, 0}, {2, gpu::VertexAttr::F32x2, 12}, {5, gpu::VertexAttr::F32x4, 20}}};
    // The last attribute ends at byte 88 while the stride is 100, so the final 12 bytes of each
    // vertex are not described.
    const gpu::VertexLayout node{100,
                                 {{0, gpu::VertexAttr::F32x3, 0},
                                  {1, gpu::VertexAttr::F32x2, 12},
                                  {2, gpu::VertexAttr::F32x4, 20},
                                  {3, gpu::VertexAttr::U32, 36},
                                  {4, gpu::VertexAttr::F32x4, 40},
                                  {5, gpu::VertexAttr::F32x4, 56},
                                  {6, gpu::VertexAttr::F32x2, 72},
                                  {7, gpu::VertexAttr::F32x2, 80}}};
    // Same stride as the node layout, but here the attributes fill all 100 bytes.
    const gpu::VertexLayout slice{100,
                                  {{0, gpu::VertexAttr::F32x3, 0},
                                   {1, gpu::VertexAttr::F32x2, 12},
                                   {2, gpu::VertexAttr::F32x4, 20},
                                   {3, gpu::VertexAttr::F32x4, 36},
                                   {4, gpu::VertexAttr::F32x4, 52},
                                   {5, gpu::VertexAttr::F32x4, 68},
                                   {6, gpu::VertexAttr::F32x4, 84}}};
    // Ten pipelines for eight shaders: ui_quad and ui_node_gamma come twice because their defines
    // select different code. Where one path is given for both stages, the source holds both. The
    // plain ui_quad drops the uv and colour attributes together with their defines.
    const std::vector<gpu::PipelineId> ids = {
        queue(sh::ui_quad, sh::ui_quad, {mesh2d}, {"HAS_UV", "HAS_COLOR"}),
        queue(sh::ui_quad, sh::ui_quad, {gpu::VertexLayout{12, {{0, gpu::VertexAttr::F32x3, 0}}}}),
        queue(kMaterialVertexPath, sh::ui_add),
        queue(fullscreen, sh::ui_gamma, {}, {}, gpu::Format::RGBA8Srgb),
        queue(sh::ui_node_gamma, sh::ui_node_gamma, {node}),
        queue(sh::ui_node_gamma, sh::ui_node_gamma, {node}, {"ANTI_ALIAS"}),
        queue(sh::ui_slice_gamma, sh::ui_slice_gamma, {slice}),
        queue(kMaterialVertexPath, sh::ui_sweep),
        queue(fullscreen, sh::skarrow_grade, {}, {}, gpu::Format::RGBA16F),
        queue(kMaterialVertexPath, sh::skarrow_fill),
    };
    cache->process();
    for (auto id : ids) EXPECT_EQ(cache->state(id), gpu::PipelineState::Ready) << cache->describe(id) << "\n" << cache->error(id);
}

TEST_F(AppShaders, SweepDarkensThePieClockwiseFromTwelve) {
    const auto& p = ready(queue(kMaterialVertexPath, sh::ui_sweep));
    struct Case {
        float sweep;
        uint32_t x, y;
        int alpha;  // out of 255
    };
    // Pixel centres, as clockwise angles from 12 o'clock: (12, 4) about 0.9 radians (between 12 and
    // 3), (12, 12) about 2.4 (between 3 and 6), (3, 4) about 5.4 (between 9 and 12). Full darkness
    // is 0.55 of 255.
    const Case cases[] = {
        {0.0f, 12, 4, 0},     {0.0f, 3, 12, 0},     {0.25f, 12, 4, 140}, {0.25f, 12, 12, 0},
        {0.25f, 3, 4, 0},     {1.0f, 12, 4, 140},   {1.0f, 12, 12, 140}, {1.0f, 3, 4, 140},
    };
    // A sweep of 0.25 reaches from 0 to about 1.57 radians, so of the three angles only 0.9 is
    // dark. A pie running the other way would darken (3, 4) instead, and the case expecting 0
    // there would fail.
    for (const auto& c : cases) {
        const float value[] = {c.sweep};
        auto u = uniform(value);
        const auto bytes = draw(p, gpu::BindGroup{{gpu::BindEntry{5, gpu::BufferBinding{&u, {0, 16}, false, false}}}});
        SCOPED_TRACE(::testing::Message() << "sweep " << c.sweep << " at " << c.x << "," << c.y);
        EXPECT_EQ(int(bytes[at(c.x, c.y)]), 0);
        EXPECT_NEAR(int(bytes[at(c.x, c.y) + 3]), c.alpha, 1);
    }
}

TEST_F(AppShaders, GradeAtAmountZeroReturnsEveryTexelBitForBit) {
    std::vector<uint8_t> halves(size_t(kW) * kH * 8);
    for (uint32_t i = 0; i < kW * kH; ++i)
        for (int k = 0; k < 4; ++k) {
            // Values run from 0 to 250 / 97, about 2.58, so clamping to 1 would be noticed, and
            // neighbouring texels differ, so a shifted read would be too. Texel 1, channel 2 holds
            // (37 + 22) / 97, about 0.61.
            const uint16_t h = uint16_t(glm::packHalf1x16(float((i * 37 + uint32_t(k) * 11) % 251) / 97.0f));
            std::memcpy(&halves[size_t(i) * 8 + size_t(k) * 2], &h, 2);
        }
    auto src = texture(gpu::Format::RGBA16F, halves);
    auto src_view = dev->view(src);
    ASSERT_TRUE(src_view);
    auto sampler = dev->sampler(gpu::SamplerDesc{});
    const auto& p = ready(queue(render::shaders::fullscreen_vertex, sh::skarrow_grade, {}, {}, gpu::Format::RGBA16F));
    const float params[] = {0.0f, 1.0f, 1.0f, 1.0f};
    auto u = uniform(params);
    // The pass is recorded here and not through draw(), whose 8-bit target could not hold the half
    // floats unchanged.
    auto out = texture(gpu::Format::RGBA16F);
    auto out_view = dev->view(out);
    ASSERT_TRUE(out_view);
    auto enc = dev->encoder();
    gpu::ColorAttachment ca{&*out_view, nullptr, glm::vec4(0)};
    auto pass = enc.begin_pass("grade", {&ca, 1});
    ASSERT_TRUE(pass);
    pass->set_pipeline(p);
    // All three entries carry number 0: GL numbers uniform blocks apart from texture units, and
    // the sampler belongs to the texture's unit.
    const gpu::BindGroup group{{gpu::BindEntry{0, &*src_view}, gpu::BindEntry{0, &sampler},
                                gpu::BindEntry{0, gpu::BufferBinding{&u, {0, 16}, false, false}}}};
    pass->set_bind_group(0, group);
    pass->draw(3);
    enc.end_pass(*pass);
    auto bytes = dev->queue().read_texture(out);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, halves);
}

TEST_F(AppShaders, FillWithEqualStopsAndNoLightIsThatColourWithinHalfAByte) {
    const auto& p = ready(queue(kMaterialVertexPath, sh::skarrow_fill));
    // Linear 0.2 encodes to byte 124; the dither moves the encoded value by under half a byte.
    const float a = 0.2f;
    // With three equal stops, every position on the ramp gives the same colour, so one expected
    // value holds for the whole target.
    std::vector<float> fill = {a, a, a, 0.6f, a, a, a, 0.6f, a, a, a, 0.6f,
                               // glow: a bright colour at alpha 0 is skipped whatever it holds
                               1.0f, 1.0f, 1.0f, 0.0f, 0.5f, 0.5f, 1.0f, 1.0f,
                               // vertical ramp, square corners, middle stop 0 (used as 0.001)
                               0.0f, 0.0f, 0.0f, 0.0f};
    auto u = uniform(fill);
    const auto bytes = draw(p, gpu::BindGroup{{gpu::BindEntry{5, gpu::BufferBinding{&u, {0, 96}, false, false}}}});
    // The sRGB curve gives 0.4845 for 0.2, and × 255 that is 123.55, rounded to 124. Dither can
    // tip the stored byte to 123, hence the tolerance of 1; colour left linear would read 51.
    const int want_rgb = int(std::lround((1.055 * std::pow(0.2, 1 / 2.4) - 0.055) * 255.0));
    for (uint32_t y = 0; y < kH; ++y)
        for (uint32_t x = 0; x < kW; ++x) {
            // The fill writes display-referred colour: the unorm target holds the encoded byte.
            ASSERT_NEAR(int(bytes[at(x, y)]), want_rgb, 1) << x << "," << y;
            // Alpha is stored without the sRGB curve: 0.6 × 255 = 153.
            ASSERT_NEAR(int(bytes[at(x, y) + 3]), 153, 1) << x << "," << y;
        }
}

}  // namespace
}  // namespace render2d_shaders_plugin_test_file
