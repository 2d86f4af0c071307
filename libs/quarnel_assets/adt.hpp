// ADT terrain tiles as engine assets: the tile's chunk meshes and placements as the format layer
// reads them, a shading record per chunk, and three array images (the packed ground textures,
// the alpha maps, the baked shadow maps) as labelled sub-assets; plus the terrain mesh that the
// streaming builds from a group of chunks.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/assets/loader.hpp"
#include "engine/render/image.hpp"
#include "engine/render/mesh.hpp"
#include "quarnel_formats/terrain/tile_mesh.hpp"

namespace quarnel_assets::adt {

struct ChunkShading {
    std::array<uint32_t, 4> layers{};  // indices into "layer_array" (0: the placeholder)
    uint32_t alpha = 0;                // layer of "alpha_array" (0 without an alpha map)
    float shadow = -1.0f;              // layer of "shadow_array", -1 without a shadow map
    bool operator==(const ChunkShading&) const = default;
};

struct AdtTile {
    std::vector<quarnel_formats::terrain::ChunkMesh> chunks;
    std::vector<quarnel_formats::terrain::Doodad> doodads;
    std::vector<quarnel_formats::terrain::WmoInstance> wmos;
    std::vector<ChunkShading> shading;  // one per chunk
    engine::Handle<engine::Image> layer_array, alpha_array, shadow_array;
};

inline constexpr uint32_t kAlphaLayerBytes = 64 * 64 * 4;
inline constexpr uint32_t kShadowLayerBytes = 64 * 64;

// "/" to "\" and ASCII letters lower-cased: the key under which a tile caches its textures.
std::string normalize_path(std::string_view path);
// "\" to "/", behind "mpq://".
std::string mpq_url(std::string_view path);

// Reads a file by asset path; none when it cannot be read.
using FileReader = std::function<std::optional<std::vector<uint8_t>>(std::string_view url)>;

// The tile without its image handles, the three images, and what was read for it.
struct TileBuild {
    AdtTile tile;
    engine::Image layers, alpha, shadow;
    uint32_t layer_count = 0;  // raw layers + the placeholder
    std::vector<std::string> textures;  // the texture files used ("mpq://..."), in layer order
};
engine::Result<TileBuild> build_tile(std::span<const uint8_t> bytes, std::string_view path, const FileReader& read);

struct ShadedChunk {
    const quarnel_formats::terrain::ChunkMesh* chunk = nullptr;
    ChunkShading shading;
};
// One mesh over every chunk with at least three indices; none when there is no such chunk.
std::optional<engine::Mesh> chunks_to_mesh(std::span<const ShadedChunk> chunks);
std::optional<engine::Mesh> chunk_to_mesh(const ShadedChunk& chunk);

struct AdtLoader final : engine::AssetLoader<AdtTile> {
    std::vector<std::string> extensions() const override { return {"adt"}; }
    engine::Result<AdtTile> load(std::vector<uint8_t> bytes, const std::monostate&, engine::LoadContext& ctx) override;
};

}  // namespace quarnel_assets::adt
