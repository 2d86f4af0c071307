// The player's tutorial flags as the game side copies them in, and the changes scripts ask for.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace quarnel_ui::script::tutorial {

struct TutorialState {
    // Bit i (byte i / 8, bit i % 8 from the lowest) set: tutorial i + 1 was shown. Absent until
    // the game side has the server's flags.
    std::optional<std::vector<uint8_t>> bank{};
    std::vector<uint32_t> flag_requests{};  // bit numbers 0-49, oldest first
    uint32_t clears = 0;
    uint32_t resets = 0;
};

}  // namespace quarnel_ui::script::tutorial
