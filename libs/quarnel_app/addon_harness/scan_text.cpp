// Character classes and code-point conversions of the source scan.
#include "quarnel_app/addon_harness/scan_text.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace quarnel_app::addon_harness::scan_text {

std::u32string decode(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    // ICU's macros index with int32_t, so the byte length has to fit in one.
    const int32_t length = int32_t(text.size());
    int32_t at = 0;
    while (at < length) {
        UChar32 c = 0;
        // U8_NEXT moves `at` past what it read and makes c negative on ill-formed bytes, so bad
        // input yields U+FFFD and the loop still advances.
        U8_NEXT(bytes, at, length, c);
        out.push_back(c < 0 ? U'\uFFFD' : char32_t(c));
    }
    return out;
}

std::string encode(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        // Surrogates and values above U+10FFFF have no UTF-8 form, so they are replaced before the
        // length is chosen; the result is always well-formed.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = U'\uFFFD';
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // Three bytes carry 4, 6 and 6 bits: U+20AC becomes E2 82 AC.
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

bool is_ident_char(char32_t c) {
    if (c == U'_') return true;
    if (c < 0x80) return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9');
    if (u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC)) return true;
    // Digits and other numbers are not alphabetic, so they are admitted by category; U+00B2, the
    // superscript two, passes here.
    switch (u_charType(UChar32(c))) {
    case U_DECIMAL_DIGIT_NUMBER:
    case U_LETTER_NUMBER:
    case U_OTHER_NUMBER:
        return true;
    default:
        return false;
    }
}

bool is_ident_start(char32_t c) {
    if (c == U'_') return true;
    if (c < 0x80) return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
    // Numbers are left out, unlike in is_ident_char.
    return u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC);
}

bool is_upper(char32_t c) {
    if (c < 0x80) return c >= U'A' && c <= U'Z';
    return u_hasBinaryProperty(UChar32(c), UCHAR_UPPERCASE);
}

bool is_space(char32_t c) { return u_hasBinaryProperty(UChar32(c), UCHAR_WHITE_SPACE); }

bool is_ident(std::u32string_view name) {
    // An ASCII digit is refused in first place only; everything else is left to is_ident_char.
    if (name.empty() || (name.front() >= U'0' && name.front() <= U'9')) return false;
    for (char32_t c : name)
        if (!is_ident_char(c)) return false;
    return true;
}

std::pair<std::u32string_view, size_t> read_word(std::u32string_view text, size_t start) {
    // substr throws when the start lies beyond the end, so such a start gives an empty word and
    // comes back unchanged.
    if (start >= text.size()) return {{}, start};
    size_t end = start;
    while (end < text.size() && is_ident_char(text[end])) ++end;
    return {text.substr(start, end - start), end};
}

std::u32string_view trim_start(std::u32string_view text) {
    size_t from = 0;
    while (from < text.size() && is_space(text[from])) ++from;
    return text.substr(from);
}

std::u32string_view trim_end(std::u32string_view text) {
    size_t to = text.size();
    while (to > 0 && is_space(text[to - 1])) --to;
    return text.substr(0, to);
}

std::u32string_view trim(std::u32string_view text) { return trim_end(trim_start(text)); }

std::string_view trim_start(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const int32_t length = int32_t(text.size());
    int32_t at = 0;
    while (at < length) {
        int32_t next = at;
        UChar32 c = 0;
        U8_NEXT(bytes, next, length, c);
        // Ill-formed bytes count as text and stop the trimming. `at` has not moved yet, so the
        // character that stopped it stays in the result.
        if (c < 0 || !is_space(char32_t(c))) break;
        at = next;
    }
    return text.substr(size_t(at));
}

std::string_view trim_end(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    int32_t at = int32_t(text.size());
    while (at > 0) {
        int32_t before = at;
        UChar32 c = 0;
        // U8_PREV steps back over a whole code point, so a multi-byte space such as U+3000 is
        // removed entirely or not at all.
        U8_PREV(bytes, 0, before, c);
        if (c < 0 || !is_space(char32_t(c))) break;
        at = before;
    }
    return text.substr(0, size_t(at));
}

// The result is a view into the caller's text and copies nothing.
std::string_view trim(std::string_view text) { return trim_end(trim_start(text)); }

}  // namespace quarnel_app::addon_harness::scan_text
