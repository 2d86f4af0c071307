// How local lights mix: which spheres take part at a point, in which order, and with what weight.
#pragma once

#include <span>
#include <vector>

#include "quarnel_formats/light.hpp"

namespace quarnel_formats::light::blend {

struct Near {
    float distance = 0;
    const Light* light = nullptr;
};
struct Listed {
    float distance = 0;
    float weight = 0;
    const Light* light = nullptr;
};

float distance(const Light& light, Vec3 point);
// 0 at or beyond the outer radius; 1 inside the inner radius (or anywhere inside when the inner
// radius is not below the outer); linear between.
float weight(const Light& light, float distance);

// Local lights of the map whose outer sphere holds the point (NaN distances never do), in table order.
std::vector<Near> local_lights(std::span<const Light> lights, uint32_t map, Vec3 point);
// Farthest first by the total order of floats, stable.
void sort_blend_order(std::vector<Near>& list);
// Every local light of the map with distance and weight, no radius test, in table order.
std::vector<Listed> listed_lights(std::span<const Light> lights, uint32_t map, Vec3 point);
// Nearest first, stable.
void sort_listing(std::vector<Listed>& list);

}  // namespace quarnel_formats::light::blend
