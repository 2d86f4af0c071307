// Elevator loops: loading keeps usable paths in time order; sampling interpolates and rotates.
#include <gtest/gtest.h>

#include <cmath>

#include "quarnel_formats/elevators.hpp"
#include "tests/fixtures/dbc_writer.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace {

using quarnel_fixtures::DbcWriter;
using namespace quarnel_formats::elevators;

// Keyframes are grouped by entry and sorted by time before a path is judged. A path stays if it
// has more than one keyframe, starts at time 0 and changes position.
TEST(Elevators, LoadsSortsAndKeepsUsablePaths) {
    DbcWriter w(7);
    // Column 1 is the entry, column 2 the time and columns 3 to 5 the position.
    w.row({1, 100, 1000, 0.0f, 0.0f, 10.0f, 0});
    w.row({2, 100, 0, 0.0f, 0.0f, 0.0f, 0});
    w.row({3, 100, 2000, 0.0f, 0.0f, 0.0f, 0});
    w.row({4, 200, 500, 0.0f, 0.0f, 0.0f, 0});   // starts after 0
    w.row({5, 200, 900, 0.0f, 0.0f, 0.0f, 0});
    w.row({6, 300, 0, 0.0f, 0.0f, 0.0f, 0});     // one keyframe
    w.row({7, 400, 0, 0.0f, 0.0f, 0.0f, 0});     // all at 0
    w.row({8, 400, 0, 1.0f, 0.0f, 0.0f, 0});
    // The first row of entry 500 is its latest. The path is kept only because the check for a
    // start at 0 looks at the sorted list.
    w.row({9, 500, 5000, 1.0f, 0.0f, 0.0f, 0});
    w.row({10, 500, 0, 2.0f, 0.0f, 0.0f, 0});
    quarnel_fixtures::MemoryChain data({{"DBFilesClient\\TransportAnimation.dbc", w.bytes()}});
    auto paths = load_elevator_paths(data.chain());
    ASSERT_TRUE(paths) << paths.error().to_string();
    EXPECT_EQ(paths->paths.size(), 2u);
    const auto* lift = paths->entry(100);
    ASSERT_TRUE(lift);
    // This keyframe was written first and stands second after sorting.
    EXPECT_EQ((*lift)[1], (ElevatorKeyframe{1000, {0, 0, 10}}));
    // The period is the time of the last keyframe.
    EXPECT_EQ(elevator_period_ms(*lift), 2000u);
    EXPECT_EQ(paths->entry(500)->front().position[0], 2.0f);
    for (uint32_t gone : {200u, 300u, 400u}) EXPECT_EQ(paths->entry(gone), nullptr) << gone;

    quarnel_fixtures::MemoryChain empty({{"x", quarnel_fixtures::text_bytes("x")}});
    EXPECT_EQ(load_elevator_paths(empty.chain()).error().message(), "reading TransportAnimation.dbc");
}

TEST(Elevators, SamplesTheLoop) {
    const std::vector<ElevatorKeyframe> up_down = {{0, {0, 0, 0}}, {1000, {0, 0, 10}}, {2000, {0, 0, 0}}};
    const Quat none{0, 0, 0, 1};
    struct Case {
        uint32_t time;
        float z;
        bool moving;
    };
    // Time wraps at the period of 2000: 2500 becomes 500, halfway up to 10, so z is 5. Time 2000
    // becomes 0 and counts as moving because the first stretch rises.
    for (const Case c : {Case{500, 5, true}, {2500, 5, true}, {2000, 0, true}, {1500, 5, true}}) {
        const auto s = elevator_sample(up_down, {0, 0, 0}, none, c.time);
        EXPECT_FLOAT_EQ(s.position[2], c.z) << c.time;
        EXPECT_EQ(s.moving, c.moving) << c.time;
    }
    // Moving is decided by the current stretch alone: both its ends are at z 3, though the path
    // climbs later.
    const std::vector<ElevatorKeyframe> pause = {{0, {0, 0, 3}}, {1000, {0, 0, 3}}, {2000, {0, 0, 9}}};
    EXPECT_FALSE(elevator_sample(pause, {0, 0, 0}, none, 400).moving);
    EXPECT_FLOAT_EQ(elevator_sample(pause, {0, 0, 0}, none, 400).position[2], 3.0f);
    // Two keyframes share time 1000. The sample starts from the later one, z 7, so the stretch of
    // zero length between them is not the one interpolated.
    const std::vector<ElevatorKeyframe> twice = {{0, {0, 0, 0}}, {1000, {0, 0, 1}}, {1000, {0, 0, 7}}, {2000, {0, 0, 9}}};
    EXPECT_FLOAT_EQ(elevator_sample(twice, {0, 0, 0}, none, 1000).position[2], 7.0f);

    const float h = std::sqrt(0.5f);
    // The rotation is a quarter turn about z, with w last. It takes the offset (10, 0, 0) to (0,
    // 10, 0), and adding the placement (1, 2, 3) gives (1, 12, 3).
    const auto turned = elevator_sample({{{0, {10, 0, 0}}, {1000, {10, 0, 0}}}}, {1, 2, 3}, {0, 0, h, h}, 0);
    // A tolerance is needed because the square root is rounded and the turned x need not be
    // exactly 0.
    EXPECT_NEAR(turned.position[0], 1.0f, 1e-5);
    EXPECT_NEAR(turned.position[1], 12.0f, 1e-5);
    EXPECT_NEAR(turned.position[2], 3.0f, 1e-5);

    // Lists the table never keeps answer the placement, not moving, instead of reading before the start.
    const auto empty = elevator_sample({}, {4, 5, 6}, none, 10);
    EXPECT_EQ(empty.position, (Vec3{4, 5, 6}));
    EXPECT_FALSE(empty.moving);
    // Time 10 lies before the first keyframe at 500, so there is no stretch to sample.
    const auto late = elevator_sample({{{500, {1, 1, 1}}, {900, {2, 2, 2}}}}, {4, 5, 6}, none, 10);
    EXPECT_EQ(late.position, (Vec3{4, 5, 6}));
    EXPECT_FALSE(late.moving);
    // An empty list has period 1, which can still serve as a divisor where 0 could not.
    EXPECT_EQ(elevator_period_ms({}), 1u);
}

}  // namespace
