/*
 * Turns manifest text into ordered lists of directives and file entries, then answers questions
 * from those lists without going back to the text. Toc::parse cuts the text into lines, trims each
 * one and files it under one of the two lists. Single-valued queries go through Toc::last, so a
 * later line overrides an earlier one with the same key, while list-valued queries gather pieces
 * from every matching line through append_split_value. Trimming and number reading rest on the
 * detail helpers, which work on views and copy nothing. Parsing stores its own strings, so a Toc
 * outlives the text it was read from.
 */
#include "quarnel_ui/toc.hpp"

#include <charconv>
#include <cstddef>
#include <system_error>

namespace quarnel_ui::toc {

namespace detail {

constexpr bool is_ascii_white_space(unsigned char c) noexcept { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

// The length of the white space character that begins at `at`, or 0. Besides ASCII white space the
// Unicode White_Space set holds U+0085, U+00A0, U+1680, U+2000-U+200A, U+2028, U+2029, U+202F,
// U+205F and U+3000, each matched by its exact UTF-8 bytes.
std::size_t toc_white_space_at(std::string_view text, std::size_t at) noexcept {
    // `at` must not be past the end, or this unsigned subtraction wraps and the reads below leave
    // the text.
    const std::size_t left = text.size() - at;
    // Plain char may be signed, in which case a byte such as 0xC2 would be negative and never
    // equal the constants below.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    if (left == 0) return 0;
    if (is_ascii_white_space(byte(0))) return 1;
    if (left >= 2 && byte(0) == 0xC2 && (byte(1) == 0x85 || byte(1) == 0xA0)) return 2;
    if (left < 3) return 0;
    const unsigned char a = byte(0), b = byte(1), c = byte(2);
    if (a == 0xE1 && b == 0x9A && c == 0x80) return 3;                                    // U+1680
    if (a == 0xE2 && b == 0x80 && ((c >= 0x80 && c <= 0x8A) || c == 0xA8 || c == 0xA9 || c == 0xAF)) return 3;
    if (a == 0xE2 && b == 0x81 && c == 0x9F) return 3;                                    // U+205F
    if (a == 0xE3 && b == 0x80 && c == 0x80) return 3;                                    // U+3000
    return 0;
}

// The length of the white space character that ends just before `end`, or 0.
std::size_t toc_white_space_before(std::string_view text, std::size_t end) noexcept {
    // Tries each possible length and accepts it only if the character found fills the gap to `end`
    // exactly. For text ending in C2 A0, length 1 sees a lone A0 and finds nothing, then length 2
    // matches.
    for (std::size_t len = 1; len <= 3 && len <= end; ++len)
        if (toc_white_space_at(text.substr(0, end), end - len) == len) return len;
    return 0;
}

// The leading ASCII digits of `text` as a 32-bit number; none when there are no digits or they
// do not fit.
std::optional<std::uint32_t> toc_leading_number(std::string_view text, const char** stop) noexcept {
    std::uint32_t n = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), n, 10);
    // Where the digits end is known even when they overflow.
    *stop = r.ptr;
    // Having no digits and overflowing both end here; a caller can tell them apart only by whether
    // *stop has moved from the start.
    if (r.ec != std::errc()) return std::nullopt;
    return n;
}

}  // namespace detail

// The result is a view into the caller's text, so it lives no longer than that text does.
std::string_view trim(std::string_view text) noexcept {
    while (const std::size_t n = detail::toc_white_space_at(text, 0)) text.remove_prefix(n);
    while (const std::size_t n = detail::toc_white_space_before(text, text.size())) text.remove_suffix(n);
    return text;
}

std::size_t white_space_at(std::string_view text, std::size_t at) noexcept {
    return at < text.size() ? detail::toc_white_space_at(text, at) : 0;
}

void append_split_value(std::string_view value, std::vector<std::string>& out) {
    std::size_t start = 0;
    // "A, B" gives "A", then an empty piece between comma and blank that is dropped, then "B".
    // Since the last piece sets start to size + 1, the loop ends even though start may equal the
    // size.
    while (start <= value.size()) {
        std::size_t end = value.find_first_of(", ", start);
        if (end == std::string_view::npos) end = value.size();
        const std::string_view piece = trim(value.substr(start, end - start));
        if (!piece.empty()) out.emplace_back(piece);
        start = end + 1;
    }
}

Toc Toc::parse(std::string_view text) {
    // Left in place, the mark would become part of the first line and hide its leading "##" or
    // corrupt its file name.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());

    Toc toc;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // The start moves on before the line is looked at, so the `continue` statements below
        // cannot stall the loop.
        start = end == std::string_view::npos ? text.size() : end + 1;

        // Trimming also takes the carriage return of a CR LF line end.
        line = trim(line);
        if (line.empty()) continue;
        if (line.starts_with("##")) {
            line.remove_prefix(2);
            // Only the first colon separates, so "## Notes: a: b" has the key "Notes" and the
            // value "a: b". An empty value is kept; an empty key is not.
            const std::size_t colon = line.find(':');
            if (colon == std::string_view::npos) continue;
            const std::string_view key = trim(line.substr(0, colon));
            if (key.empty()) continue;
            toc.directives_.push_back({std::string(key), std::string(trim(line.substr(colon + 1)))});
        } else if (!line.starts_with('#')) {
            toc.files_.emplace_back(line);
        }
    }
    return toc;
}

// The pointer refers into directives_ and is valid only while that list stays unchanged.
const Directive* Toc::last(std::string_view key) const {
    for (auto it = directives_.rbegin(); it != directives_.rend(); ++it)
        if (equals_ci(it->key, key)) return &*it;
    return nullptr;
}

// The view borrows from this Toc, so it must not be kept after the Toc is gone.
std::optional<std::string_view> Toc::directive(std::string_view key) const {
    const Directive* d = last(key);
    if (!d) return std::nullopt;
    return std::string_view(d->value);
}

std::vector<std::string> Toc::list(std::string_view key) const {
    return list_where([key](std::string_view k) { return equals_ci(k, key); });
}

std::vector<std::string> Toc::dependencies() const {
    return list_where([](std::string_view k) { return starts_with_ci(k, "RequiredDep") || starts_with_ci(k, "Dep"); });
}

std::vector<std::string> Toc::optional_dependencies() const {
    return list_where([](std::string_view k) { return starts_with_ci(k, "OptionalDep"); });
}

bool Toc::load_on_demand() const {
    const Directive* d = last("LoadOnDemand");
    return d && trim(d->value) == "1";
}

std::uint32_t Toc::interface_version() const {
    const Directive* d = last("Interface");
    if (!d) return 0;
    const std::string_view value = trim(d->value);
    const char* stop = nullptr;
    // Text after the digits is ignored here: "11200, 11300" gives 11200, whereas
    // interface_versions gives both.
    return detail::toc_leading_number(value, &stop).value_or(0);
}

std::vector<std::uint32_t> Toc::interface_versions() const {
    std::vector<std::uint32_t> out;
    const Directive* d = last("Interface");
    if (!d) return out;
    const std::string_view value = d->value;
    std::size_t start = 0;
    while (start <= value.size()) {
        std::size_t end = value.find(',', start);
        if (end == std::string_view::npos) end = value.size();
        std::string_view piece = trim(value.substr(start, end - start));
        start = end + 1;
        if (piece.starts_with('+')) piece.remove_prefix(1);
        // from_chars takes no sign of its own, so "++1" and "+-1" are refused here.
        if (piece.empty() || piece.front() < '0' || piece.front() > '9') continue;
        const char* stop = nullptr;
        const auto n = detail::toc_leading_number(piece, &stop);
        // The digits must reach the end of the piece, so "11200x" is dropped instead of being cut
        // to 11200.
        if (n && stop == piece.data() + piece.size()) out.push_back(*n);
    }
    return out;
}

bool Toc::default_state() const {
    const Directive* d = last("DefaultState");
    // A missing directive, or any value other than "disabled", means enabled.
    return !(d && equals_ci(trim(d->value), "disabled"));
}

}  // namespace quarnel_ui::toc
