// An unsigned 32-bit decimal as the game's texts write one: digits only, with at most one leading
// '+'; a lone sign, any other character or a value past 32 bits is not a number. A decimal float
// reads the same way: one optional sign, either '+' or '-', then digits with a point and an
// exponent, or "inf", "infinity" or "nan" in any case; nothing may stand before or after it.
#pragma once

#include <concepts>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>

namespace quarnel_bytes {

[[nodiscard]] inline std::optional<uint32_t> decimal_u32(std::string_view text) noexcept {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    uint32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, 10);
    if (ec != std::errc{} || ptr != end) return std::nullopt;
    return value;
}

template <std::floating_point F>
[[nodiscard]] std::optional<F> decimal_float(std::string_view text) noexcept {
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.starts_with('-')) return std::nullopt;  // one sign at most
    }
    if (text.empty()) return std::nullopt;
    F value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc{} || ptr != end) return std::nullopt;
    return value;
}

}  // namespace quarnel_bytes
