/*
 * Loads looping object paths and computes where such an object is at a given time. Rows become
 * keyframes grouped by transport id, and select_paths then sorts the groups and drops those that
 * cannot form a loop. Sampling wraps the time into the loop, interpolates between the two
 * surrounding keyframes, rotates that offset and adds it to the origin. It relies on the time
 * order that select_paths sets up.
 */
#include "quarnel_formats/elevators.hpp"

#include <algorithm>

#include "quarnel_formats/chain.hpp"
#include "quarnel_formats/table_rows.hpp"

namespace quarnel_formats::elevators {

// The pointer refers into the map and is valid until that entry is erased or the map is destroyed;
// null means there is no path.
const std::vector<ElevatorKeyframe>* ElevatorPaths::entry(uint32_t transport_id) const {
    auto it = paths.find(transport_id);
    return it == paths.end() ? nullptr : &it->second;
}

std::optional<std::pair<uint32_t, ElevatorKeyframe>> keyframe_from(const dbc::Record& r) {
    using rows::is_float;
    using rows::is_int;
    if (!is_int(r, 1) || !is_int(r, 2) || !is_float(r, 3) || !is_float(r, 4) || !is_float(r, 5)) return std::nullopt;
    return std::pair{r[1].raw, ElevatorKeyframe{r[2].raw, {r[3].as_f32(), r[4].as_f32(), r[5].as_f32()}}};
}

void select_paths(std::unordered_map<uint32_t, std::vector<ElevatorKeyframe>>& paths) {
    for (auto it = paths.begin(); it != paths.end();) {
        auto& list = it->second;
        // Stability keeps rows with equal times in table order, so the sampler starts the next
        // segment from the later row.
        std::stable_sort(list.begin(), list.end(),
                         [](const ElevatorKeyframe& a, const ElevatorKeyframe& b) { return a.time_ms < b.time_ms; });
        // After the sort the front is the earliest time and the back the latest: times 0 and 3000
        // pass, while 500 and 3000, or 0 and 0, do not.
        const bool usable = list.size() >= 2 && list.front().time_ms == 0 && list.back().time_ms != 0;
        // Erasing invalidates the iterator, so the loop continues from the one erase returns.
        it = usable ? std::next(it) : paths.erase(it);
    }
}

engine::Result<ElevatorPaths> load_elevator_paths(const chain::Chain& chain) {
    using dbc::FieldType;
    auto schema = rows::schema_of("TransportAnimation", {{"ID"},
                                                         {"TransportID"},
                                                         {"TimeIndex"},
                                                         {"PosX", FieldType::F32},
                                                         {"PosY", FieldType::F32},
                                                         {"PosZ", FieldType::F32},
                                                         {"SequenceID"}});
    auto set = rows::read_client_table(chain, "TransportAnimation.dbc", std::move(schema), "TransportAnimation");
    if (!set) return std::unexpected(std::move(set.error()));
    ElevatorPaths out;
    for (const dbc::Record r : set->records()) {
        if (auto k = keyframe_from(r)) out.paths[k->first].push_back(k->second);
    }
    select_paths(out.paths);
    return out;
}

// The result is never 0, because elevator_sample uses it as a divisor.
uint32_t elevator_period_ms(std::span<const ElevatorKeyframe> keyframes) {
    if (keyframes.empty() || keyframes.back().time_ms == 0) return 1;
    return keyframes.back().time_ms;
}

// Computes v + 2(w(u × v) + u × (u × v)) without building a matrix. A quarter turn about z, (0, 0,
// 0.7071, 0.7071), takes (1, 0, 0) to about (0, 1, 0).
Vec3 rotate(Quat q, Vec3 v) {
    const Vec3 u{q[0], q[1], q[2]};
    const float w = q[3];
    auto cross = [](const Vec3& a, const Vec3& b) {
        return Vec3{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    };
    const Vec3 c1 = cross(u, v);
    const Vec3 c2 = cross(u, c1);
    return {v[0] + 2.0f * (w * c1[0] + c2[0]), v[1] + 2.0f * (w * c1[1] + c2[1]), v[2] + 2.0f * (w * c1[2] + c2[2])};
}

ElevatorSample elevator_sample(std::span<const ElevatorKeyframe> keyframes, Vec3 origin, Quat rotation,
                               uint32_t time_ms) {
    // A list that does not start at time 0 has no keyframe before early times; rather than index
    // before its start, such an object stays at its placement.
    if (keyframes.empty() || keyframes.front().time_ms != 0) return {origin, false};
    // With keyframes at 0, 1000 and 3000, time 5000 wraps to 2000, halfway between the last two.
    // The loop's end itself wraps to 0.
    const uint32_t t = time_ms % elevator_period_ms(keyframes);
    const auto upper = std::upper_bound(keyframes.begin(), keyframes.end(), t,
                                        [](uint32_t v, const ElevatorKeyframe& k) { return v < k.time_ms; });
    const auto i = static_cast<size_t>(upper - keyframes.begin());
    // The first keyframe is at 0 and t is at least 0, so i is 1 or more here.
    const ElevatorKeyframe& prev = keyframes[i - 1];
    // The clamp matters for a lone keyframe at 0: i is 1, and next becomes the same keyframe as
    // prev.
    const ElevatorKeyframe& next = keyframes[std::min(i, keyframes.size() - 1)];
    Vec3 local = prev.position;
    const bool moving = prev.position != next.position;
    // The time comparison keeps the divisor below from being 0.
    if (moving && prev.time_ms != next.time_ms) {
        const float u = static_cast<float>(t - prev.time_ms) / static_cast<float>(next.time_ms - prev.time_ms);
        for (size_t c = 0; c < 3; ++c) local[c] = prev.position[c] + (next.position[c] - prev.position[c]) * u;
    }
    const Vec3 turned = rotate(rotation, local);
    return {{origin[0] + turned[0], origin[1] + turned[1], origin[2] + turned[2]}, moving};
}

}  // namespace quarnel_formats::elevators
