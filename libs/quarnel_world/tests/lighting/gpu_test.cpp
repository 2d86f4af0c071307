// The world group's light buffer on the GPU: at two fixed QUARNEL_CLOCK minutes over the fixture
// installation, a shader bound like every world material reads the uploaded ambient row, and the
// world camera clears to the fog colour; the two times of day give the two pictures the tables say.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/app/default_plugins.hpp"
#include "engine/assets/plugin.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/render/extended_material.hpp"
#include "engine/render/gpu/testing/gpu_required.hpp"
#include "engine/render/plugin.hpp"
#include "engine/render/render_plugins.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/lighting/time_of_day.hpp"
#include "quarnel_world/view.hpp"
#include "quarnel_world/world_plugins.hpp"
#include "tests/fixtures/installation/installation.hpp"
#include "tests/fixtures/memory_chain.hpp"
#include "tests/fixtures/offscreen_window.hpp"
#include "tests/fixtures/screenshots.hpp"

namespace {

using namespace engine;
using namespace engine::render;

const std::string kAmbient = R"(#version 450 core
#ifdef FRAGMENT
layout(location = 0) out vec4 out_color;
layout(std430, binding = 6) readonly buffer GameLight { vec4 rows[]; } game_light;
void main() { out_color = vec4(game_light.rows[0].rgb, 1.0); }
#endif
)";

struct AmbientRow {
    static std::string fragment() { return "embedded://test/ambient_row.glsl"; }
    std::vector<uint8_t> uniform() const { return std::vector<uint8_t>(16, 0); }
    using Key = bool;
    Key key() const { return false; }
    static void specialize(gpu::PipelineDesc&, const gpu::VertexLayout&, const bool&) {}
    std::vector<std::pair<uint32_t, Handle<Image>>> textures() const { return {}; }
};

using quarnel_fixtures::Shots;

struct Picture {
    std::optional<Image> image;
    quarnel_world::lighting::GameLighting lighting;
    std::string no_gpu;
};

Picture picture_at(std::string_view minute) {
    // Without the glow, so the (sRGB) target holds the lit colour itself after the one decode.
    std::vector<std::pair<std::string, std::string>> vars{{"QUARNEL_CLOCK", std::string(minute)}, {"QUARNEL_NO_FFX", "1"}};
    for (const char* keep : {"CI", "QUARNEL_REQUIRE_GPU"})
        if (auto v = env::raw(keep)) vars.emplace_back(keep, *v);
    env::ScopedEnv env(vars);
    quarnel_fixtures::MemoryChain chain;
    for (auto& a : quarnel_fixtures::installation::archives()) chain.archive_files(a.name, a.files);
    App app;
    platform::Window desc = quarnel_fixtures::offscreen_window(16, 16);
    app.insert_resource(quarnel_assets::WorldAssets::open(chain.shared()));
    app.add_plugins(default_plugins());
    app.add_plugins(window_render_plugins(desc));
    app.add_plugin(ExtendedMaterialPlugin<AmbientRow>{});
    app.add_plugins(quarnel_world::world_plugins::WorldPlugins());
    app.init_resource<Shots>();
    app.update();
    Picture out;
    if (!app.world().res<RenderCaps>()) {
        out.no_gpu = "the render plug-in made none";
        return out;
    }
    World& w = app.world();
    w.res_mut<AssetServer>()->embed(AmbientRow::fragment(), {reinterpret_cast<const uint8_t*>(kAmbient.data()), kAmbient.size()});
    Handle<Image> image = w.res_mut<Assets<Image>>()->add(Image::render_target(16, 8, gpu::Format::RGBA8Srgb));
    Handle<Mesh> quad = w.res_mut<Assets<Mesh>>()->add(Mesh::quad(4, 2));  // the middle half of the view
    auto mat = w.res_mut<Assets<ExtendedMaterial<AmbientRow>>>()->add({StandardMaterial{}, AmbientRow{}});
    Camera cam;
    cam.target = RenderTarget::to_image(image);
    const Transform eye{{0, 0, 2}};
    w.spawn(cam, Camera3d{}, Projection{Perspective{glm::half_pi<float>(), 2, 0.1f, 100}}, eye, GlobalTransform::from(eye),
            quarnel_world::view::WorldCamera{});
    w.spawn(Mesh3d{quad}, MeshMaterial3d<ExtendedMaterial<AmbientRow>>{mat}, Transform{}, GlobalTransform{});
    for (int i = 0; i < 3; ++i) app.update();  // the lighting settles and the camera takes the fog colour
    Entity shot = w.spawn(Screenshot{RenderTarget::to_image(image)});
    w.observe(shot, "keep", [](Trigger<ScreenshotCaptured> t, ResMut<Shots> s) { s->images.push_back(t.event().image); });
    for (int i = 0; i < 6 && w.res<Shots>()->images.empty(); ++i) app.update();
    if (!w.res<Shots>()->images.empty()) out.image = w.res<Shots>()->images[0];
    out.lighting = *w.res<quarnel_world::lighting::GameLighting>();
    return out;
}

std::array<int, 3> pixel(const Image& img, uint32_t x, uint32_t y) {
    const size_t at = (size_t(y) * img.desc.w + x) * 4;
    return {img.data[at], img.data[at + 1], img.data[at + 2]};
}
// Within one step of the colour: drivers may round or truncate on the way to 8 bits.
void expect_colour(std::array<int, 3> got, glm::vec3 want, const char* what) {
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[size_t(c)], want[c] * 255.0f, 1.0f) << what << " channel " << c;
}

TEST(LightingGpu, TwoTimesOfDayPaintTheTablesColours) {
    const Picture noon = picture_at("720"), midnight = picture_at("0");
    if (!noon.no_gpu.empty()) QUARNEL_NO_GPU(noon.no_gpu);
    ASSERT_TRUE(noon.image && midnight.image);
    for (const Picture* p : {&noon, &midnight}) {
        expect_colour(pixel(*p->image, 8, 4), p->lighting.ambient, "the ambient row");
        // Below the horizon the sky dome paints the fog colour, the same as the clear colour.
        expect_colour(pixel(*p->image, 0, 7), p->lighting.fog_color, "the fog below the horizon");
    }
    EXPECT_NE(pixel(*noon.image, 8, 4), pixel(*midnight.image, 8, 4));
    EXPECT_NE(pixel(*noon.image, 0, 7), pixel(*midnight.image, 0, 7));
}

}  // namespace
