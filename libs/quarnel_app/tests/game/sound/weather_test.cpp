// The weather's sound kit: stored on a change, logged once per change, kept when a message repeats
// it, cleared by a message without one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/sound/weather.hpp"
#include "quarnel_world/weather/state.hpp"
#include "tests/fixtures/installation/sound_tables.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace game_sound_weather_test_file {

namespace {

using quarnel_app::sound::weather::WeatherAmbience;
using quarnel_world::weather::WeatherMessage;
namespace inst = quarnel_fixtures::installation;

// Runs the weather sound plugin alone in an app and feeds it batches of weather messages. A batch
// is written before a single update, so its messages are handled in one frame and in order. The
// outcome is read from the kit in WeatherAmbience, from the log lines that mark each change, and
// from the resource's changed tick.
struct WeatherApp {
    engine::App app;
    WeatherApp() {
        quarnel_app::sound::weather::plugin(app);
        app.update();
    }
    // Sends the messages in one frame; returns the kit after it.
    uint32_t frame(const std::vector<WeatherMessage>& messages) {
        for (const auto& m : messages) app.world().write(m);
        app.update();
        return app.world().res<WeatherAmbience>()->kit;
    }
};

WeatherMessage rain(uint32_t kit, float grade) { return {1, grade, kit, false}; }

TEST(WeatherAmbience, FollowsTheKitOfEachChange) {
    struct Case {
        const char* what;
        std::vector<std::vector<WeatherMessage>> frames;
        uint32_t kit;
        std::vector<std::string> logged;  // each once
        size_t lines;                     // "weather sound kit" lines in all
    };
    // The stored kit starts at 0, so a first message with kit 0 is no change and logs nothing. A
    // repeated kit with a new grade is no change either: the 0.75 never reaches the log.
    const std::vector<Case> cases{
        {"a change", {{rain(inst::kRainKit, 0.5f)}}, inst::kRainKit, {"weather sound kit 1011 (grade 0.50)"}, 1},
        {"the same kit twice", {{rain(inst::kRainKit, 0.25f)}, {rain(inst::kRainKit, 0.75f)}}, inst::kRainKit,
         {"weather sound kit 1011 (grade 0.25)"}, 1},
        {"cleared by kit 0", {{rain(inst::kRainKit, 0.5f)}, {rain(0, 0.0f)}}, 0u,
         {"weather sound kit 1011 (grade 0.50)", "weather sound kit 0 (grade 0.00)"}, 2},
        {"two in one frame, in order", {{rain(7, 0.1f), rain(inst::kRainKit, 0.9f)}}, inst::kRainKit,
         {"weather sound kit 7 (grade 0.10)", "weather sound kit 1011 (grade 0.90)"}, 2},
        {"kit 0 from the start", {{rain(0, 1.0f)}}, 0u, {}, 0},
    };
    for (const Case& c : cases) {
        // Lines are counted over the recent log, so it is emptied before each case's app starts.
        engine::log::clear_recent();
        WeatherApp t;
        uint32_t kit = 0;
        for (const auto& f : c.frames) kit = t.frame(f);
        EXPECT_EQ(kit, c.kit) << c.what;
        for (const auto& line : c.logged) EXPECT_EQ(quarnel_fixtures::log_lines_with(line), 1u) << c.what << ": " << line;
        // The total catches extra lines that the checks for the expected texts would miss.
        EXPECT_EQ(quarnel_fixtures::log_lines_with("weather sound kit"), c.lines) << c.what;
    }
}

TEST(WeatherAmbience, AnUnchangedKitIsNotMarkedChanged) {
    WeatherApp t;
    t.frame({rain(inst::kRainKit, 0.5f)});
    // Taken after the kit was stored. Writing the same kit again would move the tick and make
    // systems that watch for changes react to nothing.
    const auto changed = t.app.world().res_changed_tick<WeatherAmbience>();
    t.frame({rain(inst::kRainKit, 0.9f)});
    EXPECT_EQ(t.app.world().res_changed_tick<WeatherAmbience>(), changed);
}

}  // namespace
}  // namespace game_sound_weather_test_file
