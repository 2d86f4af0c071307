// Frames per second of the render world drawing a few thousand meshes of one material into an
// off-screen image on the software renderer (run with SDL_VIDEODRIVER=offscreen).
#include <benchmark/benchmark.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/app/app.hpp"
#include "engine/assets/plugin.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/material.hpp"
#include "engine/render/plugin.hpp"
#include "engine/scene/transform.hpp"

namespace {

using namespace engine;

void BM_DrawMeshesOneMaterial(benchmark::State& state) {
    const int count = int(state.range(0));
    App app;
    platform::WindowPlugin wp;
    wp.primary.physical = {64, 64};
    wp.primary.focused = false;
    wp.primary.present = platform::PresentMode::AutoNoVsync;
    app.add_plugin(std::move(wp));
    app.add_plugin(AssetPlugin{});
    app.add_plugin(render::RenderPlugin{});
    app.add_plugin(MeshRenderPlugin{});
    app.update();
    if (!app.world().res<render::RenderCaps>()) {
        state.SkipWithError("no GL device");
        return;
    }
    World& w = app.world();
    Handle<Image> target = w.res_mut<Assets<Image>>()->add(Image::render_target(256, 256));
    Handle<Mesh> cube = w.res_mut<Assets<Mesh>>()->add(Mesh::quad(0.1f, 0.1f));
    StandardMaterial m;
    m.base_color = glm::vec4(0.8f, 0.6f, 0.4f, 1);
    Handle<StandardMaterial> mat = w.res_mut<Assets<StandardMaterial>>()->add(m);
    Camera cam;
    cam.target = RenderTarget::to_image(target);
    w.spawn(cam, Camera3d{}, Projection{Perspective{1.2f, 1, 0.1f, 100}},
            GlobalTransform{glm::translate(glm::mat4(1), glm::vec3(0, 0, 6))});
    int side = 1;
    while (side * side < count) ++side;
    for (int i = 0; i < count; ++i) {
        float x = (float(i % side) / side - 0.5f) * 8, y = (float(i / side) / side - 0.5f) * 8;
        w.spawn(Mesh3d{cube}, MeshMaterial3d<StandardMaterial>{mat}, GlobalTransform{glm::translate(glm::mat4(1), glm::vec3(x, y, 0))});
    }
    for (int i = 0; i < 3; ++i) app.update();  // uploads and pipelines
    for (auto _ : state) {
        app.update();
        // Wait for the GPU so that a frame's time is its real cost.
        (void)app.render_app()->world().res_mut<render::RenderDevice>()->device.queue().read_texture(
            app.render_app()->world().res<render::RenderAssets>()->image(target.id())->texture);
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["meshes"] = count;
}
BENCHMARK(BM_DrawMeshesOneMaterial)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
