// Names and paths inside the game files are decoded as UTF-8 with every invalid sequence replaced by
// U+FFFD (each maximal invalid subpart counts once), never rejected.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace quarnel_bytes {

std::string utf8_lossy(std::span<const uint8_t> bytes);

}  // namespace quarnel_bytes
