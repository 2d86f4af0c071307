// Transports on their timetables: the clock, arming a path once per taxi path (a failed one never
// again), lifts armed from their seeds, and the pose written at the phase, hidden off the map.
#include <gtest/gtest.h>

#include <cmath>

#include "quarnel_app/session/net/motion/facing.hpp"
#include "quarnel_app/tests/game/transport/transport_app.hpp"
#include "quarnel_app/game/transport/clock.hpp"
#include "quarnel_app/game/transport/deck_pose.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace game_transport_motion_test_file {

namespace {

using namespace transport_test;
using quarnel_fixtures::log_lines_with;
using quarnel_formats::transports::TransportTimetable;
constexpr float kPi = 3.14159265f;

TEST(TransportClock, PhaseIsElapsedMillisecondsPlusTheTimerModThePeriod) {
    const tr::Clock::time_point t0 = tr::Clock::time_point{} + 1h;
    struct Case {
        const char* what;
        tr::Clock::duration elapsed;
        uint32_t timer, period, phase;
    };
    const std::vector<Case> cases = {
        {"a period of 0 counts as 1", 12345ms, 77, 0, 0},
        {"whole milliseconds only", 1999999us, 0, 10000, 1999},
        {"the timer and the elapsed time add up", 2s, 500, 10000, 2500},
        {"a timer past the period wraps by the same modulo", 0ms, 25000, 10000, 5000},
        {"the sum is formed in 64 bits", std::chrono::milliseconds(4294967295ll), 4294967295u, 1000, 590},
        {"an instant before the anchor is no time elapsed", -5s, 300, 1000, 300},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tr::phase_ms(tr::TransportAnchor{t0, c.timer}, t0 + c.elapsed, c.period), c.phase) << c.what;
}

// Two boats of one path share its timetable; a path that cannot be built warns once for all of its
// boats and leaves them anchored; a boat without its template yet waits for it.
TEST(TransportArming, OneTimetablePerPathAndOneWarningPerFailedPath) {
    TransportApp t;
    tr::TaxiPathNodes nodes;
    nodes.paths[7] = {node(0, 0), node(100, 0, 0, 2, 1), node(200, 0), node(300, 0, 0, 2, 1), node(400, 0)};
    nodes.paths[8] = {node(0, 0), node(10, 0)};
    t.tables().taxi_nodes = nodes;
    t.boat_template(1, 7);
    t.boat_template(2, 8);
    t.boat_template(4, 9);  // a path without nodes
    const engine::Entity a = t.anchored(boat_guid(1, 1)), b = t.anchored(boat_guid(1, 2));
    const engine::Entity c = t.anchored(boat_guid(2, 3)), d = t.anchored(boat_guid(2, 4));
    const engine::Entity e = t.anchored(boat_guid(4, 5)), late = t.anchored(boat_guid(3, 6));
    t.at(0ms);
    t.at(1ms);
    ASSERT_TRUE(t.armed(a) && t.armed(b));
    EXPECT_EQ(t.armed(a)->timetable(), t.armed(b)->timetable());
    EXPECT_EQ(t.armed(a)->timetable(), t.tables().paths.at(7).get());
    EXPECT_EQ(log_lines_with("transport: path 7 timetable built — period"), 1u);
    EXPECT_FALSE(t.armed(c) || t.armed(d) || t.armed(e));
    EXPECT_EQ(log_lines_with("transport: path 8 timetable build FAILED"), 1u) << "the second boat neither rebuilds nor warns";
    EXPECT_EQ(log_lines_with("transport: path 9 timetable build FAILED"), 1u);
    EXPECT_FALSE(t.armed(late));
    t.boat_template(3, 7);
    t.at(2ms);
    ASSERT_TRUE(t.armed(late));
    EXPECT_EQ(t.armed(late)->timetable(), t.armed(a)->timetable());
}

TEST(TransportArming, NothingArmsBeforeItsTableIsLoaded) {
    TransportApp t;
    t.boat_template(1, 7);
    const engine::Entity boat = t.anchored(boat_guid(1, 1));
    const engine::Entity lift = t.anchored(0xF110000000000002ull);
    t.w().insert(lift, tr::ElevatorSeed{std::nullopt, 5, {}, 0});
    t.at(0ms);
    EXPECT_FALSE(t.armed(boat) || t.armed(lift));
    EXPECT_TRUE(t.w().has<tr::ElevatorSeed>(lift)) << "the seed waits for the catalog";
    t.tables().elevators = quarnel_formats::elevators::ElevatorPaths{};
    t.tables().elevators->paths[5] = {{0, {0, 0, 0}}, {1000, {0, 0, 4}}};
    t.at(1ms);
    ASSERT_TRUE(t.armed(lift));
    EXPECT_FALSE(t.w().has<tr::ElevatorSeed>(lift));
    EXPECT_EQ(t.armed(lift)->period_ms(), 1000u);
}

// A lift without rotation fields turns its offsets by its facing; with them, by that quaternion,
// while it is drawn turned by its facing alone. An entry without keyframes lets the object go.
TEST(TransportArming, LiftsTurnTheirKeyframesAndAnEntryWithoutThemLetsGo) {
    TransportApp t;
    t.tables().elevators = quarnel_formats::elevators::ElevatorPaths{};
    t.tables().elevators->paths[5] = {{0, {0, 0, 0}}, {2000, {10, 0, 0}}, {4000, {0, 0, 0}}};
    const float half = std::sqrt(0.5f);
    const engine::Entity by_facing = t.anchored(0xF110000000000001ull);
    t.w().insert(by_facing, tr::ElevatorSeed{std::nullopt, 5, {100, 200, 30}, kPi / 2});
    const engine::Entity by_fields = t.anchored(0xF110000000000002ull);
    t.w().insert(by_fields, tr::ElevatorSeed{std::array<float, 4>{0, 0, -half, half}, 5, {100, 200, 30}, 0.25f});
    const engine::Entity unknown = t.anchored(0xF110000000000003ull);
    t.w().insert(unknown, tr::ElevatorSeed{std::nullopt, 6, {}, 0});
    t.w().insert(unknown, engine::ViewVisibility{});
    t.at(0ms);
    t.at(1000ms);  // halfway up the first leg: offset (5, 0, 0) before turning

    // A quarter turn left takes game +x to +y; the fields' quarter turn right takes it to −y.
    const glm::vec3 left = t.pose(by_facing).translation, right = t.pose(by_fields).translation;
    EXPECT_NEAR(left.x, -205.0f, 1e-3f);
    EXPECT_NEAR(left.z, -100.0f, 1e-3f);
    EXPECT_NEAR(right.x, -195.0f, 1e-3f);
    EXPECT_NEAR(right.z, -100.0f, 1e-3f);
    EXPECT_NEAR(quarnel_app::net::motion::yaw_of(t.pose(by_fields).rotation), 0.25f, 1e-5f);
    EXPECT_EQ(t.armed(by_fields)->elevator()->keyframes, t.armed(by_facing)->elevator()->keyframes)
        << "one copy of an entry's keyframes";
    EXPECT_TRUE(t.armed(by_facing)->departed);
    EXPECT_FALSE(t.armed(by_facing)->touches_map(0)) << "a lift has no timetable that a worldport could spare it for";

    EXPECT_FALSE(t.armed(unknown));
    EXPECT_FALSE(t.w().has<tr::TransportAnchor>(unknown) || t.w().has<tr::ElevatorSeed>(unknown));
    EXPECT_EQ(t.visibility(unknown), engine::Visibility::Inherited);
    EXPECT_FALSE(t.w().has<engine::ViewVisibility>(unknown));
    EXPECT_EQ(log_lines_with("transport: no TransportAnimation path for entry 6 (guid 0xf110000000000003)"), 1u);
}

// A boat whose path crosses to map 1: posed at the phase while its timetable is on the shown map,
// hidden and left where it was while it is elsewhere, posed again on its return.
TEST(TransportTick, PosedOnTheShownMapHiddenElsewhere) {
    TransportApp t;
    const DebugLines debug;
    const std::vector<TaxiPathNode> route = {node(0, 0),        node(100, 0, 0, 2, 2), node(200, 0),
                                             node(300, 0, 0, 2, 2), node(400, 0),       node(0, 500, 1),
                                             node(100, 500, 1, 2, 2), node(200, 500, 1),  node(300, 500, 1, 2, 2),
                                             node(400, 500, 1),   node(500, 500, 1)};
    const auto built = TransportTimetable::build(route, 20, 4);
    ASSERT_TRUE(built);
    const auto timetable = std::make_shared<const TransportTimetable>(*built);
    const auto phase_on = [&](uint32_t map, bool moving) {
        for (uint32_t p = 0; p < timetable->period_ms; p += 50) {
            const auto s = timetable->sample(p);
            if (s.map == map && s.moving == moving) return p;
        }
        ADD_FAILURE() << "no phase on map " << map;
        return 0u;
    };
    // Two seconds into the first leg, and a phase under way on map 1.
    const uint32_t underway = phase_on(0, true) + 2000, away = phase_on(1, true);
    ASSERT_TRUE(timetable->sample(underway).moving);
    // Anchored so that t0 is the phase underway on map 0.
    const engine::Entity boat = t.anchored(boat_guid(1, 1), underway);
    t.w().insert(boat, tr::Transport{tr::PathRoute{timetable}});
    const engine::Entity docked = t.anchored(boat_guid(1, 2), 0);
    t.w().insert(docked, tr::Transport{tr::PathRoute{timetable}});

    t.w().remove_resource<quarnel_world::terrain::CurrentMap>();
    t.at(0ms);
    EXPECT_EQ(t.visibility(boat), engine::Visibility::Hidden) << "no map shown: nothing is posed";
    t.w().insert_resource(quarnel_world::terrain::CurrentMap{0});

    t.at(0ms);
    const auto s = timetable->sample(underway);
    EXPECT_EQ(t.visibility(boat), engine::Visibility::Inherited);
    EXPECT_EQ(t.pose(boat).translation, glm::vec3(-s.position[1], s.position[2], -s.position[0]));
    EXPECT_EQ(t.pose(boat).rotation, tr::deck_rotation(s.heading));
    EXPECT_TRUE(t.armed(boat)->departed);
    EXPECT_FALSE(t.armed(docked)->departed);
    EXPECT_EQ(log_lines_with(fmt::format("transport {:#x}: departed at cycle {} ms", boat_guid(1, 1), underway)), 1u);
    EXPECT_EQ(log_lines_with(fmt::format("transport {:#x}: docked", boat_guid(1, 2))), 0u) << "it was docked already";

    const uint32_t period = timetable->period_ms;
    const auto later = [&](uint32_t from, uint32_t to) { return (to + period - from) % period; };
    const engine::Transform left_at = t.pose(boat);
    t.at(std::chrono::milliseconds(later(underway, away)));
    EXPECT_EQ(t.visibility(boat), engine::Visibility::Hidden);
    EXPECT_EQ(t.pose(boat), left_at) << "hidden at its last pose";
    const uint32_t back = phase_on(0, false);
    t.at(std::chrono::milliseconds(later(underway, away) + later(away, back)));
    const auto there = timetable->sample(back);
    EXPECT_EQ(t.visibility(boat), engine::Visibility::Inherited);
    EXPECT_EQ(t.pose(boat).translation, glm::vec3(-there.position[1], there.position[2], -there.position[0]))
        << "posed again on its return";
    EXPECT_NE(t.pose(boat), left_at);
}

}  // namespace
}  // namespace game_transport_motion_test_file
