// The drawn liquids: at start-up the animated frame arrays of the five liquid kinds and one liquid
// material per kind, renderer path and scroll flag; when tiles and WMO placements spawn, each liquid
// mesh becomes a surface entity with its mesh, material, query record, collider and markers.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/assets/assets.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/render/extended_material.hpp"
#include "engine/render/mesh.hpp"
#include "quarnel_assets/materials/liquid.hpp"
#include "quarnel_assets/wmo/model.hpp"
#include "quarnel_formats/blp.hpp"
#include "quarnel_formats/terrain/tile_mesh.hpp"
#include "quarnel_world/collision.hpp"
#include "quarnel_world/liquid/query.hpp"

namespace quarnel_world::liquid {

using LiquidMaterial = engine::ExtendedMaterial<quarnel_assets::materials::LiquidExt>;
using quarnel_assets::materials::LiquidPath;

struct FrameRow {
    LiquidKind kind;
    const char* folder;
    const char* base;
    uint32_t frames;
};
inline constexpr std::array<FrameRow, 5> kFrameTable{{
    {LiquidKind::Still, "river", "lake_a", 30},
    {LiquidKind::Rapids, "river", "fast_a", 16},
    {LiquidKind::Ocean, "ocean", "ocean_h", 30},
    {LiquidKind::Magma, "lava", "lava", 30},
    {LiquidKind::Slime, "slime", "slime", 30},
}};
// "XTextures\{folder}\{base}.{i}.blp", i from 1.
std::string frame_path(const FrameRow& row, uint32_t i);

struct LiquidKey {
    LiquidKind kind = LiquidKind::Still;
    LiquidPath path = LiquidPath::Terrain;
    bool scroll = false;
    auto operator<=>(const LiquidKey&) const = default;
};

struct LiquidAssets {
    std::map<LiquidKey, engine::Handle<LiquidMaterial>> entries;
    std::optional<engine::Handle<LiquidMaterial>> material(LiquidKind kind, LiquidPath path, bool scroll) const;
};

// Marks every spawned surface; the mesh's raw type nibble for the liquid sound queries; the water
// surfaces that grow foam.
struct LiquidSurface {};
struct LiquidSoundSource {
    uint8_t nibble = 0;
};
struct FoamPatch {};

// Keeps, in order, the frames that are square and as wide as the first kept one.
std::vector<quarnel_formats::BlpMipChain> keep_frames(std::vector<std::optional<quarnel_formats::BlpMipChain>> frames);
// The material of (kind, path, scroll) over a frame array of `frames` frames.
LiquidMaterial liquid_material(LiquidKind kind, LiquidPath path, bool scroll, uint32_t frames,
                               engine::Handle<engine::Image> frame_array);
// The scroll values a kind's materials come in: false only for water, false and true otherwise.
std::vector<bool> scroll_variants(LiquidKind kind);

// Builds LiquidAssets from frames read by `read` (none: missing or undecodable), adding the images
// and materials to the stores. Returns the assets and logs what loaded.
using FrameReader = std::function<std::optional<quarnel_formats::BlpMipChain>(const std::string& path)>;
LiquidAssets build_liquid_assets(const FrameReader& read, engine::Assets<engine::Image>& images,
                                 engine::Assets<LiquidMaterial>& materials);

// Triangles whose three indices name existing vertices; a trailing incomplete triple and any
// triple naming a vertex past the list are dropped, so a corrupt liquid never reaches the GPU or
// the collision tree with an index outside its vertex list.
std::vector<std::array<uint32_t, 3>> valid_triangles(const LiquidMesh& mesh);
engine::Mesh liquid_engine_mesh(const LiquidMesh& mesh, std::optional<std::array<float, 3>> tint);
std::optional<collision::MeshCollider> liquid_collider(const LiquidMesh& mesh);

// Spawns the terrain liquids of one tile (identity transform, served world coordinates).
void spawn_liquids(engine::Commands& commands, std::span<const LiquidMesh> meshes, const LiquidAssets* assets,
                   engine::Assets<engine::Mesh>& mesh_store, std::vector<engine::Entity>& spawned);
// Spawns one WMO group's liquid under its placement.
void spawn_wmo_liquids(engine::Commands& commands, const LiquidMesh* mesh, const LiquidAssets* assets,
                       engine::Assets<engine::Mesh>& mesh_store, const engine::Transform& placement, bool interior,
                       const WmoPool& pool, std::span<const std::array<float, 3>> material_colors,
                       std::vector<engine::Entity>& spawned);

// The narrow entry points of streaming: every liquid of a tile's chunks in chunk order, and every
// group liquid of a placed building (interior groups by their MOGP flag, each group's pool floor
// from its box, the building's material colours for interior water).
std::vector<LiquidMesh> tile_liquids(std::span<const quarnel_formats::terrain::ChunkMesh> chunks);
void spawn_placement_liquids(engine::Commands& commands, const quarnel_assets::wmo::WmoModel& model, const LiquidAssets* assets,
                             engine::Assets<engine::Mesh>& mesh_store, const engine::Transform& placement, engine::Entity instance,
                             std::vector<engine::Entity>& spawned);

void add_setup_liquid(engine::App& app);
void add_hide_liquid_surfaces(engine::App& app);

}  // namespace quarnel_world::liquid
