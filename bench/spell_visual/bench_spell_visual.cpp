// The spell visual routing's per-frame cost: 100 units each finish a cast whose cast kit has three
// effect models, a sound and a one-shot animation, so that every frame the routing resolves 100
// kits and writes their messages. Beside it, the baseline of the same frame with the same cast
// events and a system that only reads them.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/app/app.hpp"
#include "quarnel_app/game/creature_anim/spell_visual_route.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_formats/spells/catalog.hpp"

namespace {

namespace ca = quarnel_app::creature_anim;
namespace sv = quarnel_formats::spell_visual;
using namespace ca::spell_visual;
constexpr int kUnits = 100;
constexpr uint32_t kSpell = 10, kVisual = 1, kKit = 2;

SpellVisuals visuals() {
    sv::SpellVisualCatalog::Kits kits;
    sv::VisualKit kit;
    kit.anim = 52;
    kit.sound = 100;
    sv::SpellVisualCatalog::Paths paths;
    for (uint32_t s = 0; s < 3; ++s) {
        kit.effects_by_slot[s] = 900 + s;
        paths.insert(900 + s, "Spells\\Effect" + std::to_string(s) + ".mdx");
    }
    kits.insert(kKit, kit);
    sv::SpellVisualCatalog::Stages stages;
    sv::VisualStages st;
    st.cast_kit = kKit;
    stages.insert(kVisual, st);
    return SpellVisuals{sv::SpellVisualCatalog::from_tables_with_paths(std::move(stages), std::move(kits), std::move(paths))};
}

quarnel_app::ui_action::Spells spells() {
    quarnel_formats::spells::Displays rows;
    quarnel_formats::spells::SpellDisplay s;
    s.id = kSpell;
    s.visual = kVisual;
    rows.insert(kSpell, s);
    quarnel_app::ui_action::Spells table;
    table.catalog = quarnel_formats::spells::SpellCatalog::from_displays(std::move(rows));
    return table;
}

void read_only(engine::MessageReader<ca::CastEvent> casts) { benchmark::DoNotOptimize(casts.read().size()); }

struct Casters {
    engine::App app;
    std::vector<engine::Entity> units;
    explicit Casters(bool route) {
        add_visual_messages(app.world());
        auto& w = app.world();
        if (route) {
            app.add_systems(engine::Update, engine::system<&route_cast_visuals>("route_cast_visuals"));
        } else {
            app.add_systems(engine::Update, engine::system<&read_only>("read_only"));
        }
        w.insert_resource(visuals());
        w.insert_resource(spells());
        for (int i = 0; i < kUnits; ++i) units.push_back(w.spawn(quarnel_app::net::ObjectStore{}));
        app.update();
    }
    void frame() {
        auto& w = app.world();
        for (const engine::Entity u : units) {
            ca::CastEvent ev;
            ev.kind = ca::CastEvent::Kind::Go;
            ev.caster = u;
            ev.spell = kSpell;
            w.write(ev);
        }
        app.update();
    }
};

void BM_Baseline(benchmark::State& state) {
    Casters c(false);
    for (auto _ : state) c.frame();
}
void BM_RouteCastVisuals(benchmark::State& state) {
    Casters c(true);
    for (auto _ : state) c.frame();
}

BENCHMARK(BM_Baseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RouteCastVisuals)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
