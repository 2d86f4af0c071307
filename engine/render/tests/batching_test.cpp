// Mesh items of one pipeline, material and mesh are drawn as one instanced draw, with their per-draw
// data in drawing order. The same scene drawn with every entity on a material of its own (so that
// nothing can be merged) must give the same bytes: instancing may change how often state is bound,
// never the picture or the order of blended or 2-D layers.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <numeric>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/app/app.hpp"
#include "engine/assets/plugin.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/render/gpu/testing/gpu_required.hpp"
#include "engine/render/material.hpp"
#include "engine/render/plugin.hpp"
#include "engine/render/render_plugins.hpp"
#include "engine/scene/transform.hpp"
#include "tests/fixtures/offscreen_window.hpp"
#include "tests/fixtures/screenshots.hpp"

namespace engine::render {
namespace {

using quarnel_fixtures::Shots;

glm::mat4 at(float x, float y, float z = 0) { return glm::translate(glm::mat4(1), glm::vec3(x, y, z)); }
// The colours (0 red, 1 green, 2 blue) of the grid squares.
int flat_color(int i) { return (i / 2) % 3; }
int deep_color(int i) { return i % 3; }

struct Frame {
    Image flat, deep, side;  // the 2-D and the two 3-D cameras' pictures
    // (instances) of each item, by phase, as the last frame drew them.
    std::vector<uint32_t> opaque2d, transparent2d, opaque3d;
    std::vector<gpu::PipelineId> pipelines3d;
    std::vector<int32_t> biases3d;
};

// Draws the scene once; `shared` puts entities of one colour on one material asset, else each
// entity gets its own asset of that colour.
Frame draw_scene(bool shared, bool* no_gpu) {
    App app;
    platform::Window desc = quarnel_fixtures::offscreen_window(16, 16);
    app.add_plugins(window_render_plugins(desc));
    app.init_resource<Shots>();
    app.update();
    Frame f;
    if (!app.world().res<RenderCaps>()) {
        *no_gpu = true;
        return f;
    }
    World& w = app.world();
    Handle<Image> flat = w.res_mut<Assets<Image>>()->add(Image::render_target(32, 32));
    Handle<Image> deep = w.res_mut<Assets<Image>>()->add(Image::render_target(32, 32));
    Handle<Image> side = w.res_mut<Assets<Image>>()->add(Image::render_target(32, 32));
    auto& meshes = *w.res_mut<Assets<Mesh>>();
    // Two meshes of one shape: the same picture, two batches.
    const Handle<Mesh> quad[2] = {meshes.add(Mesh::quad(4, 4)), meshes.add(Mesh::quad(4, 4))};
    const Handle<Mesh> veil = meshes.add(Mesh::quad(10, 10));

    const glm::vec4 colors[3] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    std::map<std::pair<int, int>, Handle<ColorMaterial>> flat_mats;
    auto flat_mat = [&](int c, AlphaMode alpha, float a = 1) {
        auto make = [&] {
            ColorMaterial m;
            m.color = glm::vec4(glm::vec3(colors[c]), a);
            m.alpha = alpha;
            return w.res_mut<Assets<ColorMaterial>>()->add(m);
        };
        if (!shared) return make();
        auto key = std::make_pair(c, int(alpha));
        auto it = flat_mats.find(key);
        return it != flat_mats.end() ? it->second : flat_mats.emplace(key, make()).first->second;
    };
    std::map<std::pair<int, int>, Handle<StandardMaterial>> deep_mats;
    auto deep_mat = [&](int c, float bias = 0) {
        auto make = [&] {
            StandardMaterial m;
            m.base_color = colors[c];
            m.unlit = true;
            m.depth_bias = bias;
            return w.res_mut<Assets<StandardMaterial>>()->add(m);
        };
        if (!shared) return make();
        auto key = std::make_pair(c, int(bias));
        auto it = deep_mats.find(key);
        return it != deep_mats.end() ? it->second : deep_mats.emplace(key, make()).first->second;
    };

    // 2-D: 16 opaque squares on a 4 × 4 grid at rising z, neighbours in pairs of one colour and mesh; two
    // overlapping opaque squares where the upper one (higher z) has the colour that sorts first;
    // four half-transparent veils over one spot, colours red, red, green, red from the back.
    Camera c2;
    c2.target = RenderTarget::to_image(flat);
    Entity cam2 = w.spawn(c2, Camera2d{}, GlobalTransform{});
    for (int i = 0; i < 16; ++i)
        w.spawn(Mesh2d{quad[(i / 4) % 2]}, MeshMaterial2d<ColorMaterial>{flat_mat(flat_color(i), AlphaMode::Opaque)},
                GlobalTransform{at(float(i % 4) * 6 - 12, float(i / 4) * 6 - 12, float(i))});
    w.spawn(Mesh2d{quad[0]}, MeshMaterial2d<ColorMaterial>{flat_mat(2, AlphaMode::Opaque)}, GlobalTransform{at(12, 12, 20)});
    w.spawn(Mesh2d{quad[0]}, MeshMaterial2d<ColorMaterial>{flat_mat(0, AlphaMode::Opaque)}, GlobalTransform{at(13, 13, 21)});
    const int veils[4] = {0, 0, 1, 0};
    for (int i = 0; i < 4; ++i)
        w.spawn(Mesh2d{veil}, MeshMaterial2d<ColorMaterial>{flat_mat(veils[i], AlphaMode::Blend, 0.5f)},
                GlobalTransform{at(-8, 8, 30.0f + float(i))});

    // 3-D: the same grid of opaque squares seen head-on (one unit is one pixel), and two squares
    // whose materials differ only in depth bias.
    Camera c3;
    c3.target = RenderTarget::to_image(deep);
    Entity cam3 = w.spawn(c3, Camera3d{}, Projection{Ortho{glm::vec2(32, 32), 0.1f, 100}}, GlobalTransform{at(0, 0, 10)});
    for (int i = 0; i < 16; ++i)
        w.spawn(Mesh3d{quad[(i / 3) % 2]}, MeshMaterial3d<StandardMaterial>{deep_mat(deep_color(i))},
                GlobalTransform{at(float(i % 4) * 6 - 12, float(i / 4) * 6 - 12)});
    w.spawn(Mesh3d{quad[0]}, MeshMaterial3d<StandardMaterial>{deep_mat(1, 4)}, GlobalTransform{at(13, 13)});
    // A second 3-D view of the same squares, moved aside: its draws follow the first view's in the
    // per-draw data.
    Camera c4;
    c4.order = 2;
    c4.target = RenderTarget::to_image(side);
    w.spawn(c4, Camera3d{}, Projection{Ortho{glm::vec2(32, 32), 0.1f, 100}}, GlobalTransform{at(5, 3, 10)});

    for (Handle<Image> target : {flat, deep, side}) {
        size_t before = w.res<Shots>()->images.size();
        Entity shot = w.spawn(Screenshot{RenderTarget::to_image(target)});
        w.observe(shot, "keep", [](Trigger<ScreenshotCaptured> t, ResMut<Shots> s) { s->images.push_back(t.event().image); });
        for (int i = 0; i < 6 && w.res<Shots>()->images.size() == before; ++i) app.update();
    }
    EXPECT_EQ(w.res<Shots>()->images.size(), 3u);
    if (w.res<Shots>()->images.size() < 3) return f;
    f.flat = w.res<Shots>()->images[0];
    f.deep = w.res<Shots>()->images[1];
    f.side = w.res<Shots>()->images[2];
    World& rw = app.render_app()->world();
    const auto* phases = rw.res<Phases>();
    auto counts = [&](Entity cam, Phase p) {
        std::vector<uint32_t> out;
        if (const auto* items = phases->find(cam, p))
            for (const PhaseItem& it : *items) out.push_back(it.count);
        return out;
    };
    f.opaque2d = counts(cam2, Phase::Opaque2d);
    f.transparent2d = counts(cam2, Phase::Transparent2d);
    f.opaque3d = counts(cam3, Phase::Opaque3d);
    const auto* cache = rw.res<gpu::PipelineCache>();
    if (const auto* items = phases->find(cam3, Phase::Opaque3d))
        for (const PhaseItem& it : *items) {
            f.pipelines3d.push_back(it.pipeline);
            const gpu::Pipeline* p = cache->get(it.pipeline);
            f.biases3d.push_back(p && p->desc.depth ? p->desc.depth->bias : -1);
        }
    for (const auto& e : rw.res_mut<RenderDevice>()->device.take_errors()) ADD_FAILURE() << "GL error: " << e;
    return f;
}

uint32_t sum(const std::vector<uint32_t>& v) { return std::accumulate(v.begin(), v.end(), 0u); }

TEST(Batching, RunsOfOneMaterialAndMeshDrawAsOneAndThePictureStaysTheSame) {
    bool no_gpu = false;
    Frame merged = draw_scene(true, &no_gpu);
    if (no_gpu) QUARNEL_NO_GPU("the render plug-in made none");
    Frame apart = draw_scene(false, &no_gpu);
    ASSERT_EQ(merged.flat.data.size(), 32u * 32 * 4);
    ASSERT_EQ(apart.flat.data.size(), merged.flat.data.size());
    EXPECT_TRUE(merged.flat.data == apart.flat.data) << "2-D picture changed by batching";
    EXPECT_TRUE(merged.deep.data == apart.deep.data) << "3-D picture changed by batching";
    EXPECT_TRUE(merged.side.data == apart.side.data) << "second 3-D view changed by batching";
    EXPECT_FALSE(merged.side.data == merged.deep.data) << "the second view sees the squares elsewhere";

    // Every entity is drawn, each once.
    EXPECT_EQ(sum(merged.opaque2d), 18u);
    EXPECT_EQ(sum(apart.opaque2d), 18u);
    EXPECT_EQ(apart.opaque2d.size(), 18u);
    // 2-D layers keep their z order (there is no depth test), so only neighbours merge: the grid's
    // eight pairs, and the overlapping squares alone.
    EXPECT_EQ(merged.opaque2d, (std::vector<uint32_t>{2, 2, 2, 2, 2, 2, 2, 2, 1, 1}));
    // The veils keep their back-to-front order: red × 2, green, red.
    EXPECT_EQ(merged.transparent2d, (std::vector<uint32_t>{2, 1, 1}));
    EXPECT_EQ(apart.transparent2d, (std::vector<uint32_t>{1, 1, 1, 1}));
    // 3-D opaque: one draw per colour and mesh (3 × 2), and the biased square (another material)
    // apart. A material's depth bias is a sort offset only: no pipeline offsets rasterised depth.
    EXPECT_EQ(sum(merged.opaque3d), 17u);
    EXPECT_EQ(merged.opaque3d.size(), 7u);
    ASSERT_FALSE(merged.biases3d.empty());
    EXPECT_EQ(std::count(merged.biases3d.begin(), merged.biases3d.end(), 0), 7) << "a material's depth bias stays out of the raster state";

    // The pictures themselves: the grid's colours where they belong, the upper overlapping square
    // (red) over the blue one, and the veil.
    auto px = [](const Image& img, uint32_t x, uint32_t y) {
        const uint8_t* p = &img.data[(size_t(y) * 32 + x) * 4];
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    for (int i = 0; i < 16; ++i) {
        // World y runs up, rows down: grid row r sits at image row 16 - (r * 6 - 12).
        uint32_t x = uint32_t(16 + (i % 4) * 6 - 12), y = uint32_t(16 - ((i / 4) * 6 - 12));
        auto want = [](int c) { return std::array<int, 4>{c == 0 ? 255 : 0, c == 1 ? 255 : 0, c == 2 ? 255 : 0, 255}; };
        EXPECT_EQ(px(merged.deep, x, y), want(deep_color(i))) << "3-D square " << i;
        if (i == 12 || i == 13) continue;  // under the veils
        EXPECT_EQ(px(merged.flat, x, y), want(flat_color(i))) << "2-D square " << i;
    }
    EXPECT_EQ(px(merged.flat, 29, 2), (std::array<int, 4>{255, 0, 0, 255})) << "the upper square of the overlapping pair";
}

TEST(PhaseSort, OrdersByStateInOpaque3dByZIn2dAndKeepsTiesAndBrokenKeysLast) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // (pipeline, batch, sort) per item; `first` records the queueing order.
    struct In {
        uint32_t pipeline;
        uint64_t batch;
        float sort;
    };
    const In items[] = {{2, 1, 0}, {1, 2, 5}, {1, 1, 9}, {1, 2, nan}, {1, 1, 3}, {1, 0, 5}, {2, 1, -1}};
    struct Case {
        Phase phase;
        std::vector<uint32_t> order;
    };
    const Case cases[] = {
        // pipeline, then batch, then sort key; equal items keep their order.
        {Phase::Opaque3d, {5, 4, 2, 1, 3, 6, 0}},
        // pipeline, then z; equal z keeps queueing order.
        {Phase::Opaque2d, {4, 1, 5, 2, 3, 6, 0}},
        // back-to-front alone; the item without a number last.
        {Phase::Transparent3d, {6, 0, 4, 1, 5, 2, 3}},
    };
    for (const auto& c : cases) {
        Phases phases;
        Entity view{};
        for (uint32_t i = 0; i < std::size(items); ++i)
            phases.of(view, c.phase).push_back(PhaseItem{Entity{}, items[i].sort, items[i].pipeline, 0, i, 1, 0, items[i].batch});
        phases.sort();
        std::vector<uint32_t> got;
        for (const PhaseItem& it : phases.of(view, c.phase)) got.push_back(it.first);
        EXPECT_EQ(got, c.order) << int(c.phase);
    }
}

}  // namespace
}  // namespace engine::render
