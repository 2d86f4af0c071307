// The glow pass on the headless driver: the identity combine gives back the world's gamma bytes,
// over-white values clamp in the downsample and the combine, the blur's square is added by the
// weight, the ghost look's tone, the dither pattern, and the backdrop's premultiplied undecoded
// colour drawn into an interface pass whose depth it leaves alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include <glm/gtc/packing.hpp>

#include "engine/app/app.hpp"
#include "engine/assets/plugin.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/scene/transform.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/gpu/testing/gpu_required.hpp"
#include "engine/render/plugin.hpp"
#include "engine/render/render_plugins.hpp"
#include "engine/render/view.hpp"
#include "quarnel_world/glow/ffx_glow.hpp"
#include "quarnel_world/glow/pass.hpp"
#include "quarnel_world/shaders.hpp"
#include "tests/fixtures/offscreen_window.hpp"

namespace {

using namespace engine;
namespace gpu = engine::gpu;
namespace fg = quarnel_world::ffx_glow;

// 16 by 16 gives 256 pixels, one for each byte value, which the identity test relies on.
constexpr uint32_t kW = 16, kH = 16;

// Runs the glow functions directly on a small offscreen render app, without adding the glow
// plug-in. The tests therefore prepare views, targets and controls themselves and call the passes
// in order. The world and device pointers are borrowed from the app and are valid only as long as
// it lives.
class GlowGpu : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Window desc = quarnel_fixtures::offscreen_window(kW, kH);
        app.add_plugins(render::window_render_plugins(desc));
        quarnel_world::shaders::plugin(app);
        // One update has to run before the render world and its device are looked up below.
        app.update();
        // Has to precede the lookups, since without the render capabilities there is no device to
        // point at.
        if (!app.world().res<render::RenderCaps>()) QUARNEL_NO_GPU("the render plug-in made none");
        rw = &app.render_app()->world();
        dev = &rw->res_mut<render::RenderDevice>()->device;
        // Called by hand because the plug-in is not part of this app; the tests fetch their
        // pipelines from this resource.
        fg::init_pipelines(*rw);
        ASSERT_TRUE(rw->res<fg::FfxGlowPipelines>());
    }

    // A float scene from a function of the pixel.
    gpu::Texture scene(std::function<glm::vec4(uint32_t, uint32_t)> f, uint32_t w = kW, uint32_t h = kH) {
        // Eight bytes per pixel: four channels of 16-bit floats.
        std::vector<uint8_t> bytes(size_t(w) * h * 8);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                const glm::vec4 v = f(x, y);
                for (int k = 0; k < 4; ++k) {
                    // Half floats keep values above 1 and below 0, which the clamping tests need;
                    // a byte format would lose them before the pass saw them.
                    const uint16_t half = uint16_t(glm::packHalf1x16(v[k]));
                    std::memcpy(&bytes[(size_t(y) * w + x) * 8 + size_t(k) * 2], &half, 2);
                }
            }
        gpu::TextureDesc td;
        td.label = "scene";
        td.w = w;
        td.h = h;
        td.fmt = gpu::Format::RGBA16F;
        td.usage = gpu::Sampled | gpu::Attachment | gpu::CopySrc | gpu::CopyDst;
        const std::span<const uint8_t> level(bytes);
        auto t = dev->texture(td, {&level, 1});
        EXPECT_TRUE(t);
        return std::move(*t);
    }
    // Nothing is uploaded, so the contents mean nothing until a pass has cleared or drawn the
    // texture. The copy usage is what lets a test read it back.
    gpu::Texture target(gpu::Format fmt, uint32_t w = kW, uint32_t h = kH) {
        gpu::TextureDesc td;
        td.label = "out";
        td.w = w;
        td.h = h;
        td.fmt = fmt;
        td.usage = gpu::Attachment | gpu::Sampled | gpu::CopySrc;
        auto t = dev->texture(td);
        EXPECT_TRUE(t);
        return std::move(*t);
    }
    // Unpacks an RGBA16F texture only, reading eight bytes per pixel in row order, the reverse of
    // the packing in the scene helper.
    std::vector<glm::vec4> halves(const gpu::Texture& t) {
        auto bytes = dev->queue().read_texture(t);
        EXPECT_TRUE(bytes);
        std::vector<glm::vec4> out(bytes->size() / 8);
        for (size_t i = 0; i < out.size(); ++i)
            for (int k = 0; k < 4; ++k) {
                uint16_t h;
                std::memcpy(&h, bytes->data() + i * 8 + size_t(k) * 2, 2);
                out[i][k] = glm::unpackHalf1x16(h);
            }
        return out;
    }

    // The glow of `src` into an sRGB target (the swap chain's encode applied): its stored bytes.
    std::vector<uint8_t> glow_to_bytes(const gpu::Texture& src, const fg::Combine& c, fg::ViewGlow* keep = nullptr) {
        auto view = dev->view(src);
        auto out = target(gpu::Format::RGBA8Srgb, src.desc().w, src.desc().h);
        auto out_view = dev->view(out);
        // The blur textures are sized from the source, so a 64-pixel scene gets a 16-pixel quarter
        // while a 16-pixel one is held at the minimum of 8.
        auto vg = fg::make_view_glow(*dev, {src.desc().w, src.desc().h});
        EXPECT_TRUE(view && out_view && vg);
        auto& pl = *rw->res_mut<fg::FfxGlowPipelines>();
        auto& cache = *rw->res_mut<gpu::PipelineCache>();
        // Built with the gamma exit off: the combine decodes its result and the sRGB target
        // encodes it again, so the stored bytes are the gamma values. The warp flag must match the
        // combine, because it selects the entry point.
        const auto id = pl.combine.get(cache, {std::nullopt, gpu::Format::RGBA8Srgb, false, c.warp}, fg::combine_desc);
        auto enc = dev->encoder();
        EXPECT_TRUE(fg::glow_into(enc, *rw, *view, *vg, c, id, &*out_view)) << cache.error(id);
        auto bytes = dev->queue().read_texture(out);
        EXPECT_TRUE(bytes);
        // Hands the quarter textures to the caller, who can then inspect the blur's input after
        // the frame.
        if (keep) *keep = std::move(*vg);
        // A failed read gives an empty list, which is why callers check the size before they
        // index.
        return bytes ? *bytes : std::vector<uint8_t>{};
    }

    // The glow controls in the render world with every lane at rest: no glow weight, no haze, no
    // ghost look, no wave.
    void quiet_controls() {
        rw->insert_resource(fg::FfxGlowGain{0});
        rw->insert_resource(fg::FfxSwitches{});
        rw->insert_resource(fg::FfxWave{});
        rw->insert_resource(fg::FfxDeathFade{});
        rw->insert_resource(fg::FfxHazeMix{});
        rw->insert_resource(fg::GlueFfx{});
    }

    App app;
    World* rw = nullptr;
    gpu::Device* dev = nullptr;
};

// Names the four lane slots in their order. Wave phases and the warp flag keep their defaults, so
// callers that want a warp set them afterwards.
fg::Combine lanes(float w, float gate, float haze, float dither) {
    fg::Combine c;
    c.lane = {w, gate, haze, dither};
    return c;
}

TEST_F(GlowGpu, IdentityCombineGivesBackTheGammaBytesAndClampsOverWhite) {
    // Every byte value once, in the red channel; green 4.0 and blue −1 clamp to 255 and 0.
    auto src = scene([](uint32_t x, uint32_t y) { return glm::vec4(float(y * kW + x) / 255.0f, 4.0f, -1.0f, 1.0f); });
    const auto bytes = glow_to_bytes(src, lanes(0, 0, 0, 0));
    ASSERT_EQ(bytes.size(), size_t(kW) * kH * 4);
    for (uint32_t i = 0; i < kW * kH; ++i) {
        ASSERT_EQ(int(bytes[i * 4]), int(i)) << "byte " << i << " comes back as it was";
        ASSERT_EQ(int(bytes[i * 4 + 1]), 255);
        ASSERT_EQ(int(bytes[i * 4 + 2]), 0);
        ASSERT_EQ(int(bytes[i * 4 + 3]), 255);
    }
}

TEST_F(GlowGpu, DownsampleClampsAndTheWeightAddsTheBlursSquare) {
    // Over-white counts as 1.0 in the quarter texture.
    auto bright = scene([](uint32_t, uint32_t) { return glm::vec4(4.0f, 4.0f, 4.0f, 1.0f); }, 64, 64);
    fg::ViewGlow vg;
    (void)glow_to_bytes(bright, lanes(0.5f, 0, 0, 0), &vg);
    EXPECT_EQ(vg.quarter, glm::uvec2(16, 16));
    // Without the clamp the quarter texture would hold 4.0 here.
    for (const auto& q : halves(vg.quarter_a)) ASSERT_NEAR(q.r, 1.0f, 1e-3f) << "the downsample clamps each tap";
    // A flat 0.5 blurs to 0.5: out = 0.5 + w · 0.25.
    auto grey = scene([](uint32_t, uint32_t) { return glm::vec4(0.5f, 0.5f, 0.5f, 1.0f); }, 64, 64);
    const auto bytes = glow_to_bytes(grey, lanes(1.0f, 0, 0, 0));
    for (size_t i = 0; i < bytes.size(); i += 4) ASSERT_NEAR(int(bytes[i]), 191, 1) << i;  // 0.75 · 255
    // Haze 1 with weight 0 gives the blur itself.
    auto haze = glow_to_bytes(grey, lanes(0, 0, 1.0f, 0));
    for (size_t i = 0; i < haze.size(); i += 4) ASSERT_NEAR(int(haze[i]), 128, 1) << i;
}

TEST_F(GlowGpu, GhostLookIsAToneOfTheLuminanceAndIgnoresHaze) {
    const float g = 0.4f;
    // The left half is grey and the right half has no green. Haze is set to full in the call
    // below, so a blur that was not ignored would be mixed into the result.
    auto src = scene([&](uint32_t x, uint32_t) { return glm::vec4(g, x < 8 ? g : 0.0f, g, 1.0f); });
    const auto bytes = glow_to_bytes(src, lanes(0, 1.0f, 1.0f, 0));
    auto expect = [](glm::vec3 rgb) {
        // The weights add up to 1.03, so white would exceed 1 without the clamp. The grey half
        // gives 0.4 · 1.03 = 0.412, the other 0.4 · 0.443 = 0.177.
        const double luma = std::clamp(rgb.r * 0.299 + rgb.g * 0.587 + rgb.b * 0.144, 0.0, 1.0);
        // A parabola that is 1 at mid luminance and 0 at black and white, so the tint fades at
        // both ends. For 0.177 it is 0.583, and red becomes 0.177 + 0.325 · 0.583 = 0.367, about
        // byte 94.
        const double p = std::clamp(4 * luma * (1 - luma), 0.0, 1.0);
        const double tint[3] = {83 / 255.0, 147 / 255.0, 168 / 255.0};
        std::array<int, 3> out{};
        for (int k = 0; k < 3; ++k) out[size_t(k)] = int(std::lround(std::min(luma + tint[k] * p, 1.0) * 255.0));
        return out;
    };
    // One column from each half, read in row 4.
    for (uint32_t x : {0u, 12u}) {
        const auto want = expect(glm::vec3(g, x < 8 ? g : 0.0f, g));
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(int(bytes[(4 * kW + x) * 4 + size_t(k)]), want[size_t(k)], 1) << x << " channel " << k;
    }
}

TEST_F(GlowGpu, DitherFollowsThePixelPattern) {
    auto src = scene([](uint32_t, uint32_t) { return glm::vec4(0.5f, 0.5f, 0.5f, 1.0f); });
    const auto plain = glow_to_bytes(src, lanes(0, 0, 0, 0));
    const auto dithered = glow_to_bytes(src, lanes(0, 0, 0, 1.0f));
    size_t differ = 0;
    // One divisor for each colour channel, so the three patterns differ.
    const double m[3] = {103, 71, 97};
    for (uint32_t y = 0; y < kH; ++y)
        for (uint32_t x = 0; x < kW; ++x)
            for (int k = 0; k < 3; ++k) {
                // Uses pixel centres. For pixel (0, 0) it is 85.5 + 115.5 = 201; divided by 103
                // the fraction is 0.95, by 97 it is 0.07.
                const double v = 171.0 * (x + 0.5) + 231.0 * (y + 0.5);
                const double f = v / m[k] - std::floor(v / m[k]);
                // This reduces to 127 + f, so a fraction above one half rounds to 128 and one
                // below to 127. At pixel (0, 0) red becomes 128 and blue 127.
                const double want = (0.5 + (f - 0.5) / 255.0) * 255.0;
                const size_t i = (size_t(y) * kW + x) * 4 + size_t(k);
                // The byte the offset rounds to, away from the ambiguous middle.
                if (std::abs(want - 127.5) > 0.1) {
                    ASSERT_EQ(int(dithered[i]), want > 127.5 ? 128 : 127) << x << "," << y << " channel " << k;
                }
                // Counts changes against the undithered frame, which is one flat value, so a
                // dither lane without effect cannot pass unnoticed.
                differ += dithered[i] != plain[i];
            }
    EXPECT_GT(differ, 0u);
}

TEST_F(GlowGpu, WarpedCombineCompilesAndLeavesAFlatFrameAlone) {
    // In a flat frame a shifted sample reads the same colour, so the bytes must stay near 0.3 ·
    // 255 and 0.9 · 255 whatever the phases are.
    auto src = scene([](uint32_t, uint32_t) { return glm::vec4(0.3f, 0.6f, 0.9f, 1.0f); });
    fg::Combine c = lanes(0, 0, 0, 0);
    // Also makes the helper request the warped pipeline, so its shader has to compile for this
    // test to pass.
    c.warp = true;
    c.wave = {0.25f, 0.75f, 0, 0};
    const auto bytes = glow_to_bytes(src, c);
    ASSERT_EQ(bytes.size(), size_t(kW) * kH * 4);
    for (size_t i = 0; i < bytes.size(); i += 4) {
        ASSERT_NEAR(int(bytes[i]), 77, 1);
        ASSERT_NEAR(int(bytes[i + 2]), 230, 1);
    }
}

// Claims by backdrops are rebuilt every frame: an empty backdrop or a named camera that does not
// render this frame claims nothing, and a claimed view gets no combine of its own.
TEST_F(GlowGpu, BackdropClaims) {
    World& main = app.world();
    // Entities come from the main world and serve as keys into the render world's maps, where no
    // components are needed.
    const Entity world_cam = main.spawn_empty(), ui_cam = main.spawn_empty(), idle_cam = main.spawn_empty();
    auto& views = *rw->res_mut<render::ExtractedViews>();
    auto& targets = *rw->res_mut<render::ViewTargets>();
    auto& ex = rw->init_resource<fg::ExtractedGlow>();
    auto add_view = [&](Entity e, render::Graph g) {
        render::ExtractedView v;
        v.camera = e;
        v.graph = g;
        v.viewport = {0, 0, 64, 36};
        views.views.push_back(v);
        render::ViewTarget t;
        t.main_fmt = gpu::Format::RGBA16F;
        t.main_tex = target(gpu::Format::RGBA16F, 64, 36);
        t.main_view = std::move(*dev->view(t.main_tex));
        t.size = {64, 36};
        targets.targets[e] = std::move(t);
    };
    // The update in the set-up may have left views of its own, which would join the ones added
    // here.
    views.views.clear();
    add_view(world_cam, render::Graph::Core3d);
    add_view(ui_cam, render::Graph::Core2d);
    ex.glow[world_cam] = fg::FfxGlow{};
    ex.glow[idle_cam] = fg::FfxGlow{};  // has a glow but is not rendering
    struct Case {
        std::optional<Entity> source;
        bool claimed;
    };
    // The rows run in order on the same render world. The last one follows a claimed frame, so it
    // shows that an old claim is dropped.
    for (const auto& c : {Case{std::nullopt, false}, Case{idle_cam, false}, Case{world_cam, true}, Case{std::nullopt, false}}) {
        ex.backdrop[ui_cam] = fg::FfxBackdrop{c.source};
        // Claims have to be built before the textures, because the next call reads them to decide
        // whether a view still gets its own combine.
        fg::prepare_backdrops(*rw);
        fg::prepare_textures(*rw);
        const auto& claims = rw->res<fg::FfxBackdropClaims>()->list;
        EXPECT_EQ(claims.size(), c.claimed ? 1u : 0u);
        const auto& vg = rw->res<fg::FfxGlowTextures>()->views.at(world_cam);
        EXPECT_EQ(vg.combine_format.has_value(), !c.claimed) << "a claimed view draws no combine of its own";
        // 64 by 36 divided by four; the 9 is just above the minimum of 8.
        EXPECT_EQ(vg.quarter, glm::uvec2(16, 9));
        const auto& bv = rw->res<fg::FfxBackdropViews>()->views.at(ui_cam);
        EXPECT_EQ(bv.source, c.source);
        EXPECT_EQ(bv.format, gpu::Format::RGBA16F);
    }
    // The interface camera has a backdrop but no glow entry, so no blur textures are made for it.
    EXPECT_FALSE(rw->res<fg::FfxGlowTextures>()->views.count(ui_cam)) << "no glow on the interface camera";
    views.views.clear();
    targets.targets.clear();
    ex.glow.clear();
    ex.backdrop.clear();
}

// A camera that leaves the engine's copy out writes its combine straight into the output, inside
// its viewport: the frame's first writer of that output clears it, a later one draws over what an
// earlier camera left (its copy out, or its own combine).
TEST_F(GlowGpu, DirectCombineClearsTheOutputOnlyAsItsFirstWriter) {
    quiet_controls();
    // Shared by the rows below, so each of them first repaints it red.
    auto out = target(gpu::Format::RGBA8Srgb);
    auto out_view = dev->view(out);
    ASSERT_TRUE(out_view);
    World& main = app.world();
    const Entity earlier = main.spawn_empty(), world_cam = main.spawn_empty();
    auto& views = *rw->res_mut<render::ExtractedViews>();
    auto& targets = *rw->res_mut<render::ViewTargets>();
    auto& ex = rw->init_resource<fg::ExtractedGlow>();
    struct Case {
        const char* what;
        std::optional<Camera::Output> earlier;  // a camera drawn before onto the same output
        bool earlier_glows;
        bool cleared;
    };
    // What counts is whether an earlier camera on this output writes to it. A copy out does, and
    // so does a skipped copy with a glow; a skipped copy without a glow writes nothing, so the
    // next writer still has to clear.
    for (const auto& c : {Case{"alone", std::nullopt, false, true}, Case{"after a copy out", Camera::Write, false, false},
                          Case{"after a direct combine", Camera::Skip, true, false},
                          Case{"after a camera that wrote nothing", Camera::Skip, false, true}}) {
        views.views.clear();
        targets.targets.clear();
        ex.glow.clear();
        {
            auto enc = dev->encoder();
            // Opaque red can be told from both outcomes: a clear turns red and alpha to 0, a load
            // leaves them at 255.
            gpu::ColorAttachment ca{&*out_view, nullptr, glm::vec4(1, 0, 0, 1)};
            auto pass = enc.begin_pass("fill", {&ca, 1});
            ASSERT_TRUE(pass);
            enc.end_pass(*pass);
        }
        auto add_view = [&](Entity e, Camera::Output output) {
            render::ExtractedView v;
            v.camera = e;
            v.graph = render::Graph::Core3d;
            // The viewport covers the left half only. The right half is out of the combine's reach
            // and so shows whether the whole output was cleared.
            v.viewport = {0, 0, kW / 2, kH};
            v.target_size = {kW, kH};
            v.output = output;
            views.views.push_back(v);
            render::ViewTarget t;
            t.main_fmt = gpu::Format::RGBA16F;
            t.main_tex = scene([](uint32_t, uint32_t) { return glm::vec4(0.5f, 0.5f, 0.5f, 1.0f); }, kW / 2, kH);
            t.main_view = std::move(*dev->view(t.main_tex));
            t.size = {kW / 2, kH};
            // A borrowed pointer to the local view, so the entry must be gone before this test
            // returns.
            t.output = &*out_view;
            t.out_fmt = gpu::Format::RGBA8Srgb;
            targets.targets[e] = std::move(t);
        };
        // Pushed ahead of the world camera, because the order of the list decides who is the first
        // writer.
        if (c.earlier) add_view(earlier, *c.earlier);
        if (c.earlier_glows) ex.glow[earlier] = fg::FfxGlow{1, fg::World};
        add_view(world_cam, Camera::Skip);
        ex.glow[world_cam] = fg::FfxGlow{1, fg::World};
        fg::prepare_backdrops(*rw);
        fg::prepare_textures(*rw);
        {
            auto enc = dev->encoder();
            // Only the world camera's glow is run. The earlier camera draws nothing here, so the
            // clear decision comes from the view list and its settings, and the red fill stands
            // for what that camera would have left.
            fg::run_glow(enc, views.views.back(), targets.targets.at(world_cam), *rw);
        }
        auto bytes = dev->queue().read_texture(out);
        ASSERT_TRUE(bytes);
        for (uint32_t y = 0; y < kH; ++y)
            for (uint32_t x = 0; x < kW; ++x) {
                const uint8_t* px = bytes->data() + (size_t(y) * kW + x) * 4;
                if (x < kW / 2) {
                    // With the weight at 0 the scene's flat 0.5 arrives as byte 128 in each of the
                    // rows.
                    ASSERT_NEAR(int(px[0]), 128, 1) << c.what << ": the combine fills the viewport";
                    continue;
                }
                // A clear leaves transparent black, so alpha is checked along with red.
                const int want_r = c.cleared ? 0 : 255, want_a = c.cleared ? 0 : 255;
                ASSERT_EQ(int(px[0]), want_r) << c.what << " at " << x << "," << y;
                ASSERT_EQ(int(px[3]), want_a) << c.what << " at " << x << "," << y;
            }
    }
    // The targets hold pointers to the output view, which is destroyed when this function ends.
    views.views.clear();
    targets.targets.clear();
    ex.glow.clear();
    rw->res_mut<fg::FfxGlowTextures>()->views.clear();
}

TEST_F(GlowGpu, BackdropWritesPremultipliedGammaAndLeavesDepthAlone) {
    // The world camera's frame and its (unused) blur.
    auto src = scene([](uint32_t, uint32_t) { return glm::vec4(0.8f, 0.4f, 0.2f, 0.5f); });
    auto src_view = dev->view(src);
    auto vg = fg::make_view_glow(*dev, {kW, kH});
    ASSERT_TRUE(src_view && vg);
    const Entity world_cam = app.world().spawn_empty(), ui_cam = app.world().spawn_empty();
    auto& targets = *rw->res_mut<render::ViewTargets>();
    render::ViewTarget src_target;
    src_target.main_fmt = gpu::Format::RGBA16F;
    // Only the view moves into the target. The texture stays in this function, so the entry is
    // erased at the end, before the texture goes away.
    src_target.main_view = std::move(*src_view);
    src_target.size = {kW, kH};
    targets.targets[world_cam] = std::move(src_target);
    // Registered by hand because the prepare step, which would normally make these textures, is
    // not run in this test.
    rw->init_resource<fg::FfxGlowTextures>().views[world_cam] = std::move(*vg);
    rw->init_resource<fg::ExtractedGlow>().glow[world_cam] = fg::FfxGlow{1, fg::World};
    quiet_controls();

    // The interface camera's own target: float colour and a depth buffer holding 0.7.
    render::ViewTarget ui;
    ui.main_fmt = gpu::Format::RGBA16F;
    ui.main_tex = target(gpu::Format::RGBA16F);
    ui.depth_tex = target(gpu::Format::Depth32F);
    ui.main_view = std::move(*dev->view(ui.main_tex));
    ui.depth_view = std::move(*dev->view(ui.depth_tex));
    ui.size = {kW, kH};
    // A main pass already began on them this frame, so the transparent pass loads them.
    ui.main_started = true;
    {
        auto enc = dev->encoder();
        gpu::ColorAttachment ca{&ui.main_view, nullptr, glm::vec4(0)};
        // 0.7 is neither end of the depth range, so a write or a fresh clear by the backdrop would
        // show.
        auto pass = enc.begin_pass("clear", {&ca, 1}, gpu::DepthAttachment{&ui.depth_view, 0.7f, true});
        ASSERT_TRUE(pass);
        enc.end_pass(*pass);
    }
    auto& pl = *rw->res_mut<fg::FfxGlowPipelines>();
    auto& cache = *rw->res_mut<gpu::PipelineCache>();
    fg::FfxBackdropView bv;
    bv.source = world_cam;
    bv.format = gpu::Format::RGBA16F;
    for (bool wave : {false, true})
        bv.combine[wave] = pl.combine.get(cache, {1u, gpu::Format::RGBA16F, true, wave}, fg::combine_desc);
    rw->init_resource<fg::FfxBackdropViews>().views[ui_cam] = bv;
    render::ExtractedView view;
    view.camera = ui_cam;
    view.graph = render::Graph::Core2d;
    view.viewport = {0, 0, kW, kH};
    {
        auto enc = dev->encoder();
        fg::run_transparent_2d(enc, view, ui, *rw);
    }
    // Checked before the pixels, so a shader that fails to build reports its own error and not
    // just a wrong colour.
    ASSERT_EQ(cache.state(bv.combine[0]), gpu::PipelineState::Ready) << cache.error(bv.combine[0]);
    for (const auto& px : halves(ui.main_tex)) {
        ASSERT_NEAR(px.r, 0.4f, 2e-3f);  // 0.8 · 0.5, not decoded
        ASSERT_NEAR(px.g, 0.2f, 2e-3f);
        ASSERT_NEAR(px.b, 0.1f, 2e-3f);
        ASSERT_NEAR(px.a, 0.5f, 2e-3f);
    }
    auto depth = dev->queue().read_texture(ui.depth_tex);
    ASSERT_TRUE(depth);
    for (size_t i = 0; i < depth->size(); i += 4) {
        float d;
        std::memcpy(&d, depth->data() + i, 4);
        ASSERT_FLOAT_EQ(d, 0.7f) << "the backdrop writes no depth";
    }
    // Without a source the pass draws only its items: the cleared colour stays.
    rw->res_mut<fg::FfxBackdropViews>()->views[ui_cam].source.reset();
    {
        auto enc = dev->encoder();
        // Clears away the colour of the first run; otherwise its alpha of 0.5 would still be
        // there.
        gpu::ColorAttachment ca{&ui.main_view, nullptr, glm::vec4(0)};
        auto pass = enc.begin_pass("clear", {&ca, 1});
        ASSERT_TRUE(pass);
        enc.end_pass(*pass);
        fg::run_transparent_2d(enc, view, ui, *rw);
    }
    for (const auto& px : halves(ui.main_tex)) ASSERT_EQ(px.a, 0.0f);
    // Drops the target's view of the scene texture while that texture still exists.
    targets.targets.erase(world_cam);
}

// The whole frame: a world camera's HDR frame holds gamma values (here its clear colour); the glow
// node glows and decodes them once after the main passes, so the sRGB picture holds the glowed
// gamma bytes (without the pass the encode would brighten 0.5 to 188).
TEST(GlowFrame, WorldCameraFrameReachesItsImageAsTheGammaBytes) {
    struct Shots {
        std::vector<Image> images;
    };
    App app;
    platform::Window desc = quarnel_fixtures::offscreen_window(16, 16);
    app.add_plugins(render::window_render_plugins(desc));
    quarnel_world::shaders::plugin(app);
    app.add_plugin(fg::FfxGlowPlugin{});
    app.init_resource<Shots>();
    // The first update comes before the spawns, so the check below can tell whether rendering
    // started at all.
    app.update();
    if (!app.world().res<render::RenderCaps>()) QUARNEL_NO_GPU("the render plug-in made none");
    World& w = app.world();
    Handle<Image> image = w.res_mut<Assets<Image>>()->add(Image::render_target(16, 8));
    Camera cam;
    cam.target = RenderTarget::to_image(image);
    cam.hdr = true;
    // Nothing is drawn, so this clear colour is the whole frame. Full blue is there to show the
    // clamp once the glow is added.
    cam.clear = glm::vec4(0.5f, 0.25f, 1.0f, 1.0f);
    w.spawn(cam, Camera3d{}, fg::FfxGlow{1, fg::World}, GlobalTransform{});
    Entity shot = w.spawn(Screenshot{RenderTarget::to_image(image)});
    // Attached before the frames run, so the capture cannot be missed.
    w.observe(shot, "keep", [](Trigger<ScreenshotCaptured> t, ResMut<Shots> s) { s->images.push_back(t.event().image); });
    // The capture may take several frames to arrive. The loop ends at the first image and gives up
    // after eight updates.
    for (int i = 0; i < 8 && w.res<Shots>()->images.empty(); ++i) app.update();
    ASSERT_EQ(w.res<Shots>()->images.size(), 1u);
    const Image& img = w.res<Shots>()->images[0];
    ASSERT_GE(img.data.size(), 4u);
    // Out of the world the weight is the glue table's first entry; the flat frame blurs to itself,
    // so each channel gains weight · value².
    const float w8 = fg::gain_for(false, std::nullopt, 0);
    // With the weight 0.3, red is 0.5 + 0.3 · 0.25 = 0.575, byte 147, and green is 0.25 + 0.3 ·
    // 0.0625 = 0.269, byte 69. Blue would reach 1.3 and is held at 255.
    EXPECT_EQ(int(img.data[0]), int(std::lround((0.5f + w8 * 0.25f) * 255.0f)));
    EXPECT_EQ(int(img.data[1]), int(std::lround((0.25f + w8 * 0.0625f) * 255.0f)));
    EXPECT_EQ(int(img.data[2]), 255);
}

}  // namespace
