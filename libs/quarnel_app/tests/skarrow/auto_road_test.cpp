// The auto-play driver on a headless arena over the fixture installation, with a fixed frame time
// and seed: it picks its class and zone in the menu, captures the menu once, starts the run, hands
// over its scripted find at run clock 5 s, visits the bag four seconds later, equips the find,
// answers a level-up with a card and plays on, writing its status line; the idle hero never walks.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/app/app.hpp"
#include "engine/app/app_exit.hpp"
#include "engine/app/default_plugins.hpp"
#include "engine/assets/plugin.hpp"
#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/state.hpp"
#include "engine/platform/input_state.hpp"
#include "engine/render/gizmos.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game_plugins.hpp"
#include "quarnel_app/arena/skarrow/auto.hpp"
#include "quarnel_app/arena/skarrow/hero.hpp"
#include "quarnel_app/arena/skarrow/plugin.hpp"
#include "quarnel_app/arena/skarrow/run.hpp"
#include "quarnel_assets/mpq_source.hpp"
#include "quarnel_assets/tests/mount_data_folder.hpp"
#include "quarnel_world/build_id.hpp"
#include "quarnel_world/model_mat/material.hpp"
#include "quarnel_world/model_mat/parked.hpp"
#include "quarnel_world/terrain/switches.hpp"
#include "quarnel_world/view.hpp"
#include "quarnel_world/world_plugins.hpp"
#include "tests/fixtures/installation/installation.hpp"

namespace skarrow_auto_road_test_file {

namespace {

using namespace std::chrono_literals;
namespace sk = quarnel_app::skarrow;

// A headless arena whose driver is switched on by `autoplay`, over a written installation, with a
// per-user folder of its own.
struct AutoRoad {
    std::filesystem::path folder = std::filesystem::temp_directory_path() / fmt::format("quarnel-auto-road-{}", ::getpid());
    engine::env::ScopedEnv env;
    engine::App app;

    explicit AutoRoad(std::string_view autoplay, std::string_view finds)
        : env({{"QUARNEL_SKARROW_AUTO", autoplay},
               {"QUARNEL_SKARROW_FIND", finds},
               {"QUARNEL_HOME", (std::filesystem::temp_directory_path() / fmt::format("quarnel-auto-road-home-{}", ::getpid())).string()}}) {
        engine::log::clear_recent();
        engine::log::set_ring_capacity(20000);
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
    ~AutoRoad() {
        app.world().write(engine::AppExit::success());
        app.update();
        quarnel_world::model_mat::parked::reset_for_tests();
        quarnel_world::terrain::set_start_map(0xFFFFFFFFu);
        engine::log::set_ring_capacity(engine::log::DEFAULT_RING_CAPACITY);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
        std::filesystem::remove_all(std::filesystem::temp_directory_path() / fmt::format("quarnel-auto-road-home-{}", ::getpid()), ec);
    }
    engine::World& w() { return app.world(); }
    sk::Phase phase() { return w().res<engine::State<sk::Phase>>()->get(); }
    const sk::Run& run() { return *w().res<sk::Run>(); }

    // Frames until `done` holds or `frames` have run. The world's assets load on worker threads in
    // real time: a wait that spans the loading screen goes on past `frames` until `real` has passed,
    // so a loaded machine does not run out of frames before the world is resident.
    template <class F>
    bool run_until(F done, int frames, std::chrono::seconds real = 0s) {
        const auto until = std::chrono::steady_clock::now() + real;
        for (int i = 0; i < frames || std::chrono::steady_clock::now() < until; ++i) {
            if (done()) return true;
            app.update();
        }
        return done();
    }
};

std::vector<std::string> lines_with(std::string_view text) {
    std::vector<std::string> out;
    for (const std::string& l : engine::log::recent())
        if (l.find(text) != std::string::npos) out.push_back(l);
    return out;
}

TEST(SkarrowAutoRoad, TheDriverStartsARunEquipsAFindThroughTheBagAndAnswersALevelUp) {
    AutoRoad t("warrior:idle", "flatwood_club");
    ASSERT_TRUE(t.w().has_resource<sk::auto_::Auto>());
    ASSERT_TRUE(t.run_until([&] { return t.phase() == sk::Phase::Playing; }, 300, 60s)) << "still in the menu: class " << t.w().res<sk::Selection>()->class_.value_or(99) << " look "
        << t.w().res<sk::Selection>()->look.value_or(99) << " looks " << t.w().res<sk::Selection>()->looks.size() << " phase time "
        << t.w().res<sk::auto_::Auto>()->phase_time << " heroes " << t.w().query<engine::Entity, engine::With<sk::hero::Hero>>().count();
    const sk::Selection& picked = *t.w().res<sk::Selection>();
    EXPECT_EQ(picked.class_, std::optional<std::size_t>(0));
    EXPECT_EQ(picked.map, 0u);
    EXPECT_EQ(t.run().class_->name, "Warrior");
    EXPECT_EQ(t.run().abilities.size(), 1u);
    EXPECT_EQ(lines_with("skarrow auto: run begins as Warrior at The Barrens").size(), 1u);
    // Without a shots folder the capture is logged, once.
    EXPECT_EQ(lines_with("skarrow auto: capture menu").size(), 1u);

    auto heroes = [&] {
        std::vector<glm::vec3> at;
        for (auto [tr] : t.w().query<const engine::Transform&, engine::With<sk::hero::Hero>>()) at.push_back(tr.translation);
        return at;
    };
    ASSERT_EQ(heroes().size(), 1u);
    const glm::vec3 start = heroes()[0];

    // The find comes at run clock 5 s with its banner.
    ASSERT_TRUE(t.run_until([&] { return !t.run().bag.empty(); }, 200));
    EXPECT_GE(t.run().clock, 5.0f);
    EXPECT_EQ(t.run().bag[0]->id, "flatwood_club");
    ASSERT_TRUE(t.run().banner);
    EXPECT_EQ(t.run().banner->text, "Flatwood Club! Press B to equip it.");
    // Four real seconds later the bag opens, and 1.2 s into it the find is equipped.
    ASSERT_TRUE(t.run_until([&] { return t.phase() == sk::Phase::Bag; }, 60));
    ASSERT_TRUE(t.run_until([&] { return t.phase() == sk::Phase::Playing; }, 30));
    EXPECT_TRUE(t.run().bag.empty());
    EXPECT_EQ(t.run().equipped[0], sk::auto_::Auto::handed("flatwood_club"));
    EXPECT_EQ(lines_with("skarrow auto: the loadout: bagged [flatwood_club], now wielding Flatwood Club and carrying nothing").size(), 1u);

    // A level-up is answered with a card drawn from the seeded generator, and captured once. Its
    // waits count from the driver's last reset, the bag visit, so one that comes long after is
    // captured and answered at once (frames of 100 ms).
    const std::size_t owned = t.run().abilities.size() + t.run().passives.size();
    const float health = t.run().health;
    ASSERT_TRUE(t.run_until([&] { return t.phase() == sk::Phase::LevelUp; }, 900));
    const std::string capture = fmt::format("skarrow auto: capture levelup-{}", t.run().level);
    ASSERT_LT(t.run().level, 4u) << "a level the driver captures";
    const std::uint32_t pending = t.run().pending_levels;
    int frames = 0;
    for (; t.phase() == sk::Phase::LevelUp && frames < 100; ++frames) t.app.update();
    EXPECT_LE(frames, int(pending) + 1) << "each offer answered in its first frame";
    EXPECT_EQ(lines_with(capture).size(), 1u);
    ASSERT_TRUE(t.run_until([&] { return t.run().level >= 2 && t.phase() == sk::Phase::Playing; }, 900));
    EXPECT_EQ(lines_with("skarrow auto: capture levelup-2").size(), 1u);
    EXPECT_TRUE(t.run().abilities.size() + t.run().passives.size() > owned || t.run().health > health ||
                std::ranges::any_of(t.run().abilities, [](const sk::Owned& o) { return o.rank > 1; }));

    // The status line comes every ten seconds of play; the idle hero has not moved.
    t.run_until([] { return false; }, 120);
    const auto status = lines_with("skarrow auto: Playing t=");
    ASSERT_GE(status.size(), 2u);
    EXPECT_NE(status.back().find("held=[flatwood_club]"), std::string::npos) << status.back();
    ASSERT_EQ(heroes().size(), 1u);
    const glm::vec3 now = heroes()[0];
    EXPECT_NEAR(now.x, start.x, 1e-3f);
    EXPECT_NEAR(now.z, start.z, 1e-3f);
}

}  // namespace
}  // namespace skarrow_auto_road_test_file
