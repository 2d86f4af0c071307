// The client facts scripts read (realm, bind point, frame rate) and the
// request counts the game side drains. Lives in the script model; one set per interpreter.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "quarnel_ui/script/unit/state.hpp"

namespace quarnel_ui::script::client {

// The player's own record is the unit module's (set with the unit snapshots).
using PlayerRecord = unit::PlayerRecord;

struct ClientState {
    std::string realm_name;
    std::string bind_location;
    double framerate = 0;
    uint32_t played_time_asks = 0;
    uint32_t opening_cinematic_asks = 0;
};

}  // namespace quarnel_ui::script::client
