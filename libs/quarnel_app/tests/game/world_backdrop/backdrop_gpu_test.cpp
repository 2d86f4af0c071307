// The world backdrop on the headless driver: a world camera whose picture encodes each of its own
// pixel's column and row in red and green, drawn beneath a full-size interface with one white
// line a pixel wide. At render scale 1 the window shows the world pixel for pixel; after the
// "renderScale" setting changes to 0.5 the world is rendered at half the window's size and
// stretched over the whole window, while the interface line stays one sharp window pixel wide.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <glm/gtc/constants.hpp>

#include "engine/app/app.hpp"
#include "engine/app/default_plugins.hpp"
#include "engine/assets/plugin.hpp"
#include "engine/core/env.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/render/extended_material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/plugin.hpp"
#include "engine/render/render_plugins.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/render2d/shaders/plugin.hpp"
#include "quarnel_app/tests/game/golden_picture.hpp"
#include "quarnel_app/render2d/ui_pass/plugin.hpp"
#include "quarnel_app/render2d/ui_pass/quad.hpp"
#include "quarnel_app/game/world_backdrop/plugin.hpp"
#include "quarnel_world/glow/ffx_glow.hpp"
#include "quarnel_world/shaders.hpp"
#include "quarnel_world/view.hpp"
#include "tests/fixtures/offscreen_window.hpp"

namespace quarnel_app::world_backdrop {
namespace {

constexpr uint32_t kW = 200, kH = 120;
constexpr uint32_t kLineX = 101;  // odd: a half-size world has no pixel edge here

// The world's picture: red is the pixel's column, green its row, in 1/255 steps (the backdrop
// pass takes the world's values as display values, so the window stores them as bytes).
const std::string kCoordinates = R"(#version 450 core
#ifdef FRAGMENT
layout(location = 0) out vec4 out_color;
void main() { out_color = vec4(floor(gl_FragCoord.xy) / 255.0, 0.5, 1.0); }
#endif
)";

struct Coordinates {
    static std::string fragment() { return "embedded://test/backdrop_coordinates.glsl"; }
    std::vector<uint8_t> uniform() const { return std::vector<uint8_t>(16, 0); }
    using Key = bool;
    Key key() const { return false; }
    static void specialize(engine::gpu::PipelineDesc&, const engine::gpu::VertexLayout&, const bool&) {}
    std::vector<std::pair<uint32_t, engine::Handle<engine::Image>>> textures() const { return {}; }
};

void append_line(engine::ResMut<ui_pass::UiQuads> quads) {
    ui_pass::UiQuad line;
    line.rect = {float(kLineX), 0, float(kLineX + 1), float(kH)};
    line.color = {1, 1, 1, 1};
    line.z = 1;
    quads.edit().overlay.push_back(line);
}

// The world column (or row) a window pixel shows at a render scale: the window pixel's centre in
// the backdrop's pixels, less the half pixel of the backdrop's own centres, kept inside the image.
double world_coordinate(uint32_t window_pixel, double scale, uint32_t backdrop_side) {
    const double at = (window_pixel + 0.5) * scale - 0.5;
    return std::clamp(at, 0.0, double(backdrop_side - 1));
}

class BackdropGpu : public ::testing::Test {
protected:
    void SetUp() override {
        using namespace engine;
        auto vars = testing::golden::gpu_passthrough();
        vars.emplace_back("QUARNEL_NO_FFX", "1");  // the world's values reach the window without glow
        env_.emplace(vars);
        app.add_plugins(default_plugins());
        app.add_plugins(render::window_render_plugins(quarnel_fixtures::offscreen_window(kW, kH)));
        shaders::plugin(app);
        quarnel_world::shaders::plugin(app);  // the glow's combine draws the backdrop
        app.add_plugin(ui_pass::PlayerUiPlugin{});
        app.add_plugin(quarnel_world::ffx_glow::FfxGlowPlugin{});
        app.add_plugin(ExtendedMaterialPlugin<Coordinates>{});
        app.add_plugin(WorldBackdropPlugin{});
        app.add_systems(Update, system<&append_line>("backdrop_gpu::append_line").in_set(ui_pass::UiQuadAppend));
        app.update();
        if (!app.world().res<render::RenderCaps>()) return;
        World& w = app.world();
        w.res_mut<AssetServer>()->embed(Coordinates::fragment(),
                                        {reinterpret_cast<const uint8_t*>(kCoordinates.data()), kCoordinates.size()});
        Camera cam;
        cam.hdr = true;
        const Transform eye{{0, 0, 2}};
        world_camera = w.spawn(cam, Camera3d{}, Projection{Perspective{glm::half_pi<float>(), 1, 0.1f, 100}}, eye,
                               GlobalTransform::from(eye), quarnel_world::view::WorldCamera{},
                               quarnel_world::ffx_glow::FfxGlow{0, quarnel_world::ffx_glow::Plain});
        // Far wider than the view: every world pixel is the quad's.
        const Handle<Mesh> quad = w.res_mut<Assets<Mesh>>()->add(Mesh::quad(40, 40));
        auto material = w.res_mut<Assets<ExtendedMaterial<Coordinates>>>()->add({StandardMaterial{}, Coordinates{}});
        w.spawn(Mesh3d{quad}, MeshMaterial3d<ExtendedMaterial<Coordinates>>{material}, Transform{}, GlobalTransform{},
                Visibility::Inherited, InheritedVisibility{true}, ViewVisibility{});
    }
    bool has_gpu() { return app.world().res<engine::render::RenderCaps>() != nullptr; }

    std::optional<testing::golden::Picture> shoot() {
        for (int i = 0; i < 3; ++i) app.update();
        auto shot = testing::golden::capture_primary(app, 8);
        if (!shot) return std::nullopt;
        return testing::golden::rgb_of(*shot);
    }

    // Every pixel of a row and a column against the world coordinate it should show, and the
    // interface line sharp between two world pixels.
    void expect_world_at(const testing::golden::Picture& p, double scale, const char* what) {
        const glm::uvec2 side = app.world().res<WorldBackdrop>()->size;
        constexpr uint32_t kRow = 37, kColumn = 53;
        for (uint32_t x = 0; x < kW; ++x) {
            if (x == kLineX) continue;
            EXPECT_NEAR(testing::golden::pixel(p, x, kRow)[0], world_coordinate(x, scale, side.x), 1.0) << what << ", column " << x;
        }
        for (uint32_t y = 0; y < kH; ++y)
            EXPECT_NEAR(testing::golden::pixel(p, kColumn, y)[1], world_coordinate(y, scale, side.y), 1.0) << what << ", row " << y;
        for (uint32_t k = 0; k < 3; ++k) EXPECT_GE(testing::golden::pixel(p, kLineX, kRow)[k], 250) << what << ": the line";
        EXPECT_NEAR(testing::golden::pixel(p, kLineX - 1, kRow)[2], 128, 2) << what << ": the world left of the line";
        EXPECT_NEAR(testing::golden::pixel(p, kLineX + 1, kRow)[2], 128, 2) << what << ": the world right of the line";
    }

    std::optional<engine::env::ScopedEnv> env_;
    engine::App app;
    engine::Entity world_camera;
};

TEST_F(BackdropGpu, HalfScaleWorldFillsTheWindowUnderAFullSizeInterface) {
    ASSERT_TRUE(has_gpu()) << "the render plug-in made no GL device";
    const auto whole = shoot();
    ASSERT_TRUE(whole) << "no capture at scale 1";
    EXPECT_EQ(app.world().res<WorldBackdrop>()->size, glm::uvec2(kW, kH));
    expect_world_at(*whole, 1.0, "scale 1");

    app.world().trigger(cvars::CvarChanged{"renderScale", "1", "0.5"});
    const auto half = shoot();
    ASSERT_TRUE(half) << "no capture at scale 0.5";
    EXPECT_EQ(app.world().res<WorldBackdrop>()->size, glm::uvec2(kW / 2, kH / 2));
    const engine::Camera& cam = *app.world().get<engine::Camera>(world_camera);
    EXPECT_EQ(cam.target.image.id(), app.world().res<WorldBackdrop>()->image.id());
    EXPECT_FLOAT_EQ(cam.mip_bias, -1.0f);
    expect_world_at(*half, 0.5, "scale 0.5");
}

}  // namespace
}  // namespace quarnel_app::world_backdrop
