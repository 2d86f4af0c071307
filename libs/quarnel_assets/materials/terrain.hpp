// The terrain material: every terrain cell mesh is drawn with it. It binds the tile's three array
// images (ground layers, alpha maps, shadow maps), the shared light buffer and one parameter
// vector, and replaces both stages with the terrain shader.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/assets/handle.hpp"
#include "engine/render/gpu/pipeline.hpp"
#include "engine/render/image.hpp"

namespace quarnel_assets::materials {

// GL texture units of the terrain shader.
inline constexpr uint32_t kTerrainLayerUnit = 4, kTerrainAlphaUnit = 5, kTerrainShadowUnit = 7;

struct TerrainExtension {
    engine::Handle<engine::Image> layer_array, alpha_array, shadow_array;
    // x: layer repetitions per chunk; y, z and w are not read.
    glm::vec4 params{8.0f, 0.0f, 0.0f, 0.0f};

    static std::string fragment();
    std::vector<uint8_t> uniform() const;
    // Every terrain cell draws the same way.
    struct Key {
        auto operator<=>(const Key&) const = default;
    };
    Key key() const { return {}; }
    // Both stages become the terrain shader; a mesh without normal, uv, uv_1 or colour is refused.
    static void specialize(engine::gpu::PipelineDesc& d, const engine::gpu::VertexLayout& layout, const Key&);
    std::vector<std::pair<uint32_t, engine::Handle<engine::Image>>> textures() const;
};

}  // namespace quarnel_assets::materials
