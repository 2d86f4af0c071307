// What the inspect window follows: the unit token the interface asked to inspect, and what the
// feed last pushed for it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "quarnel_ui/script/char_stats/records.hpp"

namespace quarnel_app::ui_inspect {

// The unit token of the player being inspected, as the interface named it ("target", "party1" …),
// or none. The honour panel reads it too, to know whose honour data to ask for.
struct InspectTarget {
    std::optional<std::string> token;
};

// The inspect feed's memo for one interpreter; emptied when the interpreter is replaced.
struct InspectFeedState {
    std::optional<quarnel_ui::script::char_stats::InspectView> last_view;
    std::optional<uint32_t> last_level;  // the inspected player's level at the last pass
    uint64_t vm = 0;                     // session number of the interpreter the memo was filled for
};

}  // namespace quarnel_app::ui_inspect
