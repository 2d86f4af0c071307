// Ground clutter: grass, small plants and stones scattered over terrain by texture layer. A tile
// made resident scatters its chunks into light ClutterChunk entities (placements only); each frame
// the chunks within the clutter horizon of the world camera get merged meshes, nearest first and
// at most eight a frame, and chunks that leave it drop them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/app/plugin.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/fwd.hpp"
#include "quarnel_assets/spatial_cache.hpp"
#include "quarnel_formats/ground_effects.hpp"
#include "quarnel_m2/models/types.hpp"

namespace quarnel_formats::terrain {
struct ChunkMesh;
}
namespace engine {
struct Projection;
}

namespace quarnel_world::terrain {

struct ClutterConfig {
    float density = 2.0f;
    float alpha = 128.0f / 255.0f;
    float fade = 70.0f;
    static ClutterConfig from_env();
    // x clamped to 1..256, divided by 16; a NaN is refused and leaves the density as it was.
    bool set_frill_density(float x);
};

struct GroundClutter {
    std::shared_ptr<const quarnel_formats::ground_effects::GroundEffectCatalog> catalog;
};

using ClutterSubmeshes = std::shared_ptr<const std::vector<quarnel_m2::models::types::RenderSubmesh>>;
struct ClutterGeometry {
    quarnel_assets::spatial_cache::SpatialCache<std::string, ClutterSubmeshes> cache;
};

struct ShadedPlacement {
    quarnel_formats::ground_effects::GroundDoodadPlacement placement;
    float shade = 1.0f;
    glm::vec3 normal{0, 1, 0};
};

struct ClutterChunk {
    std::vector<std::pair<std::string, std::vector<ShadedPlacement>>> groups;
    std::vector<engine::Entity> built;
    glm::vec3 min{0.0f}, max{0.0f};  // engine coordinates
    // The last build made nothing (no model of the chunk has geometry); the chunk is not built
    // again while those models' cache entries live without geometry.
    bool built_empty = false;
};

inline constexpr float kShadowedShade = 192.0f / 255.0f;
inline constexpr uint32_t kChunksPerFrame = 8;

// The shade and normal of one placement on its chunk.
ShadedPlacement shade_placement(const quarnel_formats::terrain::ChunkMesh& chunk,
                                quarnel_formats::ground_effects::GroundDoodadPlacement p);
void scatter_tile_clutter(engine::World& w, std::span<const quarnel_formats::terrain::ChunkMesh> chunks,
                          uint32_t tile_x, uint32_t tile_y,
                          const quarnel_formats::ground_effects::GroundEffectCatalog& catalog, float density,
                          std::vector<engine::Entity>& out);

// The distance to a corner of the view at unit depth (1.1589417 without a perspective).
float horizon_factor(const engine::Projection* projection);
// Build radius k × fade + 8; release radius 6 further.
std::pair<float, float> clutter_radii(float k, float fade);
// One placement's vertex: E(P) + R(θ)·E(s·p).
glm::vec3 clutter_vertex(const ShadedPlacement& p, const std::array<float, 3>& model_vertex);

void stream_chunk_clutter(engine::World& w);
void remesh_on_cutout_change(engine::World& w);
void rescatter_clutter(engine::World& w);

struct ClutterPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_world::clutter::ClutterPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_world::terrain
