/*
 * Joins many placed submeshes into one mesh while keeping each part's fade sphere, and optionally
 * its slot, on every vertex. A first pass validates all parts and counts sizes; a second
 * transforms the vertices and appends them to shared lists. The result is then moved so that its
 * bounding box is centred on the origin, and the removed offset is returned as the centre, which a
 * caller must add back to place the mesh.
 */
#include "quarnel_assets/model/merged.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "quarnel_assets/coords.hpp"
#include "quarnel_assets/model/mesh.hpp"

namespace quarnel_assets::model {

engine::Result<MergedMesh> merged_static_mesh_faded(std::span<const MergedPart> parts,
                                                    std::span<const glm::vec4> fade_spheres,
                                                    std::optional<std::span<const uint32_t>> slots) {
    return merged_static_mesh_faded_limited(parts, fade_spheres, slots, kMergedVertexLimit);
}

engine::Result<MergedMesh> merged_static_mesh_faded_limited(std::span<const MergedPart> parts,
                                                            std::span<const glm::vec4> fade_spheres,
                                                            std::optional<std::span<const uint32_t>> slots,
                                                            uint64_t vertex_limit) {
    // Too few entries are an error, while surplus ones are ignored because both passes run over
    // the parts.
    if (fade_spheres.size() < parts.size())
        return engine::failf("merged mesh: {} fade spheres for {} parts", fade_spheres.size(), parts.size());
    if (slots && slots->size() < parts.size())
        return engine::failf("merged mesh: {} slots for {} parts", slots->size(), parts.size());
    // This pass builds nothing, so bad input fails before any vertex is copied. The count is 64
    // bits wide so that the sum cannot wrap before it is compared with the limit.
    uint64_t total = 0;
    size_t index_total = 0;
    bool colours = false;
    for (size_t i = 0; i < parts.size(); ++i) {
        const auto* s = parts[i].first.get();
        if (!s) return engine::failf("merged mesh: part {} has no submesh", i);
        for (uint32_t idx : s->indices)
            if (idx >= s->positions.size())
                return engine::failf("merged mesh: part {} has triangle index {} past its {} vertices", i, idx,
                                     s->positions.size());
        // Every merged index (base + own index) must fit in 32 bits.
        total += s->positions.size();
        if (total > vertex_limit) return engine::fail("merged mesh under u32 vertices");
        index_total += s->indices.size();
        // One part with a full colour list makes the whole mesh coloured; parts without one are
        // filled with white in the second pass.
        colours = colours || s->colors.size() == s->positions.size();
    }

    std::vector<glm::vec3> positions, normals;
    std::vector<quarnel_m2::Vec2> uvs;
    std::vector<quarnel_m2::Vec4> colour_list;
    std::vector<glm::vec4> fades;
    std::vector<uint32_t> slot_list, indices;
    positions.reserve(total);
    normals.reserve(total);
    fades.reserve(total);
    indices.reserve(index_total);
    if (colours) colour_list.reserve(total);
    if (slots) slot_list.reserve(total);
    // The box starts inside out so that the first vertex replaces both corners.
    glm::vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());

    for (size_t i = 0; i < parts.size(); ++i) {
        const auto& s = *parts[i].first;
        const auto& t = parts[i].second;
        // Indices are local to their part and are shifted by the vertices already appended: after
        // a part of 4 vertices, index 2 of the next part becomes 6.
        const auto base = uint32_t(positions.size());
        const size_t n = s.positions.size();
        for (const auto& p : s.positions) {
            // Scale comes first, then rotation, then translation. With scale 2, a quarter turn
            // about Y and translation (5, 0, 0), the engine-space point (1, 0, 0) ends at (5, 0,
            // -2).
            const glm::vec3 w = t.translation + t.rotation * (coords::game_to_engine(p) * t.scale);
            lo = glm::min(lo, w);
            hi = glm::max(hi, w);
            positions.push_back(w);
        }
        if (s.normals.size() == n) {
            const bool away = quarnel_m2::models::types::billboard_card_faces_away(s);
            for (const auto& v : s.normals) {
                glm::vec3 e = t.rotation * coords::game_to_engine(v);
                if (away) e = -e;
                // A zero-length normal makes the inverse infinite and an overflowing length makes
                // it 0; both cases store a zero vector instead of spreading invalid numbers.
                const float inv = 1.0f / glm::length(e);
                normals.push_back(std::isfinite(inv) && inv != 0.0f ? e * inv : glm::vec3(0.0f));
            }
        } else {
            // A missing or mismatched normal list is replaced as a whole by straight-up normals,
            // which the part's rotation does not turn.
            normals.insert(normals.end(), n, glm::vec3(0, 1, 0));
        }
        // A part whose uv list is off by some entries would shift the uvs of every later part, so
        // its list is cut or padded with (0, 0) to its vertex count.
        uvs.insert(uvs.end(), s.uvs.begin(), s.uvs.begin() + std::ptrdiff_t(std::min(n, s.uvs.size())));
        if (s.uvs.size() < n) uvs.insert(uvs.end(), n - s.uvs.size(), quarnel_m2::Vec2{0, 0});
        if (colours) {
            if (s.colors.size() == n)
                colour_list.insert(colour_list.end(), s.colors.begin(), s.colors.end());
            else
                colour_list.insert(colour_list.end(), n, quarnel_m2::Vec4{1, 1, 1, 1});
        }
        fades.insert(fades.end(), n, fade_spheres[i]);
        if (slots) slot_list.insert(slot_list.end(), n, (*slots)[i]);
        for (uint32_t idx : s.indices) indices.push_back(base + idx);
    }

    MergedMesh out;
    // A box from 10 to 30 on one axis has its centre at 20, and the positions then run from -10 to
    // 10.
    if (!positions.empty()) out.center = (lo + hi) * 0.5f;
    if (out.center != glm::vec3(0.0f))
        for (auto& p : positions) p -= out.center;
    const glm::vec3 bmin = lo - out.center, bmax = hi - out.center;
    out.bounds = {bmin.x, bmin.y, bmin.z, bmax.x, bmax.y, bmax.z};

    // Every list set below has one entry per position, since gaps in normals, uvs and colours were
    // filled above; colours and slots are attached only when in use.
    auto& m = out.mesh;
    m.topo = engine::Mesh::Tris;
    m.keep_cpu = false;
    m.set_positions(positions);
    m.set(engine::mesh_attr::UV0, engine::attribute_bytes(uvs));
    m.set_normals(normals);
    if (colours) m.set(engine::mesh_attr::COLOR, engine::attribute_bytes(colour_list));
    m.set(attr::FADE_SPHERE, engine::attribute_bytes(fades));
    if (slots) m.set(attr::MERGED_SLOT, engine::attribute_bytes(slot_list));
    m.set_indices(std::move(indices));
    return out;
}

}  // namespace quarnel_assets::model
