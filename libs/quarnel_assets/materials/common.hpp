// What the world materials share: their fixed GL texture units, and the check that a mesh carries
// every vertex attribute a shader variant reads.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "engine/render/gpu/pipeline.hpp"

namespace quarnel_assets::materials {

// The engine's standard vertex locations (position 0, normal 1, uv 2, uv_1 3, colour 5).
namespace location {
inline constexpr uint32_t position = 0, normal = 1, uv = 2, uv_1 = 3, tangent = 4, color = 5;
}

// A mesh without one of `locations` would be read as GL's constant (0, 0, 0, 1): the variant is
// refused instead (logged once per pipeline, and the MISSING_ATTRIBUTE definition makes its
// program fail, so it draws nothing). Returns whether the layout was complete.
bool require_attributes(engine::gpu::PipelineDesc& d, const engine::gpu::VertexLayout& layout, std::string_view material,
                        std::initializer_list<uint32_t> locations);

}  // namespace quarnel_assets::materials
