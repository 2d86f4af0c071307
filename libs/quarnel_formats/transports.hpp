// Boat and zeppelin timetables: frames at the nodes of a taxi path with distances and travel times
// to the neighbouring stops, the Catmull-Rom legs between jumps, the period of a full circuit, and
// the transport's map, place and heading at a time of that period.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "quarnel_formats/taxi.hpp"

namespace quarnel_formats::transports {

using Vec3 = std::array<float, 3>;

struct Leg {
    std::vector<Vec3> points;
    // The uniform Catmull-Rom piece from points[segment] to points[segment + 1] at t in [0, 1];
    // indices past the end take the last point, the one before the start is reflected.
    [[nodiscard]] static Vec3 evaluate_percent(std::span<const Vec3> points, size_t segment, float t);
};

struct Frame {
    size_t leg = 0;
    size_t point = 0;
    uint32_t map = 0;
    Vec3 position{};
    float heading = 0;
    float dist_since_stop = 0;
    float dist_until_stop = 0;
    float dist_to_next = 0;
    float time_from = 0;
    float time_to = 0;
    uint32_t depart_ms = 0;
    uint32_t next_arrive_ms = 0;
};

struct TransportSample {
    uint32_t map = 0;
    Vec3 position{};
    float heading = 0;
    bool moving = false;
    bool operator==(const TransportSample&) const = default;
};

struct TransportTimetable {
    std::vector<Frame> frames;
    std::vector<Leg> legs;
    uint32_t period_ms = 0;
    float speed = 0;
    float accel = 0;
    float accel_time = 0;
    float accel_dist = 0;

    // None for fewer than three nodes, an acceleration of 0 or below, or a path whose interior
    // nodes are all jumps; any speed is accepted.
    static std::optional<TransportTimetable> build(std::span<const taxi::TaxiPathNode> nodes, float speed, float accel);

    [[nodiscard]] TransportSample sample(uint32_t time_ms) const;
    [[nodiscard]] bool touches_map(uint32_t map) const;
    // When the transport, going on from time t, first reaches a frame on the map.
    [[nodiscard]] std::optional<uint32_t> first_cycle_on_map(uint32_t time_ms, uint32_t map) const;
};

}  // namespace quarnel_formats::transports
