// The debug form of a floating-point number, as diagnostic lines print one: the shortest decimal
// that reads back as the same value, a whole number keeping a ".0" ("12.0"), NaN as "NaN" and the
// infinities as "inf" and "-inf". The display form, as messages print one, is the same digits in
// positional notation, never with an exponent, and a whole number without a point ("12", "0.00001").
// The fixed form has a given number of decimals ("2.50"), NaN and the infinities named as above.
#pragma once

#include <array>
#include <charconv>
#include <cmath>
#include <concepts>
#include <string>
#include <string_view>

namespace quarnel_bytes {

template <std::floating_point F>
std::string debug_float(F value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    std::array<char, 64> buffer{};
    const auto done = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    std::string out(buffer.data(), static_cast<size_t>(done.ptr - buffer.data()));
    if (out.find_first_of(".e") == std::string::npos) out += ".0";
    return out;
}

template <std::floating_point F>
std::string display_float(F value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    // The shortest digits that read back, then written out without an exponent: the largest float
    // is 340282350000000000000000000000000000000, not its exact 3402823466... expansion.
    std::array<char, 64> buffer{};
    const auto done = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific);
    const std::string_view sci(buffer.data(), static_cast<size_t>(done.ptr - buffer.data()));
    const size_t e = sci.find('e');
    std::string_view mantissa = sci.substr(0, e);
    int exponent = 0;
    std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exponent);
    std::string out;
    if (mantissa.front() == '-') {
        out += '-';
        mantissa.remove_prefix(1);
    }
    std::string digits;
    for (char c : mantissa)
        if (c != '.') digits += c;
    const int point = exponent + 1;  // digits before the decimal point
    if (point <= 0) {
        out += "0.";
        out.append(static_cast<size_t>(-point), '0');
        out += digits;
    } else if (static_cast<size_t>(point) >= digits.size()) {
        out += digits;
        out.append(static_cast<size_t>(point) - digits.size(), '0');
    } else {
        out += digits.substr(0, static_cast<size_t>(point));
        out += '.';
        out += digits.substr(static_cast<size_t>(point));
    }
    return out;
}

template <std::floating_point F>
std::string fixed_float(F value, int decimals) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    std::array<char, 400> buffer{};
    const auto done =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, decimals);
    if (done.ec != std::errc{}) return {};
    return std::string(buffer.data(), static_cast<size_t>(done.ptr - buffer.data()));
}

}  // namespace quarnel_bytes
