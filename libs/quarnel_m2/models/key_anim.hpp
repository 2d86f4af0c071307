// Baked key curves: the keys of one animation sequence cut out of an M2 track's timeline and moved
// to start at 0 (or the whole track of a global sequence), in seconds, with a loop length and
// flags that say how to sample them. Baked once per model load, sampled every frame.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "quarnel_bytes/budget.hpp"
#include "quarnel_m2/track.hpp"

namespace quarnel_m2::models::key_anim {

// Component access shared by f32, two, three and four f32 values.
template <class T>
struct Components;
template <>
struct Components<float> {
    static constexpr int count = 1;
    static float& at(float& v, int) { return v; }
    static float at(const float& v, int) { return v; }
};
template <size_t N>
struct Components<std::array<float, N>> {
    static constexpr int count = int(N);
    static float& at(std::array<float, N>& v, int i) { return v[i]; }
    static float at(const std::array<float, N>& v, int i) { return v[i]; }
};

template <class T>
T lerp_value(const T& a, const T& b, float f) {
    T r = a;
    for (int i = 0; i < Components<T>::count; ++i)
        Components<T>::at(r, i) = Components<T>::at(a, i) + (Components<T>::at(b, i) - Components<T>::at(a, i)) * f;
    return r;
}

// Exact comparison, component by component; a NaN component always differs.
template <class T>
bool same_value(const T& a, const T& b) {
    for (int i = 0; i < Components<T>::count; ++i)
        if (!(Components<T>::at(a, i) == Components<T>::at(b, i))) return false;
    return true;
}

// The value of a curve without keys.
template <class T>
T default_value();
template <>
inline float default_value<float>() { return 1.0f; }
template <>
inline Vec2 default_value<Vec2>() { return {0, 0}; }
template <>
inline Vec3 default_value<Vec3>() { return {1, 1, 1}; }
template <>
inline Vec4 default_value<Vec4>() { return {0, 0, 0, 1}; }

template <class T>
struct KeyAnim {
    std::vector<std::pair<float, T>> keys;  // (seconds, value)
    float loop_len = 0;
    bool step = false;
    bool looping = false;
    bool global = false;

    bool operator==(const KeyAnim&) const = default;

    [[nodiscard]] T sample(float t) const { return sample_or(t, default_value<T>()); }
    [[nodiscard]] T sample_or(float t, T fallback) const {
        if (keys.empty()) return fallback;
        if (loop_len <= 0 || keys.size() == 1) return keys.front().second;
        if (looping) {
            t = std::fmod(t, loop_len);
            if (t < 0) t += std::fabs(loop_len);
        } else {
            t = std::clamp(t, 0.0f, loop_len);
        }
        if (keys.front().first >= t) return keys.front().second;
        size_t h = 0;
        for (size_t i = 1; i < keys.size() && keys[i].first <= t; ++i) h = i;
        if (!step && h + 1 < keys.size() && keys[h].first < keys[h + 1].first) {
            const float f = (t - keys[h].first) / (keys[h + 1].first - keys[h].first);
            return lerp_value(keys[h].second, keys[h + 1].second, f);
        }
        return keys[h].second;
    }
};

// One animation sequence as the bakers see it.
struct SeqSlot {
    size_t index = 0;  // position in the model's sequence list; also the index into a track's ranges
    uint32_t start_ms = 0;
    uint32_t end_ms = 0;
    bool looping = true;
    bool operator==(const SeqSlot&) const = default;
};

// One optional curve per slot, never with every entry absent.
template <class T>
struct SeqLoops {
    std::vector<std::optional<KeyAnim<T>>> loops;

    bool operator==(const SeqLoops&) const = default;

    // Absent when every entry is absent.
    static std::optional<SeqLoops> create(std::vector<std::optional<KeyAnim<T>>> list) {
        if (std::none_of(list.begin(), list.end(), [](const auto& c) { return c.has_value(); })) return std::nullopt;
        return SeqLoops{std::move(list)};
    }
    // The first entry when every entry is present and equal to it.
    [[nodiscard]] const KeyAnim<T>* uniform() const {
        if (loops.empty()) return nullptr;
        for (const auto& c : loops)
            if (!c || !(*c == *loops.front())) return nullptr;
        return &*loops.front();
    }
    // The entry at the index when it lies inside the list, else the first; no fall-through when
    // the chosen entry is absent.
    [[nodiscard]] const KeyAnim<T>* seq(std::optional<size_t> index) const {
        if (loops.empty()) return nullptr;
        const auto& c = (index && *index < loops.size()) ? loops[*index] : loops.front();
        return c ? &*c : nullptr;
    }
};

// The value of a track at time t (ms), looking only at keys first..=last.
// `sorted` (key times known to be non-decreasing) lets the walk be a binary search with the
// same result, which keeps many-sequence models linear.
template <class T>
std::optional<T> sample_window(std::span<const std::pair<uint32_t, T>> keys, bool step, size_t first, size_t last,
                               uint32_t t, bool sorted = false) {
    const size_t n = keys.size();
    if (n == 0) return std::nullopt;
    const size_t hi = std::min(n - 1, last);
    const size_t lo = std::min(n - 1, first);
    if (first >= hi) return keys[lo].second;
    size_t e = lo;
    if (keys[lo].first <= t) {
        if (sorted) {
            const auto it = std::upper_bound(keys.begin() + lo + 1, keys.begin() + hi + 1, t,
                                             [](uint32_t v, const auto& k) { return v < k.first; });
            e = size_t(it - keys.begin()) - 1;
        } else {
            while (e + 1 <= hi && keys[e + 1].first <= t) ++e;
        }
    }
    // The next key of the whole track, even past `last`.
    if (!step && e < n - 1 && keys[e].first < keys[e + 1].first) {
        const float t0 = float(keys[e].first), t1 = float(keys[e + 1].first);
        const float x = std::clamp((float(t) - t0) / (t1 - t0), 0.0f, 1.0f);
        return lerp_value(keys[e].second, keys[e + 1].second, x);
    }
    return keys[e].second;
}

template <class T>
KeyAnim<T> constant_curve(const T& v, bool step) {
    return KeyAnim<T>{{{0.0f, v}}, 0.0f, step, true, false};
}

// A track's keys converted once, with what every bake of it needs. Bakers of many slots prepare
// a track once, so that each slot costs a search and its window rather than the whole track (a
// hostile file may give one long track thousands of slots). `ranges` views the track's own list.
template <class T>
struct PreparedTrack {
    std::vector<std::pair<uint32_t, T>> keys;
    std::span<const std::pair<uint32_t, uint32_t>> ranges;
    uint16_t global_sequence = 0xFFFF;
    bool step = false;
    bool constant = false;  // every key holds the first key's value
    bool sorted = true;     // key times non-decreasing
};

template <class T, class S, class Convert>
PreparedTrack<T> prepare_track(const M2Track<S>& track, Convert&& convert) {
    PreparedTrack<T> p;
    p.keys.reserve(track.keys.size());
    for (const auto& [t, v] : track.keys) p.keys.emplace_back(t, convert(v));
    p.ranges = track.ranges;
    p.global_sequence = track.global_sequence;
    p.step = track.interpolation == 0;
    if (!p.keys.empty()) {
        const T& first = p.keys.front().second;
        p.constant = std::all_of(p.keys.begin(), p.keys.end(), [&](const auto& k) { return same_value(k.second, first); });
    }
    p.sorted = std::is_sorted(p.keys.begin(), p.keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return p;
}

// Bakes a prepared track for a slot (or whole, on a global sequence). `drop_constant` and
// `drop_window` are the variant's tests for a track or a window that holds one value.
template <class T, class DropConstant, class DropWindow>
std::optional<KeyAnim<T>> bake_prepared(const PreparedTrack<T>& track, std::span<const uint32_t> global_sequences,
                                        std::optional<SeqSlot> slot, DropConstant&& drop_constant,
                                        DropWindow&& drop_window) {
    const auto& keys = track.keys;
    const size_t n = keys.size();
    if (n == 0) return std::nullopt;
    const bool step = track.step;

    const T& first_value = keys.front().second;
    if (track.constant) {
        if (drop_constant(first_value)) return std::nullopt;
        return constant_curve(first_value, step);
    }

    if (track.global_sequence != 0xFFFF) {
        const uint16_t g = track.global_sequence;
        uint32_t length = g < global_sequences.size() ? global_sequences[g] : 0;
        if (length == 0) length = std::max<uint32_t>(keys.back().first, 1);
        KeyAnim<T> c;
        c.keys.reserve(n);
        for (const auto& [t, v] : keys) c.keys.emplace_back(float(t) / 1000.0f, v);
        c.loop_len = float(length) / 1000.0f;
        c.step = step;
        c.looping = true;
        c.global = true;
        return c;
    }

    if (!slot) return std::nullopt;
    size_t first = 0, last = n - 1;
    if (slot->index < track.ranges.size()) {
        first = track.ranges[slot->index].first;
        last = track.ranges[slot->index].second;
    }
    const uint32_t s = slot->start_ms, e = slot->end_ms;
    const std::span<const std::pair<uint32_t, T>> all(keys);
    const bool sorted = track.sorted;
    const auto start = sample_window(all, step, first, last, s, sorted);
    if (!start) return std::nullopt;
    if (s < e) {
        KeyAnim<T> c;
        c.keys.emplace_back(0.0f, *start);
        // A hostile range cannot make this loop longer than the key list; sorted keys start at
        // the first key after s, so many slots over one long track stay linear.
        const size_t stop = std::min(last, n - 1);
        size_t k = first;
        if (sorted && k <= stop) {
            const auto it = std::upper_bound(keys.begin() + k, keys.begin() + stop + 1, s,
                                             [](uint32_t v, const auto& key) { return v < key.first; });
            k = size_t(it - keys.begin());
        }
        for (; k <= stop; ++k) {
            if (sorted && keys[k].first >= e) break;
            if (keys[k].first > s && keys[k].first < e)
                c.keys.emplace_back(float(keys[k].first - s) / 1000.0f, keys[k].second);
        }
        if (const auto end = sample_window(all, step, first, last, e, sorted)) c.keys.emplace_back(float(e - s) / 1000.0f, *end);
        const bool changes = std::any_of(c.keys.begin(), c.keys.end(),
                                         [&](const auto& k) { return !same_value(k.second, *start); });
        if (changes) {
            c.loop_len = std::max(float(e - s) / 1000.0f, 0.001f);
            c.step = step;
            c.looping = slot->looping;
            c.global = false;
            return c;
        }
    }
    if (drop_window(*start)) return std::nullopt;
    return constant_curve(*start, step);
}

// Bakes a track for a slot (or whole, on a global sequence). `convert` maps a track value to the
// curve value; `drop_constant` and `drop_window` are the variant's tests for a track or a window
// that holds one value. Baking many slots of one track: prepare it once and use bake_prepared.
template <class T, class S, class Convert, class DropConstant, class DropWindow>
std::optional<KeyAnim<T>> bake_track(const M2Track<S>& track, std::span<const uint32_t> global_sequences,
                                     std::optional<SeqSlot> slot, Convert&& convert, DropConstant&& drop_constant,
                                     DropWindow&& drop_window) {
    if (track.keys.empty()) return std::nullopt;
    return bake_prepared(prepare_track<T>(track, convert), global_sequences, slot, drop_constant, drop_window);
}

// Bounds the work one reader does on one file: every bake of a curve costs one unit plus the keys
// it produces (plus the keys it scans when they are out of order). Overlapping sequence windows in
// a hostile file would otherwise repeat every key once per sequence, which is quadratic in the
// file size; real models stay far below the bound. The same budget also pays for the keys, names
// and records the readers copy out of the file.
using KeyBudget = quarnel_bytes::Budget;

// What baking a track once costs beyond its output: its keys when they are out of time order
// (windows are then found by walking instead of binary search).
template <class S>
uint64_t scan_cost(const M2Track<S>& track) {
    const bool sorted = std::is_sorted(track.keys.begin(), track.keys.end(),
                                       [](const auto& a, const auto& b) { return a.first < b.first; });
    return sorted ? 0 : track.keys.size();
}

// One bake per slot, in slot order, charged to the budget (none: unbounded). Once the budget is
// spent the remaining slots get no curve; a budget spent before the first slot gives an empty list.
template <class T, class Bake>
std::vector<std::optional<KeyAnim<T>>> bake_slots(std::span<const SeqSlot> slots, KeyBudget* budget,
                                                  uint64_t cost_per_slot, Bake&& bake) {
    std::vector<std::optional<KeyAnim<T>>> out;
    if (budget && budget->exhausted()) return out;
    out.reserve(slots.size());
    for (const SeqSlot& s : slots) {
        if (budget && !budget->take(1 + cost_per_slot)) break;
        auto c = bake(s);
        if (c && budget && !budget->take(c->keys.size())) c.reset();
        out.push_back(std::move(c));
    }
    out.resize(slots.size());
    return out;
}

}  // namespace quarnel_m2::models::key_anim
