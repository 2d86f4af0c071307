/*
 * Decodes in one pass: each step copies a whole valid sequence or writes one replacement
 * character, then moves on by at least one byte, so the loop ends on any input.
 */
#include "quarnel_bytes/utf8_lossy.hpp"

namespace quarnel_bytes {

std::string utf8_lossy(std::span<const uint8_t> b) {
    std::string out;
    out.reserve(b.size());
    const size_t n = b.size();
    size_t i = 0;
    while (i < n) {
        const uint8_t c = b[i];
        if (c < 0x80) {
            out.push_back(char(c));
            ++i;
            continue;
        }
        // Zero stays for bytes that can't start a sequence: 0x80 to 0xC1 and 0xF5 to 0xFF.
        size_t need = 0;
        uint8_t lo = 0x80, hi = 0xBF;  // range of the first continuation byte
        if (c >= 0xC2 && c <= 0xDF) {
            need = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            need = 2;
            // The narrowed ranges shut out overlong forms (after E0 and F0), surrogates (after ED)
            // and code points above U+10FFFF (after F4).
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            need = 3;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;
        }
        if (need == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        size_t k = 1;
        for (; k <= need; ++k) {
            if (i + k >= n) break;
            const uint8_t d = b[i + k];
            const uint8_t l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
            if (d < l || d > h) break;
        }
        if (k > need) {
            out.append(reinterpret_cast<const char*>(b.data() + i), need + 1);
            i += need + 1;
        } else {
            // Here k counts the lead byte and the continuations that fitted: E2 82 41 gives one
            // replacement for two bytes, and 41 is then read afresh as "A".
            out += "\xEF\xBF\xBD";
            i += k;
        }
    }
    return out;
}

}  // namespace quarnel_bytes
