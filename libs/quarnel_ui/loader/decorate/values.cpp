#include "quarnel_ui/loader/decorate/values.hpp"

#include <charconv>
#include <cstdlib>
#include <string>
#include <system_error>

namespace quarnel_ui::loader::decor {

namespace {

constexpr bool is_blank(char c) noexcept {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// from_chars takes a minus sign but no plus; one plus may stand in front of the value, but not a
// second sign after it.
std::optional<std::string_view> without_plus(std::string_view text) {
    if (!text.starts_with('+')) return text;
    text.remove_prefix(1);
    if (text.starts_with('+') || text.starts_with('-')) return std::nullopt;
    return text;
}

}  // namespace

std::optional<int64_t> parse_integer(std::string_view text) {
    const auto body = without_plus(text);
    if (!body || body->empty()) return std::nullopt;
    int64_t value = 0;
    const char* end = body->data() + body->size();
    const auto [at, ec] = std::from_chars(body->data(), end, value, 10);
    if (ec != std::errc() || at != end) return std::nullopt;
    return value;
}

std::optional<float> parse_number(std::string_view text) {
    const auto body = without_plus(text);
    if (!body || body->empty()) return std::nullopt;
    // from_chars also reads "nan(chars)"; only the bare word is a number here.
    if (body->find('(') != std::string_view::npos) return std::nullopt;
    float value = 0;
    const char* end = body->data() + body->size();
    const auto [at, ec] = std::from_chars(body->data(), end, value, std::chars_format::general);
    if (at != end) return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        // The value had the right form but no finite float holds it: round as C does (an
        // infinity or a zero of the right sign).
        return std::strtof(std::string(*body).c_str(), nullptr);
    }
    if (ec != std::errc()) return std::nullopt;
    return value;
}

std::optional<float> parse_trimmed_number(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    return parse_number(text);
}

std::optional<float> trimmed_number_attr(const framexml::Element& element, std::string_view name) {
    const auto value = element.attr(name);
    if (!value) return std::nullopt;
    return parse_trimmed_number(*value);
}

}  // namespace quarnel_ui::loader::decor
