// What the material tests feed a pipeline edit and read back from it without a device: a vertex
// layout of given attribute locations, and whether the edit set a shader definition.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/render/gpu/pipeline.hpp"
#include "engine/render/gpu/types.hpp"

namespace material_checks {

// A layout of one four-float attribute at each location.
inline engine::gpu::VertexLayout layout_with(const std::vector<uint32_t>& locations) {
    engine::gpu::VertexLayout l;
    for (uint32_t loc : locations) l.attrs.push_back({loc, engine::gpu::VertexAttr::F32x4, 0});
    return l;
}

inline bool has_def(const engine::gpu::PipelineDesc& d, std::string_view def) {
    return std::find(d.defs.begin(), d.defs.end(), def) != d.defs.end();
}

}  // namespace material_checks
