// Small value types and bounds-checked reads shared by every M2 reader. All M2 fields are
// little-endian; every offset is a 64-bit sum so that u32 values near the top cannot wrap.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>

#include "quarnel_bytes/cursor.hpp"

namespace quarnel_m2 {

using Bytes = std::span<const uint8_t>;
using Vec2 = std::array<float, 2>;
using Vec3 = std::array<float, 3>;
using Vec4 = std::array<float, 4>;

// True when [offset, offset + length) lies inside the file: its end is not past the length.
inline bool fits(Bytes b, uint64_t offset, uint64_t length) {
    return offset <= b.size() && length <= b.size() - offset;
}
// Bytes from offset to the end, 0 past the end.
inline uint64_t bytes_left(Bytes b, uint64_t offset) { return offset >= b.size() ? 0 : b.size() - offset; }

// Unchecked reads for offsets already tested with fits().
inline uint16_t rd_u16(Bytes b, uint64_t o) { return quarnel_bytes::load_u16(b.data() + o); }
inline int16_t rd_i16(Bytes b, uint64_t o) { return int16_t(quarnel_bytes::load_u16(b.data() + o)); }
inline uint32_t rd_u32(Bytes b, uint64_t o) { return quarnel_bytes::load_u32(b.data() + o); }
inline int32_t rd_i32(Bytes b, uint64_t o) { return int32_t(quarnel_bytes::load_u32(b.data() + o)); }
inline float rd_f32(Bytes b, uint64_t o) { return quarnel_bytes::load_f32(b.data() + o); }
inline Vec3 rd_vec3_unchecked(Bytes b, uint64_t o) { return {rd_f32(b, o), rd_f32(b, o + 4), rd_f32(b, o + 8)}; }
inline Vec4 rd_vec4_unchecked(Bytes b, uint64_t o) {
    return {rd_f32(b, o), rd_f32(b, o + 4), rd_f32(b, o + 8), rd_f32(b, o + 12)};
}

// Checked reads: absent when the field does not lie inside the file.
inline std::optional<uint32_t> u32_at(Bytes b, uint64_t o) {
    if (!fits(b, o, 4)) return std::nullopt;
    return rd_u32(b, o);
}
inline std::optional<uint16_t> u16_at(Bytes b, uint64_t o) {
    if (!fits(b, o, 2)) return std::nullopt;
    return rd_u16(b, o);
}
inline std::optional<float> f32_at(Bytes b, uint64_t o) {
    if (!fits(b, o, 4)) return std::nullopt;
    return rd_f32(b, o);
}

// An array reference of the header or of a record: element count, then byte offset.
struct ArrayRef {
    uint32_t count = 0;
    uint32_t offset = 0;
    bool operator==(const ArrayRef&) const = default;
};
// The reference at `at`; {0, 0} when its 8 bytes are not in the file.
inline ArrayRef array_ref(Bytes b, uint64_t at) {
    if (!fits(b, at, 8)) return {};
    return {rd_u32(b, at), rd_u32(b, at + 4)};
}

inline bool has_md20(Bytes b) { return b.size() >= 4 && std::memcmp(b.data(), "MD20", 4) == 0; }

// Byte string to text: UTF-8 with every invalid sequence replaced by U+FFFD.
std::string lossy_utf8(Bytes bytes);

}  // namespace quarnel_m2
