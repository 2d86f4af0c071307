// Plain triangle meshes for collision queries: the hull an M2 model carries, and the faces of WMO
// groups selected by their MOPY flags (unit collision, camera collision, camera-only collision).
// Positions stay in the file's coordinates.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/error.hpp"

namespace quarnel_formats::chain {
class Chain;
}

namespace quarnel_formats::models::collision {

struct CollisionMesh {
    std::vector<std::array<float, 3>> vertices;
    std::vector<uint32_t> indices;  // three per triangle
};

// An empty mesh (not an error) when the model has no usable hull.
engine::Result<CollisionMesh> parse_m2_collision_hull(std::span<const uint8_t> bytes);
engine::Result<CollisionMesh> load_m2_collision_hull(const chain::Chain& chain, std::string_view path);

// Appends the faces whose MOPY flags have every `required` bit and no `forbidden` bit. Indices point
// into `vertices` as it grows, so several calls may share the two lists.
void accumulate_wmo_group_faces(std::span<const uint8_t> bytes, uint8_t required, uint8_t forbidden,
                                std::vector<std::array<float, 3>>& vertices, std::vector<uint32_t>& indices);
void accumulate_wmo_group_collision(std::span<const uint8_t> bytes, std::vector<std::array<float, 3>>& vertices,
                                    std::vector<uint32_t>& indices);
void accumulate_wmo_group_camera_collision(std::span<const uint8_t> bytes, std::vector<std::array<float, 3>>& vertices,
                                           std::vector<uint32_t>& indices);
void accumulate_wmo_group_camera_only_collision(std::span<const uint8_t> bytes,
                                                std::vector<std::array<float, 3>>& vertices,
                                                std::vector<uint32_t>& indices);

// The unit-collision faces of every group of a WMO, by root path.
engine::Result<CollisionMesh> load_wmo_collision_tris(const chain::Chain& chain, std::string_view path);

}  // namespace quarnel_formats::models::collision
