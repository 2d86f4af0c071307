// The client's period of a transport circuit: curve lengths, stops with ramps, legs cut at
// teleports and map changes.
#include <gtest/gtest.h>

#include <cmath>

#include "quarnel_formats/transport_period.hpp"

namespace {

using namespace quarnel_formats::transport_period;
using quarnel_formats::taxi::TaxiPathNode;

TaxiPathNode node_at(float x, uint32_t map = 0, uint32_t flags = 0, uint32_t delay = 0) {
    TaxiPathNode n;
    n.x = x;
    n.map_id = map;
    n.flags = flags;
    n.delay = delay;
    return n;
}

TEST(TransportPeriod, CurveOfCollinearPointsIsStraight) {
    const std::vector<Vec3> line = {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}};
    EXPECT_NEAR(eval_point_cubic(line, 0.0f)[0], 10.0f, 1e-5);
    EXPECT_NEAR(eval_point_cubic(line, 1.0f)[0], 20.0f, 1e-4);
    EXPECT_NEAR(seg_arc_length(line), 10.0f, 1e-4);
    EXPECT_EQ(eval_point_cubic({}, 0.5f), (Vec3{0, 0, 0}));
}

TEST(TransportPeriod, WeightedPointsAreRoundedBeforeTheSum) {
    // Each w·P rounded to single precision, then added in single precision. Adding the double
    // products and rounding only the sums gives -936.651 (0x1.d45354p+9).
    const std::vector<Vec3> window = {{845, 0, 0}, {-861, 0, 0}, {-876, 0, 0}, {368, 0, 0}};
    EXPECT_EQ(eval_point_cubic(window, 0.1f)[0], -0x1.d45352p+9f);
}

TEST(TransportPeriod, StepDistancesSubtractInSinglePrecision) {
    // Points either side of the origin, so a step's differences round in single precision. Formed
    // in double precision they would make the piece 224.138596 (0x1.c046f6p+7).
    const std::vector<Vec3> window = {{101.5f, 3.25f, 0}, {129.75f, -2, 0}, {-90.25f, 5, 0}, {279.5f, -3, 0}};
    EXPECT_EQ(seg_arc_length(window), 0x1.c046f8p+7f);
}

TEST(TransportPeriod, TimesLegsStopsAndTeleports) {
    // Constant speed: 10 yards measured from the second to the second-to-last node, at 5 y/s.
    const std::vector<TaxiPathNode> line = {node_at(0), node_at(10), node_at(20), node_at(30)};
    EXPECT_EQ(client_period_ms(line, 5.0f, 1.0f), 2000u);

    // A stop flag on the first node and on the node after a map change adds nothing.
    std::vector<TaxiPathNode> first = line;
    first[0].flags = 2;
    first[0].delay = 9;
    EXPECT_EQ(client_period_ms(first, 5.0f, 1.0f), 2000u);

    // A stop on the last node: its wait counts; the stretch before it at constant speed.
    std::vector<TaxiPathNode> last = line;
    last[3].flags = 2;
    last[3].delay = 4;
    EXPECT_EQ(client_period_ms(last, 5.0f, 1.0f), 6000u);

    // Short legs (three points or fewer) have length 0; waits still count.
    const std::vector<TaxiPathNode> hop = {node_at(0), node_at(10, 0, 2, 3), node_at(20), node_at(0, 1), node_at(5, 1, 2, 1)};
    EXPECT_EQ(client_period_ms(hop, 5.0f, 1.0f), 4000u);
    // A teleport flag ends the leg even on the same map: the 4-point line is cut in two legs of 2.
    std::vector<TaxiPathNode> cut = line;
    cut[1].flags = 1;
    EXPECT_EQ(client_period_ms(cut, 5.0f, 1.0f), 0u);

    // A stop in the middle of a long leg: ramps at v = 10, a = 2 (t_acc 5 s, d_acc 25 yards).
    std::vector<TaxiPathNode> long_leg;
    for (int i = 0; i <= 12; ++i) long_leg.push_back(node_at(static_cast<float>(i) * 10.0f));
    long_leg[6].flags = 2;
    long_leg[6].delay = 2;
    // d = 50 (five pieces of 10): (50 - 25) / 10 + 5 = 7.5 s; tail 100 - 50 = 50: 7.5 s; wait 2 s.
    EXPECT_EQ(client_period_ms(long_leg, 10.0f, 2.0f), 17000u);
    // A stretch shorter than the ramp: sqrt(2 * 10 / 2) for the first stop at distance 10.
    std::vector<TaxiPathNode> short_leg = long_leg;
    short_leg[6].flags = 0;
    short_leg[2].flags = 2;
    short_leg[2].delay = 0;
    const double first_ms = std::round(std::sqrt(10.0) * 1000.0);
    const double tail_ms = std::round(((90.0 - 25.0) / 10.0 + 5.0) * 1000.0);
    EXPECT_EQ(client_period_ms(short_leg, 10.0f, 2.0f), static_cast<uint32_t>(first_ms + tail_ms));

    EXPECT_EQ(client_period_ms({}, 5.0f, 1.0f), std::nullopt);
    EXPECT_EQ(client_period_ms(line, 5.0f, 0.0f), std::nullopt);
    EXPECT_EQ(client_period_ms(line, 5.0f, -1.0f), std::nullopt);
    // No forward speed, no circuit (never a division by zero).
    EXPECT_EQ(client_period_ms(line, 0.0f, 1.0f), std::nullopt);
    EXPECT_EQ(client_period_ms(line, -3.0f, 1.0f), std::nullopt);
}

TEST(TransportPeriod, LaterStopsRampAtBothEnds) {
    const std::vector<Vec3> pts = [] {
        std::vector<Vec3> p;
        for (int i = 0; i <= 12; ++i) p.push_back({static_cast<float>(i) * 10.0f, 0, 0});
        return p;
    }();
    const std::vector<Stop> stops = {{3, 1000}, {9, 500}};
    const auto [travel, waits] = close_leg(pts, stops, 10.0f, 2.0f);
    EXPECT_EQ(waits, 1500);
    // stop 1 at 20: sqrt(2*20/2); stop 2 at 80, diff 60: 60/2 > 25 so (60 - 50)/10 + 10; tail 20: sqrt(20)
    const int32_t expected = static_cast<int32_t>(std::round(std::sqrt(20.0) * 1000.0)) + 11000 +
                             static_cast<int32_t>(std::round(std::sqrt(20.0) * 1000.0));
    EXPECT_EQ(travel, expected);
}

}  // namespace
