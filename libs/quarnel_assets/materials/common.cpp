/*
 * Compares a mesh's vertex layout with the locations a shader variant needs, and marks the
 * pipeline description when one is absent.
 */
#include "quarnel_assets/materials/common.hpp"

#include <algorithm>

#include "engine/core/log.hpp"

namespace quarnel_assets::materials {

namespace {
constexpr engine::log::Target kTarget{"quarnel_assets::materials"};
}

bool require_attributes(engine::gpu::PipelineDesc& d, const engine::gpu::VertexLayout& layout, std::string_view material,
                        std::initializer_list<uint32_t> locations) {
    bool ok = true;
    // The loop goes on after a miss, so each absent location gets its own log line, while the
    // definition below is added once.
    for (uint32_t loc : locations) {
        bool has = std::any_of(layout.attrs.begin(), layout.attrs.end(), [&](const auto& a) { return a.location == loc; });
        if (has) continue;
        engine::log::error(kTarget, "{} material: the mesh has no vertex attribute at location {}; the draw is refused", material, loc);
        ok = false;
    }
    if (!ok) d.defs.push_back("MISSING_ATTRIBUTE");
    return ok;
}

}  // namespace quarnel_assets::materials
