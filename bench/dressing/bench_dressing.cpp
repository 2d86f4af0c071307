// Dressing 200 characters of one fixture display (six parts: four on the body skin slot that merge
// into one drawable, hair and cape apart, a three-joint skeleton with attachment points): each
// iteration spawns the units, attaches them and tears them down again. Reported per unit, with the
// merged-forms hit rate. The baseline is the display core's plain attach step over the same units
// (one entity per part, no skeleton, no merging), measured in the same run.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/assets/assets.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/dressing/attach.hpp"
#include "quarnel_app/game/dressing/merged.hpp"
#include "quarnel_app/game/entities/attach.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/game/entities/corpse.hpp"
#include "quarnel_app/game/entities/skin_composite.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_world/model_mat/material.hpp"
#include "quarnel_world/rig_palette.hpp"

namespace {

namespace ent = quarnel_app::entities;
namespace dr = quarnel_app::dressing;
namespace mm = quarnel_world::model_mat;
constexpr int kUnits = 200;

// Sets only the rest translation and the parent index; the other fields keep their defaults. The
// root passes -1 as its parent.
quarnel_assets::model::ModelJoint joint(glm::vec3 rest, int16_t parent) {
    quarnel_assets::model::ModelJoint j;
    j.rest_translation = rest;
    j.parent = parent;
    return j;
}

// Puts in the world the resources and the one display used by both attach variants, so the two are
// timed on the same fixture.
void fill(engine::World& w) {
    w.insert_resource(engine::Assets<engine::Mesh>{});
    w.insert_resource(engine::Assets<engine::StandardMaterial>{});
    w.insert_resource(engine::Assets<engine::Image>{});
    w.insert_resource(mm::MaterialStore{});
    // These references stay in use while further resource types are inserted below, so they rely
    // on those insertions leaving the asset stores where they are.
    auto& meshes = *w.res_mut<engine::Assets<engine::Mesh>>();
    auto& std_mats = *w.res_mut<engine::Assets<engine::StandardMaterial>>();
    w.insert_resource(ent::CubeAssets{meshes.add(engine::Mesh{}), meshes.add(engine::Mesh{}),
                                      std_mats.add(engine::StandardMaterial{}), std_mats.add(engine::StandardMaterial{})});
    w.insert_resource(ent::ItemDisplays{});
    w.insert_resource(ent::corpse::BonesModels{});
    w.insert_resource(ent::skin_composite::SkinComposites{});
    w.insert_resource(dr::MergedFormsCache{});
    w.insert_resource(quarnel_world::rig_palette::RigPalettes{});
    // Torn-down units give their palette slots back, as in the program.
    quarnel_world::rig_palette::install_free_rig_skin(w);

    // The provider is static and so outlives each world: the benchmark library may call a
    // benchmark function several times, and every `fill` then reserves its id from the same
    // provider.
    static auto provider = std::make_shared<engine::detail::HandleProvider>(engine::type_index<ent::display::M2Model>());
    ent::display::DisplayModel d;
    const auto id = provider->reserve();
    d.handle.h = engine::Handle<ent::display::M2Model>(provider->strong(id, "character/human/male/humanmale.m2"),
                                                       engine::AssetId<ent::display::M2Model>::from_untyped(id));
    d.parts = std::vector<ent::display::EntityPart>{};
    const auto body = w.res_mut<mm::MaterialStore>()->add(mm::ModelMaterial{});
    for (int i = 0; i < 6; ++i) {
        ent::display::EntityPart p;
        p.mesh = meshes.add(engine::Mesh{});
        // Parts 0 to 3 share the one `body` material and role 0, which makes them candidates for
        // merging. Part 4 gets its own material and role 1, part 5 its own and role 2.
        p.material = i < 4 ? body : w.res_mut<mm::MaterialStore>()->add(mm::ModelMaterial{});
        p.texture_role = i < 4 ? 0 : (i == 4 ? 1 : 2);
        quarnel_m2::models::types::RenderSubmesh s;
        for (int v = 0; v < 64; ++v) {
            // The 64 vertices form an 8 by 8 grid at depth `i`: vertex 10 of part 2 lies at (2, 1,
            // 2) and follows joint 10 % 3 = 1 with full weight.
            s.positions.push_back({float(v % 8), float(v / 8), float(i)});
            s.normals.push_back({0, 0, 1});
            s.uvs.push_back({0, 0});
            s.joints.push_back({uint16_t(v % 3), 0, 0, 0});
            s.weights.push_back({1, 0, 0, 0});
        }
        // Each step forms a triangle from three consecutive vertices. `t` runs from 0 to 61, which
        // gives 62 triangles and 186 indices, the last of them 63.
        for (uint32_t t = 0; t + 2 < 64; ++t) s.indices.insert(s.indices.end(), {t, t + 1, t + 2});
        p.batch.submesh = std::make_shared<const quarnel_m2::models::types::RenderSubmesh>(std::move(s));
        p.skinned_mesh = meshes.add(engine::Mesh{});
        p.bounds = ent::forms::PartBounds{glm::vec3(4, 4, 0), glm::vec3(4, 4, 3)};
        d.parts->push_back(std::move(p));
    }
    // A chain of three joints: each parent index points to an earlier entry of this list, and the
    // vertices above use joints 0 to 2.
    d.pivots = {joint(glm::vec3(0), -1), joint(glm::vec3(0, 1, 0), 0), joint(glm::vec3(0, 0.5f, 0), 1)};
    d.inverse_bindposes = engine::Handle<engine::SkinnedMeshInverseBindposes>::fixed(1);
    d.attachments = {{glm::vec3(0.5f, 0, 1), 1, 1}, {glm::vec3(0.1f, 0.3f, 0.9f), 32, 2}};
    d.key_joint = 1;
    ent::Creatures creatures;
    // The display is stored under 1, the same number `spawn_units` writes into each `NetEntity`.
    // `d` is moved here, so it must be complete by now.
    creatures.displays.emplace(1, std::move(d));
    w.insert_resource(std::move(creatures));
}

std::vector<engine::Entity> spawn_units(engine::World& w) {
    std::vector<engine::Entity> out;
    for (int i = 0; i < kUnits; ++i)
        out.push_back(w.spawn(quarnel_app::net::NetEntity{quarnel_app::net::EntityKind::Unit, 1u, 1.0f},
                              engine::Transform{}, engine::GlobalTransform{}));
    return out;
}

// Times only the attach step; spawning and teardown run with the clock paused. The world lives
// through all iterations, so forms cached in the first one can be hit in the later ones.
template <void (*Attach)(engine::World&)>
void run(benchmark::State& state) {
    engine::World w;
    fill(w);
    for (auto _ : state) {
        state.PauseTiming();
        auto units = spawn_units(w);
        state.ResumeTiming();
        Attach(w);
        benchmark::ClobberMemory();
        state.PauseTiming();
        // The recursive form also removes the entities attached beneath a unit. Leftovers would
        // otherwise pile up and be present in the next iteration's attach step.
        for (auto e : units) engine::despawn_recursive(w, e);
        state.ResumeTiming();
    }
    // The rate flag divides the number of units by the time and the invert flag turns that over:
    // 2000 units in 0.5 s are reported as 0.00025 s per unit.
    state.counters["sec_per_unit"] =
        benchmark::Counter(double(kUnits) * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // A run that recorded neither a hit nor a miss gets no rate, which also avoids dividing zero
    // by zero.
    if (const auto* cache = w.res<dr::MergedFormsCache>(); cache && cache->hits + cache->misses > 0)
        state.counters["merged_hit_rate"] = double(cache->hits) / double(cache->hits + cache->misses);
}

void BM_Dress200(benchmark::State& state) { run<&dr::attach_entity_visuals>(state); }
BENCHMARK(BM_Dress200)->Unit(benchmark::kMillisecond);

void BM_PlainAttach200Baseline(benchmark::State& state) { run<&ent::attach::attach_entity_visuals>(state); }
BENCHMARK(BM_PlainAttach200Baseline)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
