// The dressing room's requests for the game side.
#pragma once

#include <cstdint>
#include <vector>

namespace quarnel_ui::script::dressup {

// What one dress-up request asks the dressing room to show.
enum class DressupKind : uint32_t { Dress = 0, Undress = 1, TryOn = 2 };

struct DressupIntent {
    DressupKind kind = DressupKind::Dress;
    uint32_t item_id = 0;  // TryOn only
    bool operator==(const DressupIntent&) const = default;
};

struct DressupState {
    std::vector<DressupIntent> intents;  // oldest first
};

}  // namespace quarnel_ui::script::dressup
