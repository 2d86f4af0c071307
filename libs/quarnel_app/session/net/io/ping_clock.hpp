// The round-trip time of the world connection, measured from the client's own pings: the last 15
// samples and their average are the interface's latency.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

namespace quarnel_app::net::io {

using SteadyInstant = std::chrono::steady_clock::time_point;

// The clocks the session threads read, replaceable in tests: steady instants (pings, pongs, the
// silence watch) and the system clock (the time of the last inbound message, Unix milliseconds).
struct NetClocks {
    SteadyInstant (*steady)() = &std::chrono::steady_clock::now;
    uint64_t (*unix_ms)() = &system_unix_ms;

    static uint64_t system_unix_ms() {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
        return ms < 0 ? 0 : uint64_t(ms);
    }
};

struct PingClock {
    static constexpr size_t kSamples = 15;

    std::deque<uint32_t> samples;  // oldest first
    std::optional<uint32_t> last_rtt_ms;
    std::optional<SteadyInstant> sent_at;
    uint32_t sequence = 0;

    void clear() { *this = PingClock{}; }
    // The ping step: the next sequence number and the latency to report with it (0 without one).
    struct Ping {
        uint32_t sequence;
        uint32_t latency_ms;
    };
    Ping next_ping(SteadyInstant now);
    // A pong of the last ping gives its round-trip time; any other, nothing.
    std::optional<uint32_t> record_pong(uint32_t sequence, SteadyInstant now);
    [[nodiscard]] std::optional<uint64_t> avg_latency_ms() const;
};

// The one clock, shared by the main thread and both network threads.
struct SharedPingClock {
    std::mutex mutex;
    PingClock clock;
};
using PingHandle = std::shared_ptr<SharedPingClock>;

}  // namespace quarnel_app::net::io

namespace quarnel_app::net {
// The resource the main thread reads the latency from.
struct PingShared {
    io::PingHandle clock = std::make_shared<io::SharedPingClock>();
    [[nodiscard]] std::optional<uint64_t> avg_latency_ms() const {
        std::lock_guard lock(clock->mutex);
        return clock->clock.avg_latency_ms();
    }
};
}  // namespace quarnel_app::net
