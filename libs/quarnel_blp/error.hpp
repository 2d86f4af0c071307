// The error value of the BLP texture reader, one kind per way a texture file can be unreadable.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quarnel_blp {

// The largest side a texture may claim: 8192 × 8192 RGBA8 is the most any file can make us allocate.
inline constexpr uint32_t kMaxSide = 8192;

enum class ErrorKind : uint8_t { BadMagic, Truncated, UnknownCompression, ShortColorMap, MipOutOfBounds, TooLarge };

struct Error {
    ErrorKind kind = ErrorKind::BadMagic;
    // Truncated: "raw1 indices" or "raw3 pixels".
    std::string_view what;
    // UnknownCompression: the byte; MipOutOfBounds: the level; TooLarge: width and height.
    uint32_t first = 0;
    uint32_t second = 0;

    static Error bad_magic() { return {ErrorKind::BadMagic, {}, 0, 0}; }
    static Error truncated(std::string_view what) { return {ErrorKind::Truncated, what, 0, 0}; }
    static Error unknown_compression(uint8_t c) { return {ErrorKind::UnknownCompression, {}, c, 0}; }
    static Error short_color_map() { return {ErrorKind::ShortColorMap, {}, 0, 0}; }
    static Error mip_out_of_bounds(uint32_t level) { return {ErrorKind::MipOutOfBounds, {}, level, 0}; }
    static Error too_large(uint32_t w, uint32_t h) { return {ErrorKind::TooLarge, {}, w, h}; }

    [[nodiscard]] std::string message() const;
    bool operator==(const Error&) const = default;
};

}  // namespace quarnel_blp
