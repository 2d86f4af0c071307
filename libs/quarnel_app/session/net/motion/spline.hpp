// Server paths of units: a monster move or the path part of a creation block becomes a `Spline` on the
// unit's entity, and every frame places the unit where the path says it is at that instant. The
// path's clock is the process's monotonic clock, not the (pausable, scalable) game clock.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/time.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/transport/components.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_protocol/messages/movement.hpp"

namespace quarnel_app::net::motion::spline {

using Clock = std::chrono::steady_clock;
using Point = std::array<float, 3>;  // game axes (z up), yards

struct SplineSample {
    std::optional<float> yaw;  // direction of travel on the ground plane; none without a horizontal part
    Point position{0, 0, 0};
    float pitch = 0;  // climb angle, −π/2 … π/2
};

struct Spline {
    std::optional<uint64_t> transport;  // points local to that transport's deck
    std::vector<Point> points;
    Clock::time_point start;
    Clock::duration duration{};
    uint32_t id = 0;
    bool linear = true;  // straight segments; false: a smooth (Catmull-Rom) path
    bool run = false;

    [[nodiscard]] SplineSample sample(Clock::time_point now) const;
    // Average speed in yards per second (the duration taken as at least 1 ms); 0 below two points.
    [[nodiscard]] float speed() const;
    [[nodiscard]] bool finished(Clock::time_point now) const { return now - start >= duration; }
};

// The server path that a monster move stopped.
struct SplineStopped {
    uint32_t id = 0;
};
// Markers of the ground clamp and the swim test.
struct CreatureSwimming {};
struct SwimEvaluated {};

// Whether creation blocks may start units in mid-path: on unless QUARNEL_CREATE_SPLINE is "0" or "off";
// read once for the life of the process.
[[nodiscard]] bool create_spline_enabled();

// The path of a creation block: nothing when switched off, without duration, below two points or
// when its elapsed time has reached its duration.
std::optional<Spline> create_spline(quarnel_protocol::messages::update_object::movement::SplinePath record,
                                    Clock::time_point now = Clock::now());
// The path of a monster move (points: the start point followed by the waypoints): nothing for a stop,
// a zero duration or fewer than two points; a monster move starts now.
std::optional<Spline> monster_move_spline(std::vector<Point> points, uint32_t id, bool stop, uint32_t duration_ms,
                                          bool flying, bool run, std::optional<uint64_t> transport,
                                          Clock::time_point now = Clock::now());

// The engine rotation of a unit on a world path at `now` for the sample `s` (already taken at now);
// nothing when the sample has no yaw (the rotation stays). A smooth path leans into its turns, the
// bank limited to ±π/2 so that a sharp turn never rolls the unit upside down.
std::optional<glm::quat> path_rotation(const Spline& spline, const SplineSample& s, Clock::time_point now,
                                       bool swimming);

// One frame of a world path on a transform; true when the path's time is over.
bool place_on_path(const Spline& spline, Clock::time_point now, bool swimming, engine::Transform& transform);

// The per-frame system: moves every unit on a path, drops the paths whose time is over.
void sample_splines(engine::Commands commands, engine::Option<engine::Res<engine::FrameTime>> time, engine::Local<double> next_trace,
                    engine::Query<engine::Entity, const Spline&, engine::Mut<engine::Transform>,
                                  engine::Opt<const CreatureSwimming>, engine::Opt<const Guid>,
                                  engine::Opt<engine::Mut<quarnel_app::transport::TransportRider>>>
                        units);

// Diagnostics of the handlers that build paths.
void trace_create_spline(uint64_t guid, const quarnel_protocol::messages::update_object::movement::SplinePath* record);
void trace_move_snap(uint64_t guid, std::optional<Point> previous, Point start, bool stop, uint32_t duration_ms);

}  // namespace quarnel_app::net::motion::spline
