// Elevators and other objects on a fixed loop (TransportAnimation.dbc): keyframes of an offset
// from the object's placement per transport id, and the object's place at a moment of the loop.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/error.hpp"
#include "quarnel_formats/dbc.hpp"

namespace quarnel_formats::chain {
class Chain;
}

namespace quarnel_formats::elevators {

using Vec3 = std::array<float, 3>;
using Quat = std::array<float, 4>;  // x, y, z, w

struct ElevatorKeyframe {
    uint32_t time_ms = 0;
    Vec3 position{};
    bool operator==(const ElevatorKeyframe&) const = default;
};

struct ElevatorSample {
    Vec3 position{};
    bool moving = false;
};

class ElevatorPaths {
public:
    [[nodiscard]] const std::vector<ElevatorKeyframe>* entry(uint32_t transport_id) const;
    std::unordered_map<uint32_t, std::vector<ElevatorKeyframe>> paths;
};

// (TransportID, keyframe) of a row whose TransportID and TimeIndex are integers and whose three
// positions are floats.
std::optional<std::pair<uint32_t, ElevatorKeyframe>> keyframe_from(const dbc::Record& record);
// Sorts each list by time (stable) and keeps the usable ones: two keyframes or more, the first at
// 0 and the last not at 0.
void select_paths(std::unordered_map<uint32_t, std::vector<ElevatorKeyframe>>& paths);

engine::Result<ElevatorPaths> load_elevator_paths(const chain::Chain& chain);

// The loop length: the last keyframe's time, 1 for an empty list or a last time of 0.
uint32_t elevator_period_ms(std::span<const ElevatorKeyframe> keyframes);
// The object's place at a time (wrapped into the loop): origin + rotation * interpolated offset.
// A list the table would not keep (empty, or starting after 0) answers the origin, not moving.
ElevatorSample elevator_sample(std::span<const ElevatorKeyframe> keyframes, Vec3 origin, Quat rotation,
                               uint32_t time_ms);

// The standard rotation of a vector by a unit quaternion.
Vec3 rotate(Quat q, Vec3 v);

}  // namespace quarnel_formats::elevators
