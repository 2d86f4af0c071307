// The render world in a running app on the software renderer: cameras into images and the window,
// the sRGB output path byte for byte, HDR and MSAA views, phase items drawn in the 2-D transparent
// phase inside a viewport, screenshots delivered to observers, and the graph's order.
#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/assets/plugin.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/gpu/testing/gpu_required.hpp"
#include "engine/render/plugin.hpp"
#include "engine/render/shaders/shaders.hpp"
#include "engine/scene/transform.hpp"
#include "tests/fixtures/offscreen_window.hpp"

namespace engine::render {
namespace {

using Px = std::array<uint8_t, 4>;

// Returns four zero bytes when the pixel lies past the end of the data, so an empty image fails a
// colour check with alpha 255 instead of reading out of bounds. In an image 8 wide, pixel (3, 2)
// starts at byte (2 * 8 + 3) * 4 = 76.
Px px(const Image& img, uint32_t x, uint32_t y) {
    size_t i = (size_t(y) * img.desc.w + x) * 4;
    if (i + 4 > img.data.size()) return {0, 0, 0, 0};
    return {img.data[i], img.data[i + 1], img.data[i + 2], img.data[i + 3]};
}

// Main-world resource that the screenshot observers append to; capture() sees that a picture has
// arrived by its growing size.
struct Captures {
    std::vector<Image> images;
};

class RenderTest : public ::testing::Test {
protected:
    // RenderCaps is looked up only after the first update. The bodies below use the render app and
    // the capabilities without null checks, so a world without a device has to end here.
    void SetUp() override {
        platform::WindowPlugin wp;
        // The window test below relies on this size for its viewport and its expected picture.
        wp.primary = quarnel_fixtures::offscreen_window(64, 48);
        wp.primary.title = "render test";
        app.add_plugin(std::move(wp));
        app.add_plugin(AssetPlugin{});
        RenderPlugin rp;
        rp.debug = true;
        app.add_plugin(std::move(rp));
        app.init_resource<Captures>();
        app.update();
        if (!app.world().res<RenderCaps>()) QUARNEL_NO_GPU("the render plug-in made none");
    }

    // The handle serves both as a camera's target and as the source of a screenshot, so a test
    // draws to and reads back the same image.
    Handle<Image> target_image(uint32_t w, uint32_t h, gpu::Format f = gpu::Format::RGBA8Srgb) {
        return app.world().res_mut<Assets<Image>>()->add(Image::render_target(w, h, f));
    }
    // Asks for a capture and runs frames until it arrives.
    Image capture(RenderTarget target) {
        Entity e = app.world().spawn(Screenshot{std::move(target)});
        // The observer is attached before any frame runs, so the event cannot fire unheard.
        app.world().observe(e, "keep", [](Trigger<ScreenshotCaptured> t, ResMut<Captures> c) { c->images.push_back(t.event().image); });
        size_t before = app.world().res<Captures>()->images.size();
        // The request needs frames to travel through the render world and back; the bound of five
        // turns a lost capture into a failure instead of a hang.
        for (int i = 0; i < 5 && app.world().res<Captures>()->images.size() == before; ++i) app.update();
        auto& imgs = app.world().res_mut<Captures>()->images;
        // These are EXPECTs because a fatal gtest assertion returns without a value, which a
        // function returning an Image cannot do.
        EXPECT_GT(imgs.size(), before) << "no capture";
        EXPECT_FALSE(app.world().alive(e)) << "the screenshot entity is done";
        return imgs.empty() ? Image{} : imgs.back();
    }
    // Drains the errors the device collected and reports each as a non-fatal failure. The tests
    // call it last, so it covers the frames they ran.
    void expect_no_gl_errors() {
        auto* dev = app.render_app()->world().res_mut<RenderDevice>();
        for (const auto& e : dev->device.take_errors()) ADD_FAILURE() << "GL error: " << e;
    }

    App app;
};

// Encoding linear 0.5 gives 1.055 * 0.5^(1/2.4) - 0.055 = 0.7354, and times 255 that is 187.52,
// stored as 188. The value sits close to a rounding boundary, which is why the HDR path gets a
// tolerance of one.
TEST_F(RenderTest, CameraClearReachesAnImageByteForByte) {
    for (bool hdr : {false, true}) {
        Handle<Image> img = target_image(8, 8);
        Camera cam;
        cam.target = RenderTarget::to_image(img);
        cam.clear = glm::vec4(0.5f, 0.0f, 1.0f, 1.0f);  // linear 0.5 is stored as sRGB 188
        cam.hdr = hdr;
        Entity c = app.world().spawn(cam, Camera2d{}, Transform{}, GlobalTransform{});
        Image shot = capture(RenderTarget::to_image(img));
        // Checked before the loop, since px() would otherwise report zeros for a short image and
        // hide the real cause.
        ASSERT_EQ(shot.data.size(), 8u * 8 * 4);
        EXPECT_EQ(shot.desc.fmt, gpu::Format::RGBA8Srgb);
        for (uint32_t y = 0; y < 8; ++y)
            for (uint32_t x = 0; x < 8; ++x) {
                Px p = px(shot, x, y);
                if (!hdr) {
                    ASSERT_EQ(p, (Px{188, 0, 255, 255})) << x << "," << y;
                } else {
                    // The HDR picture is encoded by the copy out, which may round the other way.
                    ASSERT_NEAR(p[0], 188, 1) << x << "," << y;
                    // Alpha is not sRGB encoded, so a value of 1 must come out exact on this path
                    // too.
                    ASSERT_EQ(p[3], 255);
                }
            }
        // Leaves a single camera active in the next round, so each picture comes from one setting
        // of hdr.
        app.world().despawn(c);
    }
    expect_no_gl_errors();
}

TEST_F(RenderTest, PhaseItemsDrawInsideTheViewportOfTheWindow) {
    // A render-world system queues one full-screen item into the 2-D transparent phase of every view.
    const char* fs = R"(
#ifdef FRAGMENT
layout(location = 0) out vec4 out_color;
void main() { out_color = vec4(0.0, 1.0, 0.0, 1.0); }
#endif
)";
    // strlen leaves out the terminating zero, so the embedded asset holds the shader text alone.
    app.world().res_mut<AssetServer>()->embed("embedded://test/green.glsl", {reinterpret_cast<const uint8_t*>(fs), strlen(fs)});
    World& rw = app.render_app()->world();
    auto& phases = *rw.res_mut<Phases>();
    // Draws three vertices and binds no vertex buffer; the positions are up to the pipeline's
    // vertex shader. The returned index goes into each queued item to name this function.
    uint32_t fn = phases.add_draw_fn(Phase::Transparent2d, [](gpu::RenderPass& pass, const PhaseItem&, const ExtractedView&, World&) {
        pass.draw(3);
        return true;
    });
    // Runs every frame in the Queue set, so the item is there again for whichever frame the
    // screenshot is taken from.
    app.render_app()->add_systems(Render, system("queue_green", [fn](World& w) {
                                              auto& cache = *w.res_mut<gpu::PipelineCache>();
                                              gpu::PipelineDesc d;
                                              d.label = "green";
                                              d.vs.path = std::string(shaders::fullscreen_vertex);
                                              d.fs.path = "embedded://test/green.glsl";
                                              d.cull = gpu::Cull::None;
                                              d.targets = {gpu::ColorTarget{gpu::Format::RGBA8Srgb}};
                                              d.depth = gpu::DepthState{};
                                              // A pipeline's sample count must match the
                                              // attachments it draws to, hence the same number in
                                              // the view filter below.
                                              d.samples = 4;
                                              gpu::PipelineId id = cache.queue(d);
                                              for (const auto& v : w.res<ExtractedViews>()->views) {
                                                  // The extracted count is what the device allows, not
                                                  // what the camera asked for. Without 4x support no
                                                  // view passes and nothing is queued.
                                                  if (v.msaa != 4) continue;
                                                  w.res_mut<Phases>()->of(v.camera, Phase::Transparent2d).push_back(PhaseItem{v.camera, 0, id, fn});
                                              }
                                          }).in_set(Queue));
    Camera cam;
    // Position (16, 8) and size (32, 16) cover x 16 to 47 and y 8 to 23 of the 64 by 48 window.
    cam.viewport = Viewport{{16, 8}, {32, 16}};
    // Three colours tell the stages apart: black inside the viewport means the item did not draw,
    // green means it did, and red is the output clear around the viewport.
    cam.clear = glm::vec4(0, 0, 0, 1);
    cam.output_clear = glm::vec4(1, 0, 0, 1);
    cam.msaa = 4;
    app.world().spawn(cam, Camera2d{}, Transform{}, GlobalTransform{});
    Image shot = capture(RenderTarget::window());
    auto& cache = *app.render_app()->world().res<gpu::PipelineCache>();
    // A pipeline that failed to build would otherwise show up only as a wrong colour; this names
    // it.
    for (gpu::PipelineId i = 0; i < cache.size(); ++i) EXPECT_NE(cache.state(i), gpu::PipelineState::Failed) << cache.describe(i);
    ASSERT_EQ(shot.desc.w, 64u);
    ASSERT_EQ(shot.desc.h, 48u);
    // The skip comes late on purpose of order: the capture, the pipeline states and the picture
    // size are still checked on devices without 4x, and only the colours need the item.
    if (app.world().res<RenderCaps>()->caps.samples(gpu::Format::RGBA8Srgb).back() < 4) GTEST_SKIP() << "no 4x MSAA";
    // Every third pixel in both directions gives 22 * 16 = 352 samples; the first one inside the
    // viewport is (18, 9).
    for (uint32_t y = 0; y < 48; y += 3)
        for (uint32_t x = 0; x < 64; x += 3) {
            bool inside = x >= 16 && x < 48 && y >= 8 && y < 24;
            ASSERT_EQ(px(shot, x, y), (inside ? Px{0, 255, 0, 255} : Px{255, 0, 0, 255})) << x << "," << y;
        }
    expect_no_gl_errors();
}

// Two cameras on one image: the later one does not clear and draws a small quad, so the picture
// shows the earlier camera's clear around the quad, whatever format, sample count and viewport
// each has.
TEST_F(RenderTest, ALaterCameraWithoutClearDrawsOverTheEarlierOnes) {
    const char* quad = R"(
#ifdef VERTEX
void main() {
    // Two triangles over the middle quarter of the target (-0.25 … 0.25 in both axes).
    const vec2 corners[6] = vec2[](vec2(-1, -1), vec2(1, -1), vec2(1, 1), vec2(-1, -1), vec2(1, 1), vec2(-1, 1));
    gl_Position = vec4(corners[gl_VertexID] * 0.25, 0.0, 1.0);
}
#endif
#ifdef FRAGMENT
layout(location = 0) out vec4 out_color;
void main() { out_color = vec4(0.0, 1.0, 0.0, 1.0); }
#endif
)";
    app.world().res_mut<AssetServer>()->embed("embedded://test/quad.glsl", {reinterpret_cast<const uint8_t*>(quad), strlen(quad)});
    World& rw = app.render_app()->world();
    uint32_t fn = rw.res_mut<Phases>()->add_draw_fn(Phase::Transparent2d, [](gpu::RenderPass& pass, const PhaseItem&, const ExtractedView&, World&) {
        // Six vertices match the two triangles that the shader picks by gl_VertexID.
        pass.draw(6);
        return true;
    });
    // The quad goes to the camera of order 1 only, with a pipeline of its format and sample count.
    app.render_app()->add_systems(Render, system("queue_quad", [fn](World& w) {
                                              for (const auto& v : w.res<ExtractedViews>()->views) {
                                                  // Skipping the other views leaves the first camera
                                                  // with nothing but its clear, so any green must come
                                                  // from the second.
                                                  if (v.order != 1) continue;
                                                  gpu::PipelineDesc d;
                                                  d.label = "quad";
                                                  d.vs.path = "embedded://test/quad.glsl";
                                                  d.fs.path = "embedded://test/quad.glsl";
                                                  d.cull = gpu::Cull::None;
                                                  // The target format has to be that of the view's
                                                  // main texture, which depends on hdr; one fixed
                                                  // pipeline could not serve all the cases.
                                                  d.targets = {gpu::ColorTarget{v.hdr ? gpu::Format::RGBA16F : gpu::Format::RGBA8Srgb}};
                                                  d.depth = gpu::DepthState{};
                                                  // Taken from the view and not from the case, so the
                                                  // pipeline still fits when the device grants fewer
                                                  // samples than asked.
                                                  d.samples = v.msaa;
                                                  gpu::PipelineId id = w.res_mut<gpu::PipelineCache>()->queue(d);
                                                  w.res_mut<Phases>()->of(v.camera, Phase::Transparent2d).push_back(PhaseItem{v.camera, 0, id, fn});
                                              }
                                          }).in_set(Queue));
    // Settings of the two cameras for one round; the default viewport covers the whole 16 by 16
    // target.
    struct Case {
        bool first_hdr, second_hdr;
        uint32_t first_msaa, second_msaa;
        Viewport second_viewport{{0, 0}, {16, 16}};
    };
    const Viewport inner{{4, 2}, {8, 8}};  // the second camera's picture starts off the target's corner
    // When format or sample count differ, the second camera draws into another kind of texture
    // than the first, so the red has to be carried across for the pixels around the quad to match.
    for (Case c : {Case{false, false, 1, 1}, Case{false, true, 1, 1}, Case{true, false, 4, 1}, Case{false, false, 1, 4},
                   Case{true, true, 1, 4}, Case{false, false, 1, 1, inner}, Case{false, true, 1, 4, inner}}) {
        SCOPED_TRACE(::testing::Message() << "hdr " << c.first_hdr << "/" << c.second_hdr << ", msaa " << c.first_msaa << "/"
                                          << c.second_msaa << ", viewport at " << c.second_viewport.pos.x << "," << c.second_viewport.pos.y);
        Handle<Image> img = target_image(16, 16);
        Camera first;
        first.target = RenderTarget::to_image(img);
        first.clear = glm::vec4(1, 0, 0, 1);
        first.hdr = c.first_hdr;
        first.msaa = c.first_msaa;
        // Copying keeps the target shared; only order, clear, format, samples and viewport are
        // changed below.
        Camera second = first;
        second.order = 1;
        // With no clear colour, main_pass_attachments() asks for a load even in the view's first
        // main pass, so the earlier picture must already be in the attachment.
        second.clear = std::nullopt;
        second.hdr = c.second_hdr;
        second.msaa = c.second_msaa;
        second.viewport = c.second_viewport;
        Entity a = app.world().spawn(first, Camera2d{}, Transform{}, GlobalTransform{});
        Entity b = app.world().spawn(second, Camera2d{}, Transform{}, GlobalTransform{});
        Image shot = capture(RenderTarget::to_image(img));
        ASSERT_EQ(shot.data.size(), 16u * 16 * 4);
        for (uint32_t y = 0; y < 16; ++y)
            for (uint32_t x = 0; x < 16; ++x) {
                // The quad covers the middle quarter of the second camera's viewport.
                const glm::uvec2 lo = c.second_viewport.pos + c.second_viewport.size * 3u / 8u;
                // Clip coordinates -0.25 and 0.25 map to 3/8 and 5/8 of the viewport. The full
                // viewport gives pixels 6 to 9 on both axes; the inner one gives x 7 to 8 and y 5
                // to 6. Multiplying before the integer division keeps these exact.
                const glm::uvec2 hi = c.second_viewport.pos + c.second_viewport.size * 5u / 8u;
                bool quad = x >= lo.x && x < hi.x && y >= lo.y && y < hi.y;
                ASSERT_EQ(px(shot, x, y), (quad ? Px{0, 255, 0, 255} : Px{255, 0, 0, 255})) << x << "," << y;
            }
        // Both cameras go before the next round; a leftover one of order 1 would still be given a
        // quad each frame.
        app.world().despawn(a);
        app.world().despawn(b);
    }
    auto& cache = *app.render_app()->world().res<gpu::PipelineCache>();
    for (gpu::PipelineId i = 0; i < cache.size(); ++i) EXPECT_NE(cache.state(i), gpu::PipelineState::Failed) << cache.describe(i);
    expect_no_gl_errors();
}

TEST(RenderGraph, OrdersByEdgesAndReplacesInPlace) {
    // Records its name and touches none of its arguments, so the graph can run with default-made
    // views, targets and encoder and needs no device.
    struct Named final : ViewNode {
        std::vector<std::string>* log;
        std::string name;
        Named(std::vector<std::string>* l, std::string n) : log(l), name(std::move(n)) {}
        void run(gpu::Encoder&, const ExtractedView&, ViewTarget&, World&) override { log->push_back(name); }
    };
    constexpr Label A{"a"}, B{"b"}, C{"c"}, D{"d"};
    RenderGraph g;
    std::vector<std::string> log;
    // Nodes are added as c, a, b, d, so insertion order alone would not give the expected result.
    g.add_node(Graph::Core3d, C, std::make_unique<Named>(&log, "c"));
    g.add_node(Graph::Core3d, A, std::make_unique<Named>(&log, "a"));
    g.add_node(Graph::Core3d, B, std::make_unique<Named>(&log, "b"));
    g.add_node(Graph::Core3d, D, std::make_unique<Named>(&log, "d"));
    // The list chains neighbours: a before b, b before c. D has no edge and is expected after
    // them.
    g.add_edges(Graph::Core3d, {A, B, C});
    EXPECT_EQ(g.order(Graph::Core3d), (std::vector<Label>{A, B, C, D}));
    // The replacement adds no edges of its own; "b2" running between a and c shows that those of
    // the label were kept.
    g.replace_node(Graph::Core3d, B, std::make_unique<Named>(&log, "b2"));
    World w;
    ExtractedView v;
    ViewTarget t;
    gpu::Encoder enc;
    g.run(Graph::Core3d, enc, v, t, w);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b2", "c", "d"}));
    // Nodes belong to one graph, so filling Core3d leaves Core2d without any.
    EXPECT_TRUE(g.order(Graph::Core2d).empty());
}

}  // namespace
}  // namespace engine::render

#include "engine/render/diagnostics.hpp"
#include "engine/render/render_plugins.hpp"

namespace engine::render {
namespace {

TEST(RenderDiagnostics, PassTimesReachTheStoreByPassName) {
    App app;
    platform::Window desc = quarnel_fixtures::offscreen_window(16, 16);
    app.add_plugins(window_render_plugins(desc));
    app.add_plugin(RenderDiagnosticsPlugin{});
    // One frame has to run before RenderCaps can be looked up.
    app.update();
    auto* caps = app.world().res<RenderCaps>();
    if (!caps) QUARNEL_NO_GPU("the render plug-in made none");
    if (!caps->info.timestamps) GTEST_SKIP() << "no timer queries";
    Camera cam;
    app.world().spawn(cam, Camera3d{}, GlobalTransform{});
    // GPU timer results become available some time after the commands were issued, so several
    // frames run before the store is read.
    for (int i = 0; i < 6; ++i) app.update();
    const auto& h = app.world().res<DiagnosticsStore>()->history;
    for (const char* path : {"render/main_opaque_pass_3d/elapsed_gpu", "render/main_transparent_pass_3d/elapsed_gpu", "render/upscaling/elapsed_gpu"}) {
        auto it = h.find(path);
        ASSERT_NE(it, h.end()) << path;
        // Guards the back() call below, which is undefined on an empty history.
        ASSERT_FALSE(it->second.empty());
        // Zero is accepted, since a pass with nothing to draw may take less than the timer can
        // resolve.
        EXPECT_GE(it->second.back().value, 0.0);
    }
}

}  // namespace
}  // namespace engine::render
