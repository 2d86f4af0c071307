// The arena plug-in on a headless app with a fixed frame time: the phase schedules pause and resume
// the virtual clock, the return to the menu clears the run but keeps its serial, the models hung
// under the run's entities go with them, the loading cover stops only the play chain, the start
// menu follows the selection in every phase, and the chains run in their tables' order.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/app/time_plugin.hpp"
#include "engine/assets/assets.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/command_queue.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/platform/input_state.hpp"
#include "engine/render/gizmos.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/hierarchy.hpp"
#include "quarnel_app/game/capture_mode.hpp"
#include "quarnel_app/game/creature_anim/spell_visual.hpp"
#include "quarnel_app/game/dressing/attach.hpp"
#include "quarnel_app/game/dressing/merged.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/game/entities/corpse.hpp"
#include "quarnel_app/game/entities/dest_fx.hpp"
#include "quarnel_app/game/entities/skin_composite.hpp"
#include "quarnel_app/screens/glue.hpp"
#include "quarnel_app/screens/glue/art.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/session/loading_screen.hpp"
#include "quarnel_app/arena/skarrow/enemies.hpp"
#include "quarnel_app/arena/skarrow/gamepad.hpp"
#include "quarnel_app/arena/skarrow/hazard.hpp"
#include "quarnel_app/arena/skarrow/hits.hpp"
#include "quarnel_app/arena/skarrow/input.hpp"
#include "quarnel_app/arena/skarrow/loot.hpp"
#include "quarnel_app/arena/skarrow/menu.hpp"
#include "quarnel_app/arena/skarrow/panels.hpp"
#include "quarnel_app/arena/skarrow/plugin.hpp"
#include "quarnel_app/arena/skarrow/unit.hpp"
#include "quarnel_app/tests/arena/skarrow/progress_home.hpp"
#include "quarnel_app/tests/game/dressing/dress_world.hpp"
#include "quarnel_world/build_id.hpp"
#include "quarnel_world/model_mat/material.hpp"
#include "quarnel_world/rig_palette.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace arena_skarrow_plugin_test_file {

namespace {

using namespace std::chrono_literals;
using namespace quarnel_app::skarrow;

// The stand-ins record their names in the order they ran.
struct Ran {
    std::vector<std::string> names;
};
// An entity that is not the run's.
struct ScreenRoot {};

struct Arena {
    quarnel_app_test::ProgressHome home;
    engine::App app;

    Arena() {
        app.add_plugin(engine::TimePlugin{});
        app.insert_resource(engine::TimeUpdateStrategy::manual_duration(100ms));
        app.insert_resource(quarnel_world::build_id::BuildId{});
        app.insert_resource(engine::platform::InputState{});
        app.add_message<engine::platform::MouseWheel>();
        app.add_message<engine::platform::WindowFocused>();
        app.init_resource<Ran>();
        SkarrowPlugin plugin;
        plugin.stand_in = [](std::string_view name) {
            return engine::system(std::string(name), [n = std::string(name)](engine::ResMut<Ran> ran) { ran->names.push_back(n); });
        };
        app.add_plugin(std::move(plugin));
    }
    engine::World& w() { return app.world(); }
    // One frame; the names of the stand-ins it ran.
    std::vector<std::string> frame() {
        w().res_mut<Ran>()->names.clear();
        app.update();
        return w().res<Ran>()->names;
    }
    void go(Phase p) {
        w().res_mut<engine::NextState<Phase>>()->set(p);
        frame();
    }
    Phase phase() { return w().res<engine::State<Phase>>()->current; }
    double clock() { return w().res<engine::VirtualTime>()->elapsed_secs_f64(); }
};

bool ran(const std::vector<std::string>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Only stand-ins record their runs; the landed systems run unseen among them.
template <class Table>
long stand_ins(const Table& table) {
    return std::count_if(table.begin(), table.end(), [](const Step& s) { return !s.make; });
}
// The first and last stand-in of a chain; empty once every system of the chain has landed.
template <class Table>
std::string_view first_stand_in(const Table& table) {
    const auto it = std::find_if(table.begin(), table.end(), [](const Step& s) { return !s.make; });
    return it == table.end() ? std::string_view() : std::string_view(it->name);
}
template <class Table>
std::string_view last_stand_in(const Table& table) {
    const auto it = std::find_if(table.rbegin(), table.rend(), [](const Step& s) { return !s.make; });
    return it == table.rend() ? std::string_view() : std::string_view(it->name);
}

TEST(SkarrowPlugin, PhasesPauseTheVirtualClockAndRunTheirEntries) {
    Arena t;
    t.frame();
    t.frame();
    ASSERT_EQ(t.phase(), Phase::Menu);
    EXPECT_TRUE(t.w().has_resource<quarnel_app::CaptureMode>());
    struct Case {
        Phase to;
        bool paused;
        const char* entry;  // a stand-in the change runs once, or none
    };
    const Case cases[] = {
        {Phase::Playing, false, nullptr},
        {Phase::LevelUp, true, nullptr},
        {Phase::Playing, false, nullptr},
        {Phase::Bag, true, nullptr},
        {Phase::Playing, false, nullptr},
        {Phase::Paused, true, nullptr},
        {Phase::Playing, false, nullptr},
        {Phase::GameOver, false, nullptr},
        {Phase::Menu, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.to));
        t.w().res_mut<engine::NextState<Phase>>()->set(c.to);
        const auto names = t.frame();
        EXPECT_EQ(t.phase(), c.to);
        if (c.entry) {
            EXPECT_EQ(std::count(names.begin(), names.end(), c.entry), 1);
        }
        const double before = t.clock();
        EXPECT_FALSE(ran(t.frame(), "skarrow::hud::roll_offer"));
        t.frame();
        if (c.paused) {
            EXPECT_EQ(t.clock(), before);
        } else {
            EXPECT_NEAR(t.clock(), before + 0.2, 1e-9);
        }
    }
}

TEST(SkarrowPlugin, TheMenuClearsTheRunButKeepsItsSerial) {
    Arena t;
    t.frame();
    // The initial entry into the menu already reset once.
    EXPECT_EQ(t.w().res<Selection>()->revision, 1u);
    t.go(Phase::Playing);
    auto* run = t.w().res_mut<quarnel_app::skarrow::Run>();
    run->take_serial();
    run->take_serial();
    const uint64_t serial = run->next_serial;
    run->kills = 12;
    run->clock = 40;
    const auto unit = t.w().spawn(RunEntity{});
    const auto gem = t.w().spawn(RunEntity{});
    const auto keep = t.w().spawn(ScreenRoot{});
    t.w().res_mut<enemies::Spawner>()->timer = 5.0f;
    t.w().res_mut<quarnel_app::skarrow::PendingHits>()->list.emplace_back(50.0f, quarnel_app::skarrow::Hit{});
    t.go(Phase::Paused);
    EXPECT_TRUE(t.w().res<engine::VirtualTime>()->is_paused());
    t.go(Phase::Menu);
    EXPECT_FALSE(t.w().res<engine::VirtualTime>()->is_paused());
    EXPECT_FALSE(t.w().alive(unit));
    EXPECT_FALSE(t.w().alive(gem));
    EXPECT_TRUE(t.w().alive(keep));
    EXPECT_EQ(t.w().res<quarnel_app::skarrow::Run>()->next_serial, serial);
    EXPECT_EQ(t.w().res<quarnel_app::skarrow::Run>()->kills, 0u);
    EXPECT_EQ(t.w().res<quarnel_app::skarrow::Run>()->clock, 0.0f);
    EXPECT_TRUE(t.w().res<quarnel_app::skarrow::PendingHits>()->list.empty());
    EXPECT_EQ(t.w().res<enemies::Spawner>()->timer, 0.0f);
    EXPECT_EQ(t.w().res<Selection>()->revision, 2u);
}

// What the programs hang under run entities: the dressing's attach step gives units their stand-in
// boxes and a gem the parts of its model; the spell visuals give an area its lasting ground model.
struct Dressed {
    static constexpr std::uint32_t kSpell = 190, kVisual = 55, kEffect = 300;
    static constexpr const char* kEffectPath = "Spells\\Frostfall_Area.mdx";

    explicit Dressed(engine::World& w) {
        namespace ent = quarnel_app::entities;
        namespace sv = quarnel_formats::spell_visual;
        engine::install_hierarchy_hooks(w);
        w.insert_resource(engine::Assets<engine::Mesh>{});
        w.insert_resource(engine::Assets<engine::StandardMaterial>{});
        w.insert_resource(engine::Assets<engine::Image>{});
        w.insert_resource(quarnel_world::model_mat::MaterialStore{});
        w.insert_resource(ent::CubeAssets{});
        w.insert_resource(ent::ItemDisplays{});
        w.insert_resource(ent::corpse::BonesModels{});
        w.insert_resource(ent::skin_composite::SkinComposites{});
        w.insert_resource(quarnel_app::dressing::MergedFormsCache{});
        w.insert_resource(quarnel_world::rig_palette::RigPalettes{});
        // One gem look with a one-part model.
        ent::display::DisplayModel gem;
        gem.handle.h = quarnel_app::dressing::test_world::DressWorld::model_handle("world/gem/gem.m2");
        ent::display::EntityPart part;
        part.mesh = w.res_mut<engine::Assets<engine::Mesh>>()->add(engine::Mesh{});
        part.material = w.res_mut<quarnel_world::model_mat::MaterialStore>()->add(quarnel_world::model_mat::ModelMaterial{});
        quarnel_m2::models::types::RenderSubmesh triangle;
        triangle.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        triangle.uvs = {{0, 0}, {1, 0}, {0, 1}};
        triangle.indices = {0, 1, 2};
        part.batch.submesh = std::make_shared<const quarnel_m2::models::types::RenderSubmesh>(std::move(triangle));
        gem.parts = std::vector<ent::display::EntityPart>{part};
        ent::GameObjects objects;
        objects.displays.emplace(loot::look(loot::Experience{1}).display, std::move(gem));
        w.insert_resource(std::move(objects));
        // One area spell whose visual lays a lasting ground model.
        sv::SpellVisualCatalog::Stages stages;
        sv::VisualStages stage;
        stage.ground_effect_switch = 1;
        stage.ground_effect = kEffect;
        stages.insert(kVisual, stage);
        sv::SpellVisualCatalog::Paths paths;
        paths.insert(kEffect, kEffectPath);
        w.insert_resource(quarnel_app::creature_anim::spell_visual::SpellVisuals{
            sv::SpellVisualCatalog::from_tables_with_paths(std::move(stages), {}, std::move(paths))});
        quarnel_formats::spells::SpellDisplay spell;
        spell.id = kSpell;
        spell.visual = kVisual;
        quarnel_formats::spells::Displays displays;
        displays.insert(kSpell, spell);
        w.insert_resource(quarnel_app::ui_action::Spells{quarnel_formats::spells::SpellCatalog::from_displays(std::move(displays)), {}});
        w.insert_resource(ent::SpellFx{});
        w.add_message<quarnel_app::creature_anim::SpellKitSound>();
        arm = w.register_system("arm_ground_effects", &ent::dest_fx::arm_ground_effects);
    }
    void hang(engine::World& w) const {
        quarnel_app::dressing::attach_entity_visuals(w);
        ASSERT_TRUE(w.run_system(arm).has_value());
    }
    engine::SystemId arm;
};

// A collected gem and a spent area take what hangs under them at once; the return to the menu takes
// the rest, a run entity hung under another among them, without a word about those gone already.
TEST(SkarrowPlugin, RunEntitiesGoWithWhatHangsUnderThem) {
    Arena t;
    t.frame();
    t.go(Phase::Playing);
    engine::World& w = t.w();
    const Dressed dressed(w);
    auto& run = *w.res_mut<quarnel_app::skarrow::Run>();
    engine::CommandQueue queue;
    engine::Commands commands(w, queue);
    // The hero is kept inside the zone: the whole field stands about its centre.
    const glm::vec3 centre = hero::zone_centre(w.res<Selection>()->stage_def());
    auto unit = [&](glm::vec3 at) {
        return units::spawn_unit(commands, {.serial = run.take_serial(), .display = 9}, centre + at, 0.0f);
    };
    auto area = [&](glm::vec3 at, float life) {
        const engine::Entity e =
            units::spawn_area_object(commands, run.take_serial(), Dressed::kSpell, 3.0f, centre + at);
        commands.entity(e).insert(
            hits::GroundArea{.radius = 3.0f, .life = life, .period = std::numeric_limits<float>::infinity()});
        return e;
    };
    struct Holder {
        const char* what;
        engine::Entity e;
        bool ends_in_play;  // a collected gem, a spent area
        std::vector<engine::Entity> kids{};
    };
    std::vector<Holder> holders{
        {"hero", unit(glm::vec3(0)), false},
        {"foe", unit(glm::vec3(40, 0, 0)), false},
        {"summon", unit(glm::vec3(-4, 0, 0)), false},
        {"gem at the hero's feet", loot::spawn_gem(commands, run.take_serial(), centre, loot::Experience{1}), true},
        {"spent area", area(glm::vec3(10, 0, 0), 0.05f), true},
        {"lasting area", area(glm::vec3(-10, 0, 0), 60.0f), false},
    };
    commands.entity(holders[0].e).insert(hero::Hero{});
    commands.entity(holders[2].e).insert(hits::Totem{.range = 10.0f, .life = 60.0f});
    queue.apply(w);
    // Met after the foe by the return to the menu, so the foe's subtree has taken it by then.
    const engine::Entity rider = w.spawn(RunEntity{}, engine::ChildOf{holders[1].e});
    dressed.hang(w);
    for (Holder& h : holders) {
        h.kids = engine::descendants(w, h.e);
        std::erase(h.kids, rider);
        EXPECT_FALSE(h.kids.empty()) << h.what << " has nothing hung under it";
    }
    const auto alive = [&](const std::vector<engine::Entity>& list) {
        return std::count_if(list.begin(), list.end(), [&](engine::Entity e) { return w.alive(e); });
    };

    engine::log::clear_recent();
    t.frame();
    for (const Holder& h : holders) {
        SCOPED_TRACE(h.what);
        EXPECT_EQ(w.alive(h.e), !h.ends_in_play);
        EXPECT_EQ(alive(h.kids), h.ends_in_play ? 0 : long(h.kids.size()));
    }

    t.go(Phase::Menu);
    for (const Holder& h : holders) {
        SCOPED_TRACE(h.what);
        EXPECT_FALSE(w.alive(h.e));
        EXPECT_EQ(alive(h.kids), 0);
    }
    EXPECT_FALSE(w.alive(rider));
    using Parts = engine::With<quarnel_app::entities::attach::AttachedPart>;
    using GroundModels = engine::With<quarnel_app::entities::dest_fx::GroundFx>;
    EXPECT_EQ((w.query<engine::Entity, Parts>().count()), 0u);
    EXPECT_EQ((w.query<engine::Entity, GroundModels>().count()), 0u);
    EXPECT_EQ(quarnel_fixtures::log_lines_with("could not despawn"), 0u);
}

TEST(SkarrowPlugin, TheLoadingCoverStopsOnlyThePlayChain) {
    Arena t;
    t.frame();
    auto play_ran = [](const std::vector<std::string>& names) {
        return std::count_if(names.begin(), names.end(), [](const std::string& n) {
            return std::any_of(PLAY_CHAIN.begin(), PLAY_CHAIN.end(), [&n](const Step& s) { return s.name == n; });
        });
    };
    // Not in the menu.
    EXPECT_EQ(play_ran(t.frame()), 0);
    t.go(Phase::Playing);
    auto names = t.frame();
    EXPECT_EQ(play_ran(names), stand_ins(PLAY_CHAIN));
    t.w().insert_resource(quarnel_app::loading_screen::LoadingScreen{});
    t.w().res_mut<quarnel_app::loading_screen::LoadingScreen>()->up = true;
    t.w().res_mut<engine::platform::InputState>()->keys.press(engine::platform::KeyCode::Enter);
    const auto corpse = t.w().spawn(Dying{});
    names = t.frame();
    EXPECT_EQ(play_ran(names), 0);
    EXPECT_GT(t.w().get<Dying>(corpse)->time, 0.0f);  // the reapers run under the cover
    // The input chain, the screens, the overlays and the reapers keep running under the cover.
    for (std::string_view n : {last_stand_in(INPUT_CHAIN), first_stand_in(SCREEN_CHAIN), last_stand_in(OVERLAY_CHAIN)})
        if (!n.empty()) {
            EXPECT_TRUE(ran(names, n)) << n;
        }
    EXPECT_TRUE(t.w().res<input::Actions>()->confirm);
    t.w().res_mut<quarnel_app::loading_screen::LoadingScreen>()->up = false;
    EXPECT_EQ(play_ran(t.frame()), stand_ins(PLAY_CHAIN));
}

// The arena switches the debug lines on, and the play chain outlines each live hazard once a frame
// while playing, but neither in the menu nor under the loading cover.
TEST(SkarrowPlugin, HazardRingsAreDrawnOnlyWhileThePlayChainRuns) {
    Arena t;
    t.w().init_resource<engine::Gizmos>();
    t.w().res_mut<Hazards>()->list.push_back(Hazard{5.0f, glm::vec3(1.0f, 2.0f, 3.0f), 4.0f, 60.0f, 60.0f});
    auto strips = [&t] {
        t.frame();
        return t.w().res_mut<engine::Gizmos>()->take();
    };
    EXPECT_TRUE(strips().empty());
    EXPECT_TRUE(t.w().res<engine::Gizmos>()->enabled);
    t.go(Phase::Playing);
    (void)t.w().res_mut<engine::Gizmos>()->take();
    const auto drawn = strips();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].points.size(), hazards::kRingSegments + 1);
    EXPECT_EQ(drawn[0].color, hazards::ring_colour());
    t.w().insert_resource(quarnel_app::loading_screen::LoadingScreen{});
    t.w().res_mut<quarnel_app::loading_screen::LoadingScreen>()->up = true;
    EXPECT_TRUE(strips().empty());
}

// The entities whose text, node, visibility, highlight lock, greying or picture changed since the
// count of the frame before: counted after the frame's update.
struct Writes {
    std::vector<engine::Entity> changed;
};
void count_writes(engine::ResMut<Writes> out, engine::Query<engine::Entity, engine::Changed<engine::Text>> texts,
                  engine::Query<engine::Entity, engine::Changed<engine::Node>> nodes,
                  engine::Query<engine::Entity, engine::Changed<engine::Visibility>> visibility,
                  engine::Query<engine::Entity, engine::Changed<quarnel_app::glue::widgets::LockHighlight>> locks,
                  engine::Query<engine::Entity, engine::Changed<quarnel_app::glue::widgets::GlueDisabled>> greys,
                  engine::Query<engine::Entity, engine::Changed<engine::ImageNode>> images) {
    out->changed.clear();
    auto add = [&](auto& query) {
        for (auto [e] : query) out->changed.push_back(e);
    };
    add(texts);
    add(nodes);
    add(visibility);
    add(locks);
    add(greys);
    add(images);
}

// The start menu, hidden outside the menu, still follows the selection: a pick changed during a run
// is on its widgets the frame after, so the menu shows it when it comes back; and a frame with the
// selection unchanged writes none of them, so the hidden tree costs the interface no layout.
TEST(SkarrowPlugin, TheMenuFollowsTheSelectionInEveryPhase) {
    namespace widgets = quarnel_app::glue::widgets;
    Arena t;
    engine::install_hierarchy_hooks(t.w());
    t.app.init_resource<Writes>();
    t.app.add_systems(engine::PostUpdate, engine::system<&count_writes>("count_writes"));
    t.frame();
    // The tree the menu builds once there is game data, under the HUD's menu root.
    const auto [root] = *t.w().query<engine::Entity, engine::With<hud::MenuRoot>>().single();
    engine::Commands commands = t.w().commands();
    menu::the_screen(commands, root, quarnel_app::glue::art::GlueArt{}, "font.ttf");
    t.w().flush();
    t.frame();

    auto button = [&](MenuAction a) {
        for (auto [e, action] : t.w().query<engine::Entity, const MenuAction&>())
            if (action == a) return e;
        ADD_FAILURE() << "no button";
        return engine::Entity{};
    };
    auto lit = [&](MenuAction a) { return t.w().get<widgets::LockHighlight>(button(a))->v; };
    auto text = [&]<class Marker>(Marker) {
        for (auto [x] : t.w().query<const engine::Text&, engine::With<Marker>>())
            if (!x.spans.empty()) return x.spans[0].text;
        return std::string("<none>");
    };
    std::vector<engine::Entity> tree;
    auto gather = [&](auto& self, engine::Entity e) -> void {
        if (const auto* children = t.w().get<engine::Children>(e))
            for (const engine::Entity c : *children) {
                tree.push_back(c);
                self(self, c);
            }
    };
    gather(gather, root);
    auto menu_writes = [&] {
        const auto& changed = t.w().res<Writes>()->changed;
        return std::count_if(changed.begin(), changed.end(),
                             [&](engine::Entity e) { return std::find(tree.begin(), tree.end(), e) != tree.end(); });
    };
    EXPECT_EQ(text(menu::PickName{}), "");
    EXPECT_TRUE(lit(MenuAction::rung(0)));

    for (const Phase p : {Phase::Playing, Phase::Paused, Phase::GameOver}) {
        SCOPED_TRACE(int(p));
        t.go(p);
        t.frame();
        ASSERT_EQ(t.phase(), p);
        // A Human Warrior on the third rung, chosen while the menu is hidden.
        Selection& s = *t.w().res_mut<Selection>();
        s.class_ = 0;
        s.looks = {{1, 1, 0}};
        s.look = 0;
        s.difficulty = 2;
        s.revision += 1;
        t.frame();
        EXPECT_EQ(text(menu::PickName{}), "Human Warrior");
        EXPECT_EQ(text(menu::RungBlurb{}), data::DIFFICULTIES[2].goal);
        EXPECT_TRUE(lit(MenuAction::class_(0)));
        EXPECT_TRUE(lit(MenuAction::rung(2)));
        EXPECT_FALSE(lit(MenuAction::rung(0)));
        EXPECT_FALSE(t.w().get<widgets::GlueDisabled>(button(MenuAction::start()))->v);
        EXPECT_GT(menu_writes(), 0) << "the frame of the change writes the widgets";

        t.frame();
        t.frame();
        EXPECT_EQ(menu_writes(), 0) << "a quiet frame writes nothing on the hidden menu";

        // Back to no pick for the next phase.
        Selection& back = *t.w().res_mut<Selection>();
        back = Selection{};
        back.revision = 1000 + static_cast<std::uint32_t>(p);
        t.frame();
    }
}

TEST(SkarrowPlugin, ChainsRunInTheirTablesOrder) {
    Arena t;
    t.frame();
    t.go(Phase::Bag);
    const auto names = t.frame();
    auto at = [&names](std::string_view n) {
        auto it = std::find(names.begin(), names.end(), n);
        EXPECT_NE(it, names.end()) << n;
        return it - names.begin();
    };
    // Stand-ins of each chain in order (the real systems among them run between them).
    auto in_order = [&](auto& table) {
        std::ptrdiff_t last = -1;
        for (const Step& s : table) {
            if (s.make) continue;
            const auto i = at(s.name);
            EXPECT_GT(i, last) << s.name;
            last = i;
        }
    };
    in_order(INPUT_CHAIN);
    in_order(SCREEN_CHAIN);
    in_order(OVERLAY_CHAIN);
    if (const auto input = last_stand_in(INPUT_CHAIN); !input.empty()) {
        EXPECT_LT(at(input), at(first_stand_in(SCREEN_CHAIN)));
    }
    // The reapers' place after the input stage is held by the recorded schedule order.
    // The screen chain runs before the overlay chain.
    if (const auto screen = last_stand_in(SCREEN_CHAIN), overlay = first_stand_in(OVERLAY_CHAIN);
        !screen.empty() && !overlay.empty()) {
        EXPECT_LT(at(screen), at(overlay));
    }
    // The bag panel only in the bag: built there, gone on leaving and not built again.
    auto panels = [&t] { return t.w().query<engine::Entity, engine::With<quarnel_app::skarrow::hud::LoadoutPanel>>().count(); };
    EXPECT_EQ(panels(), 1u);
    t.go(Phase::Playing);
    t.frame();
    EXPECT_EQ(panels(), 0u);
}

TEST(SkarrowPlugin, TheInputChainGathersKeysAndPads) {
    Arena t;
    t.frame();
    auto& in = *t.w().res_mut<engine::platform::InputState>();
    in.keys.press(engine::platform::KeyCode::KeyD);
    in.gamepads[5].analog[engine::platform::GamepadAxis::RightStickX] = 1.0f;
    t.w().write(engine::platform::MouseWheel{engine::platform::ScrollUnit::Pixel, 0, 120});
    t.frame();
    const auto& a = *t.w().res<input::Actions>();
    EXPECT_EQ(a.move_dir, glm::vec2(1, 0));
    ASSERT_EQ(a.wheel.size(), 1u);
    EXPECT_FLOAT_EQ(a.wheel[0], 2.4f);
    // The right stick turns by the real frame time, whatever the phase.
    EXPECT_FLOAT_EQ(a.turn.x, 48.0f);
    EXPECT_TRUE(a.pointer);
    t.w().write(engine::platform::WindowFocused{false});
    t.frame();
    EXPECT_TRUE(t.w().res<gamepad::PadGate>()->blocked);
    EXPECT_EQ(t.w().res<input::Actions>()->turn, glm::vec2(0));
}

}  // namespace
}  // namespace arena_skarrow_plugin_test_file
