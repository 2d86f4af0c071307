// SHA-1 over the concatenation of several byte spans, the one hashing shape the logon uses.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>

namespace quarnel_srp {

using Digest = std::array<uint8_t, 20>;

// SHA-1 of parts[0] ‖ parts[1] ‖ … in list order.
Digest sha1(std::initializer_list<std::span<const uint8_t>> parts);

}  // namespace quarnel_srp
