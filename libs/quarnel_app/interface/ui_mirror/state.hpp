// The mirror timers the server starts, pauses and stops (fatigue, breath, feign death), as edges
// kept until the next feed reports them to the interface.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "quarnel_protocol/messages/progression.hpp"

namespace quarnel_app::ui_mirror {

struct MirrorStart {
    quarnel_protocol::messages::progression::MirrorTimerStart timer;
};
struct MirrorPause {
    uint32_t kind = 0;
    uint8_t paused = 0;
};
struct MirrorStop {
    uint32_t kind = 0;
};
using MirrorTimerEdge = std::variant<MirrorStart, MirrorPause, MirrorStop>;

// The edges received and not yet reported, oldest first.
struct MirrorTimerFeed {
    std::vector<MirrorTimerEdge> edges;
};

inline constexpr uint32_t kFatigue = 0, kBreath = 1, kFeignDeath = 2;

// The interface's name of a timer kind ("EXHAUSTION", "BREATH", "FEIGNDEATH"); nothing for the
// kinds the interface does not know.
[[nodiscard]] std::optional<std::string_view> timer_name(uint32_t kind);
[[nodiscard]] uint32_t kind_of(const MirrorTimerEdge& edge);
// The edge in its structural form, for log lines.
[[nodiscard]] std::string describe(const MirrorTimerEdge& edge);

}  // namespace quarnel_app::ui_mirror
