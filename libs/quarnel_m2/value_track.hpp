// Value tracks: the keys of one M2 track kept in milliseconds on one timeline (no per-sequence
// cut, no loop), as the ribbon trails sample them.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "quarnel_bytes/budget.hpp"
#include "quarnel_m2/types.hpp"

namespace quarnel_m2::value_track {

template <class T>
struct TrackValue;
template <>
struct TrackValue<float> {
    static float lerp(float a, float b, float f) { return a + (b - a) * f; }
    static float zero() { return 0; }
};
template <>
struct TrackValue<Vec3> {
    static Vec3 lerp(const Vec3& a, const Vec3& b, float f) {
        return {a[0] + (b[0] - a[0]) * f, a[1] + (b[1] - a[1]) * f, a[2] + (b[2] - a[2]) * f};
    }
    static Vec3 zero() { return {0, 0, 0}; }
};

template <class T>
struct ValueTrack {
    std::vector<std::pair<uint32_t, T>> keys;
    uint16_t interpolation = 0;  // as read; sampling is linear whatever it holds
    bool operator==(const ValueTrack&) const = default;

    [[nodiscard]] T sample_ms(float t) const {
        if (keys.empty()) return TrackValue<T>::zero();
        if (t <= float(keys.front().first)) return keys.front().second;
        for (size_t k = 0; k + 1 < keys.size(); ++k) {
            if (t < float(keys[k + 1].first)) {
                uint32_t d = keys[k + 1].first - keys[k].first;
                if (d == 0) d = 1;
                return TrackValue<T>::lerp(keys[k].second, keys[k + 1].second, (t - float(keys[k].first)) / float(d));
            }
        }
        return keys.back().second;
    }
};

// The largest value, ignoring NaN; the lowest finite float for a track without a number.
float peak(const ValueTrack<float>& track);

// Moves keys into the time frame of one band [a, b] of the model's timeline. A band whose end lies
// before its start (a malformed sequence record) is empty, [a, a]: its length b - a would
// otherwise wrap to some 49 days.
template <class T>
void rebase_keys_to_band(std::vector<std::pair<uint32_t, T>>& keys, uint32_t a, uint32_t b) {
    if (b < a) b = a;
    if (keys.empty() || (a == 0 && keys.back().first <= b)) return;
    std::vector<std::pair<uint32_t, T>> out;
    for (const auto& [t, v] : keys) {
        if (t <= a) {
            // All keys up to the band start collapse into one key at 0 holding the last of them.
            if (out.empty() || out.front().first != 0) out.insert(out.begin(), {0, v});
            else out.front().second = v;
        } else if (t < b) {
            out.emplace_back(t - a, v);
        } else {
            out.emplace_back(b - a, v);
            break;
        }
    }
    keys = std::move(out);
}

// A track's keys read whole or not at all (header and both blocks must fit, n = min of the
// counts > 0); otherwise the single key (0, fallback). Keys of a track without a global sequence
// are rebased to the band. With a budget the n keys are charged first; a track that does not fit
// in what remains also reads as the fallback key (and spends the budget).
template <class T, class Reader>
ValueTrack<T> track_keys_with(Bytes b, uint64_t at, uint32_t band_start, uint32_t band_end, uint64_t value_size,
                              T fallback, Reader&& read, quarnel_bytes::Budget* budget = nullptr) {
    ValueTrack<T> t;
    const auto fallback_track = [&] { return ValueTrack<T>{{{0, fallback}}, 0}; };
    if (!fits(b, at, 28)) return fallback_track();
    const ArrayRef times = array_ref(b, at + 12);
    const ArrayRef values = array_ref(b, at + 20);
    const uint64_t n = std::min(times.count, values.count);
    if (n == 0 || !fits(b, times.offset, 4 * n) || !fits(b, values.offset, value_size * n)) return fallback_track();
    if (budget && !budget->take(n)) return fallback_track();
    t.keys.reserve(n);
    for (uint64_t i = 0; i < n; ++i)
        t.keys.emplace_back(rd_u32(b, times.offset + 4 * i), read(b, values.offset + value_size * i));
    t.interpolation = rd_u16(b, at);
    if (rd_i16(b, at + 2) == -1) rebase_keys_to_band(t.keys, band_start, band_end);
    return t;
}

// 4-byte little-endian floats, fallback 0.
ValueTrack<float> track_keys_f32(Bytes b, uint64_t at, uint32_t band_start, uint32_t band_end,
                                 quarnel_bytes::Budget* budget = nullptr);

}  // namespace quarnel_m2::value_track
