/*
 * Reads and writes the little-endian fields of the protocol's messages. Every read goes through
 * the cursor's take, which checks the length and advances, and hands back an error value when the
 * data runs short. Numbers are assembled byte by byte, so the result does not depend on the host's
 * byte order. The writers append to a vector and mirror the readers.
 */
#include "quarnel_protocol/wire.hpp"

#include "quarnel_bytes/utf8_lossy.hpp"

#include <bit>

namespace quarnel_protocol::wire {

namespace {

// Goes from the last byte down, so the first ends up lowest: 34 12 gives 0x1234. The span may hold
// at most eight bytes.
uint64_t load_le(std::span<const uint8_t> b) {
    uint64_t v = 0;
    for (size_t i = b.size(); i-- > 0;) v = (v << 8) | b[i];
    return v;
}

template <class T>
ReadResult<T> read_le(ReadCursor& c) {
    auto b = c.take(sizeof(T));
    if (!b) return std::unexpected(b.error());
    return static_cast<T>(load_le(*b));
}

// Lowest byte first: 0x1234 with width 2 appends 34 12.
void append_le(std::vector<uint8_t>& out, uint64_t v, size_t width) {
    for (size_t i = 0; i < width; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

}  // namespace

ReadResult<std::span<const uint8_t>> ReadCursor::take(size_t n) {
    if (n > remaining()) {
        // A failed read uses up the rest, so a later read of one byte or more fails too instead of
        // resuming in the middle of a field.
        pos_ = data_.size();
        return std::unexpected(ReadError::eof());
    }
    auto out = data_.subspan(pos_, n);
    pos_ += n;
    return out;
}

ReadResult<uint8_t> read_u8(ReadCursor& c) { return read_le<uint8_t>(c); }
ReadResult<uint16_t> read_u16_le(ReadCursor& c) { return read_le<uint16_t>(c); }
ReadResult<uint32_t> read_u32_le(ReadCursor& c) { return read_le<uint32_t>(c); }
ReadResult<int32_t> read_i32_le(ReadCursor& c) {
    auto v = read_le<uint32_t>(c);
    if (!v) return std::unexpected(v.error());
    return static_cast<int32_t>(*v);
}
ReadResult<uint64_t> read_u64_le(ReadCursor& c) { return read_le<uint64_t>(c); }
ReadResult<float> read_f32_le(ReadCursor& c) {
    auto v = read_le<uint32_t>(c);
    if (!v) return std::unexpected(v.error());
    return std::bit_cast<float>(*v);
}

ReadResult<Vector3d> Vector3d::read(ReadCursor& c) {
    // Taken as one piece: with fewer than 12 bytes left no partial vector comes out.
    auto b = c.take(12);
    if (!b) return std::unexpected(b.error());
    return Vector3d{std::bit_cast<float>(uint32_t(load_le(b->subspan(0, 4)))),
                    std::bit_cast<float>(uint32_t(load_le(b->subspan(4, 4)))),
                    std::bit_cast<float>(uint32_t(load_le(b->subspan(8, 4))))};
}

ReadResult<std::string> read_cstring(ReadCursor& c) {
    const auto rest = c.rest();
    size_t len = 0;
    while (len < rest.size() && rest[len] != 0) ++len;
    if (len == rest.size()) {
        c.take(rest.size() + 1);  // moves to the end and fails
        return std::unexpected(ReadError::eof());
    }
    // Cannot fail, since the zero was found inside the rest. It is consumed with the text but left
    // out of the result.
    auto bytes = *c.take(len + 1);
    return utf8_lossy(bytes.first(len));
}

// The mask has one bit for each byte of the id, and only the bytes whose bit is set follow. Mask
// 05 with bytes 34 12 fills bytes 0 and 2 and gives 0x120034.
ReadResult<uint64_t> read_packed_guid(ReadCursor& c) {
    auto mask = read_u8(c);
    if (!mask) return std::unexpected(mask.error());
    auto bytes = c.take(size_t(std::popcount(*mask)));
    if (!bytes) return std::unexpected(bytes.error());
    uint64_t guid = 0;
    size_t k = 0;
    for (int n = 0; n < 8; ++n)
        if (*mask & (1u << n)) guid |= uint64_t((*bytes)[k++]) << (8 * n);
    return guid;
}

// Zero bytes are left out and their mask bits stay clear, so an id of 0 is written as the single
// byte 00 and the longest form takes nine bytes.
void write_packed_guid(uint64_t guid, std::vector<uint8_t>& out) {
    uint8_t mask = 0;
    uint8_t value[8];
    size_t count = 0;
    for (int n = 0; n < 8; ++n) {
        const uint8_t b = uint8_t(guid >> (8 * n));
        if (b != 0) {
            mask |= uint8_t(1u << n);
            value[count++] = b;
        }
    }
    out.reserve(out.size() + 1 + count);
    out.push_back(mask);
    out.insert(out.end(), value, value + count);
}

std::string utf8_lossy(std::span<const uint8_t> bytes) {
    return quarnel_bytes::utf8_lossy(bytes);
}

void write_u8(std::vector<uint8_t>& out, uint8_t v) { out.push_back(v); }
void write_u16_le(std::vector<uint8_t>& out, uint16_t v) { append_le(out, v, 2); }
void write_u32_le(std::vector<uint8_t>& out, uint32_t v) { append_le(out, v, 4); }
void write_i32_le(std::vector<uint8_t>& out, int32_t v) { append_le(out, uint32_t(v), 4); }
void write_u64_le(std::vector<uint8_t>& out, uint64_t v) { append_le(out, v, 8); }
void write_f32_le(std::vector<uint8_t>& out, float v) { append_le(out, std::bit_cast<uint32_t>(v), 4); }
void write_vector3d(std::vector<uint8_t>& out, const Vector3d& v) {
    write_f32_le(out, v.x);
    write_f32_le(out, v.y);
    write_f32_le(out, v.z);
}
// The text should hold no zero byte, as read_cstring would stop there.
void write_cstring(std::vector<uint8_t>& out, std::string_view text) {
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

}  // namespace quarnel_protocol::wire
