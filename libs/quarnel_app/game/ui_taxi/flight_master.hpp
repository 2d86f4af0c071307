// A flight master's answer to the taxi-node status query: whether the player knows its flight
// point. The component sits on the flight master's entity until it is asked again; the quest and
// flight-master marks read it.
#pragma once

#include <cstdint>

namespace quarnel_app::ui_taxi {

struct FlightMasterStatus {
    bool known = false;
    uint8_t reserved = 0;  // the second byte of the status, always 0 here
    bool operator==(const FlightMasterStatus&) const = default;
};

}  // namespace quarnel_app::ui_taxi
