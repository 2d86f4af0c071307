/*
 * Moves units along timed server paths. create_spline and monster_move_spline turn messages into a
 * Spline, or into nothing when there is no path to follow. Each frame sample_splines evaluates
 * every spline at one shared instant, writes the pose to the transform or, for a deck path, to the
 * rider's offset, and removes the component when the time is up. Spline::sample is the core: it
 * maps elapsed time to a distance along the points, and path_rotation builds the rotation from its
 * yaw and pitch. Points stay in game axes until place_on_path converts them.
 */
#include "quarnel_app/session/net/motion/spline.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "quarnel_app/session/net/io/trace.hpp"
#include "quarnel_app/session/switches.hpp"

namespace quarnel_app::net::motion::spline {

namespace {

// Lengths up to this count as zero, which keeps them out of divisions.
constexpr float kEpsilon = 1.1920929e-7f;

float length(const Point& a, const Point& b) {
    const float dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Gives 0 for fewer than two points; writing i + 1 < size also avoids the unsigned wrap that size
// − 1 would have on an empty list.
float total_length(const std::vector<Point>& p) {
    float sum = 0;
    for (size_t i = 0; i + 1 < p.size(); ++i) sum += length(p[i], p[i + 1]);
    return sum;
}

Point to_point(const quarnel_protocol::wire::Vector3d& v) { return {v.x, v.y, v.z}; }

}  // namespace

// Read once per process. Only the exact texts "0" and "off" disable it; an unset variable or
// another text leaves it on.
bool create_spline_enabled() {
    static const bool on = [] {
        const auto v = quarnel_app::switches::create_spline.var();
        return !(v && (*v == "0" || *v == "off"));
    }();
    return on;
}

// Time is turned into a distance along the straight segments, so long segments take proportionally
// longer. Before the start the first point is returned, after the end the last. An empty,
// single-point or zero-length path gives a position without setting a yaw.
SplineSample Spline::sample(Clock::time_point now) const {
    SplineSample s;
    const size_t n = points.size();
    if (n < 2) {
        if (n == 1) s.position = points[0];
        return s;
    }
    std::vector<float> lengths(n - 1);
    float total = 0;
    for (size_t i = 0; i + 1 < n; ++i) total += lengths[i] = length(points[i], points[i + 1]);
    if (total <= kEpsilon) {
        s.position = points[0];
        return s;
    }
    const double elapsed = std::max(0.0, seconds(now - start));
    // The floor of one millisecond avoids dividing by a zero duration.
    const double t = elapsed / std::max(seconds(duration), 0.001);
    float d = total * float(std::min(1.0, t));
    size_t j = 0;
    // Takes off whole segments until the rest fits. With lengths 3, 1 and 6 at t = 0.35, d starts
    // at 3.5, leaves 0.5 after the first segment and stops in the second at u = 0.5. The loop ends
    // at the last segment at the latest, so points[j + 1] exists and rounding errors cannot run
    // past the end.
    for (; j + 1 < n - 1; ++j) {
        if (lengths[j] >= d) break;
        d -= lengths[j];
    }
    // Repeated points form a segment of zero length, which is sampled at its start.
    const float u = lengths[j] > kEpsilon ? std::clamp(d / lengths[j], 0.0f, 1.0f) : 0.0f;

    Point pos{}, dir{};
    if (linear) {
        for (int k = 0; k < 3; ++k) {
            dir[k] = points[j + 1][k] - points[j][k];
            pos[k] = points[j][k] + u * dir[k];
        }
    } else {
        // A Catmull-Rom curve: it passes through p1 at u = 0 and p2 at u = 1, with the outer
        // points shaping the tangents. At either end of the path the missing neighbour is replaced
        // by the end point itself.
        const Point& p0 = points[j == 0 ? 0 : j - 1];
        const Point& p1 = points[j];
        const Point& p2 = points[j + 1];
        const Point& p3 = points[std::min(j + 2, n - 1)];
        for (int k = 0; k < 3; ++k) {
            const float a = p2[k] - p0[k];
            const float b = 2 * p0[k] - 5 * p1[k] + 4 * p2[k] - p3[k];
            const float c = -p0[k] + 3 * p1[k] - 3 * p2[k] + p3[k];
            pos[k] = 0.5f * (2 * p1[k] + a * u + b * u * u + c * u * u * u);
            // The derivative of the position above; only its direction is used, so its scale does
            // not matter.
            dir[k] = 0.5f * (a + 2 * u * b + 3 * u * u * c);
        }
    }
    s.position = pos;
    // A vertical or vanishing direction has no usable heading. The yaw then stays unset and
    // callers keep the rotation the unit already has.
    if (dir[0] * dir[0] + dir[1] * dir[1] > 1e-6f) s.yaw = std::atan2(dir[1], dir[0]);
    const float mag = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
    // Rounding can push the ratio just past 1, where asin would return NaN.
    if (mag > kEpsilon) s.pitch = std::asin(std::clamp(dir[2] / mag, -1.0f, 1.0f));
    return s;
}

// The average over the whole path, measured on the straight segments even when the unit flies the
// curve.
float Spline::speed() const {
    if (points.size() < 2) return 0;
    return float(double(total_length(points)) / std::max(seconds(duration), 0.001));
}

// Picks up a path that is already under way when the unit appears. A path whose time has run out
// is refused, as are those with no duration or fewer than two points.
std::optional<Spline> create_spline(quarnel_protocol::messages::update_object::movement::SplinePath record,
                                    Clock::time_point now) {
    if (!create_spline_enabled() || record.duration_ms == 0 || record.points.size() < 2 ||
        record.elapsed_ms >= record.duration_ms)
        return std::nullopt;
    Spline s;
    s.points.reserve(record.points.size());
    for (const auto& p : record.points) s.points.push_back(to_point(p));
    // The start is moved into the past so that sampling resumes midway: 1500 ms elapsed of 4000
    // puts the unit at 37.5% of the length at once.
    const auto elapsed = std::chrono::milliseconds(record.elapsed_ms);
    // A clock younger than the elapsed time cannot go back that far.
    s.start = now.time_since_epoch() >= elapsed ? now - elapsed : now;
    s.duration = std::chrono::milliseconds(record.duration_ms);
    s.id = record.id;
    s.linear = !record.flying;
    s.run = record.flag_0100;
    return s;
}

// Starts at `now` from the first point, so the list must include the starting position; a lone
// destination gives nothing. With a transport set, the points are used as offsets on that deck.
std::optional<Spline> monster_move_spline(std::vector<Point> points, uint32_t id, bool stop, uint32_t duration_ms,
                                          bool flying, bool run, std::optional<uint64_t> transport,
                                          Clock::time_point now) {
    if (stop || duration_ms == 0 || points.size() < 2) return std::nullopt;
    Spline s;
    s.transport = transport;
    s.points = std::move(points);
    s.start = now;
    s.duration = std::chrono::milliseconds(duration_ms);
    s.id = id;
    s.linear = !flying;
    s.run = run;
    return s;
}

// Ground paths stay upright unless the unit swims, while flying ones pitch with the curve and lean
// into turns. Without a yaw nothing is returned.
std::optional<glm::quat> path_rotation(const Spline& spline, const SplineSample& s, Clock::time_point now,
                                       bool swimming) {
    if (!s.yaw) return std::nullopt;
    const float yaw = *s.yaw;
    float pitch = 0, bank = 0;
    if (spline.linear) {
        pitch = swimming ? s.pitch : 0.0f;
    } else {
        pitch = s.pitch;
        // The turn is judged by where the unit will be one second later. Sampling stops at the
        // last point, so near the end the look-ahead shortens, and at the end itself there is no
        // lean.
        const SplineSample ahead = spline.sample(now + std::chrono::seconds(1));
        const float cx = ahead.position[0] - s.position[0], cy = ahead.position[1] - s.position[1];
        const float len = std::sqrt(cx * cx + cy * cy);
        if (len > 2.384e-7f) {
            const float fx = std::cos(yaw), fy = std::sin(yaw);
            const float ux = cx / len, uy = cy / len;
            // The angle from the sine and cosine together: acos of a rounded dot product near 1
            // turns a straight path into a small roll, while the cross product there is exactly zero.
            const float cross = fx * uy - fy * ux;
            // The cross product's sign gives the side, positive for a left turn. The lean is twice
            // the angle: 20° to the left banks 40°, while 60° would ask for 120° and is held at
            // 90°.
            float turn = std::atan2(std::fabs(cross), fx * ux + fy * uy);
            if (cross < 0) turn = -turn;
            // A turn of more than 45° within the next second would call for a half roll; the lean
            // stops at a quarter roll so the unit is never drawn upside down.
            constexpr float kQuarter = std::numbers::pi_v<float> / 2;
            bank = std::clamp(2 * turn, -kQuarter, kQuarter);
        }
    }
    const glm::quat turn_q = glm::angleAxis(yaw, glm::vec3(0, 1, 0));
    if (pitch == 0 && bank == 0) return glm::quat(std::cos(yaw / 2), 0.0f, std::sin(yaw / 2), 0.0f);
    // The factors act from right to left: bank about the body's long axis, then pitch about its
    // side axis, then yaw about the world's up axis. Another order would mix the lean into the
    // heading.
    return turn_q * glm::angleAxis(pitch, glm::vec3(1, 0, 0)) * glm::angleAxis(bank, glm::vec3(0, 0, 1));
}

// The pose is written even when the path has finished, so the unit comes to rest on the last point
// before the caller drops the spline.
bool place_on_path(const Spline& spline, Clock::time_point now, bool swimming, engine::Transform& transform) {
    const SplineSample s = spline.sample(now);
    transform.translation = glm::vec3(-s.position[1], s.position[2], -s.position[0]);
    if (auto r = path_rotation(spline, s, now, swimming)) transform.rotation = *r;
    return spline.finished(now);
}

void sample_splines(engine::Commands commands, engine::Option<engine::Res<engine::FrameTime>> time,
                    engine::Local<double> next_trace,
                    engine::Query<engine::Entity, const Spline&, engine::Mut<engine::Transform>,
                                  engine::Opt<const CreatureSwimming>, engine::Opt<const Guid>,
                                  engine::Opt<engine::Mut<quarnel_app::transport::TransportRider>>>
                        units) {
    // One reading for all units, so they are placed for the same instant.
    const Clock::time_point now = Clock::now();
    bool trace_frame = false;
    if (io::trace::enabled_for("spl")) {
        const double elapsed = time ? (*time)->elapsed_secs_f64() : 0.0;
        // Limits the position lines to one frame per second; that frame logs every unit on a world
        // path. The DONE line is not limited.
        if (elapsed >= *next_trace) {
            trace_frame = true;
            *next_trace = elapsed + 1.0;
        }
    }
    for (auto [e, spline, transform, swimming, guid, rider] : units) {
        const uint64_t g = guid ? guid->value : 0;
        if (spline.transport) {
            // Deck paths move the rider's deck offset; the transport code places the rider. With no
            // rider on that deck nothing moves, and the path still ends on time.
            if (rider && (*rider)->transport == *spline.transport) {
                const SplineSample s = spline.sample(now);
                // The offset and facing change on a copy, so set_if_neq can compare it with the
                // old value. Pitch and lean are not carried over to a deck.
                quarnel_app::transport::TransportRider next = **rider;
                next.offset = s.position;
                if (s.yaw) next.facing = *s.yaw;
                rider->set_if_neq(next);
            }
            if (spline.finished(now)) commands.entity(e).remove<Spline>();
            continue;
        }
        const glm::vec3 before = transform->translation;
        engine::Transform t = *transform;
        const bool done = place_on_path(spline, now, swimming != nullptr, t);
        transform.set_if_neq(t);
        if (trace_frame) {
            const glm::vec3 p = t.translation;
            // The position is printed in game axes again, undoing the swap of place_on_path; `was`
            // is the distance moved this frame.
            io::trace::write("spl", "{:#x} t={:.1f}/{:.1f} pos=[{:.2f},{:.2f},{:.2f}] was={:.3f} spd={:.2f} nodes={} {}", g,
                             seconds(now - spline.start), seconds(spline.duration), -p.z, -p.x, p.y,
                             glm::length(p - before), spline.speed(), spline.points.size(),
                             spline.linear ? "ground" : "flying");
        }
        if (done) {
            io::trace::write("spl", "{:#x} DONE — spline dropped", g);
            // Once the component is gone, drain_pending_moves no longer skips the unit, and
            // relayed blocks waiting in its queue can play.
            commands.entity(e).remove<Spline>();
        }
    }
}

// Logs the record as received, including those create_spline refuses.
void trace_create_spline(uint64_t guid, const quarnel_protocol::messages::update_object::movement::SplinePath* record) {
    if (!record) return;
    std::vector<Point> pts;
    for (const auto& p : record->points) pts.push_back(to_point(p));
    const float len = total_length(pts);
    const double dur = record->duration_ms == 0 ? 1.0 : double(record->duration_ms);
    // The distance left follows from the time left: 1000 of 4000 ms elapsed on a length of 20
    // leaves 15. The clamp gives 0 for an overdue path.
    const double left = len * std::clamp(1.0 - double(record->elapsed_ms) / dur, 0.0, 1.0);
    io::trace::write("csp", "{:#x} nodes={} len={:.2f} left={:.2f} t={}/{} world{}{}{}", guid, pts.size(), len, left,
                     record->elapsed_ms, record->duration_ms, record->flying ? " flying" : "",
                     record->cyclic ? " cyclic" : "", create_spline_enabled() ? "" : " DROPPED(QUARNEL_CREATE_SPLINE=off)");
}

// Shows how far a new move's start lies from the previous position, horizontally and as a signed
// height. With no previous position both read "?". The channel is checked first so the text is not
// built for nothing.
void trace_move_snap(uint64_t guid, std::optional<Point> previous, Point start, bool stop, uint32_t duration_ms) {
    if (!io::trace::enabled_for("mmv")) return;
    std::string snap = "xy=? z=?";
    if (previous) {
        const float dx = start[0] - (*previous)[0], dy = start[1] - (*previous)[1];
        snap = fmt::format("xy={:.2f} z={:+.2f}", std::sqrt(dx * dx + dy * dy), start[2] - (*previous)[2]);
    }
    io::trace::write("mmv", "{:#x} {} start=[{:.2f},{:.2f},{:.2f}] dur={}{}", guid, snap, start[0], start[1], start[2],
                     duration_ms, stop ? " stop" : "");
}

}  // namespace quarnel_app::net::motion::spline
