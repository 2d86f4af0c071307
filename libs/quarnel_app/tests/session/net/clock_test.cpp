/*
 * Checks the game clock, the server's wall clock, the policy for asking the server's time, and the
 * network handlers and systems that keep them current. The clock functions take the current moment
 * as an argument, so the tables can name exact results. Later tests dispatch session events into a
 * world, read the resources they change and run a frame to see the published time. The last one
 * calls a system directly with hand-built parameters.
 */
#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "quarnel_app/session/net/clock.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/plugin.hpp"
#include "quarnel_app/session/world_state/world_states.hpp"
#include "quarnel_app/tests/session/trace_file.hpp"

namespace session_net_clock_test_file {

namespace {

using namespace quarnel_app::net;
using namespace std::chrono_literals;
// Fixed base for the clock tests; every sample and query is an offset from it.
const LocalClock::time_point kT0 = LocalClock::time_point(1000s);

TEST(GameClock, MinuteOfDay) {
    struct Case {
        const char* name;
        uint8_t hour, minute;
        float rate;
        std::chrono::milliseconds after;
        uint32_t expected;
    };
    // The rate is in game minutes per real second. At rate -1, 1.5 s from midnight gives -1.5,
    // which wraps to 1438.5 and is cut to 1438. In the last case 1440 - 0.00001 is too fine for a
    // float and rounds to 1440, which must become 0. The odd millisecond in the second case keeps
    // rounding from leaving the product just short of a full minute.
    const std::vector<Case> cases = {
        {"23:59 at once", 23, 59, 1.0f / 60, 0ms, 1439},
        {"23:59 a minute later wraps to 0", 23, 59, 1.0f / 60, 60001ms, 0},
        {"noon, a game minute per second", 12, 0, 1.0f, 90s, 810},
        {"a negative rate runs backwards over 0", 0, 0, -1.0f, 1500ms, 1438},
        {"rate 0 stands", 6, 30, 0.0f, 10000s, 390},
        {"a hair before midnight backwards is minute 0, never 1440", 0, 0, -1e-5f, 1000ms, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GameTime g = GameTime::make(c.hour, c.minute, 7, c.rate, kT0);
        EXPECT_EQ(g.minute_of_day(kT0 + c.after), c.expected);
    }
    ServerWallClock wall;
    EXPECT_FALSE(wall.now_unix(kT0));
    // A sample pairs the server's seconds with the local moment it was taken, and later readings
    // add the local time elapsed: 1.5 s on gives a fraction of .5.
    wall.sample = ServerWallClock::take(1'700'000'000u, kT0);
    EXPECT_DOUBLE_EQ(*wall.now_unix(kT0 + 1500ms), 1'700'000'001.5);
}

TEST(GameClock, QueryTimePolicy) {
    ServerWallClock none;
    ServerWallClock fresh;
    fresh.sample = ServerWallClock::take(1, kT0);
    struct Case {
        const char* name;
        bool entered;
        uint8_t state;
        const ServerWallClock* clock;
        std::optional<std::chrono::seconds> last_sent_ago;
        bool expected;
    };
    // Entering always asks, whatever the state, sample or last request. Otherwise state 0 never
    // asks, a fresh sample waits, and without one the requests are at least 3600 s apart, with
    // exactly 3600 s being enough.
    const std::vector<Case> cases = {
        {"outside the world only on entering", false, 0, &none, std::nullopt, false},
        {"outside the world, entering", true, 0, &none, std::nullopt, true},
        {"in the world with a fresh sample waits", false, 1, &fresh, std::nullopt, false},
        {"a fresh sample still answers entering", true, 1, &fresh, 10s, true},
        {"no sample, never asked", false, 1, &none, std::nullopt, true},
        {"no sample, asked 3599 s ago", false, 1, &none, 3599s, false},
        {"no sample, asked an hour ago", false, 1, &none, 3600s, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto now = kT0 + 100s;
        QueryTimePolicy p;
        if (c.last_sent_ago) p.last_sent = now - *c.last_sent_ago;
        EXPECT_EQ(p.decide(c.entered, c.state, *c.clock, now), c.expected);
    }
    // A sample older than an hour is stale.
    QueryTimePolicy p;
    // Both limits are reached at the same moment, 3600 s after the sample and after the last
    // request. If either had not yet passed, the answer would be no.
    p.last_sent = kT0;
    EXPECT_TRUE(p.decide(false, 1, fresh, kT0 + 3600s));
}

// The published world clock: noon until the server tells a time; then the minute, its fraction and a
// day count that crosses to the next day with the minute's wrap.
TEST(GameClock, PublishedWorldClock) {
    EXPECT_EQ(world_clock_at(ServerTime{}, kT0), (WorldTime{0.5, 720, 720.0f, ClockSource::Fallback}));
    const ServerTime told{GameTime::make(23, 59, 12, 1.0f / 60, kT0)};
    const WorldTime now = world_clock_at(told, kT0);
    EXPECT_EQ(now.minute, 1439u);
    EXPECT_FLOAT_EQ(now.minute_f, 1439.0f);
    // The day is the server's day number plus the elapsed part of the day, so it can be used as
    // one continuous value.
    EXPECT_DOUBLE_EQ(now.day, 12.0 + 1439.0 / 1440.0);
    EXPECT_EQ(now.source, ClockSource::Server);
    const WorldTime half = world_clock_at(told, kT0 + 30s);
    EXPECT_NEAR(half.minute_f, 1439.5f, 1e-3f);
    EXPECT_EQ(half.minute, 1439u);
    // After 61 s the clock has run 1439 + 1.017 minutes. The minute wraps to 0, but the day is
    // computed from the unwrapped sum and comes to about 13.00001.
    const WorldTime later = world_clock_at(told, kT0 + 61s);
    EXPECT_EQ(later.minute, 0u);
    EXPECT_GT(later.day, 13.0) << "the day count is not wrapped";
    EXPECT_LT(later.day, 13.001);
    // Backwards over midnight the minute wraps up to 1438.5 while the day falls to 3 - 1.5/1440,
    // about 2.999.
    const WorldTime backwards = world_clock_at(ServerTime{GameTime::make(0, 0, 3, -1.0f, kT0)}, kT0 + 1500ms);
    EXPECT_NEAR(backwards.minute_f, 1438.5f, 1e-3f);
    EXPECT_LT(backwards.day, 3.0);
    const WorldTime hair = world_clock_at(ServerTime{GameTime::make(0, 0, 3, -1e-5f, kT0)}, kT0 + 1s);
    EXPECT_EQ(hair.minute, 0u);
    // The fraction needs the same guard as the whole minute, or readers could get 1440, which is
    // outside the day.
    EXPECT_LT(hair.minute_f, 1440.0f);
}

TEST(GameClock, HandlersKeepClocksAndWorldStates) {
    engine::App app;
    app.add_plugin(NetPlugin(false));
    engine::World& w = app.world();
    namespace ev = quarnel_protocol::events;
    using K = ev::SessionEventKind;
    std::vector<ev::SessionEvent> events;
    events.emplace_back(K::TimeSpeed, quarnel_protocol::messages::LoginSetTimeSpeed{12, 23, 59, 1.0f / 60});
    events.emplace_back(K::ServerUnixTime, quarnel_protocol::messages::QueryTimeResponse{1'700'000'000u});
    std::vector<std::pair<uint32_t, uint32_t>> forty;
    // Ids 1 to 40 leave out the 900 of the first message, so a size of 40 and not 41 shows that
    // the second message replaced the set instead of adding to it.
    for (uint32_t i = 0; i < 40; ++i) forty.emplace_back(i + 1, i * 2);
    events.emplace_back(K::WorldStates, ev::WorldStates{{{900, 1}}, std::pair{1u, 1u}});
    events.emplace_back(K::WorldStates, ev::WorldStates{forty, std::pair{30u, 2597u}});
    handlers::dispatch(w, std::move(events));
    ASSERT_TRUE(w.res<ServerTime>()->time);
    EXPECT_EQ(w.res<ServerTime>()->time->start_minute, 1439u);
    EXPECT_EQ(w.res<ServerTime>()->time->day_stamp, 12u);
    EXPECT_EQ(w.res<ServerWallClock>()->sample->unix_seconds, 1'700'000'000u);
    const auto* states = w.res<quarnel_app::world_state::WorldStates>();
    EXPECT_EQ(states->values.size(), 40u);
    EXPECT_EQ(states->scope, (std::optional<std::pair<uint32_t, uint32_t>>{{30u, 2597u}}));
    EXPECT_EQ(states->revision, 4u);

    std::vector<ev::SessionEvent> weather;
    weather.emplace_back(K::Weather, quarnel_protocol::messages::Weather{3, 0.5f, 8533, true});
    handlers::dispatch(w, std::move(weather));
    // The message is read by its id straight after the dispatch, before a frame runs.
    const auto* said = w.res<engine::Messages<WeatherMessage>>()->at_id(0);
    ASSERT_TRUE(said);
    EXPECT_EQ(said->kind, 3u);
    EXPECT_FLOAT_EQ(said->intensity, 0.5f);
    EXPECT_EQ(said->sound, 8533u);
    EXPECT_TRUE(said->instant);
    // Dispatch only stored the server's time; it takes a frame for the systems to publish the
    // world clock from it.
    app.update();
    EXPECT_EQ(w.res<WorldTime>()->source, ClockSource::Server) << "published every frame";
}

// The population line goes to the trace file once per second of engine time, however many frames
// pass in between.
TEST(PopulationPulse, OneTraceLineASecondOfEngineTime) {
    const quarnel_app::testing::TraceFile trace("pop");
    GuidIndex index;
    // Default entities are enough, as the line reports the number of entries in the index.
    index.map = {{5, engine::Entity{}}, {6, engine::Entity{}}};
    engine::FrameTime time;
    // Plays the part of the system's local state. It must live outside the loop, or each frame
    // would look like the first one.
    std::optional<float> last;
    const engine::ResourceTicks ticks{};
    using Clock = engine::Res<engine::FrameTime>;
    // Twelve frames of 250 ms make 3 s of engine time, which allows three lines and not twelve.
    for (int frame = 0; frame < 12; ++frame) {
        time.advance_by(std::chrono::duration_cast<engine::Duration>(250ms));
        population_pulse(engine::Res<GuidIndex>(&index, &ticks, {}), engine::Option<Clock>(Clock(&time, &ticks, {})),
                         engine::Local<std::optional<float>>(&last));
    }
    using Line = quarnel_app::testing::TraceFile::Line;
    EXPECT_EQ(trace.lines(), (std::vector<Line>(3, Line{"pop", "net entities=2"}))) << trace.text();
}

}  // namespace
}  // namespace session_net_clock_test_file
