/*
 * Casts vertical rays from a point onto the triangles of a model's groups to decide which group
 * the point belongs to. down_ray_seeds finds the highest floor under the eye, lets a portal at the
 * eye or between that floor and the eye override it, then rejects results that amount to being
 * outdoors; camera-only triangles serve as a fallback. ray_claim is the simpler query, up or down,
 * without portals, and the three functions after it are thin wrappers. Both paths share
 * vertical_height and the grid lookup, and keep the nearest hit in the ray's direction.
 */
#include "quarnel_world/wmo_portal/seed.hpp"

#include <cmath>
#include <limits>

#include "quarnel_world/wmo_portal/flood.hpp"

namespace quarnel_world::wmo_portal::seed {

namespace {

// Lets the first surface found win the "higher than best" test, and lets a portal at any height
// pass when no floor was found.
constexpr float NEG_INF = -std::numeric_limits<float>::infinity();

// The top of the box is deliberately not tested: a point above it still holds, and the gap to the
// floor is limited later.
bool box_holds(const WmoGroupNav& g, glm::vec3 p) {
    return g.bounds_min[0] <= p.x && p.x <= g.bounds_max[0] && g.bounds_min[1] <= p.y && p.y <= g.bounds_max[1] &&
           g.bounds_min[2] <= p.z;
}

// Calls f(triangle) for the grid candidates at (x, y), or every triangle without a grid; a grid
// index past the list is skipped.
template <class F>
void each_candidate(const std::vector<Triangle>& tris, const std::optional<ColumnGrid>* grid, float x, float y, F f) {
    if (grid && *grid) {
        auto c = (*grid)->candidates(x, y);
        while (auto i = c.next())
            if (*i < tris.size()) f(tris[*i]);
        return;
    }
    for (const auto& t : tris) f(t);
}

}  // namespace

// Solves for the weights of the three corners in the XY plane and blends their heights. For
// corners (0,0,0), (4,0,4), (0,4,8) at (1,1), det is 16 and the weights are 0.5, 0.25 and 0.25,
// giving height 3. Dividing by the signed det makes the winding irrelevant.
std::optional<float> vertical_height(const Triangle& t, float x, float y) {
    const auto &p0 = t[0], &p1 = t[1], &p2 = t[2];
    const double det = double(p1[1] - p2[1]) * (p0[0] - p2[0]) + double(p2[0] - p1[0]) * (p0[1] - p2[1]);
    if (std::abs(det) < 1e-9) return std::nullopt;
    const double u = (double(p1[1] - p2[1]) * (x - p2[0]) + double(p2[0] - p1[0]) * (y - p2[1])) / det;
    const double v = (double(p2[1] - p0[1]) * (x - p2[0]) + double(p0[0] - p2[0]) * (y - p2[1])) / det;
    const double w = 1 - u - v;
    if (u < 0 || v < 0 || w < 0) return std::nullopt;
    return float(u * p0[2] + v * p1[2] + w * p2[2]);
}

Seeds down_ray_seeds(const WmoModel& m, glm::vec3 eye, bool terrain_known, float terrain_z) {
    const size_t n = m.groups.size();
    if (n == 0) return {};
    float best = NEG_INF;
    std::optional<uint32_t> primary, across;
    for (size_t g = 0; g < n; ++g) {
        if (!box_holds(m.groups[g], eye) || g >= m.collision_tris.size()) continue;
        const auto* grid = g < m.collision_grids.size() ? &m.collision_grids[g] : nullptr;
        each_candidate(m.collision_tris[g], grid, eye.x, eye.y, [&](const Triangle& t) {
            // Surfaces above the eye are ignored. The comparison is strict, so of two groups with
            // a floor at the same height the lower index keeps it.
            if (auto h = vertical_height(t, eye.x, eye.y); h && *h <= eye.z && *h > best) {
                best = *h;
                primary = uint32_t(g);
            }
        });
    }

    // Standing in a portal (a door, a hole in the floor) the eye belongs to the side it is on, and
    // the flood also starts beyond it.
    float ref_z = best;
    for (size_t g = 0; g < n; ++g) {
        if (!box_holds(m.groups[g], eye)) continue;
        const size_t first = m.groups[g].portal_start;
        const size_t end = std::min<size_t>(first + m.groups[g].portal_count, m.portal_refs.size());
        for (size_t r = first; r < end; ++r) {
            const auto& ref = m.portal_refs[r];
            if (ref.portal_index >= m.portals.size()) continue;
            const auto& portal = m.portals[ref.portal_index];
            const glm::vec3 nrm{portal.plane[0], portal.plane[1], portal.plane[2]};
            const float d = portal.plane[3];
            float zp;
            // An upright portal has no single height under the eye, so the eye must be within 0.1
            // of its plane and the crossing is put at eye height. For other planes the crossing
            // lies straight below: plane (0,0,1,-12) gives height 12, and one above the eye is
            // dropped.
            if (std::abs(nrm.z) < 1e-4f) {
                if (!(std::abs(glm::dot(nrm, eye) + d) <= 0.1f)) continue;
                zp = eye.z;
            } else {
                zp = -(nrm.x * eye.x + nrm.y * eye.y + d) / nrm.z;
                if (!(zp <= eye.z)) continue;
            }
            // A portal below the best surface so far is hidden by it. With the floor at 10 and the
            // eye at 15, a portal at 12 is taken and one at 8 is not. Since ref_z rises with each
            // accepted portal, the highest wins, and the small tolerance lets a portal lying in
            // the floor itself pass.
            if (!(zp >= ref_z - 0.0001f)) continue;
            const size_t v0 = portal.start_vertex, vn = portal.vertex_count;
            if (vn < 3 || v0 + vn > m.portal_vertices.size()) continue;
            std::vector<glm::vec2> flat;
            flat.reserve(vn);
            for (size_t v = v0; v < v0 + vn; ++v) {
                const auto& pv = m.portal_vertices[v];
                flat.push_back(dominant_project(nrm, {pv[0], pv[1], pv[2]}));
            }
            // Point and polygon must be projected with the same normal, or they would land on
            // different 2D axes.
            const glm::vec2 pt = dominant_project(nrm, {eye.x, eye.y, zp});
            if (!point_in_poly_2d(flat, pt.x, pt.y)) continue;
            const float s = glm::dot(nrm, eye) + d;
            // The sign of ref.side tells which side of the plane group g is on. With side 1 and s
            // = 0.05 the eye is on g's side, so g is near; with s = -0.05 the referenced group is
            // near and g becomes the one across.
            const uint32_t near = ((ref.side <= 0) != (s >= 0)) ? uint32_t(g) : ref.group_index;
            // A reference to a group outside the table leaves the earlier result untouched.
            if (near >= n) continue;
            const uint32_t far = near == g ? ref.group_index : uint32_t(g);
            // Assigned for each accepted portal, so an across group from a lower portal cannot
            // survive beside a new primary.
            across = (far < n && far != near) ? std::optional<uint32_t>(far) : std::nullopt;
            primary = near;
            ref_z = zp;
        }
    }

    if (primary) {
        // Terrain between the surface and the eye means the eye is outdoors: surface 10, terrain
        // 12, eye 15 gives no seeds, while eye 11 is below the terrain, as in a cellar, and keeps
        // them. A rejection here returns at once and does not try the fallback.
        if (*primary >= n || eye.z - ref_z > MAX_FLOOR_GAP || (m.groups[*primary].flags & GROUP_EXTERIOR) ||
            (terrain_known && eye.z >= terrain_z && terrain_z > ref_z))
            return {};
        return {primary, across};
    }
    // Nothing was found below, so an eye at or above known terrain is outdoors. Only an eye under
    // the terrain, or with no known terrain, goes on to the camera-only triangles.
    if (terrain_known && eye.z >= terrain_z) return {};
    best = NEG_INF;
    std::optional<uint32_t> fallback;
    for (size_t g = 0; g < n && g < m.camera_only_tris.size(); ++g) {
        if (!box_holds(m.groups[g], eye)) continue;
        for (const auto& t : m.camera_only_tris[g])
            if (auto h = vertical_height(t, eye.x, eye.y); h && *h <= eye.z && *h > best) {
                best = *h;
                fallback = uint32_t(g);
            }
    }
    // The fallback obeys the same gap and exterior limits, but no portal was matched, so there is
    // no group across.
    if (fallback && eye.z - best <= MAX_FLOOR_GAP && !(m.groups[*fallback].flags & GROUP_EXTERIOR))
        return {fallback, std::nullopt};
    return {};
}

// The spans run in parallel, indexed by group. A group without bounds is skipped, while one
// missing from the grid list has its triangles tested one by one.
std::optional<RayClaim> ray_claim(std::span<const std::vector<Triangle>> triangles,
                                  std::span<const std::optional<Box>> bounds,
                                  std::span<const std::optional<ColumnGrid>> grids, std::span<const WmoGroupNav> groups,
                                  glm::vec3 p, bool terrain_known, float terrain_z, uint32_t mask, bool up) {
    float best = up ? std::numeric_limits<float>::infinity() : NEG_INF;
    std::optional<uint32_t> claimed;
    for (size_t i = 0; i < triangles.size(); ++i) {
        if (i >= bounds.size() || !bounds[i]) continue;
        const Box& b = *bounds[i];
        if (!(b.min[0] <= p.x && p.x <= b.max[0] && b.min[1] <= p.y && p.y <= b.max[1])) continue;
        // Only the side of the box the ray heads for matters: its top for an upward ray, its
        // bottom for a downward one.
        if (up ? !(b.max[2] >= p.z) : !(b.min[2] <= p.z)) continue;
        const auto* grid = i < grids.size() ? &grids[i] : nullptr;
        each_candidate(triangles[i], grid, p.x, p.y, [&](const Triangle& t) {
            auto h = vertical_height(t, p.x, p.y);
            if (!h) return;
            if (up ? (*h >= p.z && *h < best) : (*h <= p.z && *h > best)) {
                best = *h;
                claimed = uint32_t(i);
            }
        });
    }
    if (!claimed) return std::nullopt;
    const float distance = up ? best - p.z : p.z - best;
    if (distance > MAX_CLAIM_DISTANCE) return std::nullopt;
    // The terrain test applies to downward rays alone: ground lying between the point and the
    // surface hit cancels the claim.
    if (!up && terrain_known && p.z >= terrain_z && terrain_z > best) return std::nullopt;
    // The mask does not affect which group is hit; it only labels the nearest one. With mask 0x48,
    // a group with flags 0x40 is returned as masked, and no farther group is tried in its place.
    const bool masked = *claimed >= groups.size() || (groups[*claimed].flags & mask) != 0;
    return RayClaim{*claimed, distance, masked};
}

std::optional<RayClaim> down_ray_claim(const WmoModel& m, glm::vec3 point, bool terrain_known, float terrain_z,
                                       uint32_t mask) {
    return ray_claim(m.collision_tris, m.collision_bounds, m.collision_grids, m.groups, point, terrain_known,
                     terrain_z, mask, false);
}

// Terrain is passed as unknown because an upward ray does not consult it.
std::optional<RayClaim> up_ray_claim(const WmoModel& m, glm::vec3 point, uint32_t mask) {
    return ray_claim(m.collision_tris, m.collision_bounds, m.collision_grids, m.groups, point, false, 0, mask, true);
}

// Gives no group when the nearest surface belongs to a masked one, even if an unmasked group lies
// beneath it.
std::optional<uint32_t> area_down_ray(const WmoModel& m, glm::vec3 point, bool terrain_known, float terrain_z,
                                      uint32_t mask) {
    auto c = down_ray_claim(m, point, terrain_known, terrain_z, mask);
    if (!c || c->masked) return std::nullopt;
    return c->group;
}

}  // namespace quarnel_world::wmo_portal::seed
