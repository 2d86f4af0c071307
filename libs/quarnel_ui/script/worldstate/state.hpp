// The world-state rows the interface's world-state frame shows (battleground scores, zone
// objectives), resolved by the game side against the current world-state values.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quarnel_ui::script::worldstate {

// One resolved row.
struct WorldStateUiView {
    std::string text{};  // with its world-state references already replaced by their values
    std::string icon{};  // texture path
    std::string dynamic_icon{};
    std::string tooltip{};
    std::string dynamic_tooltip{};
    std::string extended_ui{};  // the name of the extended display
    int32_t state = 0;          // the value of the row's state variable
    std::array<int32_t, 3> extended_states{};  // the extended display's three values, in row order
    bool operator==(const WorldStateUiView&) const = default;
};

// The rows in the game side's order; empty until the first store.
struct WorldStateUiState {
    std::vector<WorldStateUiView> rows{};
    bool operator==(const WorldStateUiState&) const = default;
};

}  // namespace quarnel_ui::script::worldstate
