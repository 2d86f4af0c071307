/*
 * Turns one render submesh into an engine triangle mesh. Both public forms share one builder,
 * which checks the indices, shifts and converts the positions, then fills in the other attributes.
 * The static form is that result with renderer-only usage; the skinned form asks for main-world
 * use too and appends joint indices and weights.
 */
#include "quarnel_assets/model/mesh.hpp"

#include <cstring>

#include "quarnel_assets/coords.hpp"

namespace quarnel_assets::model {

// Reads positions by index without a check, so the indices must be validated beforehand, as
// build_submesh_mesh does. One or two indices left after the last whole triangle are ignored.
std::vector<glm::vec3> generate_normals(const std::vector<glm::vec3>& positions, const std::vector<uint32_t>& indices) {
    std::vector<glm::vec3> n(positions.size(), glm::vec3(0.0f));
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
        // Cross product length is twice the area: the weighting comes for free.
        const glm::vec3 face = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
        n[a] += face;
        n[b] += face;
        n[c] += face;
    }
    for (auto& v : n) {
        // A zero sum can also come from opposite faces that cancel out; an overflowed or NaN sum
        // takes the same fallback.
        const float len = glm::length(v);
        v = (len > 0.0f && std::isfinite(len)) ? v / len : glm::vec3(0, 1, 0);
    }
    return n;
}

engine::Result<engine::Mesh> build_submesh_mesh(const RenderSubmesh& s, uint8_t usage) {
    const size_t count = s.positions.size();
    for (size_t i = 0; i < s.indices.size(); ++i)
        if (s.indices[i] >= count)
            return engine::failf("triangle index {} at {} is past the submesh's {} vertices", s.indices[i], i, count);

    // The pivot is in game axes, so it has to come off before the axis map is applied.
    const coords::GameVec3 p = s.billboard ? s.billboard->pivot : coords::GameVec3{0, 0, 0};
    std::vector<glm::vec3> positions;
    positions.reserve(count);
    for (const auto& v : s.positions) positions.push_back(coords::game_to_engine(coords::GameVec3{v[0] - p[0], v[1] - p[1], v[2] - p[2]}));

    engine::Mesh mesh;
    mesh.topo = engine::Mesh::Tris;
    mesh.keep_cpu = (usage & kMainWorld) != 0;
    mesh.set_positions(positions);
    mesh.set(engine::mesh_attr::UV0, engine::attribute_bytes(s.uvs));
    mesh.set_indices(s.indices);
    if (s.colors.size() == count) mesh.set(engine::mesh_attr::COLOR, engine::attribute_bytes(s.colors));
    if (s.normals.size() == count) {
        // Only stored normals are flipped; generated ones follow the triangle winding.
        const bool away = quarnel_m2::models::types::billboard_card_faces_away(s);
        std::vector<glm::vec3> normals;
        normals.reserve(count);
        for (const auto& v : s.normals) {
            const glm::vec3 e = coords::game_to_engine(v);
            normals.push_back(away ? -e : e);
        }
        mesh.set_normals(normals);
    } else {
        mesh.set_normals(generate_normals(positions, s.indices));
    }
    return mesh;
}

engine::Result<engine::Mesh> submesh_to_static_mesh(const RenderSubmesh& s) { return build_submesh_mesh(s, kRenderWorld); }

engine::Result<engine::Mesh> submesh_to_skinned_mesh(const RenderSubmesh& s) {
    auto mesh = build_submesh_mesh(s, kMainWorld | kRenderWorld);
    if (!mesh) return mesh;
    // Without exactly one joint entry per vertex the mesh is returned with no joint attributes,
    // not as an error.
    if (!s.joints.empty() && s.joints.size() == s.positions.size()) {
        mesh->set(attr::JOINT_INDEX, engine::attribute_bytes(s.joints));
        // The weights as they stand; a list of another length would break the mesh's vertex count,
        // so it is padded or cut to one per vertex (missing weights put everything on joint 0).
        std::vector<quarnel_m2::Vec4> w = s.weights;
        w.resize(s.positions.size(), quarnel_m2::Vec4{1, 0, 0, 0});
        mesh->set(attr::JOINT_WEIGHT, engine::attribute_bytes(w));
    }
    return mesh;
}

}  // namespace quarnel_assets::model
