// One arena run end to end on a headless application over the fixture installation, with the world
// and game plug-ins the arena's launch adds, a fixed frame time and a fixed random seed: a Warrior
// standing in The Barrens meets foes that come for it, strikes them, is struck, collects their gems
// and levels up; and a hero that falls reaches the results three seconds later.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>

#include <fmt/format.h>
#include <unistd.h>

#include "engine/app/app.hpp"
#include "engine/app/app_exit.hpp"
#include "engine/app/default_plugins.hpp"
#include "engine/assets/plugin.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/state.hpp"
#include "engine/platform/input_state.hpp"
#include "engine/render/gizmos.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game_plugins.hpp"
#include "quarnel_app/arena/skarrow/data.hpp"
#include "quarnel_app/arena/skarrow/enemies.hpp"
#include "quarnel_app/arena/skarrow/hero.hpp"
#include "quarnel_app/arena/skarrow/loot.hpp"
#include "quarnel_app/arena/skarrow/menu.hpp"
#include "quarnel_app/arena/skarrow/plugin.hpp"
#include "quarnel_app/arena/skarrow/run.hpp"
#include "quarnel_app/tests/arena/skarrow/progress_home.hpp"
#include "quarnel_assets/mpq_source.hpp"
#include "quarnel_assets/tests/mount_data_folder.hpp"
#include "quarnel_world/build_id.hpp"
#include "quarnel_world/model_mat/material.hpp"
#include "quarnel_world/model_mat/parked.hpp"
#include "quarnel_world/schedule.hpp"
#include "quarnel_world/terrain/switches.hpp"
#include "quarnel_world/view.hpp"
#include "quarnel_world/world_plugins.hpp"
#include "tests/fixtures/installation/installation.hpp"

namespace skarrow_run_road_test_file {

namespace {

using namespace std::chrono_literals;
namespace sk = quarnel_app::skarrow;

std::size_t index_of_barrens() {
    for (std::size_t i = 0; i < sk::data::MAPS.size(); ++i)
        if (sk::data::MAPS[i].name == "The Barrens") return i;
    return sk::data::MAPS.size();
}

// The arena's application over a written fixture installation.
struct ArenaRoad {
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / fmt::format("quarnel-arena-road-{}", ::getpid());
    quarnel_app_test::ProgressHome home;
    engine::App app;

    ArenaRoad() {
        EXPECT_TRUE(quarnel_fixtures::installation::write_installation(folder));
        quarnel_world::model_mat::parked::reset_for_tests();
        quarnel_world::terrain::set_start_map(1);
        app.insert_resource(quarnel_world::build_id::BuildId{});
        EXPECT_TRUE(quarnel_assets_test::mount_data_folder(app, folder));
        app.add_plugins(engine::default_plugins());
        app.add_plugin(engine::AssetPlugin{});
        app.add_plugin(engine::GizmoPlugin{});
        app.add_plugins(quarnel_world::world_plugins::WorldPlugins());
        app.add_plugins(quarnel_app::game_plugins::GamePlugins{false, quarnel_app::char_select::ClientState::InWorld}.build());
        app.insert_resource(sk::Rng{0x5EED5EED5EED5EEDull});
        app.add_plugin(sk::SkarrowPlugin{});
        quarnel_assets::register_asset_loaders(app);
        app.insert_resource(engine::TimeUpdateStrategy::manual_duration(100ms));
        if (!w().has_resource<engine::platform::InputState>()) app.insert_resource(engine::platform::InputState{});
        app.add_message<engine::platform::MouseWheel>();
        app.add_message<engine::platform::WindowFocused>();
        // The pipeline warm-up behind the loading cover starts only with one world camera (the
        // player plug-in's own) and the light binding, which the lighting plug-in inserts over a
        // render device and this headless app has none of.
        app.insert_resource(quarnel_world::model_mat::LightBinding{1});
        app.update();
    }
    ~ArenaRoad() {
        app.world().write(engine::AppExit::success());
        app.update();
        quarnel_world::model_mat::parked::reset_for_tests();
        quarnel_world::terrain::set_start_map(0xFFFFFFFFu);  // unset again for the tests that follow
        std::filesystem::remove_all(folder);
    }
    engine::World& w() { return app.world(); }
    sk::Phase phase() { return w().res<engine::State<sk::Phase>>()->get(); }
    double clock() { return w().res<engine::VirtualTime>()->elapsed_secs_f64(); }

    // The cards are not dealt here: each level-up is spent as a pick spends it, without its card,
    // and the last one returns to play.
    void take_level_ups() {
        auto& run = *w().res_mut<sk::Run>();
        run.loadout_rev += 1;
        run.pending_levels = 0;
        w().res_mut<engine::NextState<sk::Phase>>()->set(sk::Phase::Playing);
    }

    // A Warrior in its first look at The Barrens, started from the menu.
    engine::Entity start_warrior() {
        EXPECT_EQ(phase(), sk::Phase::Menu);
        auto& selection = *w().res_mut<sk::Selection>();
        selection.class_ = 0;
        const sk::data::ClassDef& warrior = sk::data::CLASSES[0];
        EXPECT_EQ(warrior.name, "Warrior");
        selection.looks = {sk::Look{warrior.looks[0], 1, 0}};
        selection.look = 0;
        selection.map = index_of_barrens();
        EXPECT_LT(selection.map, sk::data::MAPS.size());
        // The menu's preview puts the picked hero on the field; the start turns it into the run's.
        app.update();
        EXPECT_TRUE(sk::hud::start_run(*w().res_mut<sk::Run>(), *w().res_mut<sk::Selection>()));
        w().res_mut<engine::NextState<sk::Phase>>()->set(sk::Phase::Playing);
        app.update();
        EXPECT_EQ(phase(), sk::Phase::Playing);
        auto heroes = w().query<engine::Entity, engine::With<sk::hero::Hero>>();
        EXPECT_EQ(heroes.count(), 1u);
        for (auto [e] : heroes) return e;
        return engine::Entity{};
    }
};

TEST(SkarrowRoad, AWarriorMeetsFoesStrikesIsStruckCollectsGemsAndLevelsUp) {
    ArenaRoad t;
    const engine::Entity hero = t.start_warrior();
    ASSERT_NE(t.w().get<sk::hero::Hero>(hero), nullptr);
    const float full = t.w().res<sk::Run>()->health;
    std::map<engine::Entity, float> first_distance;
    bool spawned = false, chased = false, struck = false, hurt = false, gems = false, levelled = false;
    const double start = t.clock();
    while (t.clock() - start < 60.0 && !(chased && struck && hurt && gems && levelled)) {
        t.app.update();
        if (t.phase() == sk::Phase::LevelUp) {
            levelled = true;
            t.take_level_ups();
            continue;
        }
        ASSERT_EQ(t.phase(), sk::Phase::Playing) << "after " << (t.clock() - start) << " s";
        const glm::vec3 at = t.w().get<engine::Transform>(hero)->translation;
        for (auto [e, foe, place] : t.w().query<engine::Entity, const sk::enemies::Enemy&, const engine::Transform&>()) {
            spawned = true;
            const float d = glm::distance(glm::vec2(at.x, at.z), glm::vec2(place.translation.x, place.translation.z));
            const auto [it, fresh] = first_distance.emplace(e, d);
            if (!fresh && d < it->second - 1.0f) chased = true;
            if (foe.health < foe.max_health) struck = true;
        }
        if (t.w().res<sk::Run>()->health < full) hurt = true;
        for (auto [e] : t.w().query<engine::Entity, engine::With<sk::loot::Gem>>()) gems = true, (void)e;
    }
    EXPECT_TRUE(spawned);
    EXPECT_TRUE(chased);
    EXPECT_TRUE(struck);
    EXPECT_TRUE(hurt);
    EXPECT_TRUE(gems);
    EXPECT_TRUE(levelled);
    EXPECT_GT(t.w().res<sk::Run>()->kills, 0u);
}

TEST(SkarrowRoad, AHeroThatFallsReachesTheResultsThreeSecondsLater) {
    ArenaRoad t;
    const engine::Entity hero = t.start_warrior();
    ASSERT_NE(t.w().get<sk::hero::Hero>(hero), nullptr);
    // A weak hero: the first blow that gets through fells it.
    t.w().res_mut<sk::Run>()->health = 1.0f;
    std::optional<double> fell;
    const double start = t.clock();
    while (t.clock() - start < 60.0 && t.phase() != sk::Phase::GameOver) {
        t.app.update();
        if (t.phase() == sk::Phase::LevelUp) t.take_level_ups();
        if (!fell && t.w().res<sk::Run>()->fallen) fell = t.clock();
    }
    ASSERT_TRUE(fell.has_value());
    ASSERT_EQ(t.phase(), sk::Phase::GameOver);
    EXPECT_NEAR(t.clock() - *fell, 3.1, 0.15);
}

}  // namespace
}  // namespace skarrow_run_road_test_file
