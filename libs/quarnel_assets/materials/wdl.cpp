/*
 * Names the distant-terrain shader for both pipeline stages and requires a position attribute of
 * the mesh, the one vertex input this material asks for.
 */
#include "quarnel_assets/materials/wdl.hpp"

#include "quarnel_assets/materials/common.hpp"
#include "quarnel_assets/materials/shaders.hpp"

namespace quarnel_assets::materials {

std::string WdlExt::fragment() { return std::string(wdl_shader); }

void WdlExt::specialize(engine::gpu::PipelineDesc& d, const engine::gpu::VertexLayout& layout, const Key&) {
    d.label = "wdl";
    d.vs.path = d.fs.path = std::string(wdl_shader);
    require_attributes(d, layout, "distant terrain", {location::position});
}

}  // namespace quarnel_assets::materials
