// The unit hover's cost per frame over 100 posed units with 60-joint rigs (each rig's part is 60
// cubes, one per joint: 480 vertices, 720 triangles), against its bounding-sphere cull alone over
// the same crowd. Two scenes: the crowd spread over the view in a 10 × 10 grid with the cursor in
// the middle (the sphere cull leaves a few units to pose), and the crowd stood in a file along the
// cursor ray (nothing is culled: every unit is posed and tested).
#include <benchmark/benchmark.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/assets/assets.hpp"
#include "engine/ecs/world.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/hierarchy.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/target/hover.hpp"
#include "quarnel_assets/model/anims/anims.hpp"
#include "quarnel_assets/model/mesh.hpp"
#include "quarnel_world/rig_palette.hpp"
#include "quarnel_world/view.hpp"

namespace {

namespace hv = quarnel_app::target::hover;
namespace rp = quarnel_world::rig_palette;
constexpr int kUnits = 100;
constexpr uint16_t kJoints = 60;

// One small cube per joint, stacked up the unit's height: a rig that has to be skinned whole.
engine::Mesh rig_mesh() {
    std::vector<glm::vec3> positions, normals;
    std::vector<std::array<uint16_t, 4>> joints;
    std::vector<glm::vec4> weights;
    std::vector<uint32_t> indices;
    const uint32_t faces[] = {0, 1, 3, 0, 3, 2, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
                              2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 3, 7, 1, 7, 5};
    for (uint16_t j = 0; j < kJoints; ++j) {
        const auto base = uint32_t(positions.size());
        for (int i = 0; i < 8; ++i) {
            const glm::vec3 c((i & 1) ? 1 : -1, (i & 2) ? 1 : -1, (i & 4) ? 1 : -1);
            positions.push_back(c * 0.1f + glm::vec3(0, 0.035f * float(j), 0));
            normals.push_back(glm::normalize(c));
            joints.push_back({j, 0, 0, 0});
            weights.push_back({1, 0, 0, 0});
        }
        for (uint32_t f : faces) indices.push_back(base + f);
    }
    engine::Mesh m;
    m.set_positions(positions);
    m.set_normals(normals);
    namespace attr = quarnel_assets::model::attr;
    m.set(attr::JOINT_INDEX, engine::attribute_bytes(joints));
    m.set(attr::JOINT_WEIGHT, engine::attribute_bytes(weights));
    m.set_indices(std::move(indices));
    return m;
}

struct Crowd {
    engine::World w;

    explicit Crowd(bool in_file) {
        engine::install_hierarchy_hooks(w);
        quarnel_app::target::Hovered hovered;
        w.insert_resource(hovered);
        w.insert_resource(quarnel_app::target::PickOcclusion{});
        w.insert_resource(engine::Assets<engine::Mesh>{});
        w.insert_resource(rp::RigPalettes{});
        engine::Projection projection;
        projection.p = engine::Perspective{0.9f, 16.0f / 9.0f, 0.1f, 1000.0f};
        w.spawn(quarnel_world::view::WorldCamera{}, engine::Camera{}, projection, engine::GlobalTransform{});
        engine::platform::Window win;
        win.physical = {1920, 1080};
        win.cursor_physical = glm::dvec2(960, 540);
        w.spawn(std::move(win), engine::platform::PrimaryWindow{});

        const auto mesh = w.res_mut<engine::Assets<engine::Mesh>>()->add(rig_mesh());
        quarnel_assets::model::anims::ModelAnimations anims;
        quarnel_assets::model::anims::AnimClip stand;
        stand.animation_id = 0;
        stand.center = {0, 1.0f, 0};
        stand.radius = 1.2f;
        anims.clips.push_back(stand);
        quarnel_app::creature_anim::AnimDriver driver;
        driver.gait = 0;
        for (int i = 0; i < kUnits; ++i) {
            // The grid: 10 columns 3 yd apart (one on the ray), 10 rows from 8 to 35 yd; the file: one unit every
            // 3 yd straight down the ray, lowered so the ray crosses every rig at its middle.
            const glm::vec3 p = in_file ? glm::vec3(0, -1.0f, -5.0f - 3.0f * float(i))
                                        : glm::vec3(-12.0f + 3.0f * float(i % 10), -1.0f, -8.0f - 3.0f * float(i / 10));
            const glm::mat4 world = glm::translate(glm::mat4(1.0f), p);
            auto& palettes = *w.res_mut<rp::RigPalettes>();
            auto skin = rp::RigSkin::allocate_bones(palettes, kJoints, {});
            for (uint32_t j = 0; j < kJoints; ++j) palettes.write_bone(skin->base + j, world);
            quarnel_app::net::NetEntity body;
            body.kind = quarnel_app::net::EntityKind::Unit;
            const auto e = w.spawn(quarnel_app::net::Guid{0xF130000000000001ull + uint64_t(i)}, body,
                                   engine::GlobalTransform{world}, *skin, anims, driver);
            w.spawn(engine::Mesh3d{mesh}, rp::RigPart{e}, engine::ChildOf{e});
        }
    }
};

void run(benchmark::State& state, bool in_file, bool cull_only) {
    Crowd c(in_file);
    hv::UnitHover hover;
    hover.cull_only = cull_only;
    for (auto _ : state) {
        hover.run(c.w);
        benchmark::DoNotOptimize(c.w.res<quarnel_app::target::Hovered>()->distance);
    }
    state.counters["units"] = hover.counts.units;
    state.counters["culled"] = hover.counts.culled;
    state.counters["posed"] = hover.counts.rigs;
}

void BM_GridSphereCull(benchmark::State& state) { run(state, false, true); }
void BM_GridUpdateHover(benchmark::State& state) { run(state, false, false); }
void BM_FileSphereCull(benchmark::State& state) { run(state, true, true); }
void BM_FileUpdateHover(benchmark::State& state) { run(state, true, false); }

BENCHMARK(BM_GridSphereCull)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GridUpdateHover)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FileSphereCull)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FileUpdateHover)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
