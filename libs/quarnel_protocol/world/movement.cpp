#include "quarnel_protocol/world/movement.hpp"

#include <atomic>
#include <chrono>

namespace quarnel_protocol::world::movement {

namespace {

std::atomic<UptimeSource> g_source{nullptr};

uint32_t monotonic_uptime() {
    static const auto start = std::chrono::steady_clock::now();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    return uint32_t(uint64_t(ms.count()));  // wraps after 49 days, as the protocol's u32 does
}

}  // namespace

uint32_t client_uptime_ms() {
    if (UptimeSource s = g_source.load(std::memory_order_acquire)) return s();
    return monotonic_uptime();
}

void set_uptime_source(UptimeSource source) { g_source.store(source, std::memory_order_release); }

}  // namespace quarnel_protocol::world::movement
