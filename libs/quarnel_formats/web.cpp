/*
 * Builds the encoded name byte by byte, so a multi-byte UTF-8 character becomes several escapes.
 */
#include "quarnel_formats/web.hpp"

namespace quarnel_formats::web {

namespace {
bool kept(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
        case '-': case '_': case '.': case '!': case '~': case '*': case '\'': case '(': case ')': return true;
        default: return false;
    }
}
}  // namespace

std::string encode_name(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        // Where char is signed, a byte such as 0xC3 would be negative and the shift would give a
        // bad table index; unsigned, it gives 12 and 3, hence "%C3".
        const auto c = static_cast<unsigned char>(ch);
        if (kept(c)) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        }
    }
    return out;
}

}  // namespace quarnel_formats::web
