// The one guard every reader of a game format uses before an allocation whose size a file claims:
// a claimed count is bounded by what the bytes that really remain could hold.
#pragma once

#include <algorithm>
#include <cstdint>

namespace quarnel_bytes {

// min(count, bytes_left / element_size); an element size of 0 counts as 1.
constexpr uint64_t capped(uint64_t count, uint64_t element_size, uint64_t bytes_left) {
    const uint64_t size = element_size == 0 ? 1 : element_size;
    return std::min(count, bytes_left / size);
}

}  // namespace quarnel_bytes
