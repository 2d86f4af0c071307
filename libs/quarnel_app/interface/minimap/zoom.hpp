// The minimap's outdoor zoom table, which the arena's minimap shares: the picture's span in map
// chunks (33.333332 yards) by zoom index, a higher index showing less ground.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace quarnel_app::minimap {

inline constexpr std::array<float, 6> kZoomSpan{14.0f, 12.0f, 10.0f, 8.0f, 6.0f, 4.0f};
inline constexpr std::uint8_t kMaxZoom = 5;
inline constexpr float kChunkYards = 33.333332f;

// The picture's radius in yards at a zoom index (clamped to the table).
inline float outdoor_radius_yd(std::uint8_t zoom) {
    return kZoomSpan[std::min<std::size_t>(zoom, kMaxZoom)] * 0.5f * kChunkYards;
}

}  // namespace quarnel_app::minimap
