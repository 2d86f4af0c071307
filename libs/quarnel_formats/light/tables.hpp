// The day curves of the lighting tables: LightIntBand (packed colours) and LightFloatBand rows of
// up to 16 keys, interpolated linearly and wrapping from the day's last key to the next day's first.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/error.hpp"
#include "quarnel_formats/dbc.hpp"

namespace quarnel_formats::chain {
class Chain;
}

namespace quarnel_formats::light::tables {

// Half-minutes in a day; 1440 is noon.
inline constexpr uint32_t kDayLength = 2880;
inline constexpr size_t kMaxKeys = 16;

template <class T>
struct Band {
    std::vector<uint32_t> times;
    std::vector<T> values;
};
using ColorBand = Band<uint32_t>;
using FloatBand = Band<float>;

// The 34 scalar columns ID, num, time0..time15, value0..value15 (values of `value_type`).
dbc::Schema band_schema(std::string_view table, dbc::FieldType value_type);

// The keys of one band record: min(num, 16) times from the integer cells of columns 2.., values
// from columns 18.. that are integers (colour bands) or floats (float bands); cells of another
// kind are left out, not read as 0.
ColorBand color_band_keys(const dbc::Record& record);
FloatBand float_band_keys(const dbc::Record& record);

// Band id -> band, later rows replacing earlier; rows without an integer ID and num are skipped.
std::unordered_map<uint32_t, ColorBand> color_bands_from(const dbc::RecordSet& set);
std::unordered_map<uint32_t, FloatBand> float_bands_from(const dbc::RecordSet& set);

engine::Result<std::unordered_map<uint32_t, ColorBand>> load_bands(const chain::Chain& chain, std::string_view path,
                                                                   dbc::Schema schema);
engine::Result<std::unordered_map<uint32_t, FloatBand>> load_float_bands(const chain::Chain& chain,
                                                                         std::string_view path, dbc::Schema schema);

// The band's value at a time of day; none when the band has no values. A time of a day or more is
// not wrapped: it counts on from the last key.
std::optional<std::array<float, 3>> sample_color(const ColorBand& band, uint32_t time);
std::optional<float> sample_float(const FloatBand& band, uint32_t time);

// Red from bits 16-23, green 8-15, blue 0-7, each / 255; the top byte is not read.
std::array<float, 3> unpack_color(uint32_t packed);

}  // namespace quarnel_formats::light::tables
