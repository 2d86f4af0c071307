// What the readers of one WMO group file share: the parsed group, and the flags that mark it outdoor.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "quarnel_wmo/wmo.hpp"

namespace quarnel_formats::models::wmo::group::detail {

inline constexpr uint32_t kOutdoorFlags = 0x08 | 0x40;

// The group a group file holds, or nothing when it holds none or does not parse.
std::optional<quarnel_wmo::WmoGroup> parse_group(std::span<const uint8_t> bytes);

}  // namespace quarnel_formats::models::wmo::group::detail
