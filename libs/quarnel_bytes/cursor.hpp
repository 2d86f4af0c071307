// A bounds-checked little-endian reader over a byte span. Every read answers std::nullopt (and
// leaves the position unchanged) when the bytes it needs are not there.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

#include "quarnel_bytes/capped.hpp"

namespace quarnel_bytes {

using Bytes = std::span<const uint8_t>;

// Unchecked loads for code that has already bounded its offsets.
inline uint16_t load_u16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t load_u32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline uint64_t load_u64(const uint8_t* p) { return uint64_t(load_u32(p)) | (uint64_t(load_u32(p + 4)) << 32); }
inline float load_f32(const uint8_t* p) { return std::bit_cast<float>(load_u32(p)); }

// Checked loads at an absolute offset (computed in 64 bits, so offset + width never wraps).
std::optional<uint8_t> u8_at(Bytes b, uint64_t offset);
std::optional<uint16_t> u16_at(Bytes b, uint64_t offset);
std::optional<uint32_t> u32_at(Bytes b, uint64_t offset);
std::optional<uint64_t> u64_at(Bytes b, uint64_t offset);
std::optional<float> f32_at(Bytes b, uint64_t offset);
// The sub-span [offset, offset + length), or nullopt when it does not lie inside b.
std::optional<Bytes> slice(Bytes b, uint64_t offset, uint64_t length);

class Cursor {
public:
    Cursor() = default;
    explicit Cursor(Bytes data) : data_(data) {}

    [[nodiscard]] size_t size() const { return data_.size(); }
    [[nodiscard]] size_t position() const { return pos_; }
    [[nodiscard]] size_t remaining() const { return data_.size() - pos_; }
    [[nodiscard]] bool at_end() const { return pos_ == data_.size(); }
    [[nodiscard]] Bytes data() const { return data_; }
    [[nodiscard]] Bytes rest() const { return data_.subspan(pos_); }

    // Moves to an absolute position; false (position unchanged) past the end.
    bool seek(uint64_t position);
    // Advances by n bytes; false (position unchanged) when fewer remain.
    bool skip(uint64_t n);

    std::optional<uint8_t> u8();
    std::optional<uint16_t> u16();
    std::optional<uint32_t> u32();
    std::optional<uint64_t> u64();
    std::optional<int8_t> i8();
    std::optional<int16_t> i16();
    std::optional<int32_t> i32();
    std::optional<int64_t> i64();
    std::optional<float> f32();
    // The next n bytes as a view.
    std::optional<Bytes> bytes(uint64_t n);
    // A four-byte tag as stored (no reversal).
    std::optional<std::array<char, 4>> tag();
    // A NUL-terminated string (the NUL is consumed, not returned); nullopt without a NUL.
    std::optional<std::string_view> cstring();

    // `capped` against what remains after the position.
    [[nodiscard]] uint64_t capped_count(uint64_t count, uint64_t element_size) const {
        return capped(count, element_size, remaining());
    }

private:
    Bytes data_;
    size_t pos_ = 0;
};

}  // namespace quarnel_bytes
