// Interface file bytes as text. The served game's files are mostly ASCII, some UTF-8 and some in the
// Windows code page of their authors; a file is read as UTF-8 only when all of it is valid, since a
// mix cannot be told apart byte by byte.
#include "quarnel_ui/source.hpp"

#include <array>
#include <cstdint>

#include "engine/core/utf8.hpp"

namespace quarnel_ui::source {

namespace source_detail {

constexpr std::string_view utf8_bom = "\xEF\xBB\xBF";

// Code points of bytes 0x80 to 0x9F in code page 1252; its five unassigned bytes read as U+FFFD.
constexpr std::array<char16_t, 32> windows_1252_high = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,  //
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

void append_utf8_scalar(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

std::string from_windows_1252(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const char byte : bytes) {
        const auto b = uint8_t(byte);
        append_utf8_scalar(text, (b >= 0x80 && b < 0xA0) ? char32_t(windows_1252_high[b - 0x80]) : char32_t(b));
    }
    return text;
}

}  // namespace source_detail

using source_detail::from_windows_1252;
using source_detail::utf8_bom;

std::string decode(std::string bytes) {
    if (bytes.starts_with(utf8_bom)) bytes.erase(0, utf8_bom.size());
    if (engine::utf8::valid(bytes)) return bytes;
    return from_windows_1252(bytes);
}

std::string decode(std::string_view bytes) {
    bytes = strip_bom(bytes);
    if (engine::utf8::valid(bytes)) return std::string(bytes);
    return from_windows_1252(bytes);
}

std::string_view strip_bom(std::string_view bytes) noexcept {
    if (bytes.starts_with(utf8_bom)) bytes.remove_prefix(utf8_bom.size());
    return bytes;
}

std::string_view strip_hashbang(std::string_view text) noexcept {
    if (text.empty() || text.front() != '#') return text;
    const std::size_t line_feed = text.find('\n');
    if (line_feed == std::string_view::npos) return text.substr(text.size());
    return text.substr(line_feed);
}

std::string_view chunk(std::string_view bytes) noexcept { return strip_hashbang(strip_bom(bytes)); }

}  // namespace quarnel_ui::source
