// The arena's frame in play: 171 foes around the hero, six abilities at rank 8 and 350 gems, every
// chain of the arena plug-in running on a headless app with a fixed frame time. The baseline is the
// same app and world with every arena chain made of empty systems in the same order. The foes are
// kept alive (their health is restored every frame and set far above what a frame can take), the
// hero's health, the run clock and the foes' places are put back every frame, so each iteration
// carries the same load.
//
// The screen rows add the interface (its layout, text and focus steps) and a picture rewritten every
// frame (as the program's sky and clouds are) to both apps: the start menu with its widget tree and
// the preview hero, and play with 100 foes and the HUD shown, each beside the same app with the
// arena's chains empty (no screens are built there). They count the interface layout's solves per
// frame: the screens write some texts every frame, and a write that changes nothing solves nothing.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/app/time_plugin.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/command_queue.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/label.hpp"
#include "engine/ecs/state.hpp"
#include "engine/platform/input_state.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/image.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/plugin.hpp"
#include "quarnel_app/screens/glue/art.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_app/arena/skarrow/data.hpp"
#include "quarnel_app/arena/skarrow/enemies.hpp"
#include "quarnel_app/arena/skarrow/hero.hpp"
#include "quarnel_app/arena/skarrow/hud.hpp"
#include "quarnel_app/arena/skarrow/loot.hpp"
#include "quarnel_app/arena/skarrow/menu.hpp"
#include "quarnel_app/arena/skarrow/plugin.hpp"
#include "quarnel_app/arena/skarrow/run.hpp"
#include "quarnel_world/build_id.hpp"
#include "quarnel_world/schedule.hpp"
#include "quarnel_world/view.hpp"

namespace {

using namespace std::chrono_literals;
namespace sk = quarnel_app::skarrow;

constexpr int kFoes = 171;
constexpr int kGems = 350;
constexpr int kAbilities = 6;
constexpr std::uint8_t kRank = 8;
constexpr float kTough = 1.0e7f;  // no frame of blows takes this much

// A picture of the world rewritten every frame, as the program's sky and clouds are.
void animate_picture(engine::ResMut<engine::Assets<engine::Image>> images,
                     engine::Local<std::optional<engine::Handle<engine::Image>>> picture) {
    if (!*picture) *picture = images->add(engine::Image::solid(64, 64, {0, 0, 0, 255}));
    if (engine::Image* img = images->get_mut(**picture)) img->data[0] = std::uint8_t(img->data[0] + 1);
}

void add_base(engine::App& app, bool screens = false) {
    app.add_plugin(engine::TimePlugin{});
    if (screens) {
        app.add_plugin(engine::UiPlugin{});
        app.insert_resource(engine::Assets<engine::Image>{});
        // The art store of a world without archives: the screens ask it for their pictures every
        // frame as they do with game data, and it answers none.
        app.insert_resource(quarnel_assets::WorldAssets{});
        engine::install_hierarchy_hooks(app.world());
        app.world().spawn(engine::Transform{}, engine::GlobalTransform{}, quarnel_world::view::WorldCamera{});
        // The window the interface is laid out in, at the program's default size.
        engine::platform::Window window;
        window.physical = {1600, 900};
        app.world().spawn(std::move(window), engine::platform::PrimaryWindow{});
        app.add_systems(engine::Update, engine::system<&animate_picture>("bench::animate_picture"));
    }
    app.insert_resource(engine::TimeUpdateStrategy::manual_duration(std::chrono::microseconds(16667)));
    app.insert_resource(quarnel_world::build_id::BuildId{});
    app.insert_resource(engine::platform::InputState{});
    app.add_message<engine::platform::MouseWheel>();
    app.add_message<engine::platform::WindowFocused>();
    // A fixed seed: both apps draw the same world.
    app.insert_resource(sk::Rng{});
}

// The arena's chains with every system an empty one of the same name, in the same order; the
// systems that follow the menu keys follow the whole screen chain here.
void add_empty_chains(engine::App& app, sk::Phase phase = sk::Phase::Playing) {
    using quarnel_world::schedule::WorldStage::Input;
    const auto empty = [](std::span<const sk::Step> steps) {
        std::vector<engine::SystemConfigs> v;
        for (const sk::Step& s : steps) v.push_back(engine::system(std::string(s.name), [] {}));
        return engine::SystemConfigs(std::move(v));
    };
    app.init_state(phase);
    app.insert_resource(sk::Run{});
    app.add_systems(engine::Update, std::move(empty(sk::INPUT_CHAIN).chain()).in_set(Input));
    app.add_systems(engine::Update, std::move(empty(sk::PLAY_CHAIN).chain())
                                        .after(Input)
                                        .run_if(engine::in_state(sk::Phase::Playing))
                                        .run_if(sk::cover_down()));
    app.add_systems(engine::Update, empty(sk::REAPERS).after(Input));
    static const engine::SetLabel screens = engine::declare_set("bench::skarrow_frame::Screens");
    app.add_systems(engine::Update, std::move(empty(sk::SCREEN_CHAIN).chain()).after(Input).in_set(screens));
    app.add_systems(engine::Update, std::move(empty(sk::OVERLAY_CHAIN).chain()).after(screens));
    app.add_systems(engine::Update, empty(sk::BAG_AFTER_KEYS).after(screens).run_if(engine::in_state(sk::Phase::Bag)));
    app.add_systems(engine::Update, empty(sk::AFTER_KEYS).after(screens));
    app.add_systems(engine::Update, empty(sk::FREE));
}

struct Placed {
    engine::Entity e;
    engine::Transform at;
};

struct Field {
    std::vector<Placed> foes;
    engine::Entity hero{};
};

// Places the hero at the zone's centre, the foes on rings 6 to 30 yards out, the gems on rings 12
// to 32 yards out (beyond the pickup reach), and gives the run six abilities at rank 8.
Field build_field(engine::App& app, int foes = kFoes) {
    engine::World& w = app.world();
    Field field;
    auto* run = w.res_mut<sk::Run>();
    const sk::data::MapDef& zone = sk::data::MAPS[0];
    const glm::vec3 centre = sk::hero::zone_centre(zone);
    engine::CommandQueue queue;
    {
        engine::Commands commands(w, queue);
        field.hero = sk::hero::spawn_hero(commands, *run, sk::data::CLASSES[0], sk::Look{}, centre);
        for (int i = 0; i < foes; ++i) {
            const float angle = float(i) * 2.399963f;
            const float distance = 6.0f + float(i % 25);
            const glm::vec3 at = centre + glm::vec3(std::cos(angle) * distance, 0.0f, std::sin(angle) * distance);
            const auto& def = sk::data::ENEMIES[std::size_t(i) % sk::data::ENEMIES.size()];
            sk::enemies::spawn_enemy(commands, *run, def, at, centre, false, false);
        }
        for (int i = 0; i < kGems; ++i) {
            const float angle = float(i) * 2.399963f + 0.5f;
            const float distance = 12.0f + float(i % 21);
            const glm::vec3 at = centre + glm::vec3(std::cos(angle) * distance, 0.0f, std::sin(angle) * distance);
            sk::loot::spawn_gem(commands, run->take_serial(), at, sk::loot::Experience{1});
        }
    }
    queue.apply(w);
    run = w.res_mut<sk::Run>();
    run->abilities.clear();
    for (int i = 0; i < kAbilities; ++i) run->abilities.push_back(sk::Owned{&sk::data::ABILITIES[std::size_t(i)], 0.0f, kRank});
    for (auto [e, at] : w.query<engine::Entity, const engine::Transform&, engine::With<sk::Enemy>>())
        field.foes.push_back({e, at});
    for (const Placed& p : field.foes) {
        auto* foe = w.get_mut<sk::Enemy>(p.e);
        foe->max_health = kTough;
        foe->health = kTough;
    }
    return field;
}

// Puts back what a frame of play wears down: the foes' health and places, the hero's health and
// the run clock (so that no boss or ring arrives).
void restore(engine::World& w, const Field& field) {
    for (const Placed& p : field.foes) {
        if (auto* foe = w.get_mut<sk::Enemy>(p.e)) foe->health = foe->max_health;
        if (auto* at = w.get_mut<engine::Transform>(p.e)) *at = p.at;
    }
    if (auto* run = w.res_mut<sk::Run>()) {
        run->clock = 1.0f;
        run->health = 1.0e6f;
        run->fallen.reset();
    }
}

template <class C>
std::size_t count(engine::World& w) {
    std::size_t n = 0;
    for (auto [e] : w.query<engine::Entity, engine::With<C>>()) {
        (void)e;
        ++n;
    }
    return n;
}

// The interface layout's solves per frame over the timed frames (0: every frame's writes left the
// laid-out values as they were).
struct SolveCount {
    const engine::World& w;
    std::uint64_t before = w.res<engine::UiLayoutCounters>()->solves;
    void report(benchmark::State& state) const {
        const double solves = double(w.res<engine::UiLayoutCounters>()->solves - before);
        state.counters["solves_per_frame"] = state.iterations() ? solves / double(state.iterations()) : 0.0;
    }
};

void run_frames(benchmark::State& state, engine::App& app, const Field& field, int foes = kFoes) {
    for (auto _ : state) {
        restore(app.world(), field);
        app.update();
    }
    if (count<sk::Enemy>(app.world()) != std::size_t(foes)) state.SkipWithError("the foe count changed");
    if (count<sk::loot::Gem>(app.world()) != std::size_t(kGems)) state.SkipWithError("the gem count changed");
}

void BM_EmptyArenaChains(benchmark::State& state) {
    engine::App app;
    add_base(app);
    add_empty_chains(app);
    app.update();
    const Field field = build_field(app);
    app.update();
    run_frames(state, app, field);
}

void BM_ArenaPlayFrame(benchmark::State& state) {
    engine::App app;
    add_base(app);
    app.add_plugin(sk::SkarrowPlugin{});
    app.update();
    app.world().res_mut<engine::NextState<sk::Phase>>()->set(sk::Phase::Playing);
    app.update();
    const Field field = build_field(app);
    app.update();
    if (app.world().res<engine::State<sk::Phase>>()->current != sk::Phase::Playing) state.SkipWithError("not in play");
    run_frames(state, app, field);
    if (app.world().res<engine::State<sk::Phase>>()->current != sk::Phase::Playing) state.SkipWithError("play ended");
    if (!(app.world().res<sk::Run>()->damage_dealt > 0.0)) state.SkipWithError("no ability struck");
}

// --- the screen rows -----------------------------------------------------------------------------

constexpr int kScreenFoes = 100;

// A complete pick (the first class in its first look) as the pick file and the creature catalog
// leave it at the start menu, so that the preview hero stands.
sk::Selection picked() {
    sk::Selection s;
    s.class_ = 0;
    s.looks = {sk::Look{sk::data::CLASSES[0].looks[0], 1, 0}};
    s.look = 0;
    s.revision = 1;
    return s;
}

// The menu's widget tree under its root, as the menu builds it once the glue art is there (the
// bench has no game data, so the art's pictures are absent).
void build_menu_tree(engine::Commands commands, engine::Query<engine::Entity, engine::With<sk::hud::MenuRoot>> roots,
                     engine::Res<sk::hud::HudFont> font) {
    static const quarnel_app::glue::art::GlueArt art;
    for (auto [root] : roots) {
        commands.entity(root).insert(sk::menu::MenuBuilt{});
        sk::menu::the_screen(commands, root, art, font->font);
    }
}

void BM_MenuEmptyChains(benchmark::State& state) {
    engine::App app;
    add_base(app, true);
    app.insert_resource(picked());
    add_empty_chains(app, sk::Phase::Menu);
    app.update();
    app.update();
    for (auto _ : state) app.update();
}

void BM_ArenaMenuFrame(benchmark::State& state) {
    engine::App app;
    add_base(app, true);
    app.insert_resource(picked());
    app.add_plugin(sk::SkarrowPlugin{});
    app.add_systems(engine::PostStartup, engine::system<&build_menu_tree>("bench::build_menu_tree"));
    app.update();
    app.update();
    app.update();
    if (app.world().res<engine::State<sk::Phase>>()->current != sk::Phase::Menu) state.SkipWithError("not at the menu");
    state.counters["nodes"] = double(count<engine::Node>(app.world()));
    if (count<engine::Node>(app.world()) < 100) state.SkipWithError("the screens were not built");
    if (count<sk::hero::Hero>(app.world()) != 1) state.SkipWithError("no preview hero");
    const SolveCount solves{app.world()};
    for (auto _ : state) app.update();
    solves.report(state);
    if (app.world().res<engine::State<sk::Phase>>()->current != sk::Phase::Menu) state.SkipWithError("left the menu");
}

void BM_PlayEmptyChains100(benchmark::State& state) {
    engine::App app;
    add_base(app, true);
    add_empty_chains(app);
    app.update();
    const Field field = build_field(app, kScreenFoes);
    app.update();
    run_frames(state, app, field, kScreenFoes);
}

void BM_ArenaPlayFrame100(benchmark::State& state) {
    engine::App app;
    add_base(app, true);
    app.add_plugin(sk::SkarrowPlugin{});
    app.add_systems(engine::PostStartup, engine::system<&build_menu_tree>("bench::build_menu_tree"));
    app.update();
    app.world().res_mut<engine::NextState<sk::Phase>>()->set(sk::Phase::Playing);
    app.update();
    const Field field = build_field(app, kScreenFoes);
    app.update();
    app.update();
    if (app.world().res<engine::State<sk::Phase>>()->current != sk::Phase::Playing) state.SkipWithError("not in play");
    state.counters["nodes"] = double(count<engine::Node>(app.world()));
    if (count<engine::Node>(app.world()) < 100) state.SkipWithError("the screens were not built");
    const SolveCount solves{app.world()};
    run_frames(state, app, field, kScreenFoes);
    solves.report(state);
    if (app.world().res<engine::State<sk::Phase>>()->current != sk::Phase::Playing) state.SkipWithError("play ended");
    if (!(app.world().res<sk::Run>()->damage_dealt > 0.0)) state.SkipWithError("no ability struck");
}

BENCHMARK(BM_EmptyArenaChains)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArenaPlayFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MenuEmptyChains)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArenaMenuFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlayEmptyChains100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArenaPlayFrame100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
