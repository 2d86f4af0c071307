/*
 * Reads little-endian values from a byte span, either at an absolute offset or at a cursor's
 * moving position. The offset readers test the range first and only then use the unchecked loads.
 * The cursor's numeric reads go through them and advance once a value has come back, so the
 * position never passes the end of the data.
 */
#include "quarnel_bytes/cursor.hpp"

namespace quarnel_bytes {

namespace {
// Subtracts instead of adding, since offset + length could wrap: with 16 bytes, offset 8 and
// length 2^64 - 4 would sum to 4 and seem to fit. The first test keeps the subtraction from going
// below zero.
bool fits(Bytes b, uint64_t offset, uint64_t length) {
    return offset <= b.size() && length <= b.size() - offset;
}
}  // namespace

std::optional<uint8_t> u8_at(Bytes b, uint64_t o) {
    if (!fits(b, o, 1)) return std::nullopt;
    return b[o];
}
std::optional<uint16_t> u16_at(Bytes b, uint64_t o) {
    if (!fits(b, o, 2)) return std::nullopt;
    return load_u16(b.data() + o);
}
std::optional<uint32_t> u32_at(Bytes b, uint64_t o) {
    if (!fits(b, o, 4)) return std::nullopt;
    return load_u32(b.data() + o);
}
std::optional<uint64_t> u64_at(Bytes b, uint64_t o) {
    if (!fits(b, o, 8)) return std::nullopt;
    return load_u64(b.data() + o);
}
std::optional<float> f32_at(Bytes b, uint64_t o) {
    if (!fits(b, o, 4)) return std::nullopt;
    return load_f32(b.data() + o);
}
std::optional<Bytes> slice(Bytes b, uint64_t o, uint64_t n) {
    if (!fits(b, o, n)) return std::nullopt;
    return b.subspan(o, n);
}

bool Cursor::seek(uint64_t position) {
    if (position > data_.size()) return false;
    pos_ = position;
    return true;
}

bool Cursor::skip(uint64_t n) {
    if (n > remaining()) return false;
    pos_ += n;
    return true;
}

std::optional<uint8_t> Cursor::u8() {
    auto v = u8_at(data_, pos_);
    // Tests that a value is present, not that it is nonzero, so reading a zero byte also advances.
    if (v) pos_ += 1;
    return v;
}
std::optional<uint16_t> Cursor::u16() {
    auto v = u16_at(data_, pos_);
    if (v) pos_ += 2;
    return v;
}
std::optional<uint32_t> Cursor::u32() {
    auto v = u32_at(data_, pos_);
    if (v) pos_ += 4;
    return v;
}
std::optional<uint64_t> Cursor::u64() {
    auto v = u64_at(data_, pos_);
    if (v) pos_ += 8;
    return v;
}
std::optional<int8_t> Cursor::i8() {
    auto v = u8();
    if (!v) return std::nullopt;
    // u8 has already advanced; the same bits are now taken as signed, so 0xFF becomes -1.
    return static_cast<int8_t>(*v);
}
std::optional<int16_t> Cursor::i16() {
    auto v = u16();
    if (!v) return std::nullopt;
    return static_cast<int16_t>(*v);
}
std::optional<int32_t> Cursor::i32() {
    auto v = u32();
    if (!v) return std::nullopt;
    return static_cast<int32_t>(*v);
}
std::optional<int64_t> Cursor::i64() {
    auto v = u64();
    if (!v) return std::nullopt;
    return static_cast<int64_t>(*v);
}
std::optional<float> Cursor::f32() {
    auto v = f32_at(data_, pos_);
    if (v) pos_ += 4;
    return v;
}
std::optional<Bytes> Cursor::bytes(uint64_t n) {
    auto v = slice(data_, pos_, n);
    if (v) pos_ += n;
    return v;
}
std::optional<std::array<char, 4>> Cursor::tag() {
    auto v = bytes(4);
    if (!v) return std::nullopt;
    return std::array<char, 4>{char((*v)[0]), char((*v)[1]), char((*v)[2]), char((*v)[3])};
}
std::optional<std::string_view> Cursor::cstring() {
    const auto rest = this->rest();
    const auto* begin = reinterpret_cast<const char*>(rest.data());
    const void* nul = std::memchr(begin, 0, rest.size());
    if (!nul) return std::nullopt;
    const size_t len = static_cast<const char*>(nul) - begin;
    // Steps over the NUL too: "AB" moves the position by 3, and an empty string by 1.
    pos_ += len + 1;
    return std::string_view(begin, len);
}

}  // namespace quarnel_bytes
