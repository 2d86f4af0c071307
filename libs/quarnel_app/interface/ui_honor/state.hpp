// The honour panel's state: the inspected player's honour record as the server last sent it, and
// what the feed last pushed into the interface.
#pragma once

#include <cstdint>
#include <optional>

#include "quarnel_protocol/messages/pvp.hpp"
#include "quarnel_ui/script/pvp/state.hpp"

namespace quarnel_app::ui_honor {

// The last honour answer for an inspected player; none until one arrives, and again once the
// inspected unit stops naming its player.
struct InspectHonor {
    std::optional<quarnel_protocol::messages::pvp::InspectHonorStats> record;
};

// The player's own statistics as pushed, with the PvP rank the interface reads from his unit.
struct OwnHonor {
    quarnel_ui::script::pvp::HonorStats stats;
    uint8_t pvp_rank = 0;
    bool operator==(const OwnHonor&) const = default;
};

// The honour feed's memo for one interpreter.
struct HonorFeedState {
    bool inspect_shown = false;  // the interface holds an inspected player's honour data
    uint64_t inspect_guid = 0;   // whose, when shown
    std::optional<OwnHonor> own;
    uint64_t vm = 0;  // session number of the interpreter the memo was filled for
};

}  // namespace quarnel_app::ui_honor
