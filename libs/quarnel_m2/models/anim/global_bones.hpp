// Particular bone motion taken out of an M2 file beside the per-sequence keys: channels that loop
// on a global sequence, root bones that only spin in the first stand animation (sky boxes), and
// the finger rotations of the closed-hand pose.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "quarnel_m2/models/types.hpp"
#include "quarnel_m2/types.hpp"

namespace quarnel_m2::models::anim {

template <class T>
struct GlobalSeqChannel {
    std::vector<std::pair<uint32_t, T>> keys;  // at least two, ms of the global sequence
    uint32_t period = 0;                       // never 0
    bool operator==(const GlobalSeqChannel&) const = default;
};

struct GlobalSeqBone {
    std::optional<GlobalSeqChannel<Vec3>> translation;
    std::optional<GlobalSeqChannel<Vec4>> rotation;
    std::optional<GlobalSeqChannel<Vec3>> scale;
    uint16_t bone = 0;
    bool operator==(const GlobalSeqBone&) const = default;
};

std::vector<GlobalSeqBone> parse_m2_global_sequence_bones(Bytes bytes);

}  // namespace quarnel_m2::models::anim

namespace quarnel_m2::models::anim {

// Any failure gives an empty map.
std::map<uint16_t, types::BoneSpin> m2_bone_spins(Bytes bytes);
std::vector<std::pair<uint16_t, Vec4>> hand_grip_finger_poses(Bytes bytes, std::span<const uint16_t> bones);

}  // namespace quarnel_m2::models::anim
