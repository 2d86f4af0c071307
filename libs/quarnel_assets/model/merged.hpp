// Many small static parts baked into one static mesh, each vertex tagged with its part's fade
// sphere (and, when asked, its part's slot) so that the model material can still fade and address
// every part on its own. The result is centred on its bounding box; callers spawn it at the centre.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>

#include <glm/glm.hpp>

#include "engine/core/error.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_m2/models/types.hpp"

namespace quarnel_assets::model {

using MergedPart = std::pair<std::shared_ptr<const quarnel_m2::models::types::RenderSubmesh>, engine::Transform>;

struct MergedMesh {
    engine::Mesh mesh;
    std::array<float, 6> bounds{};  // min x, y, z, max x, y, z, relative to the centre
    glm::vec3 center{0.0f};         // in the merged space, before centring
};

// Refused with an error, never read out of bounds: fewer fade spheres (or slots, when given) than
// parts, a part that is null or whose triangle indices run past its vertices, and a merge whose
// indices would not fit in 32 bits ("merged mesh under u32 vertices").
engine::Result<MergedMesh> merged_static_mesh_faded(std::span<const MergedPart> parts,
                                                    std::span<const glm::vec4> fade_spheres,
                                                    std::optional<std::span<const uint32_t>> slots);

// The largest vertex count a merge may reach; lowered by tests to reach the limit cheaply.
inline constexpr uint64_t kMergedVertexLimit = uint64_t(1) << 32;
engine::Result<MergedMesh> merged_static_mesh_faded_limited(std::span<const MergedPart> parts,
                                                            std::span<const glm::vec4> fade_spheres,
                                                            std::optional<std::span<const uint32_t>> slots,
                                                            uint64_t vertex_limit);

}  // namespace quarnel_assets::model
