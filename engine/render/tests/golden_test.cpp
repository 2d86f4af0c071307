// A tiny scene rendered into an image and read back: a textured lit quad with a half-transparent
// quad over its top half (3-D camera, left half of the image) and a 2-D quad (2-D camera, right half).
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/app/app.hpp"
#include "engine/assets/plugin.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/gpu/testing/gpu_required.hpp"
#include "engine/render/material.hpp"
#include "engine/render/plugin.hpp"
#include "engine/render/render_plugins.hpp"
#include "engine/scene/transform.hpp"
#include "tests/fixtures/offscreen_window.hpp"
#include "tests/fixtures/screenshots.hpp"

namespace engine::render {
namespace {

using Px = std::array<uint8_t, 4>;

using quarnel_fixtures::Shots;

TEST(GoldenImage, LitTexturedBlendedAnd2dQuads) {
    App app;
    platform::Window desc = quarnel_fixtures::offscreen_window(32, 32);
    app.add_plugins(window_render_plugins(desc));
    app.init_resource<Shots>();
    app.update();
    if (!app.world().res<RenderCaps>()) QUARNEL_NO_GPU("the render plug-in made none");
    World& w = app.world();

    // 2 × 2 texels: red, green / blue, white, sampled nearest.
    Image tex;
    tex.desc.w = tex.desc.h = 2;
    tex.desc.fmt = gpu::Format::RGBA8Srgb;
    tex.data = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    gpu::SamplerDesc nearest;
    nearest.mag_linear = nearest.min_linear = false;
    tex.sampler = nearest;
    tex.keep_cpu = false;
    Handle<Image> texture = w.res_mut<Assets<Image>>()->add(std::move(tex));
    Handle<Image> target = w.res_mut<Assets<Image>>()->add(Image::render_target(32, 16));

    auto& meshes = *w.res_mut<Assets<Mesh>>();
    Handle<Mesh> big = meshes.add(Mesh::quad(8, 8)), strip = meshes.add(Mesh::quad(8, 2)), square = meshes.add(Mesh::quad(8, 8));
    auto& mats = *w.res_mut<Assets<StandardMaterial>>();
    StandardMaterial lit;
    lit.base_color_texture = texture;
    Handle<StandardMaterial> lit_h = mats.add(lit);
    StandardMaterial veil;
    veil.base_color = glm::vec4(0, 0, 0, 0.5f);
    veil.alpha = AlphaMode::Blend;
    veil.unlit = true;
    Handle<StandardMaterial> veil_h = mats.add(veil);
    Handle<ColorMaterial> green = w.res_mut<Assets<ColorMaterial>>()->add(ColorMaterial{glm::vec4(0, 1, 0, 1), std::nullopt, AlphaMode::Blend});
    w.insert_resource(SceneLighting{{0, 0, 1}, {1, 1, 1}, {0, 0, 0}});

    // 3-D: 90° field of view from z = 2; the 8 × 8 quad at z = 0 fills the view, the veil at z = 1
    // covers its upper half.
    Camera c3;
    c3.target = RenderTarget::to_image(target);
    c3.viewport = Viewport{{0, 0}, {16, 16}};
    w.spawn(c3, Camera3d{}, Projection{Perspective{glm::half_pi<float>(), 1, 0.1f, 100}},
            GlobalTransform{glm::translate(glm::mat4(1), glm::vec3(0, 0, 2))});
    w.spawn(Mesh3d{big}, MeshMaterial3d<StandardMaterial>{lit_h}, GlobalTransform{});
    w.spawn(Mesh3d{strip}, MeshMaterial3d<StandardMaterial>{veil_h}, GlobalTransform{glm::translate(glm::mat4(1), glm::vec3(0, 1, 1))});
    // 2-D: a 16 × 16 pixel view; the 8 × 8 square sits in its middle.
    Camera c2;
    c2.order = 1;
    c2.target = RenderTarget::to_image(target);
    c2.viewport = Viewport{{16, 0}, {16, 16}};
    w.spawn(c2, Camera2d{}, GlobalTransform{});
    w.spawn(Mesh2d{square}, MeshMaterial2d<ColorMaterial>{green}, GlobalTransform{});

    Entity shot = w.spawn(Screenshot{RenderTarget::to_image(target)});
    w.observe(shot, "keep", [](Trigger<ScreenshotCaptured> t, ResMut<Shots> s) { s->images.push_back(t.event().image); });
    for (int i = 0; i < 6 && w.res<Shots>()->images.empty(); ++i) app.update();
    ASSERT_EQ(w.res<Shots>()->images.size(), 1u);
    const Image& img = w.res<Shots>()->images[0];
    ASSERT_EQ(img.data.size(), 32u * 16 * 4);
    auto px = [&](uint32_t x, uint32_t y) {
        size_t i = (size_t(y) * 32 + x) * 4;
        return Px{img.data[i], img.data[i + 1], img.data[i + 2], img.data[i + 3]};
    };
    struct Case {
        uint32_t x, y;
        Px want;
        int tol;
    };
    const Case cases[] = {
        {4, 12, {0, 0, 255, 255}, 0},      // texture, lower left: blue
        {12, 12, {255, 255, 255, 255}, 0}, // lower right: white
        {4, 4, {188, 0, 0, 255}, 2},       // red under the half-black veil (blended in linear light)
        {12, 4, {0, 188, 0, 255}, 2},      // green under the veil
        {24, 8, {0, 255, 0, 255}, 0},      // the 2-D square
        {17, 1, {0, 0, 0, 0}, 0},          // 2-D clear
    };
    for (const auto& c : cases) {
        Px got = px(c.x, c.y);
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(got[k], c.want[k], c.tol) << c.x << "," << c.y << " channel " << k;
    }
    EXPECT_TRUE(w.res<Assets<Image>>()->get(texture)->data.empty()) << "a GPU-only image gives up its pixels";
    for (const auto& e : app.render_app()->world().res_mut<RenderDevice>()->device.take_errors()) ADD_FAILURE() << "GL error: " << e;
}

}  // namespace
}  // namespace engine::render
