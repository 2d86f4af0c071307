// The movement-flag bits the server switched on for a unit by mode messages.
#pragma once

#include <cstdint>
#include <optional>

namespace quarnel_app::net::motion::modes {

struct UnitMoveModes {
    uint32_t bits = 0;
};

// The movement flag of a mode kind: 0 rooted, 1 water walking, 2 slow fall, 3 hover, 4 walk mode,
// 5 swimming; nothing for another kind.
constexpr std::optional<uint32_t> mode_bit(uint8_t mode_kind) {
    switch (mode_kind) {
        case 0: return 0x1000u;
        case 1: return 0x10000000u;
        case 2: return 0x20000000u;
        case 3: return 0x40000000u;
        case 4: return 0x100u;
        case 5: return 0x200000u;
        default: return std::nullopt;
    }
}

}  // namespace quarnel_app::net::motion::modes
