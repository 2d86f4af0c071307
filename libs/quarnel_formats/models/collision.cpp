/*
 * Extracts triangle meshes for collision from M2 and WMO files. An M2 hull is decoded from raw
 * bytes and accepted or rejected as a whole. WMO faces go through accumulate_wmo_group_faces,
 * which filters by flag bits and appends to lists the caller owns; the named variants just fix the
 * bits. The load functions read the files from the chain first, and the WMO one gathers its groups
 * into a single mesh.
 */
#include "quarnel_formats/models/collision.hpp"

#include <unordered_map>
#include <variant>

#include <algorithm>

#include <fmt/format.h>

#include "quarnel_bytes/cursor.hpp"
#include "quarnel_formats/chain.hpp"
#include "quarnel_formats/models/wmo/load.hpp"
#include "quarnel_formats/models/wmo/root.hpp"
#include "quarnel_m2/models/model_path.hpp"
#include "quarnel_m2/model.hpp"
#include "quarnel_wmo/wmo.hpp"

namespace quarnel_formats::models::collision {

engine::Result<CollisionMesh> parse_m2_collision_hull(std::span<const uint8_t> bytes) {
    auto model = quarnel_m2::parse_m2(bytes);
    if (!model) return engine::failf("parsing M2 hull: {}", model.error().to_string());
    const auto& vb = model->raw.collision_vertices;
    const auto& ib = model->raw.collision_triangles;
    CollisionMesh m;
    m.vertices.reserve(vb.size() / 12);
    // A vertex is three floats in 12 bytes. The bound leaves out an incomplete tail, so 30 bytes
    // give two vertices.
    for (size_t i = 0; i + 12 <= vb.size(); i += 12)
        m.vertices.push_back({quarnel_bytes::load_f32(&vb[i]), quarnel_bytes::load_f32(&vb[i + 4]),
                              quarnel_bytes::load_f32(&vb[i + 8])});
    m.indices.reserve(ib.size() / 2);
    for (size_t i = 0; i + 2 <= ib.size(); i += 2) m.indices.push_back(quarnel_bytes::load_u16(&ib[i]));
    // One index past the vertices, or a count that is not a multiple of three, discards the whole
    // hull, so every index in a returned mesh refers to one of its vertices.
    bool usable = !m.indices.empty() && m.indices.size() % 3 == 0;
    for (uint32_t i : m.indices) usable = usable && i < m.vertices.size();
    if (!usable) return CollisionMesh{};
    return m;
}

void accumulate_wmo_group_faces(std::span<const uint8_t> bytes, uint8_t required, uint8_t forbidden,
                                std::vector<std::array<float, 3>>& vertices, std::vector<uint32_t>& indices) {
    auto parsed = quarnel_wmo::parse_wmo(bytes);
    // Bytes that do not parse, or that hold something other than a group, leave both lists as they
    // were, and the caller gets no signal.
    if (!parsed) return;
    const auto* g = std::get_if<quarnel_wmo::WmoGroup>(&*parsed);
    if (!g) return;
    // For disjoint arguments the XOR is their union. Required 0x02 with forbidden 0x04 gives mask
    // 0x06: flags 0x03 pass, flags 0x06 do not. A bit passed in both drops out of the mask but
    // stays in required, so no face matches.
    const uint8_t mask = required ^ forbidden;
    std::unordered_map<uint16_t, uint32_t> out_index;
    const size_t n = g->vertices.size();
    for (size_t i = 0; i < g->indices.size() / 3; ++i) {
        // A face without a MOPY entry has no flags to test and is skipped.
        if (i >= g->mopy.size() || (g->mopy[i].flags & mask) != required) continue;
        const uint16_t* face = &g->indices[3 * i];
        // A face with a corner past the vertex list is dropped whole, so the list keeps its threes.
        if (face[0] >= n || face[1] >= n || face[2] >= n) continue;
        for (int k = 0; k < 3; ++k) {
            const uint16_t v = face[k];
            // Maps the group's own vertex number to its place in the shared list, copying a vertex
            // on first use. If the list already holds 100, face 5, 7, 9 becomes 100, 101, 102 and
            // a following face 7, 9, 11 becomes 101, 102, 103. The map lasts for one call, so
            // vertices are not merged between groups.
            auto [it, fresh] = out_index.try_emplace(v, uint32_t(vertices.size()));
            if (fresh) vertices.push_back({g->vertices[v].x, g->vertices[v].y, g->vertices[v].z});
            indices.push_back(it->second);
        }
    }
}

void accumulate_wmo_group_collision(std::span<const uint8_t> bytes, std::vector<std::array<float, 3>>& vertices,
                                    std::vector<uint32_t>& indices) {
    accumulate_wmo_group_faces(bytes, 0x04, 0x00, vertices, indices);
}

void accumulate_wmo_group_camera_collision(std::span<const uint8_t> bytes, std::vector<std::array<float, 3>>& vertices,
                                           std::vector<uint32_t>& indices) {
    accumulate_wmo_group_faces(bytes, 0x02, 0x00, vertices, indices);
}

// These are the camera faces that accumulate_wmo_group_collision does not select, so adding both
// sets to one mesh repeats no face.
void accumulate_wmo_group_camera_only_collision(std::span<const uint8_t> bytes,
                                                std::vector<std::array<float, 3>>& vertices,
                                                std::vector<uint32_t>& indices) {
    accumulate_wmo_group_faces(bytes, 0x02, 0x04, vertices, indices);
}

engine::Result<CollisionMesh> load_m2_collision_hull(const chain::Chain& chain, std::string_view path) {
    const std::string name = quarnel_m2::models::model_path(path);
    auto bytes = chain.read(name);
    if (!bytes) return std::unexpected(std::move(bytes.error()).with_context(fmt::format("reading M2 {}", name)));
    return engine::with_context(parse_m2_collision_hull(*bytes), fmt::format("parsing M2 {}", name));
}

engine::Result<CollisionMesh> load_wmo_collision_tris(const chain::Chain& chain, std::string_view path) {
    std::string lower(path);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    auto bytes = chain.read(lower);
    if (!bytes) return std::unexpected(std::move(bytes.error()).with_context(fmt::format("reading WMO {}", lower)));
    auto parsed = quarnel_wmo::parse_wmo(*bytes);
    if (!parsed) return engine::failf("parsing {}: {}", lower, parsed.error().to_string());
    const auto* root = std::get_if<quarnel_wmo::WmoRoot>(&*parsed);
    if (!root) return engine::failf("{} is not a WMO root file", lower);
    // Bounded by the root's group information, not by the MOHD count alone (see load_wmo).
    const uint64_t groups =
        std::min<uint64_t>(root->group_count, wmo::root::parse_wmo_group_infos(*bytes).size());
    CollisionMesh mesh;
    for (uint32_t g = 0; g < groups; ++g) {
        auto group = chain.read(wmo::wmo_group_path(lower, g));
        // An unreadable group is passed over, so a successful result may lack some faces or be
        // empty.
        if (!group) continue;
        accumulate_wmo_group_faces(*group, 0x04, 0x00, mesh.vertices, mesh.indices);
    }
    return mesh;
}

}  // namespace quarnel_formats::models::collision
