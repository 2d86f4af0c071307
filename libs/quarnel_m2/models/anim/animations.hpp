// Animation sequences of an M2 file: per playable sequence, each moving bone's translation,
// rotation and scale keys cut to the sequence's time window (with edge keys where the curve
// would otherwise jump) and the events inside the window; the two animation lookups.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "engine/core/error.hpp"
#include "quarnel_m2/models/key_anim.hpp"
#include "quarnel_m2/types.hpp"

namespace quarnel_m2::models::anim {

// One channel of one bone, as read.
template <class T>
struct ChannelTrack {
    std::vector<std::pair<uint32_t, uint32_t>> ranges;
    std::vector<std::pair<uint32_t, T>> keys;
    int16_t global_sequence = -1;
    bool step = false;     // interpolation 0
    bool sorted = true;    // key times non-decreasing (lets windows be found by binary search)

    // The keys within [start_ms, end_ms] in seconds from start_ms, with edge keys added.
    [[nodiscard]] std::vector<std::pair<float, T>> band(size_t sequence, uint32_t start_ms, uint32_t end_ms) const;
};

// A header that does not fit gives an empty track (global sequence -1, step false). With a budget
// the ranges and keys are charged first; a track that does not fit in what remains reads without
// them.
template <class T>
ChannelTrack<T> read_channel_track(Bytes bytes, uint64_t at, quarnel_bytes::Budget* budget = nullptr);

struct BoneKeys {
    std::vector<std::pair<float, Vec3>> translation;
    std::vector<std::pair<float, Vec4>> rotation;
    std::vector<std::pair<float, Vec3>> scale;
    uint16_t bone = 0;
    bool operator==(const BoneKeys&) const = default;
};

struct AnimEvent {
    float time = 0;  // seconds from the window start
    std::array<uint8_t, 4> identifier{};
    uint32_t data = 0;
    Vec3 position{};
    uint16_t bone = 0;
    bool operator==(const AnimEvent&) const = default;
};

struct ModelAnimation {
    std::vector<BoneKeys> bones;
    std::vector<AnimEvent> events;  // sorted by time
    size_t sequence = 0;            // position of the sequence record in the file
    uint32_t start_ms = 0, end_ms = 0;
    float duration = 0;  // seconds
    float move_speed = 0;
    float blend_time = 0;  // seconds
    Vec3 bounds_center{};
    float bounds_radius = 0;
    Vec3 bounds_min{}, bounds_max{};
    std::array<uint32_t, 2> replay{};
    uint16_t id = 0;
    int16_t frequency = 0;
    bool looping = true;

    [[nodiscard]] bool is_rest_pose() const;
};

struct PlayableAnim {
    int16_t fallback_id = 0;
    uint16_t flags = 0;
    bool operator==(const PlayableAnim&) const = default;
};

// Empty for a file without the magic or shorter than the header it reads (through the event
// array reference).
std::vector<ModelAnimation> parse_m2_animations(Bytes bytes);
engine::Result<std::vector<uint16_t>> parse_m2_animation_lookup(Bytes bytes);
engine::Result<std::vector<PlayableAnim>> parse_m2_playable_animation_lookup(Bytes bytes);

}  // namespace quarnel_m2::models::anim
