/*
 * Numbers the pings, times the pong that answers the latest one and averages the recent round
 * trips; the caller holds the lock when threads share the clock.
 */
#include "quarnel_app/session/net/io/ping_clock.hpp"

#include <limits>

namespace quarnel_app::net::io {

PingClock::Ping PingClock::next_ping(SteadyInstant now) {
    ++sequence;
    sent_at = now;
    return Ping{sequence, last_rtt_ms.value_or(0)};
}

std::optional<uint32_t> PingClock::record_pong(uint32_t pong_sequence, SteadyInstant now) {
    // After pings 4 and 5 a pong of 4 is dropped, since sent_at already holds the time of ping 5.
    if (!sent_at || pong_sequence != sequence) return std::nullopt;
    const auto elapsed = now - *sent_at;
    const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    const uint32_t rtt =
        ms < 0 ? 0 : uint32_t(std::min<int64_t>(ms, int64_t(std::numeric_limits<uint32_t>::max())));
    last_rtt_ms = rtt;
    if (samples.size() >= kSamples) samples.pop_front();
    samples.push_back(rtt);
    return rtt;
}

std::optional<uint64_t> PingClock::avg_latency_ms() const {
    if (samples.empty()) return std::nullopt;
    uint64_t sum = 0;
    for (uint32_t s : samples) sum += s;
    return sum / samples.size();
}

}  // namespace quarnel_app::net::io
