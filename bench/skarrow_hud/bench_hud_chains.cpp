// The arena's screens in a steady frame of play: the screen and overlay chains with the HUD's
// refresh, icons, sweeps, hero plate, tooltip, minimap systems and the interface layout, over a run
// with six abilities and four passives and the hero plate over the hero. The baseline is the same
// app and frame with the HUD's tree hidden (its root out of the layout and out of sight), so the
// ratio is what the shown HUD costs a frame beyond the chains' bookkeeping.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>

#include "engine/app/app.hpp"
#include "engine/app/time_plugin.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/command_queue.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/state.hpp"
#include "engine/platform/input_state.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/plugin.hpp"
#include "quarnel_app/session/loading_screen.hpp"
#include "quarnel_app/arena/skarrow/data.hpp"
#include "quarnel_app/arena/skarrow/hero.hpp"
#include "quarnel_app/arena/skarrow/hud.hpp"
#include "quarnel_app/arena/skarrow/plugin.hpp"
#include "quarnel_app/arena/skarrow/run.hpp"
#include "quarnel_world/build_id.hpp"
#include "quarnel_world/view.hpp"

namespace {

namespace sk = quarnel_app::skarrow;

constexpr int kAbilities = 6;
constexpr int kPassives = 4;

// Keeps the HUD root out of the layout and out of sight after the screens have shown it.
struct HideHud {
    bool on = false;
};

void hide_hud(engine::Res<HideHud> hide,
              engine::Query<engine::Mut<engine::Node>, engine::Mut<engine::Visibility>, engine::With<sk::hud::HudRoot>> roots) {
    if (!hide->on) return;
    for (auto [node, visibility] : roots) {
        if (node.get().display != engine::Display::None) node.edit().display = engine::Display::None;
        if (visibility.get() != engine::Visibility::Hidden) visibility.edit() = engine::Visibility::Hidden;
    }
}

struct Arena {
    engine::App app;

    explicit Arena(bool hidden) {
        app.add_plugin(engine::TimePlugin{});
        app.insert_resource(engine::TimeUpdateStrategy::manual_duration(std::chrono::microseconds(16667)));
        app.insert_resource(quarnel_world::build_id::BuildId{});
        app.insert_resource(engine::platform::InputState{});
        app.add_message<engine::platform::MouseWheel>();
        app.add_message<engine::platform::WindowFocused>();
        app.add_plugin(engine::UiPlugin{});
        app.insert_resource(sk::Rng{});
        app.insert_resource(HideHud{hidden});
        app.add_plugin(sk::SkarrowPlugin{});
        app.add_systems(engine::PostUpdate, engine::system<&hide_hud>("bench::hide_hud").before(engine::labels::UiLayout));
        engine::install_hierarchy_hooks(app.world());
        app.world().spawn(engine::Transform{}, engine::GlobalTransform{}, quarnel_world::view::WorldCamera{});
        app.update();
        app.world().res_mut<engine::NextState<sk::Phase>>()->set(sk::Phase::Playing);
        app.update();
        engine::World& w = app.world();
        engine::CommandQueue queue;
        {
            engine::Commands commands(w, queue);
            auto* run = w.res_mut<sk::Run>();
            sk::hero::spawn_hero(commands, *run, sk::data::CLASSES[0], sk::Look{}, sk::hero::zone_centre(sk::data::MAPS[0]));
        }
        queue.apply(w);
        auto* run = w.res_mut<sk::Run>();
        run->class_ = &sk::data::CLASSES[0];
        run->abilities.clear();
        for (int i = 0; i < kAbilities; ++i) run->abilities.push_back(sk::Owned{&sk::data::ABILITIES[std::size_t(i)], 1.0f, 3});
        run->passives.clear();
        for (int i = 0; i < kPassives; ++i) run->passives.push_back(sk::OwnedPassive{&sk::data::PASSIVES[std::size_t(i)], 2});
        run->loadout_rev += 1;
        // The cover stops only the play chain: no wave arrives and no blow lands, so every frame
        // carries the same screens.
        quarnel_app::loading_screen::LoadingScreen cover;
        cover.up = true;
        w.insert_resource(std::move(cover));
        // Two frames: the rows are rebuilt, then laid out.
        app.update();
        app.update();
    }

    // What a frame of play changes on screen: the clock, the kills, the cooldowns and the health.
    void frame(int i) {
        auto* run = app.world().res_mut<sk::Run>();
        run->clock = 10.0f + float(i % 600) * 0.1f;
        run->kills = std::uint32_t(i % 1000);
        run->health = run->stats().max_health * 0.5f;
        for (sk::Owned& o : run->abilities) o.timer = 1.0f;
        app.update();
    }
};

void run_frames(benchmark::State& state, bool hidden) {
    Arena a(hidden);
    if (a.app.world().res<engine::State<sk::Phase>>()->current != sk::Phase::Playing) state.SkipWithError("not in play");
    std::size_t nodes = 0;
    for (auto [e] : a.app.world().query<engine::Entity, engine::With<engine::Node>>()) {
        (void)e;
        ++nodes;
    }
    state.counters["nodes"] = double(nodes);
    if (nodes < 100) state.SkipWithError("the screens were not built");
    int i = 0;
    for (auto _ : state) a.frame(i++);
    if (a.app.world().res<engine::State<sk::Phase>>()->current != sk::Phase::Playing) state.SkipWithError("play ended");
}

void BM_HudHidden(benchmark::State& state) { run_frames(state, true); }
void BM_HudShown(benchmark::State& state) { run_frames(state, false); }

BENCHMARK(BM_HudHidden)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HudShown)->Unit(benchmark::kMicrosecond);

}  // namespace
