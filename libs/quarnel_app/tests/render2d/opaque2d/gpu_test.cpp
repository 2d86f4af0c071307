// The skip-empty 2-D opaque node on the software renderer: a 2-D camera with only transparent items
// begins no opaque pass and its targets are cleared by the transparent pass (the engine's and the
// glow's), while opaque and alpha-mask items are still drawn, both in one pass, inside the camera's
// viewport, and a failed draw is logged without stopping the pass. Which passes ran is read from
// the recorded GPU pass times.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/app/sub_app.hpp"
#include "engine/core/log.hpp"
#include "engine/assets/server.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/diagnostics.hpp"
#include "engine/render/gpu/testing/gpu_required.hpp"
#include "engine/render/gpu/testing/test_window.hpp"
#include "engine/render/plugin.hpp"
#include "engine/render/render_plugins.hpp"
#include "engine/render/shaders/shaders.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/render2d/opaque2d/plugin.hpp"
#include "quarnel_world/glow/ffx_glow.hpp"

namespace quarnel_app::opaque2d {
namespace {

using namespace engine;
using namespace engine::render;
using Px = std::array<uint8_t, 4>;

// A full-screen triangle in one colour; the strip variant keeps only the two leftmost columns.
constexpr const char* kGreen = R"(
#ifdef FRAGMENT
layout(location = 0) out vec4 out_color;
void main() { out_color = vec4(0.0, 1.0, 0.0, 1.0); }
#endif
)";
constexpr const char* kBlueStrip = R"(
#ifdef FRAGMENT
layout(location = 0) out vec4 out_color;
void main() {
    if (gl_FragCoord.x >= 2.0) discard;
    out_color = vec4(0.0, 0.0, 1.0, 1.0);
}
#endif
)";

constexpr const char* kOpaquePass = "render/main_opaque_pass_2d/elapsed_gpu";
constexpr const char* kTransparentPass = "render/main_transparent_pass_2d/elapsed_gpu";

struct Shots {
    std::vector<Image> images;
};

// Per phase, the shader of the one full-screen item queued into it every frame (none: no item).
struct Items {
    const char* opaque = nullptr;
    const char* mask = nullptr;
    const char* transparent = nullptr;
    bool opaque_fails = false;  // the opaque item's draw function draws nothing and fails
};

// One app with a 16 × 16 window, the pass times recorded, optionally the glow plug-in (whose node
// replaces the engine's 2-D transparent pass), and the node under test.
struct Rig {
    enum class Start { Ready, NoGpu, NoTimerQueries };

    Start start(Items items, bool glow) {
        app.add_plugins(window_render_plugins(gpu::testing::test_window(16, 16)));
        app.add_plugin(RenderDiagnosticsPlugin{});
        if (glow) app.add_plugin(quarnel_world::ffx_glow::FfxGlowPlugin{});
        app.add_plugin(SkipEmptyOpaque2dPlugin{});
        app.init_resource<Shots>();
        app.update();
        auto* caps = app.world().res<RenderCaps>();
        if (!caps) return Start::NoGpu;
        if (!caps->info.timestamps) return Start::NoTimerQueries;
        auto* server = app.world().res_mut<AssetServer>();
        server->embed("embedded://test/green.glsl", {reinterpret_cast<const uint8_t*>(kGreen), strlen(kGreen)});
        server->embed("embedded://test/blue_strip.glsl", {reinterpret_cast<const uint8_t*>(kBlueStrip), strlen(kBlueStrip)});
        World& rw = app.render_app()->world();
        const uint32_t fn = rw.res_mut<Phases>()->add_draw_fn(Phase::Opaque2d, [](gpu::RenderPass& pass, const PhaseItem&, const ExtractedView&, World&) {
            pass.draw(3);
            return true;
        });
        const uint32_t failing = rw.res_mut<Phases>()->add_draw_fn(Phase::Opaque2d, [](gpu::RenderPass&, const PhaseItem&, const ExtractedView&, World&) {
            return false;
        });
        app.render_app()->add_systems(Render, system("queue_test_items", [fn, failing, items](World& w) {
                                                  auto& cache = *w.res_mut<gpu::PipelineCache>();
                                                  auto& phases = *w.res_mut<Phases>();
                                                  for (const auto& v : w.res<ExtractedViews>()->views) {
                                                      auto queue = [&](const char* shader, Phase p) {
                                                          if (!shader) return;
                                                          gpu::PipelineDesc d;
                                                          d.label = shader;
                                                          d.vs.path = std::string(shaders::fullscreen_vertex);
                                                          d.fs.path = shader;
                                                          d.cull = gpu::Cull::None;
                                                          d.targets = {gpu::ColorTarget{v.hdr ? gpu::Format::RGBA16F : gpu::Format::RGBA8Srgb}};
                                                          d.depth = gpu::DepthState{};
                                                          d.samples = v.msaa;
                                                          const bool fails = p == Phase::Opaque2d && items.opaque_fails;
                                                          phases.of(v.camera, p).push_back(PhaseItem{v.camera, 0, cache.queue(d), fails ? failing : fn});
                                                      };
                                                      queue(items.opaque, Phase::Opaque2d);
                                                      queue(items.mask, Phase::AlphaMask2d);
                                                      queue(items.transparent, Phase::Transparent2d);
                                                  }
                                              }).in_set(Queue));
        return Start::Ready;
    }

    // An 8 × 8 image drawn by one 2-D camera that clears it red.
    Handle<Image> camera_on_image(std::optional<Viewport> viewport = std::nullopt) {
        Handle<Image> img = app.world().res_mut<Assets<Image>>()->add(Image::render_target(8, 8, gpu::Format::RGBA8Srgb));
        Camera cam;
        cam.target = RenderTarget::to_image(img);
        cam.viewport = viewport;
        cam.clear = glm::vec4(1, 0, 0, 1);
        app.world().spawn(cam, Camera2d{}, Transform{}, GlobalTransform{});
        return img;
    }

    // Runs frames until a capture of the image has arrived and the pass times of those frames are in.
    Image capture(Handle<Image> img) {
        Entity e = app.world().spawn(Screenshot{RenderTarget::to_image(img)});
        app.world().observe(e, "keep", [](Trigger<ScreenshotCaptured> t, ResMut<Shots> s) { s->images.push_back(t.event().image); });
        for (int i = 0; i < 8; ++i) app.update();
        auto& shots = app.world().res<Shots>()->images;
        EXPECT_FALSE(shots.empty()) << "no capture";
        Image shot = shots.empty() ? Image{} : shots.back();
        EXPECT_EQ(shot.data.size(), 8u * 8 * 4);
        return shot;
    }

    bool recorded(const char* pass) {
        const auto& h = app.world().res<DiagnosticsStore>()->history;
        auto it = h.find(pass);
        return it != h.end() && !it->second.empty();
    }

    void expect_no_gl_errors() {
        auto* dev = app.render_app()->world().res_mut<RenderDevice>();
        for (const auto& e : dev->device.take_errors()) ADD_FAILURE() << "GL error: " << e;
    }

    App app;
};

Px px(const Image& img, uint32_t x, uint32_t y) {
    size_t i = (size_t(y) * img.desc.w + x) * 4;
    if (i + 4 > img.data.size()) return {0, 0, 0, 0};
    return {img.data[i], img.data[i + 1], img.data[i + 2], img.data[i + 3]};
}

#define START_OR_END(rig, items, glow)                                                    \
    do {                                                                                  \
        const Rig::Start started_ = (rig).start(items, glow);                             \
        if (started_ == Rig::Start::NoGpu) QUARNEL_NO_GPU("the render plug-in made none"); \
        if (started_ == Rig::Start::NoTimerQueries) QUARNEL_GPU_LACKS("timer queries");   \
    } while (false)

TEST(SkipEmptyOpaque2dGpu, TransparentOnlyCameraBeginsNoOpaquePass) {
    // With the engine's transparent pass and with the glow's in its place: either is the first
    // pass on the targets and clears them every frame.
    for (bool glow : {false, true}) {
        SCOPED_TRACE(glow ? "glow transparent pass" : "engine transparent pass");
        Rig rig;
        START_OR_END(rig, (Items{.transparent = "embedded://test/blue_strip.glsl"}), glow);
        Image shot = rig.capture(rig.camera_on_image());
        EXPECT_FALSE(rig.recorded(kOpaquePass));
        EXPECT_TRUE(rig.recorded(kTransparentPass));
        for (uint32_t y = 0; y < 8; ++y)
            for (uint32_t x = 0; x < 8; ++x) ASSERT_EQ(px(shot, x, y), (x < 2 ? Px{0, 0, 255, 255} : Px{255, 0, 0, 255})) << x << "," << y;
        rig.expect_no_gl_errors();
    }
}

TEST(SkipEmptyOpaque2dGpu, OpaqueAndMaskItemsDrawInOnePassInsideTheViewport) {
    struct Case {
        const char* name;
        Items items;
        Px left, right;  // inside the viewport: its two leftmost columns and the rest
    };
    const Case cases[] = {
        {"one opaque item, no mask item", {.opaque = "embedded://test/green.glsl"}, {0, 255, 0, 255}, {0, 255, 0, 255}},
        {"the mask phase draws after the opaque one",
         {.opaque = "embedded://test/green.glsl", .mask = "embedded://test/blue_strip.glsl"},
         {0, 0, 255, 255},
         {0, 255, 0, 255}},
        {"only a mask item", {.mask = "embedded://test/blue_strip.glsl"}, {0, 0, 255, 255}, {255, 0, 0, 255}},
        {"a failed opaque draw is logged and the mask phase still draws",
         {.opaque = "embedded://test/green.glsl", .mask = "embedded://test/blue_strip.glsl", .opaque_fails = true},
         {0, 0, 255, 255},
         {255, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        START_OR_END(rig, c.items, false);
        engine::log::clear_recent();
        Image shot = rig.capture(rig.camera_on_image(Viewport{{2, 2}, {4, 4}}));
        EXPECT_TRUE(rig.recorded(kOpaquePass));
        for (uint32_t y = 0; y < 8; ++y)
            for (uint32_t x = 0; x < 8; ++x) {
                const bool inside = x >= 2 && x < 6 && y >= 2 && y < 6;
                const Px want = !inside ? Px{0, 0, 0, 0} : x < 4 ? c.left : c.right;
                ASSERT_EQ(px(shot, x, y), want) << x << "," << y;
            }
        size_t logged = 0;
        for (const std::string& line : engine::log::recent())
            if (line.find("Error encountered while rendering the 2d opaque phase DrawFailed { items: 1") != std::string::npos) ++logged;
        EXPECT_EQ(logged > 0, c.items.opaque_fails);
        rig.expect_no_gl_errors();
    }
}

}  // namespace
}  // namespace quarnel_app::opaque2d
