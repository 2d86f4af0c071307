// The transport module's data: transports anchored to the server's transport timer, elevator seeds,
// armed transports with their shared timetables, the units standing on decks, and the catalogs and
// built timetables every transport of a path shares. The object handlers put the anchors, seeds and
// riders on; the transport systems arm, pose and carry from them.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <variant>
#include <vector>

#include "quarnel_formats/elevators.hpp"
#include "quarnel_formats/taxi.hpp"
#include "quarnel_formats/transports.hpp"

namespace quarnel_app::transport {

using Clock = std::chrono::steady_clock;
using quarnel_formats::elevators::ElevatorKeyframe;
using quarnel_formats::elevators::ElevatorPaths;
using quarnel_formats::taxi::TaxiPathNodes;
using quarnel_formats::transports::TransportTimetable;

// A unit standing on a transport: the transport's GUID, the offset on its deck (game axes, relative
// to the transport) and its facing relative to the transport's.
struct TransportRider {
    uint64_t transport = 0;
    std::array<float, 3> offset{};
    float facing = 0;
    bool operator==(const TransportRider&) const = default;
};

// A transport game object's clock anchor: when its state arrived and the server's transport time
// (milliseconds) of its movement block then.
struct TransportAnchor {
    Clock::time_point arrived;
    uint32_t timer = 0;
};

// An elevator as created, until it is armed: its rotation fields (game axes, x y z w) when sent, its
// TransportAnimation entry, its placement (game axes) and facing.
struct ElevatorSeed {
    std::optional<std::array<float, 4>> rotation;
    uint32_t entry = 0;
    std::array<float, 3> position{};
    float facing = 0;
};

using Keyframes = std::shared_ptr<const std::vector<ElevatorKeyframe>>;

// A boat or zeppelin: the timetable of its taxi path, shared by every transport of that path.
struct PathRoute {
    std::shared_ptr<const TransportTimetable> timetable;
};
// A lift: its keyframes, the rotation that turns their offsets (game axes, x y z w), the loop length,
// and its placement and facing.
struct ElevatorRoute {
    Keyframes keyframes;
    std::array<float, 4> rotation{0, 0, 0, 1};
    uint32_t period_ms = 1;
    std::array<float, 3> origin{};
    float facing = 0;
};

// An armed transport: its route and whether it was last seen under way.
struct Transport {
    std::variant<PathRoute, ElevatorRoute> route;
    bool departed = false;

    [[nodiscard]] const TransportTimetable* timetable() const;
    [[nodiscard]] const ElevatorRoute* elevator() const { return std::get_if<ElevatorRoute>(&route); }
    [[nodiscard]] uint32_t period_ms() const;
    // Whether a path transport's timetable has a frame on the map; never for a lift.
    [[nodiscard]] bool touches_map(uint32_t map) const;
};

// What every transport of a path or entry shares: the timetables built per taxi path (none where the
// build failed, so it is never tried again), the keyframe lists copied per lift entry, and the two
// catalogs, absent until loaded (and for good when loading failed).
struct Timetables {
    std::unordered_map<uint32_t, std::shared_ptr<const TransportTimetable>> paths;
    std::unordered_map<uint32_t, Keyframes> lifts;
    std::optional<TaxiPathNodes> taxi_nodes;
    std::optional<ElevatorPaths> elevators;
};

// The instant the transport clock reads in place of the steady clock (tests pin it).
struct TransportNow {
    Clock::time_point at;
};

}  // namespace quarnel_app::transport
