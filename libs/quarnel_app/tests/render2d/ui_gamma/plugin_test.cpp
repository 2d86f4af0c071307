// The gamma pass in a running app: a camera in the engine's skip output mode with a lane reaches
// its target only through the decode, which follows the "gamma" setting from the next frame on;
// a camera without a lane gets no decode pipeline.
#include "quarnel_app/render2d/ui_gamma/plugin.hpp"

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/assets/plugin.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/gpu/testing/gpu_required.hpp"
#include "engine/render/plugin.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/render2d/shaders/plugin.hpp"
#include "quarnel_app/render2d/ui_gamma/gamma.hpp"
#include "quarnel_app/render2d/ui_gamma/node.hpp"
#include "tests/fixtures/screenshots.hpp"

namespace render2d_ui_gamma_plugin_test_file {

namespace {

using namespace engine;
using namespace engine::render;
namespace ug = quarnel_app::ui_gamma;

using quarnel_fixtures::Shots;

// Runs a real app with a 32 by 32 window and reads offscreen camera targets back through
// screenshots. SetUp adds the plug-ins and updates once, so the render resources exist before a
// test touches them. The test then spawns cameras, triggers a setting change and calls capture,
// which steps frames until an observer has pushed the picture into the shared Shots resource.
// Which cameras got a decode is read afterwards from the render app's own world, not from the main
// one.
class UiGammaFrame : public ::testing::Test {
protected:
    void SetUp() override {
        platform::WindowPlugin wp;
        wp.primary.physical = {32, 32};
        wp.primary.focused = false;
        wp.primary.present = platform::PresentMode::AutoNoVsync;
        app.add_plugin(std::move(wp));
        app.add_plugin(AssetPlugin{});
        app.add_plugin(RenderPlugin{});
        quarnel_app::shaders::plugin(app);
        app.add_plugin(ug::UiGammaPlugin{});
        app.init_resource<Shots>();
        app.update();
        if (!app.world().res<RenderCaps>()) QUARNEL_NO_GPU("the render plug-in made none");
    }
    // Spawns the screenshot request with an observer on that same entity, then updates at most
    // five times until Shots grows. The target is passed by value and moved into the request.
    Image capture(RenderTarget target) {
        Entity e = app.world().spawn(Screenshot{std::move(target)});
        app.world().observe(e, "keep", [](Trigger<ScreenshotCaptured> t, ResMut<Shots> s) { s->images.push_back(t.event().image); });
        // Growth is measured against this count, so a picture left by an earlier capture does not
        // end the wait.
        const size_t before = app.world().res<Shots>()->images.size();
        for (int i = 0; i < 5 && app.world().res<Shots>()->images.size() == before; ++i) app.update();
        auto& imgs = app.world().res_mut<Shots>()->images;
        EXPECT_GT(imgs.size(), before) << "no capture";
        return imgs.empty() ? Image{} : imgs.back();
    }

    App app;
};

TEST_F(UiGammaFrame, ASkipCameraReachesItsTargetThroughTheDecodeAtTheSetGamma) {
    Handle<Image> img = app.world().res_mut<Assets<Image>>()->add(Image::render_target(8, 8, gpu::Format::RGBA8Srgb));
    Camera cam;
    cam.target = RenderTarget::to_image(img);
    cam.clear = glm::vec4(0.5f, 0.0f, 1.0f, 0.5f);  // display values
    cam.output = Camera::Skip;
    // The lane starts at 1, where 0.5 would stay near byte 128, so the 64 expected below shows
    // that the new setting was used.
    const Entity ui = app.world().spawn(cam, Camera2d{}, Transform{}, GlobalTransform{}, ug::UiGammaLane{1.0f});
    Camera plain;
    // The second camera draws into an image of its own, so it cannot disturb the pixels under
    // test.
    plain.target = RenderTarget::to_image(app.world().res_mut<Assets<Image>>()->add(Image::render_target(8, 8, gpu::Format::RGBA8Srgb)));
    const Entity other = app.world().spawn(plain, Camera2d{}, Transform{}, GlobalTransform{});

    // Triggered before the first frame that holds these cameras; the updates inside capture then
    // have to pick the value up.
    app.world().trigger(quarnel_app::cvars::CvarChanged{"gamma", "1.000000", "2"});
    const Image shot = capture(RenderTarget::to_image(img));
    // Stops here on an empty image, for which the loop below would check no pixel and pass.
    ASSERT_EQ(shot.data.size(), 8u * 8 * 4);
    for (size_t i = 0; i < shot.data.size(); i += 4) {
        // 0.25 · 255 is 63.75, hence the tolerance of one; 0 and 1 are unchanged by any positive
        // power, so green and blue are compared exactly.
        ASSERT_NEAR(int(shot.data[i]), 64, 1) << "0.5 squared";
        ASSERT_EQ(int(shot.data[i + 1]), 0);
        ASSERT_EQ(int(shot.data[i + 2]), 255);
        ASSERT_NEAR(int(shot.data[i + 3]), 128, 1) << "alpha unchanged";
    }
    // The map is keyed by the main world's camera entities, so the ids returned by spawn can be
    // looked up directly.
    const auto* views = app.render_app()->world().res<ug::ViewUiGammaPipelines>();
    ASSERT_TRUE(views);
    EXPECT_TRUE(views->views.count(ui));
    EXPECT_FALSE(views->views.count(other)) << "no lane, no decode";
    EXPECT_TRUE(app.render_app()->world().res<RenderGraph>()->has_node(Graph::Core2d, ug::UiGammaLabel));
}

}  // namespace
}  // namespace render2d_ui_gamma_plugin_test_file
