// The open trainer window: which trainer it belongs to, if one is open.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace quarnel_app::ui_trainer {

struct TrainerOpen {
    // The trainer's GUID while the window is open.
    std::optional<uint64_t> trainer;
};

// The spells the open trainer window offers, whose tooltips the interface may show: those the player
// would learn, then those the pet would.
struct TrainerTooltipSubjects {
    std::vector<uint32_t> player;
    std::vector<uint32_t> pet;
};

}  // namespace quarnel_app::ui_trainer
