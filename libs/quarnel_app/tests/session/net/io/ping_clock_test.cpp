/*
 * Feeds a ping clock hand-made time points, so round trips are exact and nothing waits. next_ping
 * numbers a ping and returns the latest latency, record_pong measures against that ping alone, and
 * clear starts over.
 */
#include <gtest/gtest.h>

#include "quarnel_app/session/net/io/ping_clock.hpp"

namespace session_net_io_ping_clock_test_file {

namespace {

using namespace quarnel_app::net::io;
using std::chrono::milliseconds;

TEST(PingClock, MatchesOnlyThePingInFlight) {
    PingClock c;
    const SteadyInstant t0{};
    // No ping is out yet, so even number 0 is refused.
    EXPECT_FALSE(c.record_pong(0, t0));
    const auto first = c.next_ping(t0);
    EXPECT_EQ(first.sequence, 1u);
    EXPECT_EQ(first.latency_ms, 0u);
    EXPECT_FALSE(c.record_pong(2, t0 + milliseconds(5)));
    EXPECT_EQ(c.record_pong(1, t0 + milliseconds(40)), std::optional<uint32_t>(40));
    EXPECT_EQ(c.record_pong(1, t0 + milliseconds(45)), std::optional<uint32_t>(45));  // measured again
    EXPECT_EQ(c.next_ping(t0).latency_ms, 45u);
    c.clear();
    EXPECT_FALSE(c.record_pong(2, t0 + milliseconds(1)));
    EXPECT_EQ(c.next_ping(t0).sequence, 1u);
}

TEST(PingClock, AverageOfTheLastFifteen) {
    PingClock c;
    const SteadyInstant t0{};
    for (uint32_t rtt : {10u, 20u, 25u}) {
        c.next_ping(t0);
        c.record_pong(c.sequence, t0 + milliseconds(rtt));
    }
    // 55 / 3 is cut down to 18.
    EXPECT_EQ(c.avg_latency_ms(), std::optional<uint64_t>(18));
    c.clear();
    EXPECT_FALSE(c.avg_latency_ms());
    for (uint32_t i = 0; i < 16; ++i) {
        c.next_ping(t0);
        // The sixteenth sample pushes out the 1000; had it stayed, the average would be 1150 / 16,
        // cut to 71.
        c.record_pong(c.sequence, t0 + milliseconds(i == 0 ? 1000 : 10));
    }
    EXPECT_EQ(c.samples.size(), 15u);
    EXPECT_EQ(c.avg_latency_ms(), std::optional<uint64_t>(10));
}

TEST(PingClock, RoundTripIsCappedAtU32) {
    PingClock c;
    const SteadyInstant t0{};
    c.next_ping(t0);
    // Fifty days are 4,320,000,000 ms, above the 4,294,967,295 that fit.
    EXPECT_EQ(c.record_pong(1, t0 + std::chrono::hours(24 * 50)), std::optional<uint32_t>(4294967295u));
}

}  // namespace
}  // namespace session_net_io_ping_clock_test_file
