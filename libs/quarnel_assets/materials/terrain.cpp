/*
 * Points both pipeline stages at the terrain shader, passes the parameter vector on as 16 raw
 * bytes and pairs the three array images with their texture units.
 */
#include "quarnel_assets/materials/terrain.hpp"

#include <cstring>

#include "quarnel_assets/materials/common.hpp"
#include "quarnel_assets/materials/shaders.hpp"

namespace quarnel_assets::materials {

std::string TerrainExtension::fragment() { return std::string(terrain_shader); }

std::vector<uint8_t> TerrainExtension::uniform() const {
    std::vector<uint8_t> b(sizeof(glm::vec4));
    std::memcpy(b.data(), &params, sizeof(glm::vec4));
    return b;
}

void TerrainExtension::specialize(engine::gpu::PipelineDesc& d, const engine::gpu::VertexLayout& layout, const Key&) {
    d.label = "terrain";
    d.vs.path = d.fs.path = std::string(terrain_shader);
    require_attributes(d, layout, "terrain", {location::position, location::normal, location::uv, location::uv_1, location::color});
}

std::vector<std::pair<uint32_t, engine::Handle<engine::Image>>> TerrainExtension::textures() const {
    // The units are 4, 5 and 7, so a unit cannot be derived from an image's position in this list.
    return {{kTerrainLayerUnit, layer_array}, {kTerrainAlphaUnit, alpha_array}, {kTerrainShadowUnit, shadow_array}};
}

}  // namespace quarnel_assets::materials
