// The size facts a loader needs of a model: header boxes, the largest vertex distance, and a
// horizontal radius and height from the stand animation's bounds, with how far the swim
// animation sits below it.
#pragma once

#include <optional>

#include "engine/core/error.hpp"
#include "quarnel_m2/types.hpp"

namespace quarnel_m2::models::bounds {

struct M2Bounds {
    Vec3 bbox_min{}, bbox_max{};
    float bounding_radius = 0;
    std::optional<float> attachment17_z;
    float vertex_radius = 0;
    float xy_radius = 0;
    float stand_height = 0;
    float swim_drop = 0;
    bool operator==(const M2Bounds&) const = default;
};

engine::Result<M2Bounds> parse_m2_bounds(Bytes bytes);

}  // namespace quarnel_m2::models::bounds
