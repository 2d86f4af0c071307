#include "quarnel_m2/types.hpp"

namespace quarnel_m2 {

std::string lossy_utf8(Bytes in) {
    std::string out;
    out.reserve(in.size());
    static constexpr char replacement[] = "\xEF\xBF\xBD";
    size_t i = 0;
    while (i < in.size()) {
        const uint8_t c = in[i];
        if (c < 0x80) {
            out.push_back(char(c));
            ++i;
            continue;
        }
        size_t len = 0;
        uint32_t cp = 0;
        if (c >= 0xC2 && c <= 0xDF) { len = 2; cp = c & 0x1F; }
        else if (c >= 0xE0 && c <= 0xEF) { len = 3; cp = c & 0x0F; }
        else if (c >= 0xF0 && c <= 0xF4) { len = 4; cp = c & 0x07; }
        if (len == 0) {
            out += replacement;
            ++i;
            continue;
        }
        // Take the longest valid prefix; a broken sequence becomes one replacement character.
        size_t j = 1;
        bool ok = true;
        for (; j < len; ++j) {
            if (i + j >= in.size() || (in[i + j] & 0xC0) != 0x80) { ok = false; break; }
            const uint8_t d = in[i + j];
            if (j == 1) {
                if (c == 0xE0 && d < 0xA0) { ok = false; break; }
                if (c == 0xED && d > 0x9F) { ok = false; break; }
                if (c == 0xF0 && d < 0x90) { ok = false; break; }
                if (c == 0xF4 && d > 0x8F) { ok = false; break; }
            }
            cp = (cp << 6) | (d & 0x3F);
        }
        if (!ok) {
            out += replacement;
            i += j;
            continue;
        }
        out.append(reinterpret_cast<const char*>(in.data() + i), len);
        i += len;
    }
    return out;
}

}  // namespace quarnel_m2
