/*
 * Turns ADT bytes into a tile and, later, chunks into meshes. build_tile parses the tile, reads
 * its ground textures and gives each chunk a shading record whose numbers point into three array
 * images; AdtLoader supplies the file reader and stores the images as labelled sub-assets.
 * chunks_to_mesh then merges chunks and writes those numbers into every vertex, so one mesh can
 * still tell its chunks apart. The order in which layers are appended is what gives the numbers
 * their meaning, so the records and the image data must be filled in step.
 */
#include "quarnel_assets/adt.hpp"

#include <cmath>
#include <cstring>
#include <unordered_map>

#include "engine/core/log.hpp"
#include "quarnel_assets/coords.hpp"
#include "quarnel_assets/terrain.hpp"

namespace quarnel_assets::adt {

namespace {

constexpr engine::log::Target kTarget{"quarnel_assets::adt"};

// An unreadable file and undecodable bytes both come out as none, which lets layer_of treat them
// alike and try its next choice.
std::optional<quarnel_formats::BlpMipChain> decode(const std::optional<std::vector<uint8_t>>& bytes) {
    if (!bytes) return std::nullopt;
    auto chain = quarnel_formats::blp_bytes_to_native_chain(*bytes);
    if (!chain) return std::nullopt;
    return std::move(*chain);
}

glm::vec3 game(const std::array<float, 3>& p) { return coords::game_to_engine(p); }

}  // namespace

std::string normalize_path(std::string_view path) {
    std::string out(path);
    for (char& c : out) {
        // "World/Grass.BLP" becomes "world\grass.blp", so spellings that differ in case or slash
        // share one cache entry.
        if (c == '/') c = '\\';
        else if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return out;
}

std::string mpq_url(std::string_view path) {
    std::string out = "mpq://";
    out.reserve(out.size() + path.size());
    for (char c : path) out.push_back(c == '\\' ? '/' : c);
    return out;
}

engine::Result<TileBuild> build_tile(std::span<const uint8_t> bytes, std::string_view path, const FileReader& read) {
    auto mesh = quarnel_formats::terrain::adt_to_tile_mesh(bytes);
    if (!mesh) return std::unexpected(std::move(mesh.error()));
    TileBuild out;
    out.tile.chunks = std::move(mesh->chunks);
    out.tile.doodads = std::move(mesh->doodads);
    out.tile.wmos = std::move(mesh->wmos);
    out.tile.shading.reserve(out.tile.chunks.size());

    std::vector<terrain::RawLayer> raw;
    // Normalized path to layer index, counted from 1 because layer 0 is the placeholder.
    std::unordered_map<std::string, uint32_t> cached;
    std::vector<uint8_t> alpha, shadow;
    uint32_t alpha_maps = 0, shadow_maps = 0;
    // Index of a texture in the layer array; 0 (not cached, tried again later) when it cannot be read.
    auto layer_of = [&](std::string_view texture) -> uint32_t {
        std::string key = normalize_path(texture);
        if (auto it = cached.find(key); it != cached.end()) return it->second;
        std::optional<quarnel_formats::BlpMipChain> chain;
        bool plain = false;
        if (key.ends_with(".blp")) chain = decode(read(mpq_url(key.substr(0, key.size() - 4) + "_s.blp")));
        if (!chain) {
            chain = decode(read(mpq_url(key)));
            plain = true;
        }
        if (!chain) return 0;
        raw.push_back({std::move(*chain), plain});
        // Must name the file that was really read and be pushed together with `raw`: entry 0
        // belongs to layer 1.
        out.textures.push_back(plain ? mpq_url(key) : mpq_url(key.substr(0, key.size() - 4) + "_s.blp"));
        // Taken after the push, so the first texture gets 1.
        const uint32_t index = uint32_t(raw.size());
        cached.emplace(std::move(key), index);
        return index;
    };

    for (const auto& chunk : out.tile.chunks) {
        ChunkShading s;
        if (chunk.indices.size() >= 3) {
            const size_t n = std::min<size_t>(chunk.layer_textures.size(), 4);
            for (size_t slot = 0; slot < n; ++slot) s.layers[slot] = layer_of(chunk.layer_textures[slot]);
            // Unused slots repeat slot 0: with two textures, slots 2 and 3 copy the first. With no
            // textures all four stay 0, the placeholder.
            for (size_t slot = std::max<size_t>(n, 1); slot < 4; ++slot) s.layers[slot] = s.layers[0];
            // Maps of another length are left out rather than shifting every later chunk's layer.
            if (chunk.alpha && chunk.alpha->size() == kAlphaLayerBytes) {
                // The index is the number of maps appended so far, so the third map has index 2
                // and starts at byte 2 * 16384 = 32768.
                s.alpha = alpha_maps++;
                alpha.insert(alpha.end(), chunk.alpha->begin(), chunk.alpha->end());
            }
            if (chunk.shadow && chunk.shadow->size() == kShadowLayerBytes) {
                s.shadow = float(shadow_maps++);
                shadow.insert(shadow.end(), chunk.shadow->begin(), chunk.shadow->end());
            }
        }
        // Chunks too small to draw get a default record as well, which keeps `shading` parallel to
        // `chunks`.
        out.tile.shading.push_back(s);
    }
    // With no alpha map in the whole tile, one zeroed layer stands in, so the image has at least
    // one layer and the default index 0 is valid. The shadow array is padded likewise, though its
    // records stay at -1.
    if (alpha_maps == 0) {
        alpha.assign(kAlphaLayerBytes, 0);
        alpha_maps = 1;
    }
    if (shadow_maps == 0) {
        shadow.assign(kShadowLayerBytes, 0);
        shadow_maps = 1;
    }

    // Must be computed before `raw` is moved into pack_layers; three textures give four layers.
    out.layer_count = uint32_t(raw.size() + 1);
    auto packed = terrain::pack_layers(terrain::kPlaceholderFill, std::move(raw));
    engine::log::debug(kTarget, "adt {}: layer array {} x {}, {} KiB", path, out.layer_count,
                       engine::gpu::format_name(packed.format), packed.bytes.size() / 1024);
    auto layers = terrain::layer_array_image(terrain::kLayerSize, out.layer_count, std::move(packed));
    if (!layers) return std::unexpected(std::move(layers.error()));
    auto alpha_image = terrain::alpha_array_image(64, alpha_maps, std::move(alpha));
    if (!alpha_image) return std::unexpected(std::move(alpha_image.error()));
    auto shadow_image = terrain::shadow_array_image(64, shadow_maps, std::move(shadow));
    if (!shadow_image) return std::unexpected(std::move(shadow_image.error()));
    out.layers = std::move(*layers);
    out.alpha = std::move(*alpha_image);
    out.shadow = std::move(*shadow_image);
    return out;
}

std::optional<engine::Mesh> chunks_to_mesh(std::span<const ShadedChunk> chunks) {
    // A first pass that sizes the buffers. Its test for which chunks count must match the one in
    // the filling loop below.
    size_t vertices = 0, indices = 0;
    for (const auto& c : chunks)
        if (c.chunk && c.chunk->indices.size() >= 3) vertices += c.chunk->positions.size(), indices += c.chunk->indices.size();
    if (indices == 0) return std::nullopt;

    std::vector<glm::vec3> pos, nrm;
    std::vector<glm::vec2> uv0, uv1;
    std::vector<glm::vec4> colour;
    std::vector<uint32_t> idx;
    pos.reserve(vertices);
    nrm.reserve(vertices);
    uv0.reserve(vertices);
    uv1.reserve(vertices);
    colour.reserve(vertices);
    idx.reserve(indices);
    for (const auto& c : chunks) {
        if (!c.chunk || c.chunk->indices.size() < 3) continue;
        const auto& m = *c.chunk;
        // Chunk indices start at 0 for each chunk and are shifted by the vertices already present:
        // after a chunk of 145 vertices, index 3 becomes 148.
        const uint32_t base = uint32_t(pos.size());
        for (const auto& p : m.positions) pos.push_back(game(p));
        // Stored normals are used only when there is one per position; otherwise they are computed
        // from the triangles.
        if (m.normals.size() == m.positions.size()) {
            for (const auto& n : m.normals) nrm.push_back(game(n));
        } else {
            // Face normals of the converted positions summed per vertex; a vertex no triangle
            // uses (or a degenerate sum) gets the zero vector.
            const size_t first = nrm.size();
            nrm.resize(first + m.positions.size(), glm::vec3(0.0f));
            for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
                const uint32_t i0 = m.indices[t], i1 = m.indices[t + 1], i2 = m.indices[t + 2];
                // A triangle naming a vertex beyond the chunk is skipped here, since its index
                // would read and write outside this chunk's entries.
                if (i0 >= m.positions.size() || i1 >= m.positions.size() || i2 >= m.positions.size()) continue;
                const glm::vec3 p0 = pos[base + i0], p1 = pos[base + i1], p2 = pos[base + i2];
                // Left unnormalized: its length is twice the triangle's area, so larger triangles
                // weigh more in the sum.
                const glm::vec3 f = glm::cross(p1 - p0, p2 - p0);
                nrm[first + i0] += f;
                nrm[first + i1] += f;
                nrm[first + i2] += f;
            }
            for (size_t i = first; i < nrm.size(); ++i) {
                const float len = glm::length(nrm[i]);
                // The length test avoids dividing by zero where no triangle contributed or the
                // faces cancel out.
                nrm[i] = (len > 0 && std::isfinite(len)) ? nrm[i] / len : glm::vec3(0.0f);
                if (!std::isfinite(nrm[i].x) || !std::isfinite(nrm[i].y) || !std::isfinite(nrm[i].z)) nrm[i] = glm::vec3(0.0f);
            }
        }
        for (size_t i = 0; i < m.positions.size(); ++i) {
            // Missing texture coordinates are filled with zero so that all attributes have one
            // entry per position.
            uv0.push_back(i < m.uvs.size() ? glm::vec2(m.uvs[i][0], m.uvs[i][1]) : glm::vec2(0.0f));
            uv1.emplace_back(float(c.shading.alpha), c.shading.shadow);
            // Holds four layer indices, not a colour. All vertices of a chunk carry the same
            // values, so interpolation across a triangle does not blend different indices.
            colour.emplace_back(float(c.shading.layers[0]), float(c.shading.layers[1]), float(c.shading.layers[2]),
                                float(c.shading.layers[3]));
        }
        for (uint32_t i : m.indices) idx.push_back(i + base);
    }
    engine::Mesh mesh;
    mesh.set_positions(pos);
    mesh.set_normals(nrm);
    mesh.set_uvs(uv0);
    // UV1 is handed over as raw bytes, two floats or 8 bytes per vertex.
    std::vector<uint8_t> uv1_bytes(uv1.size() * sizeof(glm::vec2));
    std::memcpy(uv1_bytes.data(), uv1.data(), uv1_bytes.size());
    mesh.set(engine::mesh_attr::UV1, std::move(uv1_bytes));
    mesh.set_colors(colour);
    mesh.set_indices(std::move(idx));
    return mesh;
}

std::optional<engine::Mesh> chunk_to_mesh(const ShadedChunk& chunk) { return chunks_to_mesh(std::span(&chunk, 1)); }

engine::Result<AdtTile> AdtLoader::load(std::vector<uint8_t> bytes, const std::monostate&, engine::LoadContext& ctx) {
    auto built = build_tile(bytes, ctx.path(), [&ctx](std::string_view url) -> std::optional<std::vector<uint8_t>> {
        auto r = ctx.read(url);
        // A failed read becomes none, so a missing texture falls back to the placeholder layer and
        // does not fail the tile.
        if (!r) return std::nullopt;
        return std::move(*r);
    });
    if (!built) return std::unexpected(std::move(built.error()));
    AdtTile tile = std::move(built->tile);
    // build_tile leaves the three handles unset; they are filled here as each image is registered
    // under its label.
    tile.layer_array = ctx.add_labeled("layer_array", std::move(built->layers));
    tile.alpha_array = ctx.add_labeled("alpha_array", std::move(built->alpha));
    tile.shadow_array = ctx.add_labeled("shadow_array", std::move(built->shadow));
    return tile;
}

}  // namespace quarnel_assets::adt
