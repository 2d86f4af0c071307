/*
 * Nodes are gathered into legs, each leg is timed on its own, and the results are added in 64
 * bits, so the range check comes once at the end. A leg's length comes from sampled curve pieces,
 * its time from the stretches its stops mark off. Results depend on the exact mix of single and
 * double precision, so reordering or widening a step can shift the period by a millisecond.
 */
#include "quarnel_formats/transport_period.hpp"

#include <cmath>
#include <limits>

namespace quarnel_formats::transport_period {

namespace {

// Seconds to milliseconds: rounded half away from zero, saturated to 32 signed bits, NaN as 0.
int32_t to_ms(double seconds) {
    const double ms = std::round(seconds * 1000.0);
    if (std::isnan(ms)) return 0;
    // Both limits are tested before the cast, because converting a double outside the int32_t
    // range is undefined.
    if (ms >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (ms <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(ms);
}

// Goes through unsigned arithmetic since signed overflow is undefined; 2147483647 + 1 becomes
// -2147483648.
int32_t add_wrapping(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// The differences are taken in single precision and only then widened, as the client does.
double distance(const Vec3& a, const Vec3& b) {
    const double dx = a[0] - b[0];
    const double dy = a[1] - b[1];
    const double dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

Vec3 eval_point_cubic(std::span<const Vec3> window, float t_in) {
    const double t = t_in;
    // At t = 0 the weights are 0, 1, 0, 0 and at t = 1 they are 0, 0, 1, 0, so the curve passes
    // through the two middle points; at 0.5 they are -0.0625, 0.5625, 0.5625, -0.0625.
    const std::array<double, 4> w = {((1.0 - 0.5 * t) * t - 0.5) * t, ((1.5 * t - 2.5) * t) * t + 1.0,
                                     ((2.0 - 1.5 * t) * t + 0.5) * t, ((0.5 * t - 0.5) * t) * t};
    // Each weighted point is rounded to single precision before it is added, and the sum is kept
    // in single precision, as the client forms it.
    Vec3 sum{0, 0, 0};
    for (size_t k = 0; k < window.size() && k < 4; ++k) {
        for (size_t c = 0; c < 3; ++c) sum[c] += static_cast<float>(w[k] * window[k][c]);
    }
    return sum;
}

float seg_arc_length(std::span<const Vec3> window) {
    Vec3 prev = eval_point_cubic(window, 0.0f);
    float t = 0.0f;
    float length = 0.0f;
    for (int step = 0; step < 20; ++step) {
        // The step is added in double and rounded back each time, so t carries its rounding along;
        // computing step / 20 instead could change the length.
        t = static_cast<float>(static_cast<double>(t) + 0.05);
        const Vec3 p = eval_point_cubic(window, t);
        length = static_cast<float>(static_cast<double>(length) + distance(p, prev));
        prev = p;
    }
    return length;
}

std::pair<int32_t, int32_t> close_leg(std::span<const Vec3> points, std::span<const Stop> stops, float speed,
                                      float acceleration) {
    const size_t n = points.size();
    std::vector<float> pieces;
    if (n >= 4) {
        // Piece i runs from point i + 1 to i + 2, so n points give n - 3 pieces and a leg of fewer
        // than four points has length 0.
        for (size_t i = 0; i + 4 <= n; ++i) pieces.push_back(seg_arc_length(points.subspan(i)));
    }
    double sum = 0;
    for (float l : pieces) sum += l;
    const float leg_length = static_cast<float>(sum);

    int32_t travel = 0;
    uint32_t waits = 0;
    if (stops.empty()) {
        travel = to_ms(static_cast<double>(leg_length) / speed);
        return {travel, 0};
    }
    const double t_acc = static_cast<double>(speed / acceleration);
    const double d_acc = 0.5 * speed * t_acc;
    const double d_acc_f = static_cast<float>(d_acc);
    float prev = 0.0f;
    size_t timed = 0;
    for (const Stop& stop : stops) {
        // The wait is added before the check below, so a stop on the leg's last point still counts
        // its wait though it splits off no stretch.
        waits += stop.wait_ms;
        if (stop.index + 1 >= n) break;
        double d = 0;
        if (stop.index >= 2) {
            // Pieces start at point 1: a stop at index 5 lies pieces 0 to 3 along the leg, and one
            // at index 1 lies at distance 0.
            const size_t count = std::min(stop.index - 1, pieces.size());
            for (size_t i = 0; i < count; ++i) d += pieces[i];
        }
        const double diff = d - prev;
        double time = 0;
        // The leg is entered at full speed, so the first stretch only brakes, while later ones
        // have two ramps. With speed 30 and acceleration 1 a ramp takes 30 s over 450 units: 1000
        // units take 48.333 s to the first stop and 63.333 s between two stops.
        if (timed == 0) {
            time = diff > d_acc ? (diff - d_acc_f) / speed + t_acc : std::sqrt(2.0 * diff / acceleration);
        } else {
            time = diff / 2.0 > d_acc ? (diff - 2.0 * d_acc_f) / speed + 2.0 * t_acc
                                      : 2.0 * std::sqrt(diff / acceleration);
        }
        travel = add_wrapping(travel, to_ms(time));
        prev = static_cast<float>(d);
        ++timed;
    }
    // After the last stop there is one ramp up and no braking, as the leg's end is passed at
    // speed.
    const double rest = static_cast<double>(leg_length) - prev;
    double tail = 0;
    if (timed > 0) {
        tail = rest > d_acc ? (rest - d_acc_f) / speed + t_acc : std::sqrt(2.0 * rest / acceleration);
    } else {
        tail = rest / speed;
    }
    travel = add_wrapping(travel, to_ms(tail));
    return {travel, static_cast<int32_t>(waits)};
}

std::optional<uint32_t> client_period_ms(std::span<const taxi::TaxiPathNode> nodes, float speed, float acceleration) {
    // A transport that does not move forward has no circuit: a speed of 0 or below would divide
    // every cruising stretch by zero (or run it backwards).
    if (nodes.empty() || !(acceleration > 0.0f) || !(speed > 0.0f)) return std::nullopt;
    uint32_t leg_map = nodes[0].map_id;
    int64_t total = 0;
    std::vector<Vec3> points;
    std::vector<Stop> stops;
    auto close = [&] {
        const auto [travel, waits] = close_leg(points, stops, speed, acceleration);
        total += travel;
        total += waits;
        points.clear();
        stops.clear();
    };
    for (size_t k = 0; k < nodes.size(); ++k) {
        const auto& node = nodes[k];
        const bool after_teleport = k > 0 && (nodes[k - 1].flags & taxi::TaxiPathNode::kTeleport) != 0;
        if (after_teleport || node.map_id != leg_map) {
            // The teleport node itself ends the old leg, and this node opens the new one. Its stop
            // flag is not looked at, just as for the very first node, so neither adds a wait.
            close();
            leg_map = node.map_id;
        } else if ((node.flags & taxi::TaxiPathNode::kStop) != 0 && !points.empty()) {
            stops.push_back({points.size(), node.delay * 1000u});
        }
        points.push_back({node.x, node.y, node.z});
    }
    // No later node closes the last leg, so it is closed here.
    close();
    if (total < 0 || total > static_cast<int64_t>(std::numeric_limits<uint32_t>::max())) return std::nullopt;
    return static_cast<uint32_t>(total);
}

}  // namespace quarnel_formats::transport_period
