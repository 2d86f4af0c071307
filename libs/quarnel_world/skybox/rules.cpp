/*
 * Chooses a skybox path from placed WMO offers, converts one M2 submesh into an engine mesh, and
 * tests whether a submesh follows a single bone. The functions share no state, so callers may use
 * them in any order.
 */
#include "quarnel_world/skybox/rules.hpp"

#include <algorithm>
#include <cmath>

namespace quarnel_world::skybox {

std::optional<std::string> wmo_skybox(const std::vector<WmoOffer>& offers) {
    std::optional<std::string> best;
    for (const WmoOffer& o : offers) {
        if (o.skybox.empty() || !o.group_flags || !o.visible) continue;
        bool shown = false;
        // A group past the end of the visibility list counts as hidden.
        for (size_t g = 0; g < o.group_flags->size() && !shown; ++g)
            shown = ((*o.group_flags)[g] & kShowSkybox) && g < o.visible->size() && (*o.visible)[g];
        if (shown && (!best || o.skybox < *best)) best = o.skybox;
    }
    return best;
}

engine::Mesh part_mesh(const quarnel_m2::models::types::RenderSubmesh& s) {
    std::vector<glm::vec3> pos, nrm;
    std::vector<glm::vec2> uv;
    // Source (x, y, z) becomes (-y, z, -x): (1, 2, 3) gives (-2, 3, -1). This is a pure rotation,
    // so triangle winding survives and the indices need no reordering.
    for (const auto& p : s.positions) pos.emplace_back(-p[1], p[2], -p[0]);
    for (size_t i = 0; i < pos.size(); ++i) {
        // A missing normal defaults to source +Z, which the axis change turns into engine +Y.
        const auto n = i < s.normals.size() ? s.normals[i] : quarnel_m2::Vec3{0, 0, 1};
        nrm.emplace_back(-n[1], n[2], -n[0]);
        uv.emplace_back(i < s.uvs.size() ? glm::vec2(s.uvs[i][0], s.uvs[i][1]) : glm::vec2(0.0f));
    }
    engine::Mesh m;
    m.set_positions(pos);
    m.set_normals(nrm);
    m.set_uvs(uv);
    // Indices past the vertex list would read outside the buffer; such triangles are dropped.
    std::vector<uint32_t> idx;
    for (size_t t = 0; t + 2 < s.indices.size(); t += 3)
        if (s.indices[t] < pos.size() && s.indices[t + 1] < pos.size() && s.indices[t + 2] < pos.size())
            idx.insert(idx.end(), {s.indices[t], s.indices[t + 1], s.indices[t + 2]});
    m.set_indices(std::move(idx));
    return m;
}

std::optional<uint16_t> rigid_bone(const quarnel_m2::models::types::RenderSubmesh& s) {
    if (s.joints.empty() || s.joints.size() != s.weights.size()) return std::nullopt;
    const uint16_t bone = s.joints[0][0];
    // The negated weight test also rejects NaN.
    for (size_t i = 0; i < s.joints.size(); ++i)
        if (s.joints[i][0] != bone || !(s.weights[i][0] > 0.999f)) return std::nullopt;
    return bone;
}

}  // namespace quarnel_world::skybox
