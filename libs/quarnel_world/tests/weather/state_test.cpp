// Weather state: the script grammar, ramps, instant changes, the override and refused grades.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/app/app.hpp"
#include "engine/core/env.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/messages.hpp"
#include "quarnel_world/dev_state.hpp"
#include "quarnel_world/weather/state.hpp"

namespace {

using namespace quarnel_world::weather;
using quarnel_world::dev_state::DebugState;

// Follows weather from its text script and server messages to the smoothed values in WeatherState.
// parse_env_script turns the text into steps, and tick applies messages or due steps, then moves
// the intensity along its ramp and derives density and overcast from it. Time is passed in as a
// plain number, so the ramp tests can jump straight to the moment they check; WeatherState,
// DebugState and TickLocals carry everything over between calls.
TEST(WeatherScript, GrammarTable) {
    const struct {
        const char* text;
        // Each step lists time, kind, intensity and whether the change is instant. A malformed
        // entry is dropped on its own, and the steps around it survive.
        std::vector<EnvStep> steps;
    } cases[] = {
        {"2,0.8,smooth@5; 0,0@20", {{5, 2, 0.8f, false}, {20, 0, 0, true}}},
        {"1,0.5", {{0, 1, 0.5f, true}}},
        {"1,0.5@abc", {}},
        {"1,0.5,fast", {{0, 1, 0.5f, true}}},
        {" +3 , .25 , smooth , extra @ +1.5 ", {{1.5, 3, 0.25f, false}}},
        {"1,0.5@2@3", {}},  // the time is after the last "@"; "0.5@2" is no intensity
        {"-1,0.5;1;x,1;1,nan;1,inf;4294967296,1", {}},
        {"1,0.9@10;2,0.3@1", {{10, 1, 0.9f, true}, {1, 2, 0.3f, true}}},  // text order kept
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_env_script(c.text), c.steps) << c.text;
}

TEST(WeatherRamps, MessagesRampFromThePreviousTarget) {
    WeatherState s;
    DebugState debug;
    // The script is present but empty, so no step can fire and only the messages act.
    TickLocals locals{std::vector<EnvStep>{}, false};
    WeatherMessage rain{1, 0.5f, 0, false}, snow{2, 1.0f, 0, false};
    // Both messages arrive in one tick, so the second starts its ramp before any smoothing has
    // taken place.
    tick(0, {&rain, &snow}, s, debug, locals);
    EXPECT_EQ(s.kind, Snow);
    EXPECT_EQ(s.kind_changes, 2u);
    EXPECT_FLOAT_EQ(s.intensity_ramp.from, 0.5f);  // the first message's target, not the smoothed value
    EXPECT_FLOAT_EQ(s.intensity_ramp.to, 1.0f);
    // 10 x |0.5 + 0.001| = 5.01 s for the half step.
    tick(2.505, {}, s, debug, locals);
    EXPECT_NEAR(s.intensity, 0.75f, 1e-4f);
    EXPECT_NEAR(s.density, (0.75f - 0.25f) * 1.3333334f, 1e-4f);
    tick(100, {}, s, debug, locals);
    EXPECT_FLOAT_EQ(s.intensity, 1.0f);
    EXPECT_FLOAT_EQ(s.overcast, 0.25f);
    EXPECT_FLOAT_EQ(s.overcast_weight(), 1.0f);

    // Kind 7 is unknown: it counts as a change to None, and its grade of 0.9 is replaced by a
    // target of 0.
    WeatherMessage odd{7, 0.9f, 0, false};
    tick(100, {&odd}, s, debug, locals);
    EXPECT_EQ(s.kind, None);
    EXPECT_FLOAT_EQ(s.intensity_ramp.to, 0.0f);
    EXPECT_EQ(s.kind_changes, 3u);
}

TEST(WeatherRamps, InstantChangesJumpAndQuarterGradeOnlyOvercasts) {
    WeatherState s;
    DebugState debug;
    TickLocals locals{std::vector<EnvStep>{}, false};
    WeatherMessage ramp{1, 1.0f, 0, false}, quarter{1, 0.25f, 0, true};
    tick(0, {&ramp}, s, debug, locals);
    // The ramp to 1 lasts 10.01 s, so after 3 s the intensity is about 0.3, clearly away from the
    // 0.25 that the instant message sets next.
    tick(3, {}, s, debug, locals);
    EXPECT_GT(s.intensity, 0.2f);
    tick(3, {&quarter}, s, debug, locals);
    EXPECT_FLOAT_EQ(s.intensity, 0.25f);
    EXPECT_FLOAT_EQ(s.intensity_ramp.from, 0.25f);
    // A grade of 0.25 fills the overcast completely but lies right at the point where density
    // begins, so the sky darkens and nothing falls.
    EXPECT_FLOAT_EQ(s.overcast, 0.25f);
    EXPECT_FLOAT_EQ(s.density, 0.0f);
    EXPECT_DOUBLE_EQ(s.intensity_ramp.start, 0.0);  // an instant change keeps the start time
}

TEST(WeatherRamps, NonFiniteGradeIsRefused) {
    WeatherState s;
    DebugState debug;
    TickLocals locals{std::vector<EnvStep>{}, false};
    // A grade that is not finite voids the whole message: kind 2 is not taken over either, and the
    // change counter stays at 1.
    WeatherMessage good{1, 0.6f, 0, true}, bad{2, NAN, 0, false}, worse{2, INFINITY, 0, true};
    tick(0, {&good, &bad, &worse}, s, debug, locals);
    EXPECT_EQ(s.kind, Rain);
    EXPECT_FLOAT_EQ(s.intensity, 0.6f);
    EXPECT_EQ(s.kind_changes, 1u);
}

TEST(WeatherScript, OverrideFiresInOrderAndSwallowsServerWeather) {
    WeatherState s;
    DebugState debug;
    TickLocals locals{parse_env_script("2,0.8@5;1,0.4@1"), false};
    WeatherMessage server{1, 1.0f, 0, true};
    tick(0, {&server}, s, debug, locals);  // no override yet: the server's weather applies
    EXPECT_EQ(s.kind, Rain);
    // The step due at 1 s is overdue, but it stands behind the one due at 5 s and must wait for
    // it.
    tick(4, {}, s, debug, locals);  // only the first remaining step is tested
    EXPECT_EQ(locals.script->size(), 2u);
    tick(5, {&server}, s, debug, locals);  // both fire; the last one wins, the server is ignored
    EXPECT_TRUE(locals.script->empty());
    EXPECT_TRUE(debug.weather.active);
    EXPECT_FALSE(debug.weather.pending);
    EXPECT_EQ(s.kind, Rain);
    EXPECT_FLOAT_EQ(s.intensity, 0.4f);
    WeatherMessage snow{2, 1.0f, 0, true};
    // The script is used up by now, yet the override stays active and keeps refusing the server's
    // snow.
    tick(6, {&snow}, s, debug, locals);
    EXPECT_EQ(s.kind, Rain);
}

TEST(WeatherState, GainsAndDump) {
    WeatherState s;
    // Levels above 3 get the full gain, so an out-of-range setting never reads past the table.
    for (auto [level, gain] : {std::pair{0, 0.1f}, {1, 0.33f}, {2, 0.66f}, {3, 1.0f}, {7, 1.0f}}) {
        s.density_level = uint8_t(level);
        EXPECT_FLOAT_EQ(s.density_gain(), gain);
    }
    s.intensity = 0.5f;
    s.density = 1.0f / 3;
    // Full overcast is 0.25, so 0.125 prints as a weight of 0.500 in the last column.
    s.overcast = 0.125f;
    EXPECT_EQ(dump_line(3.14159, s), "[weather] t=   3.14s  A=0.500  density=0.333  B=0.125  bcc=0.500");
}

TEST(WeatherPlugin, TickRunsInTheAppFromTheEnvironment) {
    engine::env::ScopedEnv env({{"QUARNEL_WEATHER", "2,0.9"}});
    engine::App app;
    // No time plugin is added here, so the clock resource is put in by hand.
    app.world().insert_resource(engine::RealTime{});
    app.add_plugin(WeatherPlugin{});
    // A step without "@" is due at 0 and changes instantly, so the first update already shows the
    // full 0.9.
    app.update();
    const auto* s = app.world().res<WeatherState>();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->kind, Snow);
    EXPECT_FLOAT_EQ(s->intensity, 0.9f);
}

}  // namespace
