/*
 * Cuts ground collider triangles down to a yawed box and appends what is left to a vertex list.
 * project_decal drives it: gather_aabb gives the world box, triangles_in fetches the receiver
 * faces near it, clip_to_frame trims them to the box itself, and each remaining polygon is split
 * into a fan. The cos and sin of a DecalFrame must form a unit pair, because both the local
 * coordinates and the world box treat them as a pure rotation.
 */
#include "quarnel_world/lane/decal.hpp"

#include <algorithm>
#include <limits>

namespace quarnel_world::lane::decal {

std::pair<glm::vec3, glm::vec3> DecalFrame::gather_aabb() const {
    // Inverse of the local axes: world d = lx · X + lz · Z.
    const glm::vec3 X(cos, 0, sin), Z(sin, 0, -cos);
    glm::vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    for (float lx : {x_min, x_max})
        for (float lz : {z_min, z_max}) {
            const glm::vec3 p = origin + lx * X + lz * Z;
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
    // The four corners lie at origin.y, so the loop finds no height; the vertical range is set
    // here instead.
    lo.y = origin.y + y_min;
    hi.y = origin.y + y_max;
    return {lo, hi};
}

ClippedPolygon clip_to_frame(const std::array<glm::vec3, 3>& tri, const DecalFrame& f) {
    ClippedPolygon poly;
    poly.v[0] = tri[0];
    poly.v[1] = tri[1];
    poly.v[2] = tri[2];
    poly.count = 3;
    const std::array<std::function<float(glm::vec3)>, 6> planes{
        [&](glm::vec3 p) { return f.z_max - f.local_z(p); },
        [&](glm::vec3 p) { return f.local_z(p) - f.z_min; },
        [&](glm::vec3 p) { return f.x_max - f.local_x(p); },
        [&](glm::vec3 p) { return f.local_x(p) - f.x_min; },
        [&](glm::vec3 p) { return f.origin.y + f.y_max - p.y; },
        [&](glm::vec3 p) { return p.y - (f.origin.y + f.y_min); },
    };
    for (const auto& dist : planes) {
        ClippedPolygon next;
        for (uint32_t k = 0; k < poly.count; ++k) {
            const glm::vec3 a = poly.v[k], b = poly.v[(k + 1) % poly.count];
            const float da = dist(a), db = dist(b);
            // Each plane adds at most one vertex to a convex polygon; the bound keeps a NaN
            // distance (which counts as outside) from ever writing past the buffer.
            if (da >= 0 && next.count < next.v.size()) next.v[next.count++] = a;
            // Only a strict crossing adds a point: a vertex on the plane is itself kept.
            const bool crosses = (da > 0 && db < 0) || (da < 0 && db > 0);
            // da / (da - db) is the fraction of the way from a to b: distances 3 and -1 give 3 /
            // 4, so the new point lies three quarters along the edge.
            if (crosses && next.count < next.v.size()) next.v[next.count++] = a + (da / (da - db)) * (b - a);
        }
        poly = next;
        // A triangle that only touches a plane from outside shrinks to one or two vertices and is
        // dropped here.
        if (poly.count < 3) return ClippedPolygon{};
    }
    return poly;
}

std::vector<std::array<glm::vec3, 3>> WorldDecal::triangles_in(glm::vec3 min, glm::vec3 max) const {
    std::vector<std::array<glm::vec3, 3>> out;
    if (receivers_.empty()) return out;
    const glm::vec3 centre = (min + max) * 0.5f, half = (max - min) * 0.5f;
    for (const auto& face : collision::one_sided::faces_near(*world_, centre, half, {}, std::numeric_limits<size_t>::max()))
        if (receivers_.count(face.entity)) out.push_back(face.vertices);
    return out;
}

bool project_decal(std::vector<EffectVertex>& out, const WorldDecal& receivers, const DecalFrame& frame, const UvFn& uv,
                   const ColourFn& colour) {
    // Negated comparisons refuse NaN extents along with empty and reversed ones.
    if (!(frame.z_max - frame.z_min > 0) || !(frame.x_max - frame.x_min > 0)) return false;
    const size_t before = out.size();
    const auto [lo, hi] = frame.gather_aabb();
    for (const auto& tri : receivers.triangles_in(lo, hi)) {
        const ClippedPolygon p = clip_to_frame(tri, frame);
        // Five vertices give (0,1,2), (0,2,3), (0,3,4). Testing k + 1 rather than count - 1 keeps
        // the unsigned count of an empty polygon from wrapping.
        for (uint32_t k = 1; k + 1 < p.count; ++k)
            for (const glm::vec3& q : {p.v[0], p.v[k], p.v[k + 1]}) out.push_back(EffectVertex{q, uv(q), colour(q)});
    }
    return out.size() > before;
}

}  // namespace quarnel_world::lane::decal
