// rebuild_ui_mesh over 5,000 overlay quads in 200 batches (a texture change every 25 quads), three
// ways: every batch rewritten (the quads change size each frame), every batch only moved (the quads
// shift by a whole pixel each frame) and nothing changed (the writers push the same quads again).
// Divide the latter two by the full rebuild measured in the same run.
#include <benchmark/benchmark.h>

#include <utility>
#include <vector>

#include "engine/assets/asset_app.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "quarnel_app/render2d/ui_pass/mesh_builder.hpp"

namespace {

using namespace quarnel_app::ui_pass;

constexpr int kQuads = 5000;
constexpr int kQuadsPerTexture = 25;

enum class Change { Full, Translation, None };

struct Bench {
    engine::World w;
    engine::SystemId rebuild;
    std::vector<engine::Handle<engine::Image>> textures;
    std::vector<UiQuad> spare;  // the next frame's overlay; swapped in each frame

    Bench() {
        engine::init_asset<engine::Image>(w);
        engine::init_asset<engine::Mesh>(w);
        engine::init_asset<UiQuadMaterial>(w);
        w.init_resource<UiQuads>();
        w.init_resource<UiMeshCost>();
        auto& images = *w.res_mut<engine::Assets<engine::Image>>();
        w.insert_resource(UiWhiteTexture{images.add(engine::Image::solid(1, 1, {255, 255, 255, 255}))});
        for (int i = 0; i < kQuads / kQuadsPerTexture; ++i) textures.push_back(images.add(engine::Image::solid(1, 1, {0, 0, 0, 255})));
        engine::platform::Window win;
        win.physical = {1920, 1080};
        w.spawn(win, engine::platform::PrimaryWindow{});
        rebuild = w.register_system("rebuild_ui_mesh", &rebuild_ui_mesh);
    }

    std::vector<UiQuad> lane(float dx, float grow) const {
        std::vector<UiQuad> out;
        out.reserve(kQuads);
        for (int i = 0; i < kQuads; ++i) {
            UiQuad q;
            q.texture = textures[size_t(i / kQuadsPerTexture)];
            const float x = float(i % 100) * 19 + dx, y = float(i / 100) * 21;
            q.rect = {x, y, x + 16 + grow, y + 16};
            q.z = uint64_t(i);
            q.color = {1, 1, 1, 0.9f};
            out.push_back(q);
        }
        return out;
    }

    void frame() {
        std::swap(w.res_mut<UiQuads>()->overlay, spare);
        (void)w.run_system(rebuild);
        (void)w.res_mut<engine::Assets<engine::Mesh>>()->take_events();
    }
};

void BM_RebuildUiMesh(benchmark::State& state) {
    const auto change = Change(state.range(0));
    Bench b;
    b.w.res_mut<UiQuads>()->overlay = b.lane(0, 0);
    b.spare = change == Change::Full ? b.lane(0, 1) : change == Change::Translation ? b.lane(1, 0) : b.lane(0, 0);
    b.frame();  // the first frame builds every slot
    // One measured frame tells which road the timed frames take.
    b.w.insert_resource(quarnel_app::ui_script::UiCostWanted{true});
    b.frame();
    const UiMeshCost cost = *b.w.res<UiMeshCost>();
    b.w.insert_resource(quarnel_app::ui_script::UiCostWanted{false});
    state.counters["batches"] = double(cost.batches);
    state.counters["rewrites"] = double(cost.rewrites);
    for (auto _ : state) b.frame();
    state.SetItemsProcessed(state.iterations() * kQuads);
}

}  // namespace

BENCHMARK(BM_RebuildUiMesh)->ArgName("full0_translation1_unchanged2")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
