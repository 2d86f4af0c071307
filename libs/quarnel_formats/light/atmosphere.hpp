// The lighting of one parameter set (or a blend of sets) at one time of day: 57 floats that the
// lighting, sky and weather code reads, and the neutral daytime value used wherever no set applies.
#pragma once

#include <array>
#include <cstddef>

namespace quarnel_formats::light::atmosphere {

using Rgb = std::array<float, 3>;

struct Atmosphere {
    Rgb river_shallow{};
    Rgb river_deep{};
    Rgb ocean_shallow{};
    Rgb ocean_deep{};
    float river_shallow_alpha = 0;
    float river_deep_alpha = 0;
    float ocean_shallow_alpha = 0;
    float ocean_deep_alpha = 0;
    float fog_end = 0;  // yards
    float fog_frac = 0;
    Rgb fog_color{};
    Rgb diffuse{};
    Rgb band9_color{};
    Rgb ambient{};
    std::array<Rgb, 5> sky{};
    float glow = 0;
    float highlight_sky = 0;
    float float_band3 = 0;
    Rgb band10_color{};
    Rgb band11_color{};
    Rgb band12_color{};

    static constexpr std::size_t kValues = 57;

    // a + (b - a) * t for every value; t is not clamped.
    [[nodiscard]] static Atmosphere lerp(const Atmosphere& a, const Atmosphere& b, float t);
    [[nodiscard]] static const Atmosphere& neutral();

    [[nodiscard]] std::array<float, kValues> values() const;
    [[nodiscard]] static Atmosphere from_values(const std::array<float, kValues>& v);

    bool operator==(const Atmosphere&) const = default;
};

}  // namespace quarnel_formats::light::atmosphere

namespace quarnel_formats::light {
using atmosphere::Atmosphere;
}
