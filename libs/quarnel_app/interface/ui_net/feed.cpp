#include "quarnel_app/interface/ui_net/feed.hpp"

#include <algorithm>
#include <limits>

#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_net {

std::optional<uint32_t> mean_latency_ms(const net::PingShared& ping) {
    // Taken under the clock's lock: the network threads write the ring, and this is the main
    // thread's one read of it.
    const std::optional<uint64_t> mean = ping.avg_latency_ms();
    if (!mean) return std::nullopt;
    // The mean of 32-bit samples always fits; the bound only spells that out.
    return uint32_t(std::min<uint64_t>(*mean, std::numeric_limits<uint32_t>::max()));
}

void feed_net_stats(ScriptHost vm, engine::Res<net::PingShared> ping) {
    if (!vm) return;
    (*vm).bypass_change_detection().set_latency_ms(mean_latency_ms(*ping));
}

}  // namespace quarnel_app::ui_net
