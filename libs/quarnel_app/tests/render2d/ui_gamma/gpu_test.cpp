// The gamma decode on the headless driver: the stored bytes of a display-referred image at gamma
// 1, 2, 0.5 and 0.25 (black floored at 1e-6), alpha untouched; a camera's viewport limits the write
// while the whole source maps onto the whole target; a post-processing view gets the decoded frame
// as its main texture; two formats keep two cached pipelines; a decode that failed to compile
// draws nothing and is reported once.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include <glm/gtc/packing.hpp>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/gpu/testing/gpu_required.hpp"
#include "engine/render/plugin.hpp"
#include "engine/render/render_plugins.hpp"
#include "engine/render/view.hpp"
#include "quarnel_app/render2d/shaders/plugin.hpp"
#include "quarnel_app/render2d/ui_gamma/node.hpp"
#include "quarnel_app/render2d/ui_gamma/plugin.hpp"
#include "tests/fixtures/offscreen_window.hpp"

namespace render2d_ui_gamma_gpu_test_file {

namespace {

using namespace engine;
namespace gpu = engine::gpu;
namespace ug = quarnel_app::ui_gamma;

constexpr uint32_t kGammaW = 16, kGammaH = 16;

class UiGammaGpu : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Window desc = quarnel_fixtures::offscreen_window(kGammaW, kGammaH);
        app.add_plugins(render::window_render_plugins(desc));
        quarnel_app::shaders::plugin(app);
        app.add_plugin(ug::UiGammaPlugin{});
        app.update();
        if (!app.world().res<render::RenderCaps>()) QUARNEL_NO_GPU("the render plug-in made none");
        rw = &app.render_app()->world();
        dev = &rw->res_mut<render::RenderDevice>()->device;
        ASSERT_TRUE(rw->res<ug::UiGammaPipeline>()) << "made at render start-up";
        camera = app.world().spawn_empty();
    }

    // Display value byte/255 of pixel i in red, green and alpha; blue black.
    gpu::Texture display_image() {
        std::vector<uint8_t> bytes(size_t(kGammaW) * kGammaH * 8);
        for (uint32_t i = 0; i < kGammaW * kGammaH; ++i) {
            const float d = float(i) / 255.0f;
            const float v[4] = {d, 1.0f - d, 0.0f, d};
            for (int k = 0; k < 4; ++k) {
                const uint16_t h = uint16_t(glm::packHalf1x16(v[k]));
                std::memcpy(&bytes[size_t(i) * 8 + size_t(k) * 2], &h, 2);
            }
        }
        gpu::TextureDesc td;
        td.label = "ui image";
        td.w = kGammaW;
        td.h = kGammaH;
        td.fmt = gpu::Format::RGBA16F;
        td.usage = gpu::Sampled | gpu::Attachment | gpu::CopySrc | gpu::CopyDst;
        const std::span<const uint8_t> level(bytes);
        auto t = dev->texture(td, {&level, 1});
        EXPECT_TRUE(t);
        return std::move(*t);
    }
    gpu::Texture srgb_target() {
        gpu::TextureDesc td;
        td.label = "window";
        td.w = kGammaW;
        td.h = kGammaH;
        td.fmt = gpu::Format::RGBA8Srgb;
        td.usage = gpu::Attachment | gpu::Sampled | gpu::CopySrc;
        auto t = dev->texture(td);
        EXPECT_TRUE(t);
        return std::move(*t);
    }

    // One frame of the pass for the one view: lanes, views and targets as extraction leaves them,
    // then the prepare step and the node.
    void decode(float gamma, render::ExtractedView view, render::ViewTarget& target) {
        rw->insert_resource(ug::ExtractedUiGammaLanes{{{camera, gamma}}});
        rw->insert_resource(render::ExtractedViews{{view}});
        render::ViewTargets targets;
        targets.targets.emplace(camera, std::move(target));
        rw->insert_resource(std::move(targets));
        ug::prepare_view_pipelines(*rw);
        auto enc = dev->encoder();
        auto& t = rw->res_mut_untracked<render::ViewTargets>()->targets.at(camera);
        ug::run_decode(enc, view, t, *rw);
        target = std::move(t);
    }
    render::ExtractedView skip_view(glm::uvec4 viewport = {0, 0, kGammaW, kGammaH}) {
        render::ExtractedView v;
        v.camera = camera;
        v.graph = render::Graph::Core2d;
        v.viewport = viewport;
        v.target_size = {kGammaW, kGammaH};
        v.output = Camera::Skip;
        return v;
    }
    // The bytes stored in the window texture at `gamma`.
    std::vector<uint8_t> window_bytes(float gamma, glm::uvec4 viewport = {0, 0, kGammaW, kGammaH}) {
        auto src = display_image();
        auto src_view = dev->view(src);
        auto out = srgb_target();
        auto out_view = dev->view(out);
        EXPECT_TRUE(src_view && out_view);
        render::ViewTarget t;
        t.main_fmt = gpu::Format::RGBA16F;
        t.main_tex = std::move(src);
        t.main_view = std::move(*src_view);
        t.output = &*out_view;
        t.out_fmt = gpu::Format::RGBA8Srgb;
        t.size = {kGammaW, kGammaH};
        decode(gamma, skip_view(viewport), t);
        auto bytes = dev->queue().read_texture(out);
        EXPECT_TRUE(bytes);
        return bytes ? *bytes : std::vector<uint8_t>{};
    }

    App app;
    World* rw = nullptr;
    gpu::Device* dev = nullptr;
    Entity camera;
};

int ramped_byte(float gamma, float display) {
    const double r = gamma == 1.0f ? display : std::pow(std::max(double(display), 1e-6), double(gamma));
    return int(std::lround(r * 255.0));
}

TEST_F(UiGammaGpu, StoresTheRampedDisplayByteAndKeepsAlpha) {
    for (float gamma : {1.0f, 2.0f, 0.5f, 0.25f}) {
        SCOPED_TRACE(::testing::Message() << "gamma " << gamma);
        const auto bytes = window_bytes(gamma);
        ASSERT_EQ(bytes.size(), size_t(kGammaW) * kGammaH * 4);
        for (uint32_t i = 0; i < kGammaW * kGammaH; ++i) {
            const float d = float(i) / 255.0f;
            if (gamma == 1.0f) {
                ASSERT_EQ(int(bytes[i * 4]), int(i)) << "gamma 1 is the identity on the stored byte";
            } else {
                ASSERT_NEAR(int(bytes[i * 4]), ramped_byte(gamma, d), 1) << "byte " << i;
            }
            ASSERT_NEAR(int(bytes[i * 4 + 1]), ramped_byte(gamma, 1.0f - d), 1) << "byte " << i;
            ASSERT_EQ(int(bytes[i * 4 + 3]), int(i)) << "alpha is coverage and passes unchanged";
        }
        // Black (blue, and red of pixel 0): floored at 1e-6 before the power.
        const int black = gamma == 0.25f ? 8 : 0;
        EXPECT_EQ(int(bytes[2]), black);
        EXPECT_EQ(int(bytes[0]), black);
    }
    // The values the edge cases name: 0.5 at gamma 2 is 0.25; 0.25 at gamma 0.5 is 0.5.
    EXPECT_EQ(ramped_byte(2.0f, 0.5f), 64);
    EXPECT_EQ(ramped_byte(0.5f, 0.25f), 128);
}

TEST_F(UiGammaGpu, AViewportLimitsTheWriteAndTheWholeSourceMapsOntoTheTarget) {
    const auto bytes = window_bytes(1.0f, {4, 4, 8, 8});
    for (uint32_t y = 0; y < kGammaH; ++y)
        for (uint32_t x = 0; x < kGammaW; ++x) {
            const size_t i = size_t(y) * kGammaW + x;
            const bool inside = x >= 4 && x < 12 && y >= 4 && y < 12;
            // Inside, pixel (x, y) shows source pixel (x, y): the image is not squeezed into the rectangle.
            ASSERT_EQ(int(bytes[i * 4 + 3]), inside ? int(i) : 0) << x << "," << y;
        }
}

TEST_F(UiGammaGpu, APostProcessingViewGetsTheDecodedFrameAsItsMainTexture) {
    auto src = display_image();
    auto src_view = dev->view(src);
    ASSERT_TRUE(src_view);
    render::ViewTarget t;
    t.main_fmt = gpu::Format::RGBA16F;
    t.main_tex = std::move(src);
    t.main_view = std::move(*src_view);
    t.size = {kGammaW, kGammaH};
    render::ExtractedView v = skip_view();
    v.output = Camera::Write;
    decode(2.0f, v, t);
    auto bytes = dev->queue().read_texture(t.main_tex);
    ASSERT_TRUE(bytes);
    // Pixel 128: display 128/255 ramped by 2, decoded to light in the half-float frame.
    uint16_t h;
    std::memcpy(&h, bytes->data() + 128 * 8, 2);
    const double ramped = std::pow(128.0 / 255.0, 2.0);
    const double light = std::pow((ramped + 0.055) / 1.055, 2.4);
    EXPECT_NEAR(glm::unpackHalf1x16(h), light, 2e-3);
    // The two formats (window sRGB earlier runs aside) each have their pipeline, kept in the cache.
    const auto first = rw->res<ug::ViewUiGammaPipelines>()->views.at(camera);
    decode(2.0f, v, t);
    EXPECT_EQ(rw->res<ug::ViewUiGammaPipelines>()->views.at(camera), first) << "the same format reuses its pipeline";
    (void)window_bytes(1.0f);
    EXPECT_NE(rw->res<ug::ViewUiGammaPipelines>()->views.at(camera), first);
    EXPECT_EQ(rw->res<ug::UiGammaPipelines>()->by_format.size(), 2u);
}

TEST_F(UiGammaGpu, AFailedDecodeDrawsNothingAndIsReportedOnce) {
    // The window format's decode is made from a source that does not compile.
    auto& pipelines = *rw->res_mut_untracked<ug::UiGammaPipelines>();
    auto& cache = *rw->res_mut_untracked<gpu::PipelineCache>();
    pipelines.by_format.get(cache, gpu::Format::RGBA8Srgb, [](const gpu::Format& f) {
        gpu::PipelineDesc d = ug::decode_desc(f);
        d.fs.path = "embedded://quarnel_app/shaders/absent.glsl";
        return d;
    });
    log::clear_recent();
    for (int frame = 0; frame < 3; ++frame) {
        const auto bytes = window_bytes(1.0f);
        for (uint8_t b : bytes) ASSERT_EQ(b, 0) << "no fallback copy";
    }
    int reports = 0;
    for (const auto& line : log::recent()) reports += line.find("decode pipeline did not compile") != std::string::npos;
    EXPECT_EQ(reports, 1);
}

}  // namespace
}  // namespace render2d_ui_gamma_gpu_test_file
