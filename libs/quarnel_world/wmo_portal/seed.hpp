// Which group of a building a point lies in, by vertical rays onto the groups' collision
// surfaces: the flood's starting groups under the camera, and the ray claims the interior
// queries use. Points are in the model's file space (Z up).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "quarnel_world/wmo_portal/state.hpp"

namespace quarnel_world::wmo_portal::seed {

using quarnel_assets::wmo::Box;
using quarnel_assets::wmo::ColumnGrid;
using quarnel_assets::wmo::Triangle;
using quarnel_assets::wmo::WmoGroupNav;

// Farther than this above its floor, the eye is not taken to be inside the group.
inline constexpr float MAX_FLOOR_GAP = 1760.0f;
inline constexpr float MAX_CLAIM_DISTANCE = 1000.0f;

// Surface height of the triangle under (x, y), or none when the point is outside (edges count as
// inside) or the triangle is vertical.
std::optional<float> vertical_height(const Triangle& t, float x, float y);

struct Seeds {
    std::optional<uint32_t> primary, across;
    bool operator==(const Seeds&) const = default;
};

Seeds down_ray_seeds(const WmoModel& model, glm::vec3 eye, bool terrain_known, float terrain_z);

struct RayClaim {
    uint32_t group = 0;
    float distance = 0;
    bool masked = false;  // the group shares a flag with the mask, or is not in the group table
};

std::optional<RayClaim> ray_claim(std::span<const std::vector<Triangle>> triangles,
                                  std::span<const std::optional<Box>> bounds,
                                  std::span<const std::optional<ColumnGrid>> grids, std::span<const WmoGroupNav> groups,
                                  glm::vec3 point, bool terrain_known, float terrain_z, uint32_t mask, bool up);

std::optional<RayClaim> down_ray_claim(const WmoModel& m, glm::vec3 point, bool terrain_known, float terrain_z,
                                       uint32_t mask);
std::optional<RayClaim> up_ray_claim(const WmoModel& m, glm::vec3 point, uint32_t mask);
std::optional<uint32_t> area_down_ray(const WmoModel& m, glm::vec3 point, bool terrain_known, float terrain_z,
                                      uint32_t mask);

}  // namespace quarnel_world::wmo_portal::seed
