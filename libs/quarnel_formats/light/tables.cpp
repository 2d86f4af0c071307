/*
 * Turns rows of the lighting band tables into keyed curves and samples them at a time of day. A
 * loader reads the table, drops rows that fail has_key_header, and stores each remaining row's
 * time and value cells as a Band under its ID. Sampling needs nothing but that Band: sample_band
 * settles the short cases, segment_at picks two keys and a fraction, and the caller's lambda
 * blends the two values.
 */
#include "quarnel_formats/light/tables.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "quarnel_formats/chain.hpp"
#include "quarnel_formats/table_rows.hpp"

namespace quarnel_formats::light::tables {

namespace {

// These follow the column order that band_schema builds: ID 0, num 1, times 2 to 17, values 18 to
// 33. The value column is 2 + kMaxKeys, so changing kMaxKeys moves it too.
constexpr size_t kTimeColumn = 2;
constexpr size_t kValueColumn = 18;

// The cap keeps column reads inside the schema: a num of 40 gives 16 keys, and the last value read
// is column 18 + 15 = 33.
size_t key_count(const dbc::Record& r) { return std::min<uint32_t>(r[1].raw, kMaxKeys); }

std::vector<uint32_t> key_times(const dbc::Record& r, size_t n) {
    std::vector<uint32_t> times;
    times.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        if (rows::is_int(r, kTimeColumn + i)) times.push_back(r[kTimeColumn + i].raw);
    }
    return times;
}

bool has_key_header(const dbc::Record& r) { return rows::is_int(r, 0) && rows::is_int(r, 1); }

// The segment around t and the fraction along it: indices of the two keys.
struct Segment {
    size_t lo = 0;
    size_t hi = 0;
    float fraction = 0;
};

// Assumes at least two keys. `times` may be longer or shorter than the values when a file had
// ill-typed cells; only the first `n` of both are used. Neither the time nor the key times are taken
// modulo the day: a time of a day or more counts on from the last key, and the differences are
// unsigned, so such a time may run past the first key's value.
Segment segment_at(const std::vector<uint32_t>& times, size_t n, uint32_t t) {
    const uint32_t first = times[0];
    const uint32_t last = times[n - 1];
    if (t < first || t >= last) {
        // The gap across midnight. With first 360, last 2520 and t 120, span is 360 + 2880 - 2520
        // = 720 and since is 120 + 2880 - 2520 = 480, two thirds of the way from the last key to
        // the first. A last key exactly one day after the first makes span 0, hence the test
        // before dividing.
        const uint32_t span = first + kDayLength - last;
        const uint32_t since = (t < first ? t + kDayLength : t) - last;
        return {n - 1, 0, span == 0 ? 0.0f : static_cast<float>(since) / static_cast<float>(span)};
    }
    for (size_t j = 1; j < n; ++j) {
        // Here first <= t < last, so the first key at or after t closes the segment. Keys 0, 720,
        // 1440 and t 1080 give j = 2 and 360 / 720 = 0.5; t 720 gives j = 1 and fraction 1, which
        // is that key's own value.
        if (times[j] >= t) {
            const uint32_t width = times[j] - times[j - 1];
            const float f = width == 0 ? 0.0f : static_cast<float>(t - times[j - 1]) / static_cast<float>(width);
            return {j - 1, j, f};
        }
    }
    return {n - 1, n - 1, 0.0f};  // unsorted times only
}

// A band with values but fewer than two usable pairs is constant: its first value goes through
// lerp at fraction 0. That test also meets segment_at's need for two keys.
template <class T, class Lerp>
auto sample_band(const Band<T>& band, uint32_t time, Lerp lerp) -> std::optional<decltype(lerp(T{}, T{}, 0.0f))> {
    if (band.values.empty()) return std::nullopt;
    const size_t n = std::min(band.values.size(), band.times.size());
    if (n < 2) return lerp(band.values[0], band.values[0], 0.0f);
    const Segment s = segment_at(band.times, n, time);
    return lerp(band.values[s.lo], band.values[s.hi], s.fraction);
}

}  // namespace

dbc::Schema band_schema(std::string_view table, dbc::FieldType value_type) {
    dbc::Schema s{std::string(table)};
    s.add_field("ID", dbc::FieldType::U32).add_field("num", dbc::FieldType::U32);
    rows::add_run(s, "time", kMaxKeys, dbc::FieldType::U32);
    rows::add_run(s, "value", kMaxKeys, value_type);
    return s;
}

ColorBand color_band_keys(const dbc::Record& r) {
    ColorBand b;
    const size_t n = key_count(r);
    b.times = key_times(r, n);
    for (size_t i = 0; i < n; ++i) {
        if (rows::is_int(r, kValueColumn + i)) b.values.push_back(r[kValueColumn + i].raw);
    }
    return b;
}

FloatBand float_band_keys(const dbc::Record& r) {
    FloatBand b;
    const size_t n = key_count(r);
    b.times = key_times(r, n);
    for (size_t i = 0; i < n; ++i) {
        if (rows::is_float(r, kValueColumn + i)) b.values.push_back(r[kValueColumn + i].as_f32());
    }
    return b;
}

std::unordered_map<uint32_t, ColorBand> color_bands_from(const dbc::RecordSet& set) {
    std::unordered_map<uint32_t, ColorBand> out;
    for (const dbc::Record r : set.records()) {
        if (has_key_header(r)) out.insert_or_assign(r[0].raw, color_band_keys(r));
    }
    return out;
}

std::unordered_map<uint32_t, FloatBand> float_bands_from(const dbc::RecordSet& set) {
    std::unordered_map<uint32_t, FloatBand> out;
    for (const dbc::Record r : set.records()) {
        if (has_key_header(r)) out.insert_or_assign(r[0].raw, float_band_keys(r));
    }
    return out;
}

// color_band_keys keeps integer cells alone, so the schema's value columns must be of an integer
// type for the bands to hold values.
engine::Result<std::unordered_map<uint32_t, ColorBand>> load_bands(const chain::Chain& chain, std::string_view path,
                                                                   dbc::Schema schema) {
    auto set = rows::read_table(chain, path, std::move(schema), path, fmt::format("reading {}", path));
    if (!set) return std::unexpected(std::move(set.error()));
    return color_bands_from(*set);
}

engine::Result<std::unordered_map<uint32_t, FloatBand>> load_float_bands(const chain::Chain& chain,
                                                                         std::string_view path, dbc::Schema schema) {
    auto set = rows::read_table(chain, path, std::move(schema), path, fmt::format("reading {}", path));
    if (!set) return std::unexpected(std::move(set.error()));
    return float_bands_from(*set);
}

std::array<float, 3> unpack_color(uint32_t packed) {
    return {static_cast<float>((packed >> 16) & 0xFF) / 255.0f, static_cast<float>((packed >> 8) & 0xFF) / 255.0f,
            static_cast<float>(packed & 0xFF) / 255.0f};
}

std::optional<std::array<float, 3>> sample_color(const ColorBand& band, uint32_t time) {
    // Channels are blended after unpacking, because interpolating the packed integers would carry
    // from one channel into the next. Halfway from 0xFF0000 to 0x0000FF is {0.5, 0, 0.5}.
    return sample_band(band, time, [](uint32_t lo, uint32_t hi, float f) {
        const auto a = unpack_color(lo);
        const auto b = unpack_color(hi);
        return std::array<float, 3>{a[0] + f * (b[0] - a[0]), a[1] + f * (b[1] - a[1]), a[2] + f * (b[2] - a[2])};
    });
}

std::optional<float> sample_float(const FloatBand& band, uint32_t time) {
    return sample_band(band, time, [](float lo, float hi, float f) { return lo + f * (hi - lo); });
}

}  // namespace quarnel_formats::light::tables
