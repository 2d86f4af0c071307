// The request counters that scripts raise and the game side takes (pet gives-up, talent wipes,
// tutorial clears): one more call, stopping at the maximum, since a wrap would hand the game side
// none at all after 2^32 calls.
#pragma once

#include <cstdint>
#include <limits>

namespace quarnel_ui::script::counter {

inline void count_up(uint32_t& count) {
    if (count != std::numeric_limits<uint32_t>::max()) ++count;
}

}  // namespace quarnel_ui::script::counter
