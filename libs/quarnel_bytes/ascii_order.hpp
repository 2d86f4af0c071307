// The order of names the game sorts without regard to case (roster and who columns): bytes compared
// unsigned with A–Z folded to a–z, every other byte, non-ASCII included, as it is.
#pragma once

#include <algorithm>
#include <compare>
#include <cstddef>
#include <string_view>

#include "quarnel_bytes/ascii_case.hpp"

namespace quarnel_bytes {

// A proper prefix comes first.
[[nodiscard]] constexpr std::weak_ordering ascii_compare_ci(std::string_view a, std::string_view b) noexcept {
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        const auto x = static_cast<unsigned char>(ascii_lower(a[i]));
        const auto y = static_cast<unsigned char>(ascii_lower(b[i]));
        if (x != y) return x < y ? std::weak_ordering::less : std::weak_ordering::greater;
    }
    return a.size() <=> b.size();
}

}  // namespace quarnel_bytes
