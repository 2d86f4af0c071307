// What the object handlers record for the transport code: units standing on a deck, transports
// anchored to the server's timer, elevator seeds, and the timetable a transport entity runs on. The
// transport module reads and drives them; the handlers only put them on and take them off.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "quarnel_formats/transports.hpp"

namespace quarnel_app::net {

// A unit standing on a transport: the transport's GUID and the offset on its deck (game axes).
struct TransportRider {
    uint64_t transport = 0;
    std::array<float, 3> offset{};
    float facing = 0;
    bool operator==(const TransportRider&) const = default;
};

// A transport game object: when its creation arrived and the server's transport timer then.
struct TransportAnchor {
    std::chrono::steady_clock::time_point arrived;
    uint32_t timer = 0;
};

// An elevator as created: its packed rotation (when sent), entry, position (game axes) and facing.
struct ElevatorSeed {
    std::optional<std::array<float, 4>> rotation;
    uint32_t entry = 0;
    std::array<float, 3> position{};
    float facing = 0;
};

// A transport entity that runs on a timetable; a worldport spares it when its path reaches the
// destination map.
struct Transport {
    std::shared_ptr<const quarnel_formats::transports::TransportTimetable> timetable;
};

}  // namespace quarnel_app::net
