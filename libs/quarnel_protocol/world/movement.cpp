#include "quarnel_protocol/world/movement.hpp"

#include <atomic>
#include <chrono>

namespace quarnel_protocol::world::movement {

namespace {

std::atomic<UptimeSource> g_source{nullptr};

uint32_t monotonic_uptime() {
    // A function-local static: its first-use initialisation is guarded, so two threads never set the
    // start instant twice.
    static const auto start = std::chrono::steady_clock::now();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const auto secs = std::chrono::duration_cast<std::chrono::seconds>(elapsed);
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed - secs);
    // Seconds cut to 32 bits before the multiplication; the sum wraps, as the protocol's u32 does.
    return uint32_t(uint64_t(secs.count())) * 1000u + uint32_t(nanos.count() / 1'000'000);
}

}  // namespace

uint32_t client_uptime_ms() {
    const UptimeSource s = g_source.load(std::memory_order_acquire);
    const uint32_t t = s ? s() : monotonic_uptime();
    return t == 0 ? 1 : t;
}

void set_uptime_source(UptimeSource source) { g_source.store(source, std::memory_order_release); }

MovementInfo movement_info(const Vector3d& position, float facing, uint32_t flags) {
    MovementInfo m;
    m.flags = flags;
    m.time = client_uptime_ms();
    m.pos = position;
    m.orientation = facing;
    return m;
}

}  // namespace quarnel_protocol::world::movement
