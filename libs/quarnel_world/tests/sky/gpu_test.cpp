// The sky layers on the GPU over the fixture installation: the dome's horizon and everything below
// it is the fog colour and its zenith the first sky colour; a sun disc straddling the horizon draws
// nothing below it and brightens the sky above it; a glare adds its colour whatever lies behind;
// the world beyond the dome's radius still covers the sky.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/app/default_plugins.hpp"
#include "engine/assets/plugin.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/render/gpu/testing/gpu_required.hpp"
#include "engine/render/plugin.hpp"
#include "engine/render/render_plugins.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/clouds/layer.hpp"
#include "quarnel_world/sky/layers.hpp"
#include "quarnel_world/sky/plugin.hpp"
#include "quarnel_world/sun/plugin.hpp"
#include "quarnel_world/view.hpp"
#include "quarnel_world/world_plugins.hpp"
#include "tests/fixtures/installation/installation.hpp"
#include "tests/fixtures/memory_chain.hpp"
#include "tests/fixtures/offscreen_window.hpp"
#include "tests/fixtures/screenshots.hpp"

namespace {

using namespace engine;
using namespace engine::render;
using namespace quarnel_world;

constexpr uint32_t kSide = 17;  // odd, so the middle pixel looks along the camera's axis

using quarnel_fixtures::Shots;

struct GpuSky {
    GpuSky() {
        std::vector<std::pair<std::string, std::string>> vars{{"QUARNEL_CLOCK", "720"}, {"QUARNEL_NO_FFX", "1"}};
        for (const char* keep : {"CI", "QUARNEL_REQUIRE_GPU"})
            if (auto v = env::raw(keep)) vars.emplace_back(keep, *v);
        scoped.emplace(vars);
        for (auto& a : quarnel_fixtures::installation::archives()) chain.archive_files(a.name, a.files);
        platform::Window desc = quarnel_fixtures::offscreen_window(16, 16);
        app.insert_resource(quarnel_assets::WorldAssets::open(chain.shared()));
        app.add_plugins(default_plugins());
        app.add_plugins(window_render_plugins(desc));
        app.add_plugins(world_plugins::WorldPlugins());
        app.init_resource<Shots>();
        app.update();
        if (!app.world().res<RenderCaps>()) return;
        World& w = app.world();
        // Only the dome: the clouds and bodies of the lighting would cover what is measured.
        for (Entity e : sky::entities_with<clouds::CloudDome>(w)) w.despawn(e);
        for (Entity e : sky::entities_with<sun::SunSprite>(w)) w.despawn(e);
        for (Entity e : sky::entities_with<sun::MoonSprite>(w)) w.despawn(e);
        for (Entity e : sky::entities_with<sun::StarDome>(w)) w.despawn(e);
        target = w.res_mut<Assets<Image>>()->add(Image::render_target(kSide, kSide, gpu::Format::RGBA8Srgb));
        Camera cam;
        cam.target = RenderTarget::to_image(target);
        camera = w.spawn(cam, Camera3d{}, Projection{Perspective{glm::half_pi<float>(), 1, 0.1f, 200}}, Transform{},
                         GlobalTransform{}, view::WorldCamera{});
        // An opaque red square beyond the dome's radius (0.9 x 200) but inside the far clip: the sky
        // is pinned to the far plane, so the world in front of the clip still covers it.
        StandardMaterial red;
        red.base_color = glm::vec4(1, 0, 0, 1);
        red.unlit = true;
        red.fog = false;
        red.double_sided = true;
        red.cull_back = false;
        const Transform far{{-90.0f, 112.0f, -190.0f}};
        w.spawn(Mesh3d{w.res_mut<Assets<Mesh>>()->add(Mesh::quad(60, 60))},
                MeshMaterial3d<StandardMaterial>{w.res_mut<Assets<StandardMaterial>>()->add(red)}, far,
                GlobalTransform::from(far), Visibility::Inherited);
        for (int i = 0; i < 3; ++i) app.update();
        ready = true;
    }
    std::optional<Image> shot() {
        World& w = app.world();
        w.res_mut<Shots>()->images.clear();
        Entity e = w.spawn(Screenshot{RenderTarget::to_image(target)});
        w.observe(e, "keep", [](Trigger<ScreenshotCaptured> t, ResMut<Shots> s) { s->images.push_back(t.event().image); });
        for (int i = 0; i < 8 && w.res<Shots>()->images.empty(); ++i) app.update();
        if (w.res<Shots>()->images.empty()) return std::nullopt;
        return w.res<Shots>()->images[0];
    }
    sky::SkyColors colors() {
        World& w = app.world();
        const Entity dome = sky::entities_with<sky::Sky>(w).at(0);
        return w.res<Assets<sky::SkyMaterial>>()->get(w.get<MeshMaterial3d<sky::SkyMaterial>>(dome)->h)->ext.colors;
    }
    // A quad of the celestial material in front of the camera, spanning x0..x1 and y0..y1 at z.
    void body(float x0, float x1, float y0, float y1, float z, glm::vec4 colour, bool glare) {
        World& w = app.world();
        auto white = w.res_mut<Assets<Image>>()->add(Image::solid(2, 2, {255, 255, 255, 255}));
        sun::CelestialMaterial m;
        m.base.base_color = colour;
        m.base.base_color_texture = white;
        m.base.alpha = glare ? AlphaMode::Add : AlphaMode::Premultiplied;
        m.base.cutoff = 0;  // as the bodies of setup_sun have
        m.base.unlit = true;
        m.base.cull_back = false;
        m.base.double_sided = true;
        const auto dir_of = [&](float y) { return y / std::sqrt(y * y + z * z); };
        m.ext.fade = glare ? glm::vec4(0, 1, 1, 0) : glm::vec4(30, 1, 0, 1);
        m.ext.span = glm::vec4(dir_of(y0), dir_of(y1), 0, 0);
        auto mat = w.res_mut<Assets<sun::CelestialMaterial>>()->add(std::move(m));
        auto quad = w.res_mut<Assets<Mesh>>()->add(Mesh::quad(x1 - x0, y1 - y0));
        const Transform t{{(x0 + x1) * 0.5f, (y0 + y1) * 0.5f, z}};
        w.spawn(Mesh3d{quad}, MeshMaterial3d<sun::CelestialMaterial>{mat}, t, GlobalTransform::from(t), Visibility::Inherited);
    }

    std::optional<env::ScopedEnv> scoped;
    quarnel_fixtures::MemoryChain chain;
    App app;
    Handle<Image> target;
    Entity camera;
    bool ready = false;
};

std::array<int, 3> pixel(const Image& img, uint32_t x, uint32_t y) {
    const size_t at = (size_t(y) * img.desc.w + x) * 4;
    return {img.data[at], img.data[at + 1], img.data[at + 2]};
}
void expect_colour(std::array<int, 3> got, glm::vec3 want, const std::string& what) {
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[size_t(c)], want[c] * 255.0f, 1.0f) << what << " channel " << c;
}

TEST(SkyGpu, HorizonZenithDiscAndGlare) {
    GpuSky s;
    if (!s.ready) QUARNEL_NO_GPU("the render plug-in made none");
    const sky::SkyColors c = s.colors();
    ASSERT_NE(c, sky::SkyColors{}) << "the dome never took the lighting's colours";

    // Looking along the horizon: the middle row and everything below it is the fog colour.
    const auto level = s.shot();
    ASSERT_TRUE(level);
    for (uint32_t y = kSide / 2; y < kSide; ++y)
        for (uint32_t x : {0u, kSide / 2, kSide - 1}) expect_colour(pixel(*level, x, y), c.fog, "below the horizon");
    EXPECT_NE(pixel(*level, kSide / 2, 0), pixel(*level, kSide / 2, kSide - 1)) << "no gradient above the horizon";
    EXPECT_EQ(pixel(*level, 4, 3), (std::array<int, 3>{255, 0, 0})) << "the sky hid the world beyond its radius";

    // A white disc straddling the horizon on the left, a quarter-strength white glare on the right.
    s.body(-60, -8, -25, 25, -50, glm::vec4(1), false);
    s.body(8, 60, -25, 25, -50, glm::vec4(1, 1, 1, 0.25f), true);
    for (int i = 0; i < 2; ++i) s.app.update();
    const auto bodies = s.shot();
    ASSERT_TRUE(bodies);
    for (uint32_t y = kSide / 2 + 1; y < kSide - 3; ++y)
        expect_colour(pixel(*bodies, 2, y), c.fog, "the disc is cut at the horizon");
    for (uint32_t y = 4; y < kSide / 2; ++y) {
        const auto sky = pixel(*level, 2, y), disc = pixel(*bodies, 2, y);
        for (int ch = 0; ch < 3; ++ch) {
            if (sky[size_t(ch)] < 250) {
                EXPECT_GT(disc[size_t(ch)], sky[size_t(ch)]) << "the disc above the horizon, row " << y;
            }
        }
    }
    for (uint32_t y : {4u, kSide / 2, kSide - 5}) {
        const auto sky = pixel(*level, kSide - 3, y), glare = pixel(*bodies, kSide - 3, y);
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_NEAR(glare[size_t(ch)], std::min(255, sky[size_t(ch)] + 64), 2) << "the glare adds, row " << y;
    }

    // Looking straight up: the middle pixel is the zenith colour.
    World& w = s.app.world();
    const Transform up{glm::vec3(0), glm::angleAxis(glm::half_pi<float>(), glm::vec3(1, 0, 0))};
    *w.get_mut<Transform>(s.camera) = up;
    for (int i = 0; i < 2; ++i) s.app.update();
    const auto zenith = s.shot();
    ASSERT_TRUE(zenith);
    expect_colour(pixel(*zenith, kSide / 2, kSide / 2), c.sky0, "the zenith");
}

}  // namespace
