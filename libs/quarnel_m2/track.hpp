// M2 key-frame tracks: the 28-byte header (interpolation, global sequence, per-sequence key
// ranges, timestamps, values) read into owned keys, one reader per value encoding, and the
// sampling of spline tracks at a time in milliseconds.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "quarnel_bytes/budget.hpp"
#include "quarnel_bytes/capped.hpp"
#include "quarnel_m2/types.hpp"

namespace quarnel_m2 {

template <class T>
struct M2SplineKey {
    T value{};
    T in_tangent{};
    T out_tangent{};
    bool operator==(const M2SplineKey&) const = default;
};

// What Bezier and Hermite interpolation need of a value type.
template <class T>
struct CubicValue;

template <>
struct CubicValue<float> {
    static float lerp(float a, float b, float s) { return a + (b - a) * s; }
    static float combine(const std::array<float, 4>& w, const std::array<float, 4>& p) {
        return w[0] * p[0] + w[1] * p[1] + w[2] * p[2] + w[3] * p[3];
    }
};

template <>
struct CubicValue<Vec3> {
    static Vec3 lerp(const Vec3& a, const Vec3& b, float s) {
        return {a[0] + (b[0] - a[0]) * s, a[1] + (b[1] - a[1]) * s, a[2] + (b[2] - a[2]) * s};
    }
    static Vec3 combine(const std::array<float, 4>& w, const std::array<Vec3, 4>& p) {
        Vec3 r{};
        for (int c = 0; c < 3; ++c) r[c] = w[0] * p[0][c] + w[1] * p[1][c] + w[2] * p[2][c] + w[3] * p[3][c];
        return r;
    }
};

template <class T>
struct is_spline_key : std::false_type {};
template <class T>
struct is_spline_key<M2SplineKey<T>> : std::true_type {};

// The value type of a key: the spline key's value for spline tracks, the key itself otherwise.
template <class T>
struct key_value { using type = T; };
template <class T>
struct key_value<M2SplineKey<T>> { using type = T; };

template <class T>
struct M2Track {
    std::vector<std::pair<uint32_t, uint32_t>> ranges;
    std::vector<std::pair<uint32_t, T>> keys;  // (time ms, value) in file order
    uint16_t interpolation = 0;
    uint16_t global_sequence = 0;

    bool operator==(const M2Track&) const = default;

    // The value at time t (ms) on the track's own timeline; absent without keys. Keys are taken
    // as sorted by time.
    std::optional<typename key_value<T>::type> sample_ms(uint32_t t) const
        requires is_spline_key<T>::value;

    // The first key's value when every key's value equals it (NaN never does); absent otherwise.
    std::optional<float> constant() const
        requires std::same_as<T, float>
    {
        if (keys.empty()) return std::nullopt;
        const float first = keys.front().second;
        for (const auto& k : keys)
            if (!(k.second == first)) return std::nullopt;
        return first;
    }
};

template <class T>
std::optional<typename key_value<T>::type> M2Track<T>::sample_ms(uint32_t t) const
    requires is_spline_key<T>::value
{
    using V = typename key_value<T>::type;
    using C = CubicValue<V>;
    if (keys.empty()) return std::nullopt;
    if (t <= keys.front().first) return keys.front().second.value;
    if (t >= keys.back().first) return keys.back().second.value;
    const auto it = std::upper_bound(keys.begin(), keys.end(), t,
                                     [](uint32_t v, const auto& k) { return v < k.first; });
    const size_t p = size_t(it - keys.begin());  // keys with time <= t; 1 <= p < size here
    const auto& [t0, k0] = keys[p - 1];
    const auto& [t1, k1] = keys[p];
    const float s = t0 < t1 ? float(t - t0) / float(t1 - t0) : 0.0f;
    switch (interpolation) {
        case 0: return k0.value;
        case 1: return C::lerp(k0.value, k1.value, s);
        case 2: {
            const float u = 1.0f - s;
            return C::combine({u * u * u, 3 * s * u * u, 3 * s * s * u, s * s * s},
                              {k0.value, k0.out_tangent, k1.in_tangent, k1.value});
        }
        default: {
            const float s2 = s * s, s3 = s2 * s;
            return C::combine({2 * s3 - 3 * s2 + 1, s3 - 2 * s2 + s, 3 * s2 - 2 * s3, s3 - s2},
                              {k0.value, k0.out_tangent, k1.value, k1.in_tangent});
        }
    }
}

// The 12 bytes at offset as three f32; absent when they are not in the file.
std::optional<Vec3> rd_vec3(Bytes b, uint64_t offset);

// A spline key: value at offset, in tangent at + size, out tangent at + 2 size.
template <class Reader>
auto rd_spline(Bytes b, uint64_t offset, uint64_t element_size, Reader&& read)
    -> std::optional<M2SplineKey<std::remove_cvref_t<decltype(*read(b, offset))>>> {
    if (!fits(b, offset, 3 * element_size)) return std::nullopt;
    auto v = read(b, offset);
    auto i = read(b, offset + element_size);
    auto o = read(b, offset + 2 * element_size);
    if (!v || !i || !o) return std::nullopt;
    return M2SplineKey<std::remove_cvref_t<decltype(*v)>>{*v, *i, *o};
}

// The shared reading routine: header at `at`, value records of `record_size` decoded by `decode`
// (called only on offsets whose record lies in the file). Never fails. Many records of a hostile
// file can point at the same key bytes, so a reader of many tracks passes its budget: the keys and
// ranges are charged before anything is copied, and a track that does not fit in what remains
// reads without keys or ranges (the budget is then spent, so every later track does too).
template <class T, class Decode>
M2Track<T> track_read(Bytes b, uint64_t at, uint64_t record_size, Decode&& decode,
                      quarnel_bytes::Budget* budget = nullptr) {
    using quarnel_bytes::capped;
    M2Track<T> t;
    if (!fits(b, at, 28)) return t;
    t.interpolation = rd_u16(b, at);
    t.global_sequence = rd_u16(b, at + 2);
    const ArrayRef ranges = array_ref(b, at + 4);
    const ArrayRef times = array_ref(b, at + 12);
    const ArrayRef values = array_ref(b, at + 20);
    const uint32_t n = std::min(times.count, values.count);
    // Keys (and ranges) are read while they lie in the file: exactly these many.
    const uint64_t key_count =
        std::min(capped(n, 4, bytes_left(b, times.offset)), capped(n, record_size, bytes_left(b, values.offset)));
    const uint64_t range_count = capped(ranges.count, 8, bytes_left(b, ranges.offset));
    if (budget && !budget->take(key_count + range_count)) return t;
    t.keys.reserve(key_count);
    for (uint64_t i = 0; i < key_count; ++i)
        t.keys.emplace_back(rd_u32(b, uint64_t(times.offset) + 4 * i), decode(b, uint64_t(values.offset) + record_size * i));
    t.ranges.reserve(range_count);
    for (uint64_t i = 0; i < range_count; ++i) {
        const uint64_t ro = uint64_t(ranges.offset) + 8 * i;
        t.ranges.emplace_back(rd_u32(b, ro), rd_u32(b, ro + 4));
    }
    return t;
}

// With a budget, see track_read.
M2Track<Vec3> track_vec3_timed(Bytes b, uint64_t at, quarnel_bytes::Budget* budget = nullptr);
M2Track<Vec4> track_quat(Bytes b, uint64_t at, quarnel_bytes::Budget* budget = nullptr);
M2Track<float> track_fix16(Bytes b, uint64_t at, quarnel_bytes::Budget* budget = nullptr);
M2Track<M2SplineKey<float>> track_spline_f32(Bytes b, uint64_t at, quarnel_bytes::Budget* budget = nullptr);
M2Track<M2SplineKey<Vec3>> track_spline_vec3(Bytes b, uint64_t at, quarnel_bytes::Budget* budget = nullptr);

}  // namespace quarnel_m2
