// Engine meshes from one render submesh: a static form, and a skinned form that adds the program's
// own joint attributes (not the engine's skinning ones: the model material applies its own joint
// palettes). Positions and normals go through the axis map; a billboarded card is built around
// its bone's pivot so it can be turned about it. Meshes are built on demand, never at load.
#pragma once

#include <cstdint>

#include "engine/core/error.hpp"
#include "engine/render/mesh.hpp"
#include "quarnel_m2/models/types.hpp"

namespace quarnel_assets::model {

using quarnel_m2::models::types::RenderSubmesh;

// The program's vertex attributes, one series of identifiers shared with the model material's
// vertex layout, which binds them by identifier.
namespace attr {
inline constexpr engine::MeshAttr JOINT_INDEX{988540917, engine::gpu::VertexAttr::U16x4, "Game_JointIndex", 6};
inline constexpr engine::MeshAttr JOINT_WEIGHT{988540918, engine::gpu::VertexAttr::F32x4, "Game_JointWeight", 7};
inline constexpr engine::MeshAttr FADE_SPHERE{988540919, engine::gpu::VertexAttr::F32x4, "Game_FadeSphere", 8};
inline constexpr engine::MeshAttr MERGED_SLOT{988540920, engine::gpu::VertexAttr::U32, "Game_MergedSlot", 9};
}  // namespace attr

// Asset usage bits: kept in the main world, kept in the renderer.
inline constexpr uint8_t kMainWorld = 1, kRenderWorld = 2;

// Both refuse a triangle index at or past the vertex count, so a corrupt batch never reaches the
// GPU; otherwise mismatched optional lists are skipped (colours, joints) or replaced (normals).
engine::Result<engine::Mesh> submesh_to_static_mesh(const RenderSubmesh& submesh);
engine::Result<engine::Mesh> submesh_to_skinned_mesh(const RenderSubmesh& submesh);
engine::Result<engine::Mesh> build_submesh_mesh(const RenderSubmesh& submesh, uint8_t usage);

// Smooth unit normals from the triangles, area-weighted; (0, 1, 0) where a vertex touches no
// triangle of non-zero area. Indices must already lie below the position count.
std::vector<glm::vec3> generate_normals(const std::vector<glm::vec3>& positions, const std::vector<uint32_t>& indices);

}  // namespace quarnel_assets::model
