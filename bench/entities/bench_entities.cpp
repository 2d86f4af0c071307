// The display update of a stable scene: 2,000 replicated units over 50 display ids whose displays
// are all built, so a frame is the walk over the units with one cache look-up each. Beside it, the
// plain baseline of that work: the same 2,000 look-ups in a hash map from a flat list of ids.
#include <benchmark/benchmark.h>

#include <unordered_map>
#include <vector>

#include "engine/assets/asset_app.hpp"
#include "engine/assets/server.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/game/entities/corpse.hpp"
#include "quarnel_app/game/entities/selection.hpp"
#include "quarnel_world/doodad_anim/lanes.hpp"
#include "quarnel_world/mat_anim_table.hpp"
#include "quarnel_world/placements/forms.hpp"
#include "quarnel_world/model_mat/material.hpp"

namespace {

namespace ent = quarnel_app::entities;
namespace mm = quarnel_world::model_mat;
constexpr int kUnits = 2000;
constexpr uint32_t kDisplays = 50;

void fill(engine::World& w) {
    w.insert_resource(engine::AssetServer{});
    engine::init_asset<ent::display::M2Model>(w);
    engine::init_asset<ent::display::WmoModel>(w);
    engine::init_asset<engine::Mesh>(w);
    w.insert_resource(mm::LightBinding{1});
    w.insert_resource(mm::ModelMaterials{});
    w.insert_resource(mm::MaterialStore{});
    w.insert_resource(quarnel_world::doodad_anim::UvAnimMaterials{});
    w.insert_resource(quarnel_world::mat_anim_table::MatAnimTable{});
    w.insert_resource(quarnel_world::placements::ModelForms{});
    w.insert_resource(ent::corpse::BonesModels{});
    ent::Creatures creatures;
    for (uint32_t id = 1; id <= kDisplays; ++id) {
        auto d = ent::display::no_model();
        d.parts->resize(1);
        creatures.displays.emplace(id, std::move(d));
    }
    w.insert_resource(std::move(creatures));
    for (int i = 0; i < kUnits; ++i)
        w.spawn(quarnel_app::net::NetEntity{quarnel_app::net::EntityKind::Unit, uint32_t(i % kDisplays) + 1, 1.0f});
}

void BM_UpdateDisplayModels(benchmark::State& state) {
    engine::World w;
    fill(w);
    for (auto _ : state) {
        ent::selection::update_display_models(w);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_UpdateDisplayModels)->Unit(benchmark::kMicrosecond);

void BM_PlainLookups(benchmark::State& state) {
    std::unordered_map<uint32_t, int> cache;
    for (uint32_t id = 1; id <= kDisplays; ++id) cache.emplace(id, int(id));
    std::vector<uint32_t> ids;
    for (int i = 0; i < kUnits; ++i) ids.push_back(uint32_t(i % kDisplays) + 1);
    for (auto _ : state) {
        int found = 0;
        for (uint32_t id : ids) found += cache.find(id) != cache.end();
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_PlainLookups)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
