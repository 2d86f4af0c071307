// An unsigned 32-bit decimal as the game's texts write one: digits only, with at most one leading
// '+'; a lone sign, any other character or a value past 32 bits is not a number.
#pragma once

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

}  // namespace quarnel_bytes
