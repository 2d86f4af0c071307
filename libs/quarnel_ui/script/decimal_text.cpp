/*
 * Both readers strip one leading "+" by hand, let std::from_chars parse the rest, and accept it
 * only when parsing stopped at the very end of the text.
 */
#include "quarnel_ui/script/decimal_text.hpp"

#include <charconv>
#include <cstdlib>
#include <string>
#include <system_error>

namespace quarnel_ui::script {

std::optional<double> decimal_text(std::string_view text) {
    // from_chars takes no plus sign; one may stand before the digits, but not before a minus.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // Without this check "+-5" would read as -5.
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (end != text.data() + text.size()) return std::nullopt;
    // from_chars leaves `value` untouched here, so strtod supplies the rounded result: "1e999"
    // gives infinity. The copy adds the terminating zero that a string_view need not have.
    if (error == std::errc::result_out_of_range) return std::strtod(std::string(text).c_str(), nullptr);
    if (error != std::errc{}) return std::nullopt;
    return value;
}

std::optional<uint64_t> unsigned_decimal(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // 18446744073709551616, one past the largest uint64_t, ends here.
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace quarnel_ui::script
