// The overlay projection's bounds (edges inside, a half pixel past them outside, nothing behind the
// camera) and the player-UI camera and white image the plug-in makes at start-up.
#include "quarnel_app/render2d/ui_pass/camera.hpp"

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/assets/plugin.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_app/render2d/ui_gamma/gamma.hpp"
#include "quarnel_app/render2d/ui_pass/plugin.hpp"
#include "quarnel_world/glow/ffx_glow.hpp"

namespace render2d_ui_pass_camera_test_file {

namespace {

using namespace engine;
namespace up = quarnel_app::ui_pass;

// Checks project_overlay, which maps a world point to a pixel or to nothing, and then what the
// player-UI plug-in creates at start-up. The projection tests are plain calls with a camera, a
// transform, a point and a 100 by 50 viewport. The plug-in test runs one update of a small app and
// inspects the main world through a query and the image assets.
TEST(ProjectOverlay, KeepsPointsInsideTheViewportEdgesIncluded) {
    // An orthographic camera 100 × 50 units wide at the origin looking down -z: one unit per pixel.
    Projection ortho{Ortho{glm::vec2(100, 50), -1000, 1000}};
    // A perspective camera is needed for the point behind the viewer, since the orthographic range
    // above reaches 1000 units in both directions.
    Projection persp{Perspective{1.0f, 2.0f, 0.1f, 1000}};
    const GlobalTransform at_origin{};
    struct Case {
        const char* what;
        const Projection* projection;
        glm::vec3 world;
        std::optional<glm::vec2> want;
    };
    // For the orthographic camera the pixel is (50 + x, 25 − y), so (−50, 25) maps to (0, 0). A
    // point at x = 50.5 would land on 100.5, past the width of 100, and gives nothing.
    const Case cases[] = {
        {"centre", &ortho, {0, 0, 0}, glm::vec2(50, 25)},
        {"right edge", &ortho, {50, 0, 0}, glm::vec2(100, 25)},
        {"bottom edge", &ortho, {0, -25, 0}, glm::vec2(50, 50)},
        {"top-left corner", &ortho, {-50, 25, 0}, glm::vec2(0, 0)},
        {"half a pixel past the right edge", &ortho, {50.5f, 0, 0}, std::nullopt},
        {"above the top", &ortho, {0, 26, 0}, std::nullopt},
        {"in front", &persp, {0, 0, -10}, glm::vec2(50, 25)},
        {"behind the camera", &persp, {0, 0, 10}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto got = up::project_overlay(*c.projection, at_origin, c.world, 100, 50);
        // A mismatch ends the test here, so the expected value is only read when there is one.
        ASSERT_EQ(got.has_value(), c.want.has_value());
        if (got) {
            EXPECT_NEAR(got->x, c.want->x, 1e-3f);
            EXPECT_NEAR(got->y, c.want->y, 1e-3f);
        }
    }
}

TEST(ProjectOverlay, FollowsTheCameraTransform) {
    Projection ortho{Ortho{glm::vec2(100, 50), -1000, 1000}};
    const GlobalTransform moved = GlobalTransform::from(Transform::from_xyz(50, 0, 0));
    const auto got = up::project_overlay(ortho, moved, {50, 0, 0}, 100, 50);
    ASSERT_TRUE(got);
    EXPECT_NEAR(got->x, 50, 1e-3f);
    // With the camera at x = 50 the view spans 0 to 100, so −1 falls one pixel outside; a camera
    // left at the origin would still show it.
    EXPECT_FALSE(up::project_overlay(ortho, moved, {-1, 0, 0}, 100, 50));
}

TEST(PlayerUiPlugin, StartUpMakesTheCameraAndTheWhiteImage) {
    App app;
    app.add_plugin(AssetPlugin{});
    // The image and mesh stores are registered by hand, as this app adds no render plug-in that
    // could do it.
    init_asset<Image>(app);
    init_asset<Mesh>(app);
    app.add_plugin(up::PlayerUiPlugin{});
    app.update();

    int cameras = 0;
    // The query demands the full set of components, so a camera lacking one is not visited and
    // shows up as a wrong count after the loop.
    for (auto [cam, name, layers, lane, backdrop] :
         app.world().query<const Camera&, const Name&, const RenderLayers&, const quarnel_app::ui_gamma::UiGammaLane&,
                           const quarnel_world::ffx_glow::FfxBackdrop&, With<up::PlayerUiCamera>, With<Camera2d>>()) {
        ++cameras;
        EXPECT_EQ(name.v, "player-UI camera");
        EXPECT_EQ(cam.order, 1);
        EXPECT_TRUE(cam.active);
        EXPECT_EQ(cam.output, Camera::Skip);
        ASSERT_TRUE(cam.clear);
        // The clear has zero alpha as well as zero colour, so untouched pixels carry no coverage.
        EXPECT_EQ(*cam.clear, glm::vec4(0));
        EXPECT_EQ(cam.msaa, 1u);
        EXPECT_EQ(layers, up::ui_render_layers());
        // The lane starts at 1, which leaves display values as they are until a gamma setting
        // arrives.
        EXPECT_EQ(lane.gamma, 1.0f);
        EXPECT_FALSE(backdrop.source);
    }
    EXPECT_EQ(cameras, 1);

    const auto* white = app.world().res<up::UiWhiteTexture>();
    // The resource holds only a handle; the image itself has to be looked up in the asset store.
    ASSERT_TRUE(white);
    const Image* img = app.world().res<Assets<Image>>()->get(white->handle);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->size(), glm::uvec2(1, 1));
    EXPECT_EQ(img->desc.fmt, gpu::Format::RGBA8Srgb);
    EXPECT_FALSE(img->keep_cpu);
}

}  // namespace
}  // namespace render2d_ui_pass_camera_test_file
