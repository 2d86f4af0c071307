/*
 * A taxi path becomes a schedule in build: the interior nodes turn into frames, frames between
 * jumps share a leg, and distances to the stops before and after give travel times, which are then
 * laid out as milliseconds. The frames are treated as a ring when looking for neighbouring stops.
 * The period from transport_period has the last word over the one summed here. sample finds the
 * frame for a time and turns the time since its departure back into a distance along the leg's
 * curve, so its motion formulas must stay the inverse of those in build.
 */
#include "quarnel_formats/transports.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "quarnel_formats/transport_period.hpp"

namespace quarnel_formats::transports {

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;

// A path node before legs and times are known. The jump flag sits on the last frame before a
// break, so the frame after it opens a new leg; delay is in seconds.
struct RawFrame {
    uint32_t map = 0;
    Vec3 position{};
    float delay = 0;
    float heading = 0;
    bool stop = false;
    bool jump = false;
};

// Turns the angle by half a circle and brings it into [0, 2pi): 0 becomes pi and -pi becomes 0.
// Since fmod keeps the sign, a negative remainder is lifted by a full turn; NaN fails the last
// comparison and ends as 0.
float wrap_heading(float angle) {
    float h = std::fmod(angle + kPi, kTwoPi);
    if (h < 0) h += kTwoPi;
    if (!(h < kTwoPi)) h = 0;  // fmod + 2pi can round up to 2pi itself
    return h;
}

// f32 seconds to u32 milliseconds: toward zero, negatives 0, saturated.
uint32_t ms(float seconds) {
    const float v = seconds * 1000.0f;
    if (!(v > 0.0f)) return 0;
    // The literal rounds to 2^32 as a float, so what reaches the cast fits 32 bits; 1.9996 s
    // becomes 1999.
    if (v >= 4294967295.0f) return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(v);
}

// Needs at least one point, as n - 1 would wrap otherwise. Before the start the second point is
// mirrored about the first: coordinates 10 and 14 give 6. A single point fills all four places, so
// the curve stays on it.
std::array<Vec3, 4> control_points(std::span<const Vec3> p, size_t s) {
    const size_t n = p.size();
    auto at = [&](size_t i) { return p[std::min(i, n - 1)]; };
    Vec3 p0;
    if (s == 0) {
        if (n == 1) {
            p0 = p[0];
        } else {
            p0 = {2 * p[0][0] - p[1][0], 2 * p[0][1] - p[1][1], 2 * p[0][2] - p[1][2]};
        }
    } else {
        p0 = at(s - 1);
    }
    return {p0, at(s), at(s + 1), at(s + 2)};
}

Vec3 weighted(const std::array<Vec3, 4>& c, const std::array<float, 4>& w) {
    Vec3 out{};
    for (size_t k = 0; k < 3; ++k) out[k] = w[0] * c[0][k] + w[1] * c[1][k] + w[2] * c[2][k] + w[3] * c[3][k];
    return out;
}

}  // namespace

Vec3 Leg::evaluate_percent(std::span<const Vec3> points, size_t segment, float t) {
    if (points.empty()) return {};
    const float t2 = t * t, t3 = t2 * t;
    return weighted(control_points(points, segment), {t2 - 0.5f * t3 - 0.5f * t, 1.5f * t3 - 2.5f * t2 + 1.0f,
                                                      2.0f * t2 - 1.5f * t3 + 0.5f * t, 0.5f * t3 - 0.5f * t2});
}

std::optional<TransportTimetable> TransportTimetable::build(std::span<const taxi::TaxiPathNode> nodes, float speed,
                                                            float accel) {
    const size_t n = nodes.size();
    // Any speed is taken: a speed of 0 or below gives infinite or negative cruising times, which
    // the millisecond conversion saturates or turns into 0.
    if (n < 3 || accel <= 0.0f) return std::nullopt;

    std::vector<RawFrame> raw;
    bool skip_next = false;
    // The first and last node never become frames; they only serve as neighbours for headings and
    // map checks.
    for (size_t k = 1; k + 1 < n; ++k) {
        if (skip_next) {
            skip_next = false;
            continue;
        }
        const auto& node = nodes[k];
        // A jump drops both this node and the one after it. With nodes 0 to 6 and a teleport on 3,
        // the frames come from nodes 1, 2 and 5, and the frame of node 2 carries the jump.
        if ((node.flags & taxi::TaxiPathNode::kTeleport) != 0 || node.map_id != nodes[k + 1].map_id) {
            if (!raw.empty()) raw.back().jump = true;
            skip_next = true;
            continue;
        }
        RawFrame f;
        f.map = node.map_id;
        f.position = {node.x, node.y, node.z};
        f.delay = static_cast<float>(node.delay);
        f.heading = wrap_heading(std::atan2(nodes[k + 1].y - nodes[k - 1].y, nodes[k + 1].x - nodes[k - 1].x));
        f.stop = (node.flags & taxi::TaxiPathNode::kStop) != 0;
        raw.push_back(f);
    }
    if (raw.empty()) return std::nullopt;
    // Closes the last leg, so no curve runs from the last frame to the first.
    raw.back().jump = true;
    const size_t m = raw.size();

    TransportTimetable tt;
    tt.speed = speed;
    tt.accel = accel;
    tt.accel_time = speed / accel;
    tt.accel_dist = (0.5f * speed * speed) / accel;
    tt.frames.resize(m);
    for (size_t f = 0; f < m; ++f) {
        if (f == 0 || raw[f - 1].jump) tt.legs.emplace_back();
        Frame& fr = tt.frames[f];
        fr.leg = tt.legs.size() - 1;
        fr.point = tt.legs.back().points.size();
        fr.map = raw[f].map;
        fr.position = raw[f].position;
        fr.heading = raw[f].heading;
        tt.legs.back().points.push_back(raw[f].position);
    }

    // d[f] is the curve length from the frame before to f, and 0 where a leg starts, so a jump
    // adds no distance.
    std::vector<float> d(m, 0.0f);
    for (size_t f = 0; f < m; ++f) {
        const Frame& fr = tt.frames[f];
        if (fr.point == 0) continue;
        const auto& pts = tt.legs[fr.leg].points;
        const size_t s = fr.point - 1;
        Vec3 prev = pts[s];
        double total = 0;
        for (int e = 1; e <= 20; ++e) {
            const Vec3 p = Leg::evaluate_percent(pts, s, static_cast<float>(e) / 20.0f);
            const double dx = p[0] - prev[0], dy = p[1] - prev[1], dz = p[2] - prev[2];
            total += std::sqrt(dx * dx + dy * dy + dz * dz);
            prev = p;
        }
        d[f] = static_cast<float>(total);
    }
    for (size_t f = 0; f < m; ++f) {
        tt.frames[f].dist_to_next = (f + 1 == m || raw[f].jump) ? 0.0f : d[f + 1];
    }

    // Without a stop both indices stay 0, and frame 0 stands in as the stop in the walks below.
    size_t last_stop = 0, first_stop = 0;
    bool any_stop = false;
    for (size_t f = 0; f < m; ++f) {
        if (!raw[f].stop) continue;
        if (!any_stop) first_stop = f;
        last_stop = f;
        any_stop = true;
    }
    // Both walks go round the ring. With d = 0, 10, 20, 30 and a stop at frame 1, frames 0 to 3
    // get 50, 0, 20, 50 since the stop and 10, 60, 40, 10 until it.
    float r = 0;
    for (size_t i = 0; i < m; ++i) {
        const size_t j = (last_stop + i) % m;
        r = (raw[j].stop || j == last_stop) ? 0.0f : r + d[j];
        tt.frames[j].dist_since_stop = r;
    }
    r = 0;
    for (size_t i = m; i-- > 0;) {
        const size_t j = (i + first_stop) % m;
        r += d[(j + 1) % m];
        tt.frames[j].dist_until_stop = r;
        // Reset after storing, so a stop holds the distance to the next stop rather than 0.
        if (raw[j].stop || j == first_stop) r = 0;
    }

    // Remaining time to the next stop in four cases: a stretch too short to reach full speed, then
    // speeding up, cruising and braking. With speed 30 and acceleration 1 the ramp is 450 units; a
    // frame 200 into a 1000 unit stretch has 1000 / 30 + 30 - 20 = 43.33 s left.
    const float a = accel, v = speed, big_d = tt.accel_dist;
    for (Frame& fr : tt.frames) {
        const float s = fr.dist_since_stop, u = fr.dist_until_stop;
        if (2.0f * big_d > s + u) {
            fr.time_to = s < u ? 2.0f * std::sqrt((s + u) / a) - std::sqrt(2.0f * s / a) : std::sqrt(2.0f * u / a);
        } else if (big_d > s) {
            fr.time_to = (s + u) / v + v / a - std::sqrt(2.0f * s / a);
        } else if (u >= big_d) {
            fr.time_to = u / v + (0.5f * v) / a;
        } else {
            fr.time_to = std::sqrt(2.0f * u / a);
        }
    }
    float reference = 0;
    for (size_t i = 0; i < m; ++i) {
        const size_t j = (last_stop + i) % m;
        if (raw[j].stop || j == last_stop) reference = tt.frames[j].time_to;
        tt.frames[j].time_from = reference - tt.frames[j].time_to;
    }

    // q is the running clock in seconds. A frame without a stop lies on the same stretch as the
    // one before, so the difference of their remaining times is the travel between them: 40 s and
    // 25 s left give 15 s. At a stop the whole remaining time is added, then the wait.
    float q = 0;
    if (raw[0].stop) q = raw[0].delay;
    tt.frames[0].depart_ms = ms(q);
    for (size_t f = 1; f < m; ++f) {
        q += tt.frames[f - 1].time_to;
        if (raw[f].stop) {
            tt.frames[f - 1].next_arrive_ms = ms(q);
            q += raw[f].delay;
            tt.frames[f].depart_ms = ms(q);
        } else {
            q -= tt.frames[f].time_to;
            tt.frames[f].depart_ms = tt.frames[f - 1].next_arrive_ms = ms(q);
        }
    }
    tt.frames[m - 1].next_arrive_ms = tt.frames[m - 1].depart_ms;
    tt.period_ms = tt.frames[m - 1].depart_ms;

    if (auto p = transport_period::client_period_ms(nodes, speed, accel); p && *p != 0 && *p != tt.period_ms) {
        // A longer period makes the transport stand at the last frame until the end. With a
        // shorter one the frames keep their times, and sample clamps below the period.
        if (*p > tt.period_ms) tt.frames[m - 1].depart_ms = tt.frames[m - 1].next_arrive_ms = *p;
        tt.period_ms = *p;
    }
    return tt;
}

TransportSample TransportTimetable::sample(uint32_t time_ms) const {
    if (frames.empty()) return {};
    // Times past the period are held at its last millisecond, not wrapped, so callers reduce them
    // first if they want a repeating circuit. The max keeps a period of 0 from wrapping.
    const uint32_t t = std::min(time_ms, std::max<uint32_t>(period_ms, 1) - 1);
    auto it = std::find_if(frames.begin(), frames.end(), [&](const Frame& f) { return f.next_arrive_ms > t; });
    const Frame& fr = it == frames.end() ? frames.back() : *it;
    // Before departure the transport waits at the frame. The distance test also covers jumps and
    // guards the division below.
    if (t < fr.depart_ms || !(fr.dist_to_next > 0.0f)) return {fr.map, fr.position, fr.heading, false};

    const float e = static_cast<float>(t) * 0.001f - static_cast<float>(fr.depart_ms) * 0.001f;
    const float s = fr.time_from + e;
    const float u = fr.time_to - e;
    float x = 0;
    // Measured from the nearer stop in time. In a stretch too short for full speed the smaller of
    // s and u stays below accel_time, so the ramp formula covers it without a case of its own.
    // With speed 30 and acceleration 1, s = 10 gives 50 units from the stop and s = 40 gives 750.
    if (u > s) {
        x = accel_time > s ? 0.5f * accel * s * s - fr.dist_since_stop
                           : (s - accel_time) * speed + accel_dist - fr.dist_since_stop;
    } else {
        const float rest = accel_time > u ? 0.5f * accel * u * u : (u - accel_time) * speed + accel_dist;
        x = fr.dist_until_stop - rest;
    }
    // A speed that is not a number, or an infinite one, can make the distance not a number; the
    // transport then stays at the frame instead of being placed nowhere.
    const float ratio = x / fr.dist_to_next;
    const float f = std::isnan(ratio) ? 0.0f : std::clamp(ratio, 0.0f, 1.0f);
    const auto& pts = legs[fr.leg].points;
    const Vec3 position = Leg::evaluate_percent(pts, fr.point, f);
    const float f2 = f * f;
    // These weights are the derivatives of those in evaluate_percent and must change with them;
    // the result is the direction of travel.
    const Vec3 deriv = weighted(control_points(pts, fr.point),
                                {2 * f - 1.5f * f2 - 0.5f, 4.5f * f2 - 5 * f, 4 * f - 4.5f * f2 + 0.5f, 1.5f * f2 - f});
    return {fr.map, position, wrap_heading(std::atan2(deriv[1], deriv[0])), true};
}

bool TransportTimetable::touches_map(uint32_t map) const {
    return std::any_of(frames.begin(), frames.end(), [&](const Frame& f) { return f.map == map; });
}

// The search starts with the frame current at that time and goes once round the ring. The result
// is a time within the circuit, when that frame is reached, so it can lie before time_ms: if the
// current frame is already on the map, or if the search wraps.
std::optional<uint32_t> TransportTimetable::first_cycle_on_map(uint32_t time_ms, uint32_t map) const {
    if (frames.empty()) return std::nullopt;
    auto it = std::find_if(frames.begin(), frames.end(), [&](const Frame& f) { return f.next_arrive_ms > time_ms; });
    const size_t start = it == frames.end() ? frames.size() - 1 : static_cast<size_t>(it - frames.begin());
    for (size_t i = 0; i < frames.size(); ++i) {
        const size_t k = (start + i) % frames.size();
        if (frames[k].map != map) continue;
        return k == 0 ? 0u : frames[k - 1].next_arrive_ms;
    }
    return std::nullopt;
}

}  // namespace quarnel_formats::transports
