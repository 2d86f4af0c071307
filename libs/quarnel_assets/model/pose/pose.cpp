/*
 * Builds and samples keyframe tracks, and files them by bone and by graph node. PoseTrack::make
 * establishes the strictly increasing times that sample relies on for its binary search and its
 * division. Clips keep their bones sorted on insertion, and sources grow their node table on
 * demand.
 */
#include "quarnel_assets/model/pose/pose.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/anim/clip.hpp"

namespace quarnel_assets::model::pose {

namespace {

// The total order of floats: -NaN < -inf < ... < -0 < +0 < ... < +inf < +NaN.
int32_t total_key(float f) {
    // For a negative float the lower 31 bits are flipped, so larger magnitudes sort lower: -0
    // becomes -1, just below +0 at 0.
    int32_t b = std::bit_cast<int32_t>(f);
    return b ^ int32_t(uint32_t(b >> 31) >> 1);
}

}  // namespace

template <class T>
PoseTrack<T> PoseTrack<T>::make(std::vector<std::pair<float, T>> keys) {
    PoseTrack t;
    if (keys.empty()) return t;
    if (keys.size() == 1) {
        t.times.push_back(keys[0].first);
        t.values.push_back(keys[0].second);
        return t;
    }
    // Baked keys usually come sorted and distinct: split them without sorting or copying twice.
    bool ordered = true;
    // A NaN time fails this comparison and so forces the sort.
    for (size_t i = 1; i < keys.size() && ordered; ++i) ordered = keys[i - 1].first < keys[i].first;
    if (!ordered)
        std::stable_sort(keys.begin(), keys.end(),
                         [](const auto& a, const auto& b) { return total_key(a.first) < total_key(b.first); });
    t.times.reserve(keys.size());
    t.values.reserve(keys.size());
    for (auto& [time, v] : keys) {
        // Keys (0, a), (0, b), (1, c) become times 0, 1 with values a, c.
        if (!t.times.empty() && time == t.times.back()) continue;
        t.times.push_back(time);
        t.values.push_back(std::move(v));
    }
    if (t.times.size() < 2) return PoseTrack{};
    return t;
}

template <class T>
std::optional<T> PoseTrack<T>::sample(float time) const {
    if (times.empty()) return std::nullopt;
    if (times.size() == 1) return values[0];
    // Finds the first key at or after the time. With keys at 0 and 2, time 0.5 gives i = 1 and f =
    // 0.25.
    const auto it = std::lower_bound(times.begin(), times.end(), time);
    if (it == times.end()) return values.back();
    const size_t i = size_t(it - times.begin());
    if (*it == time || i == 0) return values[i];
    const float f = (time - times[i - 1]) / (times[i] - times[i - 1]);
    if constexpr (std::is_same_v<T, glm::quat>)
        return engine::slerp_shortest(values[i - 1], values[i], f);
    else
        return values[i - 1] + (values[i] - values[i - 1]) * f;
}

template struct PoseTrack<glm::vec3>;
template struct PoseTrack<glm::quat>;

void PoseClip::push(PoseBone bone) {
    if (bone.translation.empty() && bone.rotation.empty() && bone.scale.empty()) return;
    // Inserting after equal bone numbers preserves their order.
    const auto at = std::upper_bound(bones.begin(), bones.end(), bone.bone,
                                     [](uint16_t n, const PoseBone& b) { return n < b.bone; });
    bones.insert(at, std::move(bone));
}

bool PoseSource::set_node(uint32_t node, uint32_t clip, uint64_t mask) {
    // Checked before the resize, which could otherwise allocate for a huge number. Setting a node
    // again replaces its entry.
    if (node >= kMaxPoseNodes) return false;
    if (nodes.size() < size_t(node) + 1) nodes.resize(size_t(node) + 1);
    nodes[node] = PoseNode{mask, clip};
    return true;
}

}  // namespace quarnel_assets::model::pose
