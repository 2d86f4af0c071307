// The body builder of client messages: little-endian fields appended to one buffer reserved up front,
// and the check that keeps texts whole on the server's side.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

#include "quarnel_protocol/error.hpp"
#include "quarnel_protocol/wire.hpp"

namespace quarnel_protocol::messages::body {

using Bytes = std::vector<uint8_t>;
// A body with texts in it: refused when a text would not reach the server whole.
using BodyResult = Result<Bytes>;

class Body {
public:
    explicit Body(size_t reserve = 0) { bytes_.reserve(reserve); }

    Body& u8(uint8_t v) { bytes_.push_back(v); return *this; }
    Body& flag(bool v) { bytes_.push_back(v ? 1 : 0); return *this; }
    Body& u16(uint16_t v) { wire::write_u16_le(bytes_, v); return *this; }
    Body& u32(uint32_t v) { wire::write_u32_le(bytes_, v); return *this; }
    Body& i32(int32_t v) { wire::write_i32_le(bytes_, v); return *this; }
    Body& u64(uint64_t v) { wire::write_u64_le(bytes_, v); return *this; }
    Body& f32(float v) { wire::write_f32_le(bytes_, v); return *this; }
    Body& vec3(const wire::Vector3d& v) { wire::write_vector3d(bytes_, v); return *this; }
    Body& packed_guid(uint64_t guid) { wire::write_packed_guid(guid, bytes_); return *this; }
    // The text's bytes and one NUL; callers check the text first (`texts_ok`).
    Body& text(std::string_view t) { wire::write_cstring(bytes_, t); return *this; }
    Body& zeros(size_t n) { bytes_.insert(bytes_.end(), n, 0); return *this; }
    Body& raw(std::span<const uint8_t> b) { bytes_.insert(bytes_.end(), b.begin(), b.end()); return *this; }

    [[nodiscard]] size_t size() const { return bytes_.size(); }
    Bytes take() { return std::move(bytes_); }

private:
    Bytes bytes_;
};

// A text goes to the server as a C string, so a NUL inside it would end it early and hand what
// follows to the server as the message's next fields (a mail receiver turning into its subject, a
// channel name into its password). Such a text is refused: "{what} contains a NUL byte".
Result<void> text_ok(std::string_view what, std::string_view text);

struct NamedText {
    std::string_view what;
    std::string_view text;
};
// The first refusal among several texts, in order.
Result<void> texts_ok(std::initializer_list<NamedText> texts);

// The summed length of texts written with their NULs.
size_t texts_size(std::initializer_list<std::string_view> texts);

}  // namespace quarnel_protocol::messages::body
