// Snapping of a chunk's outer vertices to the global grid of eighth-chunks, shared by the terrain
// mesh and the terrain liquids so that neighbouring chunks (and liquid over terrain) meet on
// bit-identical positions whatever rounding error their header positions carry.
#pragma once

#include <cmath>
#include <cstdint>

namespace quarnel_formats::terrain {

inline constexpr double kGridOrigin64 = 51200.0 / 3.0;  // 17066.666666666668
inline constexpr double kUnit64 = 25.0 / 6.0;           // 4.166666666666667, an eighth of a chunk
inline constexpr float kUnit = 4.1666665f;              // 0x40855555
inline constexpr float kHalfUnit = 2.0833333f;          // 0x40055555

// G - round((G - (p - steps * u)) / U) * U, the inner subtraction in single precision.
inline float snap_to_grid(float p, uint32_t steps) {
    const float q = p - float(steps) * kUnit;
    const double n = std::round((kGridOrigin64 - double(q)) / kUnit64);
    return float(kGridOrigin64 - n * kUnit64);
}

}  // namespace quarnel_formats::terrain
