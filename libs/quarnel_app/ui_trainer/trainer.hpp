// The open trainer window: which trainer it belongs to, if one is open.
#pragma once

#include <cstdint>
#include <optional>

namespace quarnel_app::ui_trainer {

struct TrainerOpen {
    // The trainer's GUID while the window is open.
    std::optional<uint64_t> trainer;
};

}  // namespace quarnel_app::ui_trainer
