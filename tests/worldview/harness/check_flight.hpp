// A flight for the viewer's check runs: the camera flies out from where it stands, across and back,
// so that the tiles around the anchor stream out and in while the check looks for faults; when the
// run ends the stream figures of the flight are logged, for the test to read.
#pragma once

#include <optional>
#include <string>

#include <glm/vec3.hpp>

#include "engine/ecs/fwd.hpp"

namespace engine {
class App;
}

namespace worldview_harness {

// `start` is the camera's place and `t0` the frame clock when the flight began.
struct CheckFlight {
    std::optional<glm::vec3> start;
    double t0 = 0;
};

// Out along the served game's +x to this reach, across to −reach and back to the start in one
// period, then again. A reach past the stream window's release distance (14 chunks, 467 yd) makes
// the tiles on the far side leave and come back on every leg.
inline constexpr float kFlightReach = 600.0f;  // yards
inline constexpr double kFlightPeriod = 6.0;   // seconds of the frame clock

// The flight's offset from its start (engine axes) after `t` seconds of flight.
glm::vec3 check_flight_offset(double t);
// Moves the viewer's camera along the flight (after the viewer's `fly`, whose keys it overrides).
void fly_check_path(engine::World& world);
// "harness: check flight — N tiles requested, …" from the stream figures.
std::string flight_summary(const engine::World& world);

void flight_plugin(engine::App& app);

}  // namespace worldview_harness
