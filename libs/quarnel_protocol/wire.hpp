// The primitive readers every server-message reader is built from, the packed-GUID forms, the
// capacity hint for wire-counted lists, and the written forms of client message bodies.
//
// A reader that fails moves its cursor to the end of the body: the bytes that were left count as
// consumed, so every later read on the same cursor fails the same way.
#pragma once

#include <concepts>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quarnel_protocol/io_error.hpp"

namespace quarnel_protocol::wire {

using ReadError = IoError;
template <class T>
using ReadResult = std::expected<T, ReadError>;

// The unread bytes of one message body (not owned).
class ReadCursor {
public:
    ReadCursor() = default;
    explicit ReadCursor(std::span<const uint8_t> body) : data_(body) {}

    [[nodiscard]] size_t remaining() const { return data_.size() - pos_; }
    [[nodiscard]] bool at_end() const { return pos_ == data_.size(); }
    [[nodiscard]] std::span<const uint8_t> rest() const { return data_.subspan(pos_); }

    // The next n bytes, or the read error with the cursor at the end.
    ReadResult<std::span<const uint8_t>> take(size_t n);

private:
    std::span<const uint8_t> data_;
    size_t pos_ = 0;
};

struct Vector3d {
    float x = 0;
    float y = 0;
    float z = 0;

    // All 12 bytes or nothing: never a partial position.
    static ReadResult<Vector3d> read(ReadCursor& c);
    bool operator==(const Vector3d&) const = default;
};

ReadResult<uint8_t> read_u8(ReadCursor& c);
ReadResult<uint16_t> read_u16_le(ReadCursor& c);
ReadResult<uint32_t> read_u32_le(ReadCursor& c);
ReadResult<int32_t> read_i32_le(ReadCursor& c);
ReadResult<uint64_t> read_u64_le(ReadCursor& c);
ReadResult<float> read_f32_le(ReadCursor& c);
// Bytes up to the first zero byte (consumed too), decoded as UTF-8 with ill-formed sequences
// replaced; no terminator before the end is the read error.
ReadResult<std::string> read_cstring(ReadCursor& c);
// A mask byte, then the GUID's bytes whose mask bits are set, in increasing order.
ReadResult<uint64_t> read_packed_guid(ReadCursor& c);

void write_packed_guid(uint64_t guid, std::vector<uint8_t>& out);

// Reservation size for a list whose count came from the wire: never more than `cap`, so a hostile
// count cannot force a large allocation. The reader still reads `count` elements.
template <std::unsigned_integral Count>
constexpr size_t capacity_hint(Count count, size_t cap) {
    return static_cast<uint64_t>(count) < cap ? static_cast<size_t>(count) : cap;
}

// Replaces every maximal ill-formed subpart with U+FFFD (the Unicode Standard's recommended
// practice); well-formed text passes through unchanged.
std::string utf8_lossy(std::span<const uint8_t> bytes);

// Written forms of client message bodies: little-endian integers and floats, texts as their bytes
// and one zero byte.
void write_u8(std::vector<uint8_t>& out, uint8_t v);
void write_u16_le(std::vector<uint8_t>& out, uint16_t v);
void write_u32_le(std::vector<uint8_t>& out, uint32_t v);
void write_i32_le(std::vector<uint8_t>& out, int32_t v);
void write_u64_le(std::vector<uint8_t>& out, uint64_t v);
void write_f32_le(std::vector<uint8_t>& out, float v);
void write_vector3d(std::vector<uint8_t>& out, const Vector3d& v);
void write_cstring(std::vector<uint8_t>& out, std::string_view text);

}  // namespace quarnel_protocol::wire
