/*
 * Blends two Atmosphere records value by value and supplies the neutral one. The record is viewed
 * as a flat float array, so lerp needs no list of fields and covers a new one once kValues is
 * raised.
 */
#include "quarnel_formats/light/atmosphere.hpp"

#include <bit>
#include <type_traits>

namespace quarnel_formats::light::atmosphere {

// Blending treats the record as one run of floats; that needs a layout without padding.
static_assert(std::is_trivially_copyable_v<Atmosphere>);
// Adding a float without raising kValues, or a member that brings padding, stops the build here
// instead of upsetting the casts below.
static_assert(sizeof(Atmosphere) == Atmosphere::kValues * sizeof(float));

std::array<float, Atmosphere::kValues> Atmosphere::values() const {
    return std::bit_cast<std::array<float, kValues>>(*this);
}

Atmosphere Atmosphere::from_values(const std::array<float, kValues>& v) {
    return std::bit_cast<Atmosphere>(v);
}

Atmosphere Atmosphere::lerp(const Atmosphere& a, const Atmosphere& b, float t) {
    auto va = a.values();
    const auto vb = b.values();
    // With t = 0.25 a value going from 2 to 6 becomes 3. A t outside 0 to 1 extrapolates.
    for (size_t i = 0; i < kValues; ++i) va[i] = va[i] + (vb[i] - va[i]) * t;
    return from_values(va);
}

const Atmosphere& Atmosphere::neutral() {
    // Built on the first call and shared afterwards; the language makes this initialisation safe
    // when several threads arrive at once.
    static const Atmosphere n = [] {
        Atmosphere a;
        a.river_shallow = {0.27f, 0.33f, 0.14f};
        a.river_deep = {0.19f, 0.31f, 0.32f};
        a.ocean_shallow = {0.1f, 0.29f, 0.34f};
        a.ocean_deep = {0.04f, 0.16f, 0.28f};
        a.river_shallow_alpha = 0.5f;
        a.river_deep_alpha = 1.0f;
        a.ocean_shallow_alpha = 0.75f;
        a.ocean_deep_alpha = 1.0f;
        a.fog_end = 1000.0f;
        a.fog_frac = 0.4f;
        a.fog_color = {0.55f, 0.72f, 0.92f};
        a.diffuse = {1.0f, 0.96f, 0.86f};
        a.band9_color = {1.0f, 1.0f, 0.9f};
        a.ambient = {0.45f, 0.52f, 0.65f};
        a.sky = {Rgb{0.3f, 0.5f, 0.85f}, Rgb{0.35f, 0.58f, 0.88f}, Rgb{0.55f, 0.72f, 0.92f},
                 Rgb{0.68f, 0.8f, 0.93f}, Rgb{0.78f, 0.86f, 0.95f}};
        a.glow = 0.5f;
        a.highlight_sky = 0.0f;
        a.float_band3 = 0.0f;
        a.band10_color = {1.0f, 0.98f, 0.9f};
        a.band11_color = {0.35f, 0.38f, 0.42f};
        a.band12_color = {0.75f, 0.78f, 0.82f};
        return a;
    }();
    return n;
}

}  // namespace quarnel_formats::light::atmosphere
