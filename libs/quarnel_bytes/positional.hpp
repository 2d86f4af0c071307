// The shortest decimal digits that read back as the same floating-point value, written out in
// positional notation: 1e20 as a 1 and twenty zeros, 1e-7 as 0.0000001, never with an exponent.
#pragma once

#include <array>
#include <charconv>
#include <concepts>
#include <string>
#include <string_view>

namespace quarnel_bytes {

// The value's shortest round-trip digits, the point moved and zeros filled in; a non-finite value
// comes back as the standard library spells it ("inf", "-inf", "nan").
template <std::floating_point F>
std::string positional_digits(F value) {
    std::array<char, 64> buffer{};
    const auto done = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific);
    const std::string_view scientific(buffer.data(), static_cast<size_t>(done.ptr - buffer.data()));
    const size_t e_at = scientific.find('e');
    if (e_at == std::string_view::npos) return std::string(scientific);
    std::string out;
    std::string digits;
    for (const char c : scientific.substr(0, e_at)) {
        if (c == '-') out.push_back('-');
        else if (c != '.') digits.push_back(c);
    }
    int exponent = 0;
    const std::string_view exponent_text = scientific.substr(e_at + 1);
    std::from_chars(exponent_text.data() + (exponent_text.front() == '+' ? 1 : 0),
                    exponent_text.data() + exponent_text.size(), exponent);
    // The digits d0 d1 d2 … stand for d0.d1d2… × 10^exponent: the point stands after exponent + 1 digits.
    const long point = long(exponent) + 1;
    const long count = long(digits.size());
    if (point <= 0) {
        out.append("0.").append(size_t(-point), '0').append(digits);
    } else if (point >= count) {
        out.append(digits).append(size_t(point - count), '0');
    } else {
        out.append(digits, 0, size_t(point)).append(".").append(digits, size_t(point), std::string::npos);
    }
    return out;
}

}  // namespace quarnel_bytes
