/*
 * Turns the shared key tracks of an M2 file into one self-contained animation per sequence. Event
 * records and bone tracks are read once; then each sequence with a positive length cuts its time
 * window out of them, bones through ChannelTrack::band and events by a search over their times.
 * Whether times were found in order while reading decides between a search of the sorted list and
 * a full scan. One budget limits what is read and a second what is produced, and the sequence
 * during which the second runs out is left out whole. The two lookup functions at the end go
 * through parse_model instead and report its errors.
 */
#include "quarnel_m2/models/anim/animations.hpp"

#include <algorithm>
#include <cmath>

#include "quarnel_m2/header.hpp"
#include "quarnel_m2/model.hpp"
#include "quarnel_m2/models/anim/parse_context.hpp"

namespace quarnel_m2::models::anim {

namespace {

// Has no general definition, so a track of a type other than Vec3 or Vec4 does not build. Callers
// must have checked the bounds.
template <class T>
T read_value(Bytes b, uint64_t o);
template <>
Vec3 read_value<Vec3>(Bytes b, uint64_t o) { return rd_vec3_unchecked(b, o); }
template <>
Vec4 read_value<Vec4>(Bytes b, uint64_t o) { return rd_vec4_unchecked(b, o); }

// The comparison keeps the unsigned subtraction from wrapping: 1000 to 2500 gives 1.5, and 2500 to
// 1000 gives 0.
float seconds_between(uint32_t from, uint32_t to) { return to > from ? float(to - from) / 1000.0f : 0.0f; }

struct EventRecord {
    std::vector<uint32_t> times;
    bool sorted = true;
    std::array<uint8_t, 4> identifier{};
    uint32_t data = 0;
    Vec3 position{};
    uint16_t bone = 0;
};

}  // namespace

// Reads a 28-byte track header, then the key ranges per sequence and the time and value pairs it
// refers to. Arrays that run past the end of the file are shortened, not refused.
template <class T>
ChannelTrack<T> read_channel_track(Bytes b, uint64_t at, quarnel_bytes::Budget* budget) {
    using quarnel_bytes::capped;
    ChannelTrack<T> t;
    if (!fits(b, at, 28)) return t;
    // Also the distance between values in the file, so T must have exactly the stored layout
    // without padding.
    constexpr uint64_t size = sizeof(T);
    const ArrayRef ranges = array_ref(b, at + 4);
    const ArrayRef times = array_ref(b, at + 12);
    const uint32_t values = rd_u32(b, at + 24);
    t.global_sequence = rd_i16(b, at + 2);
    t.step = rd_u16(b, at) == 0;
    // Ranges and keys are read while they lie in the file: exactly these many.
    const uint64_t range_count = capped(ranges.count, 8, bytes_left(b, ranges.offset));
    // Times and values are separate arrays, and a key needs both. With 10 times in the file but
    // room for 7 values, 7 keys are read. The values' own count at byte 20 isn't consulted.
    const uint64_t key_count =
        std::min(capped(times.count, 4, bytes_left(b, times.offset)), capped(times.count, size, bytes_left(b, values)));
    // The global sequence and step flag are already set here, so a track refused by the budget
    // still carries them.
    if (budget && !budget->take(range_count + key_count)) return t;
    t.ranges.reserve(range_count);
    for (uint64_t i = 0; i < range_count; ++i) {
        const uint64_t o = ranges.offset + 8 * i;
        t.ranges.emplace_back(rd_u32(b, o), rd_u32(b, o + 4));
    }
    t.keys.reserve(key_count);
    for (uint64_t i = 0; i < key_count; ++i) {
        const uint32_t time = rd_u32(b, times.offset + 4 * i);
        // Equal times still count as sorted. Comparing neighbours is enough: in 0, 100, 50, 60 the
        // step from 100 to 50 clears the flag, and nothing sets it again.
        if (!t.keys.empty() && time < t.keys.back().first) t.sorted = false;
        t.keys.emplace_back(time, read_value<T>(b, values + size * i));
    }
    return t;
}

// The template body is in this file, so other files can link only against the types instantiated
// here.
template ChannelTrack<Vec3> read_channel_track<Vec3>(Bytes, uint64_t, quarnel_bytes::Budget*);
template ChannelTrack<Vec4> read_channel_track<Vec4>(Bytes, uint64_t, quarnel_bytes::Budget*);

// Collects the keys inside the window, moves them to seconds from its start, and adds a sampled
// key at either edge where the curve has another value than the nearest collected key. An empty
// result means the channel has nothing for this sequence.
template <class T>
std::vector<std::pair<float, T>> ChannelTrack<T>::band(size_t sequence, uint32_t start, uint32_t end) const {
    std::vector<std::pair<float, T>> out;
    const size_t n = keys.size();
    if (n == 0) return out;
    // A track tied to a global sequence isn't cut to the window: a single key is a constant and is
    // returned at time 0, several keys give nothing.
    if (global_sequence != -1) {
        if (n == 1) out.emplace_back(0.0f, keys[0].second);
        return out;
    }
    // A sequence without a range of its own samples over all keys.
    size_t first = 0, last = n - 1;
    if (sequence < ranges.size()) std::tie(first, last) = ranges[sequence];
    const std::span<const std::pair<uint32_t, T>> all(keys);
    const auto sample = [&](uint32_t t) { return key_anim::sample_window(all, step, first, last, t, sorted); };
    const float span_s = seconds_between(start, end);

    // W: every key (not only the range) whose time lies in [start, end], in key order. Sorted
    // keys make it one contiguous run.
    size_t run_lo = 0, run_hi = 0;
    std::vector<size_t> scattered;
    if (sorted) {
        const auto by_time = [](const auto& k, uint32_t v) { return k.first < v; };
        // The sequence's own key range usually begins the window: try it before searching.
        run_lo = first;
        // The shortcut holds if the key at first is inside the window's lower bound and the one
        // before it is not, which is what lower_bound would find. If keys 1 and 2 both have time
        // 1000 and first is 2 with start 1000, the test fails and the search returns 1. The check
        // of first against n comes first because ranges are stored as read.
        if (!(first < n && keys[first].first >= start && (first == 0 || keys[first - 1].first < start)))
            run_lo = size_t(std::lower_bound(keys.begin(), keys.end(), start, by_time) - keys.begin());
        // Ends one past the last key, with end itself included, so a key on a border shared by two
        // sequences goes to both.
        run_hi = run_lo;
        while (run_hi < n && keys[run_hi].first <= end) ++run_hi;
    } else {
        for (size_t i = 0; i < n; ++i)
            if (keys[i].first >= start && keys[i].first <= end) scattered.push_back(i);
    }
    const size_t count = sorted ? run_hi - run_lo : scattered.size();
    // Lets the code below walk the contiguous run and the scattered list in the same way.
    const auto index = [&](size_t k) { return sorted ? run_lo + k : scattered[k]; };

    // The window lies between keys or outside them, so the result rests on samples alone: one
    // entry if both edges agree, two if they differ, none if the start can't be sampled.
    if (count == 0) {
        const auto s = sample(start);
        if (!s) return out;
        out.emplace_back(0.0f, *s);
        const auto e = sample(end);
        if (e && !key_anim::same_value(*e, *s)) out.emplace_back(span_s, *e);
        return out;
    }
    out.reserve(count + 2);
    const auto& front = keys[index(0)];
    const auto& back = keys[index(count - 1)];
    // With a window of 1000 to 2000 and keys at 1250 and 1750, the loop below emits 0.25 and 0.75;
    // this may put 0.0 in front, and its counterpart after the loop 1.0 at the end.
    if (start < front.first)
        if (const auto s = sample(start); s && !key_anim::same_value(*s, front.second)) out.emplace_back(0.0f, *s);
    for (size_t k = 0; k < count; ++k) {
        const auto& key = keys[index(k)];
        // Keys in the window are never earlier than start, so the subtraction can't wrap.
        out.emplace_back(float(key.first - start) / 1000.0f, key.second);
    }
    if (back.first < end)
        if (const auto e = sample(end); e && !key_anim::same_value(*e, back.second)) out.emplace_back(span_s, *e);
    return out;
}

template struct ChannelTrack<Vec3>;
template struct ChannelTrack<Vec4>;

// True if no channel has more than one key and those present leave the bone where it is:
// translation near 0, scale near 1. A model without bone keys passes too, while a channel with two
// equal keys does not.
bool ModelAnimation::is_rest_pose() const {
    const auto near = [](float v, float want) { return std::fabs(v - want) <= 0.0001f; };
    for (const BoneKeys& k : bones) {
        if (k.translation.size() > 1 || k.rotation.size() > 1 || k.scale.size() > 1) return false;
        if (!k.translation.empty())
            for (float c : k.translation[0].second)
                if (!near(c, 0)) return false;
        // Tests w alone and without its sign, since a quaternion and its negative are the same
        // rotation.
        if (!k.rotation.empty() && !near(std::fabs(k.rotation[0].second[3]), 1)) return false;
        if (!k.scale.empty())
            for (float c : k.scale[0].second)
                if (!near(c, 1)) return false;
    }
    return true;
}

// Reads events, then bone tracks, then cuts both per sequence. Damaged input shortens the result
// and is not reported as an error.
std::vector<ModelAnimation> parse_m2_animations(Bytes b) {
    std::vector<ModelAnimation> out;
    // The header is read through the event reference; a shorter file has no animations.
    if (b.size() < header::min_size || !has_md20(b)) return out;

    // Budgets for the file: one pays for the event times and bone tracks read (many records may
    // point at the same bytes), one for the keys baked per sequence (overlapping windows in a
    // hostile file would repeat every key once per sequence). Past either the list ends there.
    auto reading = key_anim::KeyBudget::for_input(b.size());
    auto budget = key_anim::KeyBudget::for_input(b.size());

    std::vector<EventRecord> events;
    const ArrayRef ev = array_ref(b, header::events);
    events.reserve(quarnel_bytes::capped(ev.count, header::event_size, bytes_left(b, ev.offset)));
    for (uint64_t i = 0; i < ev.count; ++i) {
        const uint64_t r = ev.offset + header::event_size * i;
        if (!fits(b, r, header::event_size)) break;
        EventRecord e;
        const ArrayRef times = array_ref(b, r + 36);
        const uint64_t time_count = quarnel_bytes::capped(times.count, 4, bytes_left(b, times.offset));
        // Charged before the times are reserved and read; the extra 1 makes records without times
        // cost something as well.
        if (!reading.take(1 + time_count)) break;
        e.times.reserve(time_count);
        for (uint64_t k = 0; k < time_count; ++k) {
            const uint32_t t = rd_u32(b, times.offset + 4 * k);
            if (!e.times.empty() && t < e.times.back()) e.sorted = false;
            e.times.push_back(t);
        }
        std::copy_n(b.data() + r, 4, e.identifier.begin());
        e.data = rd_u32(b, r + 4);
        e.bone = uint16_t(rd_u32(b, r + 8));
        e.position = rd_vec3_unchecked(b, r + 12);
        events.push_back(std::move(e));
    }

    struct Channels {
        uint16_t bone;
        ChannelTrack<Vec3> translation;
        ChannelTrack<Vec4> rotation;
        ChannelTrack<Vec3> scale;
        uint64_t scan_cost = 0;  // keys walked per window when they are out of order
    };
    std::vector<Channels> channels;
    const ArrayRef bones = array_ref(b, header::bones);
    channels.reserve(quarnel_bytes::capped(bones.count, header::bone_size, bytes_left(b, bones.offset)));
    for (uint64_t i = 0; i < bones.count; ++i) {
        const uint64_t r = bones.offset + header::bone_size * i;
        // The three tracks end at 68 + 28 = 96, so a last bone whose pivot is cut off is still
        // used.
        if (!fits(b, r + 68, 28) || reading.exhausted()) break;
        // Braced initializers are evaluated left to right, so the budget pays for translation,
        // then rotation, then scale.
        Channels c{uint16_t(i), read_channel_track<Vec3>(b, r + 12, &reading),
                   read_channel_track<Vec4>(b, r + 40, &reading), read_channel_track<Vec3>(b, r + 68, &reading)};
        // Out-of-order keys force band to scan the whole track in every window. A bone whose only
        // unsorted track is a rotation of 500 keys costs 501 units per sequence instead of 1.
        for (const auto* t : {&c.translation, &c.scale})
            if (!t->sorted) c.scan_cost += t->keys.size();
        if (!c.rotation.sorted) c.scan_cost += c.rotation.keys.size();
        // A bone without keys can never give keys to any sequence.
        if (!c.translation.keys.empty() || !c.rotation.keys.empty() || !c.scale.keys.empty())
            channels.push_back(std::move(c));
    }

    const ArrayRef seqs = array_ref(b, header::animations);
    out.reserve(quarnel_bytes::capped(seqs.count, header::sequence_size, bytes_left(b, seqs.offset)));
    for (uint64_t s = 0; s < seqs.count; ++s) {
        const uint64_t r = seqs.offset + header::sequence_size * s;
        if (!fits(b, r, header::sequence_size)) break;
        const uint32_t start = rd_u32(b, r + 4), end = rd_u32(b, r + 8);
        const float duration = seconds_between(start, end);
        // Empty and reversed windows are skipped, so an index in the result can differ from the
        // record number; a.sequence keeps the latter.
        if (!(duration > 0)) continue;
        ModelAnimation a;
        a.sequence = size_t(s);
        a.start_ms = start;
        a.end_ms = end;
        a.duration = duration;
        a.move_speed = rd_f32(b, r + 12);
        // The flag bit marks sequences that do not loop.
        a.looping = (b[r + 16] & 0x1) == 0;
        a.frequency = rd_i16(b, r + 20);
        a.replay = {rd_u32(b, r + 24), rd_u32(b, r + 28)};
        a.blend_time = float(rd_u32(b, r + 32)) / 1000.0f;
        a.bounds_min = rd_vec3_unchecked(b, r + 36);
        a.bounds_max = rd_vec3_unchecked(b, r + 48);
        for (int k = 0; k < 3; ++k) a.bounds_center[k] = (a.bounds_min[k] + a.bounds_max[k]) * 0.5f;
        a.bounds_radius = rd_f32(b, r + 60);
        a.id = rd_u16(b, r);
        bool spent = false;
        for (const Channels& c : channels) {
            // Pays for the scan before it happens; the keys it yields are charged after band
            // returns, when their number is known.
            if (!budget.take(1 + c.scan_cost)) {
                spent = true;
                break;
            }
            BoneKeys k{c.translation.band(s, start, end), c.rotation.band(s, start, end), c.scale.band(s, start, end),
                       c.bone};
            if (!budget.take(k.translation.size() + k.rotation.size() + k.scale.size())) {
                spent = true;
                break;
            }
            if (!k.translation.empty() || !k.rotation.empty() || !k.scale.empty()) a.bones.push_back(std::move(k));
        }
        // Leaves before the push_back, so no animation is returned with some of its bones missing.
        if (spent) break;
        // The events inside the window, counted first so that the list is allocated once; each
        // costs a unit, and another when the list has to be sorted.
        size_t count = 0;
        for (const EventRecord& e : events) {
            if (!budget.take(1 + (e.sorted ? 0 : e.times.size()))) {
                spent = true;
                break;
            }
            // Both ends are included: for times 0, 400, 1000, 1000, 1600 and the window 400 to
            // 1000 the bounds are 4 and 1, giving 3. Since start is below end here, the difference
            // is never negative.
            if (e.sorted)
                count += size_t(std::upper_bound(e.times.begin(), e.times.end(), end) -
                                std::lower_bound(e.times.begin(), e.times.end(), start));
            else
                count += size_t(std::count_if(e.times.begin(), e.times.end(),
                                              [&](uint32_t t) { return t >= start && t <= end; }));
        }
        if (spent || !budget.take(count)) break;
        a.events.reserve(count);
        // Must select the same times as the counting loop above, because the budget and the
        // reservation rest on that count.
        for (const EventRecord& e : events) {
            const auto emit = [&](uint32_t t) {
                a.events.push_back({float(t - start) / 1000.0f, e.identifier, e.data, e.position, e.bone});
            };
            if (e.sorted) {
                for (auto it = std::lower_bound(e.times.begin(), e.times.end(), start); it != e.times.end() && *it <= end;
                     ++it)
                    emit(*it);
            } else {
                for (uint32_t t : e.times)
                    if (t >= start && t <= end) emit(t);
            }
        }
        // Times are finite and non-negative here, so < is a total order; ties keep reading order
        // (a stable sort by time, done on indices).
        if (!std::is_sorted(a.events.begin(), a.events.end(),
                            [](const AnimEvent& x, const AnimEvent& y) { return x.time < y.time; })) {
            // Records are appended one after another, so the merged list may be out of order even
            // if each is sorted; the sort is charged separately.
            if (!budget.take(a.events.size())) break;
            std::vector<size_t> order(a.events.size());
            for (size_t i = 0; i < order.size(); ++i) order[i] = i;
            // The index breaks ties, which gives std::sort the effect of a stable sort: times 0.5,
            // 0.2, 0.5 yield the order 1, 0, 2.
            std::sort(order.begin(), order.end(), [&](size_t x, size_t y) {
                return a.events[x].time < a.events[y].time || (a.events[x].time == a.events[y].time && x < y);
            });
            std::vector<AnimEvent> sorted;
            sorted.reserve(order.size());
            for (size_t i : order) sorted.push_back(a.events[i]);
            a.events = std::move(sorted);
        }
        out.push_back(std::move(a));
    }
    return out;
}

// Unlike parse_m2_animations, this needs the whole model to parse and passes on the error if it
// doesn't.
engine::Result<std::vector<uint16_t>> parse_m2_animation_lookup(Bytes b) {
    auto m = parse_model(b);
    if (!m) return std::unexpected(m.error());
    // m is local and about to go, so its list is moved out instead of copied.
    return std::move(m->animation_lookup);
}

engine::Result<std::vector<PlayableAnim>> parse_m2_playable_animation_lookup(Bytes b) {
    auto m = parse_model(b);
    if (!m) return std::unexpected(m.error());
    std::vector<PlayableAnim> out;
    out.reserve(m->playable_animations.size());
    // Order and length are kept, so an index into the file's table is valid in the result.
    for (const auto& p : m->playable_animations) out.push_back({p.fallback_id, p.flags});
    return out;
}

}  // namespace quarnel_m2::models::anim
