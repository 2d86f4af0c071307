// Transport timetables: frames, legs, stop distances and times, the client period and sampling.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "quarnel_formats/transport_period.hpp"
#include "quarnel_formats/transports.hpp"

namespace {

using namespace quarnel_formats::transports;
using quarnel_formats::taxi::TaxiPathNode;

TaxiPathNode node(float x, float y = 0, uint32_t map = 0, uint32_t flags = 0, uint32_t delay = 0) {
    TaxiPathNode n;
    n.x = x;
    n.y = y;
    n.map_id = map;
    n.flags = flags;
    n.delay = delay;
    return n;
}

TEST(TransportTimetable, FramesLegsAndJumps) {
    auto three = TransportTimetable::build(std::vector{node(0), node(10), node(20)}, 10, 2);
    ASSERT_TRUE(three);
    ASSERT_EQ(three->frames.size(), 1u);
    EXPECT_EQ(three->legs.size(), 1u);
    EXPECT_EQ(three->frames[0].dist_to_next, 0.0f);
    EXPECT_FALSE(three->sample(0).moving);
    EXPECT_FLOAT_EQ(three->sample(12345).position[0], 10.0f);

    // node 2 teleports: nodes 2 and 3 make no frame; frame of node 1 ends leg 0
    const std::vector<TaxiPathNode> jump = {node(0), node(10), node(20, 0, 0, 1), node(30), node(40, 0, 1),
                                            node(50, 0, 1), node(60, 0, 1)};
    auto j = TransportTimetable::build(jump, 10, 2);
    ASSERT_TRUE(j);
    ASSERT_EQ(j->frames.size(), 3u);
    EXPECT_FLOAT_EQ(j->frames[0].position[0], 10.0f);
    EXPECT_FLOAT_EQ(j->frames[1].position[0], 40.0f);
    EXPECT_EQ(j->legs.size(), 2u);
    EXPECT_EQ(j->frames[0].dist_to_next, 0.0f);
    EXPECT_TRUE(j->touches_map(1));
    EXPECT_FALSE(j->touches_map(2));
    EXPECT_EQ(j->first_cycle_on_map(0, 7), std::nullopt);
    EXPECT_EQ(j->first_cycle_on_map(0, 0), 0u);

    // a map change without the flag does the same
    const std::vector<TaxiPathNode> change = {node(0), node(10), node(20), node(30, 0, 1), node(40, 0, 1)};
    auto c = TransportTimetable::build(change, 10, 2);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->frames.size(), 1u);

    EXPECT_FALSE(TransportTimetable::build(std::vector{node(0), node(1)}, 10, 2));
    EXPECT_FALSE(TransportTimetable::build(std::vector{node(0), node(10), node(20)}, 10, 0));
    EXPECT_FALSE(TransportTimetable::build(std::vector{node(0), node(10, 0, 0, 1), node(20)}, 10, 2));
}

TEST(TransportTimetable, AnySpeedIsAccepted) {
    // A route with two stops; odd speeds and an acceleration that is not a number still give a
    // timetable, and every sample stays a real place.
    std::vector<TaxiPathNode> nodes;
    for (int i = 0; i <= 10; ++i) nodes.push_back(node(static_cast<float>(i) * 10.0f, static_cast<float>(i % 3)));
    nodes[1].flags = 2;
    nodes[1].delay = 4;
    nodes[5].flags = 2;
    nodes[5].delay = 2;
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float speed, accel;
    } cases[] = {{0, 2}, {-1, 2}, {-5, 1e-30f}, {nan, 2}, {-inf, 2}, {inf, 2}, {10, nan}};
    for (const auto& c : cases) {
        const auto tt = TransportTimetable::build(nodes, c.speed, c.accel);
        ASSERT_TRUE(tt) << c.speed << " " << c.accel;
        EXPECT_EQ(tt->frames.size(), 9u);
        for (uint32_t t : {0u, 1000u, 4100u, 5000u, 9000u, 20000u, 4000000000u}) {
            const auto s = tt->sample(t);
            for (float v : s.position) EXPECT_TRUE(std::isfinite(v)) << c.speed << " " << c.accel << " at " << t;
            EXPECT_TRUE(s.heading >= 0.0f && s.heading < 6.2831855f) << c.speed << " " << c.accel << " at " << t;
        }
    }
    const auto still = TransportTimetable::build(nodes, 0, 2);
    EXPECT_EQ(still->accel_time, 0.0f);
    EXPECT_EQ(still->accel_dist, 0.0f);
}

TEST(TransportTimetable, TimesAndSamplesAStraightRoute) {
    // 0, 10, ... 100 on a straight line: frames at 10..90, a stop at 10 and one at 50.
    std::vector<TaxiPathNode> nodes;
    for (int i = 0; i <= 10; ++i) nodes.push_back(node(static_cast<float>(i) * 10.0f));
    nodes[1].flags = 2;
    nodes[1].delay = 4;
    nodes[5].flags = 2;
    nodes[5].delay = 2;
    auto tt = TransportTimetable::build(nodes, 10, 2);
    ASSERT_TRUE(tt);
    EXPECT_FLOAT_EQ(tt->accel_time, 5.0f);
    EXPECT_FLOAT_EQ(tt->accel_dist, 25.0f);
    ASSERT_EQ(tt->frames.size(), 9u);
    EXPECT_EQ(tt->legs.size(), 1u);
    EXPECT_NEAR(tt->frames[0].dist_to_next, 10.0f, 1e-3);
    EXPECT_NEAR(tt->frames[2].dist_since_stop, 20.0f, 1e-3);
    EXPECT_NEAR(tt->frames[2].dist_until_stop, 20.0f, 1e-3);
    // 40 yards between the stops is under 2 x 25: never at full speed; time to the stop from the start is 2*sqrt(40/2)
    EXPECT_NEAR(tt->frames[0].time_to, 2.0f * std::sqrt(20.0f), 1e-4);
    EXPECT_EQ(tt->frames[0].depart_ms, 4000u);
    for (const Frame& f : tt->frames) {
        EXPECT_GE(f.heading, 0.0f);
        EXPECT_LT(f.heading, 6.2831855f);
    }

    const uint32_t built = tt->frames.back().depart_ms;
    const auto client = quarnel_formats::transport_period::client_period_ms(nodes, 10, 2);
    ASSERT_TRUE(client);
    EXPECT_EQ(tt->period_ms, *client);
    if (*client > built) { EXPECT_EQ(tt->frames.back().depart_ms, *client); }

    const auto parked = tt->sample(1000);  // waiting at the first stop
    EXPECT_FALSE(parked.moving);
    EXPECT_FLOAT_EQ(parked.position[0], 10.0f);
    const auto moving = tt->sample(tt->frames[1].depart_ms + 100);
    EXPECT_TRUE(moving.moving);
    EXPECT_GT(moving.position[0], 20.0f);
    EXPECT_LT(moving.position[0], 30.0f);
    EXPECT_NEAR(moving.heading, 3.1415927f, 1e-3);  // heading along +x is pi in this convention
    EXPECT_EQ(tt->sample(tt->period_ms + 50), tt->sample(tt->period_ms - 1));
}

TEST(TransportTimetable, EvaluatePercent) {
    const std::vector<Vec3> p = {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}};
    EXPECT_EQ(Leg::evaluate_percent(p, 0, 0), (Vec3{0, 0, 0}));
    EXPECT_NEAR(Leg::evaluate_percent(p, 0, 1)[0], 10.0f, 1e-5);
    EXPECT_NEAR(Leg::evaluate_percent(p, 0, 0.5f)[0], 5.0f, 1e-5);  // reflected first point keeps it straight
    EXPECT_NEAR(Leg::evaluate_percent(p, 2, 0.0f)[0], 20.0f, 1e-5);  // past the end: the last point
    EXPECT_NEAR(Leg::evaluate_percent(p, 2, 0.5f)[0], 20.625f, 1e-4);  // pulled back by the point before
    EXPECT_EQ(Leg::evaluate_percent(std::vector<Vec3>{{3, 4, 5}}, 0, 0.7f), (Vec3{3, 4, 5}));
}

}  // namespace
