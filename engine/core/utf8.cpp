/*
 * Decodes, checks and encodes UTF-8. The decoder rejects bad sequences through the range allowed
 * for the second byte, and valid() calls it only where its ASCII shortcuts do not apply.
 */
#include "engine/core/utf8.hpp"

#include <cstdint>
#include <cstring>

namespace engine::utf8 {

// `at` must lie inside `bytes`, because the lead byte is read without a check.
Next next(std::string_view bytes, std::size_t at) noexcept {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + at;
    const std::size_t left = bytes.size() - at;
    const unsigned char c = *p;
    if (c < 0x80) return {c, 1, true};
    std::size_t len;
    std::uint32_t lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    char32_t value;
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
        value = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        value = c & 0x0F;
        if (c == 0xE0) lo = 0xA0;  // overlong below U+0800
        if (c == 0xED) hi = 0x9F;  // surrogates U+D800..U+DFFF
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        value = c & 0x07;
        if (c == 0xF0) lo = 0x90;  // overlong below U+10000
        if (c == 0xF4) hi = 0x8F;  // above U+10FFFF
    } else {
        return {0xFFFD, 1, false};  // continuation byte in lead position, C0/C1 overlongs, F5..FF
    }
    if (left < 2 || p[1] < lo || p[1] > hi) return {0xFFFD, 1, false, 1};
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    value = (value << 6) | (p[1] & 0x3F);
    for (std::size_t i = 2; i < len; ++i) {
        // Here `i` equals the number of bytes accepted so far, so E2 82 41 reports an invalid
        // length of 2 and leaves 41 to be read next.
        if (i >= left || (p[i] & 0xC0) != 0x80) return {0xFFFD, 1, false, i};
        value = (value << 6) | (p[i] & 0x3F);
    }
    return {value, len, true, 1};
}

bool valid(std::string_view bytes) noexcept {
    for (std::size_t at = 0; at < bytes.size();) {
        // Runs of ASCII, eight bytes at a time, need no decoding.
        std::uint64_t word = 0;
        if (bytes.size() - at >= sizeof word) {
            std::memcpy(&word, bytes.data() + at, sizeof word);
            // The mask picks the top bit of each of the eight bytes, so the result does not depend
            // on byte order.
            if ((word & 0x8080808080808080ull) == 0) {
                at += sizeof word;
                continue;
            }
        }
        if (static_cast<unsigned char>(bytes[at]) < 0x80) {
            ++at;
            continue;
        }
        const Next n = next(bytes, at);
        if (!n.ok) return false;
        at += n.length;
    }
    return true;
}

std::string encode(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // U+20AC takes this branch: 0x2, 0x02 and 0x2C with their marker bits give E2 82 AC.
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
    return out;
}

}  // namespace engine::utf8
