// A reader over one message body that remembers its first failure: every read after a short one
// yields zero and the cursor stays at the end of the body, so a reader takes its fields in wire order
// and checks `ok()` once (and in every loop driven by a wire count).
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <expected>
#include <string>
#include <type_traits>

#include "quarnel_protocol/messages/parse_error.hpp"
#include "quarnel_protocol/wire.hpp"

namespace quarnel_protocol::messages {

class BodyReader {
public:
    explicit BodyReader(wire::ReadCursor& c) : c_(c) {}

    [[nodiscard]] bool ok() const { return ok_; }
    [[nodiscard]] size_t remaining() const { return c_.remaining(); }
    [[nodiscard]] bool at_end() const { return c_.at_end(); }
    wire::ReadCursor& cursor() { return c_; }

    uint8_t u8() { return uint8_t(le(1)); }
    uint16_t u16() { return uint16_t(le(2)); }
    uint32_t u32() { return uint32_t(le(4)); }
    uint64_t u64() { return le(8); }
    int32_t i32() { return int32_t(u32()); }
    float f32() { return std::bit_cast<float>(u32()); }
    bool boolean() { return u8() != 0; }
    wire::Vector3d vec3() {
        auto b = take(12);
        if (b.empty()) return {};
        return {load_f32(b.data()), load_f32(b.data() + 4), load_f32(b.data() + 8)};
    }
    void skip(size_t n) { (void)take(n); }
    uint64_t packed_guid() {
        if (!ok_) return 0;
        auto g = wire::read_packed_guid(c_);
        if (!g) {
            ok_ = false;
            return 0;
        }
        return *g;
    }
    std::string cstring() {
        if (!ok_) return {};
        auto s = wire::read_cstring(c_);
        if (!s) {
            ok_ = false;
            return {};
        }
        return std::move(*s);
    }
    // `n` bytes of text: the part before the first NUL (all of it when there is none), decoded
    // leniently. The cursor moves past all `n` bytes.
    std::string text_of(size_t n) {
        auto b = take(n);
        size_t len = 0;
        while (len < b.size() && b[len] != 0) ++len;
        return wire::utf8_lossy(b.first(len));
    }
    // Marks the body as short (a reader's own length check failed); the cursor goes to the end.
    void fail() {
        ok_ = false;
        (void)c_.take(c_.remaining() + 1);
    }

private:
    std::span<const uint8_t> take(size_t n) {
        if (!ok_) return {};
        auto b = c_.take(n);
        if (!b) {
            ok_ = false;
            return {};
        }
        return *b;
    }
    uint64_t le(size_t n) {
        auto b = take(n);
        uint64_t v = 0;
        for (size_t i = b.size(); i-- > 0;) v = (v << 8) | b[i];
        return v;
    }
    static float load_f32(const uint8_t* p) {
        uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        return std::bit_cast<float>(v);
    }

    wire::ReadCursor& c_;
    bool ok_ = true;
};

// The record when every read succeeded, else the short-read error.
template <class T>
std::expected<std::decay_t<T>, ParseError> finish(BodyReader& in, T&& record) {
    if (!in.ok()) return std::unexpected(ParseError::eof());
    return std::forward<T>(record);
}
// A content fault: the cursor goes to the end and the record is dropped.
inline std::unexpected<ParseError> refuse(BodyReader& in, std::string text) {
    in.fail();
    return std::unexpected(ParseError::invalid(std::move(text)));
}

// Room to reserve for `count` wire elements of at least `min_wire` bytes each: the list's
// `capacity_hint`, and no more than the bytes left could hold, so that a hostile count reserves
// nothing it cannot fill.
inline size_t reserve_hint(uint64_t count, size_t cap, size_t remaining, size_t min_wire) {
    const size_t n = wire::capacity_hint(count, cap);
    const size_t fit = min_wire == 0 ? n : remaining / min_wire;
    return n < fit ? n : fit;
}

}  // namespace quarnel_protocol::messages
