// The latency the interface's network statistics (GetNetStats) read: the mean of the recent
// round-trip samples that the network threads record, read under their lock every frame.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/io/ping_clock.hpp"

namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_net {

using ScriptHost = engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>>;

// The samples' sum divided by their number, truncated; nothing without samples.
[[nodiscard]] std::optional<uint32_t> mean_latency_ms(const net::PingShared& ping);

// UiFeed. Nothing while the script host does not exist.
void feed_net_stats(ScriptHost vm, engine::Res<net::PingShared> ping);

}  // namespace quarnel_app::ui_net
