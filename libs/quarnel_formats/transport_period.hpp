// The period of a boat's or zeppelin's full circuit along its taxi path, timed the way the served
// game's client times it: the path cut into legs at teleports and map changes, each leg measured
// along a Catmull-Rom curve, each stretch between stops with acceleration and braking ramps.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "quarnel_formats/taxi.hpp"

namespace quarnel_formats::transport_period {

using Vec3 = std::array<float, 3>;

struct Stop {
    size_t index = 0;     // the stop node's point within its leg
    uint32_t wait_ms = 0;  // Delay x 1000, wrapping
};

// The curve piece from the window's second to third point at t (up to four points are used).
Vec3 eval_point_cubic(std::span<const Vec3> window, float t);
// Its length, summed over 20 straight steps.
float seg_arc_length(std::span<const Vec3> window);
// (travel ms, sum of stop waits ms) of one leg.
std::pair<int32_t, int32_t> close_leg(std::span<const Vec3> points, std::span<const Stop> stops, float speed,
                                      float acceleration);
// None for no nodes, an acceleration or a speed not above 0, or a total outside 32 bits.
std::optional<uint32_t> client_period_ms(std::span<const taxi::TaxiPathNode> nodes, float speed, float acceleration);

}  // namespace quarnel_formats::transport_period
