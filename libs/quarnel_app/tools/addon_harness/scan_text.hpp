// Code-point text for the source scan and the report analysis: the character classes the scan's
// rules name (identifier characters, uppercase initials, white space) and the conversions between
// UTF-8 and arrays of code points, so that positions and look-behind count characters, not bytes.
// Defined at the head of scan.cpp.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace quarnel_app::addon_harness::scan_text {

// An invalid UTF-8 sequence becomes U+FFFD.
std::u32string decode(std::string_view text);
std::string encode(std::u32string_view text);

// A Unicode alphabetic character (the Alphabetic property), a numeric one (general category N) or "_".
bool is_ident_char(char32_t c);
// An identifier start for the first pass: alphabetic or "_"; digits never start a word.
bool is_ident_start(char32_t c);
// The Uppercase property ("A" to "Z" and every other character Unicode marks uppercase).
bool is_upper(char32_t c);
// The White_Space property.
bool is_space(char32_t c);

bool is_ident(std::u32string_view name);
// The maximal run of identifier characters beginning at `start` and the index just past it.
std::pair<std::u32string_view, size_t> read_word(std::u32string_view text, size_t start);

std::u32string_view trim(std::u32string_view text);
std::u32string_view trim_start(std::u32string_view text);
std::u32string_view trim_end(std::u32string_view text);
// The same over UTF-8 text, trimming whole characters.
std::string_view trim(std::string_view text);
std::string_view trim_end(std::string_view text);
std::string_view trim_start(std::string_view text);

}  // namespace quarnel_app::addon_harness::scan_text
