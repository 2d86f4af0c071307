// A frame of the program's interface image on the headless driver: the engine's node interface and
// the gamma pass over a default interface camera in skip output mode with a gamma-1 lane, the way
// the player-UI camera carries them, writing a 32 × 32 sRGB image that stands in for the window.
// Colours in these tests are stored bytes: a node colour is the linear value of its sRGB byte.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/assets/plugin.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/render/gpu/testing/gpu_required.hpp"
#include "engine/render/plugin.hpp"
#include "engine/render/render_plugins.hpp"
#include "engine/scene/transform.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/render.hpp"
#include "quarnel_app/render2d/shaders/plugin.hpp"
#include "quarnel_app/render2d/ui_gamma/gamma.hpp"
#include "quarnel_app/render2d/ui_gamma/plugin.hpp"
#include "tests/fixtures/offscreen_window.hpp"

namespace quarnel_app::ui_gamma_test {

using Px = std::array<uint8_t, 4>;

// The linear value whose sRGB encoding stores `byte`.
inline float linear_of(uint8_t byte) {
    const double c = byte / 255.0;
    return float(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
}
inline glm::vec4 stored(uint8_t r, uint8_t g, uint8_t b, float a = 1.0f) {
    return {linear_of(r), linear_of(g), linear_of(b), a};
}

// A pixel of the captured image and the colour it should have.
struct PixelCase {
    uint32_t x, y;
    Px want;
    const char* what;
};

struct Shots {
    std::vector<engine::Image> images;
};

class DisplayFrame : public ::testing::Test {
protected:
    static constexpr uint32_t kSide = 32;

    // Plug-ins a test adds besides the node drawing and the gamma pass.
    virtual void add_more_plugins() {}
    // The camera's clear colour, in display values.
    virtual glm::vec4 clear() const { return {0, 0, 0, 1}; }

    void SetUp() override {
        using namespace engine;
        app.add_plugins(render::window_render_plugins(quarnel_fixtures::offscreen_window(kSide, kSide)));
        shaders::plugin(app);
        app.add_plugin(UiRenderPlugin{});
        app.add_plugin(ui_gamma::UiGammaPlugin{});
        add_more_plugins();
        app.init_resource<Shots>();
        app.update();
        if (!app.world().res<render::RenderCaps>()) QUARNEL_NO_GPU("the render plug-in made none");
        target = app.world().res_mut<Assets<Image>>()->add(Image::render_target(kSide, kSide, gpu::Format::RGBA8Srgb));
        Camera cam;
        cam.target = RenderTarget::to_image(target);
        cam.clear = clear();
        cam.output = Camera::Skip;
        app.world().spawn(cam, Camera2d{}, IsDefaultUiCamera{}, Transform{}, GlobalTransform{}, ui_gamma::UiGammaLane{1.0f});
    }

    static engine::ComputedNode at(glm::vec2 pos, glm::vec2 size, uint32_t stack = 0) {
        engine::ComputedNode n;
        n.position = pos;
        n.size = size;
        n.stack_index = stack;
        return n;
    }
    // An sRGB image of w × h stored texels, rows top first, sampled nearest.
    engine::Handle<engine::Image> texture(uint32_t w, uint32_t h, const std::vector<Px>& texels) {
        engine::Image img;
        img.desc.w = w;
        img.desc.h = h;
        img.desc.fmt = engine::gpu::Format::RGBA8Srgb;
        for (const Px& p : texels) img.data.insert(img.data.end(), p.begin(), p.end());
        engine::gpu::SamplerDesc s;
        s.mag_linear = s.min_linear = false;
        img.sampler = s;
        return app.world().res_mut<engine::Assets<engine::Image>>()->add(std::move(img));
    }
    // Runs frames until a capture of the image arrives.
    engine::Image capture() {
        using namespace engine;
        World& w = app.world();
        w.res_mut<Shots>()->images.clear();
        Entity shot = w.spawn(Screenshot{RenderTarget::to_image(target)});
        w.observe(shot, "keep", [](Trigger<ScreenshotCaptured> t, ResMut<Shots> s) { s->images.push_back(t.event().image); });
        for (int i = 0; i < 6 && w.res<Shots>()->images.empty(); ++i) app.update();
        if (w.res<Shots>()->images.empty()) {
            ADD_FAILURE() << "no capture";
            return {};
        }
        for (const auto& e : app.render_app()->world().res_mut<render::RenderDevice>()->device.take_errors())
            ADD_FAILURE() << "GL error: " << e;
        return w.res<Shots>()->images.back();
    }
    static Px px(const engine::Image& img, uint32_t x, uint32_t y) {
        const size_t i = (size_t(y) * img.desc.w + x) * 4;
        if (i + 4 > img.data.size()) return {0, 0, 0, 0};
        return {img.data[i], img.data[i + 1], img.data[i + 2], img.data[i + 3]};
    }
    // Each case's pixel within one step a channel.
    static void expect_pixels(const engine::Image& img, std::span<const PixelCase> cases) {
        for (const PixelCase& c : cases) {
            const Px got = px(img, c.x, c.y);
            for (int k = 0; k < 4; ++k) EXPECT_NEAR(got[k], c.want[k], 1) << c.what << " channel " << k;
        }
    }

    engine::App app;
    engine::Handle<engine::Image> target;
};

}  // namespace quarnel_app::ui_gamma_test
