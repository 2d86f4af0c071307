/*
 * Turns raw user input into the upper-case ASCII form that gets hashed, or into an error that
 * names the refused character. NormalizedString::create decodes the input one UTF-8 character at a
 * time, so a refusal can show a whole character such as 'é' rather than a stray byte.
 */
#include "quarnel_srp/normalized_string.hpp"

#include <openssl/crypto.h>

#include <fmt/format.h>

namespace quarnel_srp {

namespace {

// Decodes one UTF-8 character at text[i], advancing i. An ill-formed sequence yields U+FFFD
// (the caller refuses it either way, since only ASCII is allowed).
char32_t next_char(std::string_view text, size_t& i) {
    // The index i must be below text.size() on entry. For C3 A9 the lead gives len 2 and c = 3,
    // and the second byte makes it (3 << 6) | 0x29 = 0xE9, 'é'.
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
    const uint8_t lead = byte(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    size_t len = 0;
    char32_t c = 0;
    char32_t min = 0;
    if ((lead & 0xE0) == 0xC0) len = 2, c = lead & 0x1F, min = 0x80;
    else if ((lead & 0xF0) == 0xE0) len = 3, c = lead & 0x0F, min = 0x800;
    else if ((lead & 0xF8) == 0xF0) len = 4, c = lead & 0x07, min = 0x10000;
    else {
        ++i;
        return 0xFFFD;
    }
    // A sequence cut off by the end of the text is consumed whole, so the loop below never reads
    // past the end.
    if (i + len > text.size()) {
        i = text.size();
        return 0xFFFD;
    }
    for (size_t k = 1; k < len; ++k) {
        const uint8_t b = byte(i + k);
        if ((b & 0xC0) != 0x80) {
            // Stops on the offending byte without consuming it, as it may start a character of its
            // own.
            i += k;
            return 0xFFFD;
        }
        c = (c << 6) | (b & 0x3F);
    }
    i += len;
    // Refuses overlong forms, surrogates and values past Unicode's end. Without the min test, C1
    // 81 would decode to 0x41 and pass as 'A'.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0xFFFD;
    return c;
}

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::string debug_char(char32_t c) {
    std::string out = "'";
    switch (c) {
        case 0: out += "\\0"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\'': out += "\\'"; break;
        case '\\': out += "\\\\"; break;
        default:
            if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) out += fmt::format("\\u{{{:x}}}", static_cast<uint32_t>(c));
            else append_utf8(out, c);
    }
    out += '\'';
    return out;
}

std::string NormalizedStringError::text() const {
    if (kind == Kind::BadLength) return "string must be 1..=16 bytes";
    return "character not allowed: " + debug_char(character);
}

std::expected<NormalizedString, NormalizedStringError> NormalizedString::create(std::string_view text) {
    // The default-constructed error is BadLength. The limit counts bytes, so nine 'é' (18 bytes)
    // fail here, before any character is looked at.
    if (text.empty() || text.size() > kMaxBytes) return std::unexpected(NormalizedStringError{});
    std::string out;
    // Each accepted character adds one byte, so the string never grows past this and no
    // reallocation leaves a partial password behind.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const char32_t c = next_char(text, i);
        if (c < 0x20 || c > 0x7E) {
            // The partial copy is still a plain std::string, which does not wipe itself.
            OPENSSL_cleanse(out.data(), out.size());
            return std::unexpected(NormalizedStringError{NormalizedStringError::Kind::CharacterNotAllowed, c});
        }
        out += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    return NormalizedString(std::move(out));
}

NormalizedString::~NormalizedString() {
    if (!text_.empty()) OPENSSL_cleanse(text_.data(), text_.size());
}

}  // namespace quarnel_srp
