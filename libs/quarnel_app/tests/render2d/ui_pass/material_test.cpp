// The interface quad material on the software renderer, through the whole path: quads in the
// overlay lane become batches, are drawn by the player-UI camera with the quad material, and reach
// the window through the gamma decode. Each drawing mode is read back at the pixels that show it.
#include "quarnel_app/render2d/ui_pass/material.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/gpu/testing/gpu_required.hpp"
#include "engine/render/gpu/testing/test_window.hpp"
#include "engine/render/plugin.hpp"
#include "engine/render/render_plugins.hpp"
#include "quarnel_app/render2d/shaders/plugin.hpp"
#include "quarnel_app/render2d/ui_pass/plugin.hpp"
#include "quarnel_app/render2d/ui_pass/quad.hpp"
#include "quarnel_world/glow/ffx_glow.hpp"
#include "tests/fixtures/screenshots.hpp"

namespace render2d_ui_pass_material_test_file {

namespace {

using namespace engine;
namespace up = quarnel_app::ui_pass;
using Px = std::array<int, 4>;

constexpr uint32_t kSize = 50;

using quarnel_fixtures::Shots;

class UiQuadMaterialGpu : public ::testing::Test {
protected:
    // The window's scale factor override; none keeps the driver's own (1 on the headless one).
    virtual std::optional<float> scale() const { return std::nullopt; }
    void SetUp() override {
        platform::Window window = gpu::testing::test_window(kSize, kSize);
        window.scale_override = scale();
        app.add_plugins(render::window_render_plugins(window));
        quarnel_app::shaders::plugin(app);
        app.add_plugin(quarnel_world::ffx_glow::FfxGlowPlugin{});
        app.add_plugin(up::PlayerUiPlugin{});
        app.init_resource<Shots>();
        app.update();
        if (!app.world().res<render::RenderCaps>()) QUARNEL_NO_GPU("the render plug-in made none");
    }
    Handle<Image> image(uint32_t w, uint32_t h, std::vector<std::array<uint8_t, 4>> texels) {
        Image img = Image::solid(w, h, {0, 0, 0, 0});
        for (size_t i = 0; i < texels.size() && i * 4 + 3 < img.data.size(); ++i)
            for (int c = 0; c < 4; ++c) img.data[i * 4 + c] = texels[i][c];
        return app.world().res_mut<Assets<Image>>()->add(std::move(img));
    }
    Handle<Image> solid(std::array<uint8_t, 4> rgba) { return image(1, 1, {rgba}); }
    static up::UiQuad full(std::optional<Handle<Image>> texture) {
        up::UiQuad q;
        q.texture = std::move(texture);
        q.rect = {0, 0, float(kSize), float(kSize)};
        return q;
    }
    // Draws the quads (refilled every frame, as overlay writers do) and reads the window back.
    Image draw(std::vector<up::UiQuad> quads) {
        app.add_systems(Update, system("write_test_overlay", [quads](ResMut<up::UiQuads> q) { q->overlay = quads; }).in_set(up::UiQuadAppend));
        for (int i = 0; i < 3; ++i) app.update();
        Entity e = app.world().spawn(Screenshot::primary_window());
        app.world().observe(e, "keep", [](Trigger<ScreenshotCaptured> t, ResMut<Shots> s) { s->images.push_back(t.event().image); });
        for (int i = 0; i < 6 && app.world().res<Shots>()->images.empty(); ++i) app.update();
        auto& imgs = app.world().res<Shots>()->images;
        EXPECT_FALSE(imgs.empty()) << "no capture";
        return imgs.empty() ? Image{} : imgs.back();
    }
    static Px at(const Image& img, uint32_t x, uint32_t y) {
        const size_t i = (size_t(y) * img.desc.w + x) * 4;
        if (i + 3 >= img.data.size()) return {-1, -1, -1, -1};
        return {img.data[i], img.data[i + 1], img.data[i + 2], img.data[i + 3]};
    }
    static void expect_rgb(const Image& img, uint32_t x, uint32_t y, Px want, int tolerance = 3) {
        const Px got = at(img, x, y);
        for (int c = 0; c < 3; ++c)
            EXPECT_LE(std::abs(got[c] - want[c]), tolerance)
                << "pixel (" << x << ", " << y << ") channel " << c << ": got " << got[c] << ", want " << want[c];
    }

    App app;
};

TEST_F(UiQuadMaterialGpu, AnUntaggedQuadDrawsItsTextureUnchanged) {
    const Image shot = draw({full(solid({200, 100, 50, 255}))});
    expect_rgb(shot, 25, 25, {200, 100, 50});
}

TEST_F(UiQuadMaterialGpu, TheClampWindowHoldsTheTextureCoordinatesOnOneAxis) {
    // Left texel red, right texel green; clamped to u ≤ 0.25 the right side shows red too.
    const Handle<Image> two = image(2, 1, {{255, 0, 0, 255}, {0, 255, 0, 255}});
    up::UiQuad clamped = full(two);
    clamped.uv_clamp = glm::vec4(0.0f, 1.0f, 0.25f, 0.0f);  // u clamped, v left alone
    const Image shot = draw({clamped});
    expect_rgb(shot, 2, 25, {255, 0, 0});
    expect_rgb(shot, 47, 25, {255, 0, 0});
}

TEST_F(UiQuadMaterialGpu, DesaturateIgnoresTheTintColourButKeepsItsAlpha) {
    up::UiQuad q = full(solid({200, 100, 50, 255}));
    q.desaturate = true;
    q.color = {1, 0, 0, 0.5f};
    const Image shot = draw({q});
    // L = 0.299·200 + 0.587·100 + 0.114·50 = 124.2, at half coverage over black.
    expect_rgb(shot, 25, 25, {62, 62, 62});
}

TEST_F(UiQuadMaterialGpu, CircularCutsASoftEdgeHalfwayAtDistance049) {
    up::UiQuad q = full(std::nullopt);
    q.circular = true;
    const Image shot = draw({q});
    // Pixel (49, 24) has its centre at uv (0.99, 0.49): distance 0.4901 from the middle.
    expect_rgb(shot, 49, 24, {127, 127, 127}, 6);
    expect_rgb(shot, 25, 25, {255, 255, 255});
    expect_rgb(shot, 0, 0, {0, 0, 0});
}

TEST_F(UiQuadMaterialGpu, AMaskDrawsOnlyInsideItsRectangle) {
    up::UiQuad q = full(solid({0, 0, 255, 255}));
    // The mask image is opaque everywhere; its rectangle covers the left half only.
    q.mask = up::UiQuadMask{solid({255, 255, 255, 255}), {0, 0, 25, float(kSize)}};
    const Image shot = draw({q});
    expect_rgb(shot, 10, 25, {0, 0, 255});
    expect_rgb(shot, 40, 25, {0, 0, 0});
}

TEST_F(UiQuadMaterialGpu, TheAlphaTestAt224DiscardsBelowAndDrawsLinearColourAbove) {
    // Left quad alpha 0.8 (discarded), right quad alpha 0.9 (drawn opaque, linear colour).
    up::UiQuad low = full(solid({200, 200, 200, 204}));
    low.rect.max_x = 25;
    low.alpha_ref = 224.0f / 255.0f;
    up::UiQuad high = full(solid({200, 200, 200, 230}));
    high.rect.min_x = 25;
    high.alpha_ref = 224.0f / 255.0f;
    const Image shot = draw({low, high});
    expect_rgb(shot, 10, 25, {0, 0, 0});
    // The sampled texel is decoded once more: byte 200 → 0.578 → 0.293 → byte 75.
    expect_rgb(shot, 40, 25, {75, 75, 75});
}

TEST_F(UiQuadMaterialGpu, AdditiveQuadsBrightenWhatLiesBeneath) {
    up::UiQuad base = full(solid({100, 100, 100, 255}));
    base.z = 0;
    up::UiQuad add = full(solid({50, 50, 50, 128}));
    add.z = 1;
    add.additive = true;
    const Image shot = draw({base, add});
    expect_rgb(shot, 25, 25, {125, 125, 125});
}

TEST_F(UiQuadMaterialGpu, PremultipliedLightOverEmptyTexelsStillShows) {
    up::UiQuad q = full(solid({100, 0, 0, 0}));
    q.premultiplied = true;
    const Image shot = draw({q});
    expect_rgb(shot, 25, 25, {100, 0, 0});
}

// At twice the scale the interface has half as many logical pixels as the window has physical ones:
// a quad over the whole logical window covers every physical pixel, and its mask, given in logical
// pixels too, still cuts it at the logical half.
class UiQuadsAtTwiceTheScale : public UiQuadMaterialGpu {
protected:
    std::optional<float> scale() const override { return 2.0f; }
};

TEST_F(UiQuadsAtTwiceTheScale, AQuadInLogicalPixelsFillsThePhysicalWindowAndItsMaskLinesUp) {
    const float logical = kSize / 2.0f;
    up::UiQuad q = full(solid({0, 0, 255, 255}));
    q.rect = {0, 0, logical, logical};
    q.mask = up::UiQuadMask{solid({255, 255, 255, 255}), {0, 0, logical / 2, logical}};
    const Image shot = draw({q});
    expect_rgb(shot, 2, 2, {0, 0, 255});
    expect_rgb(shot, 20, 47, {0, 0, 255});
    expect_rgb(shot, 30, 25, {0, 0, 0});
}

}  // namespace
}  // namespace render2d_ui_pass_material_test_file
