/*
 * Answers position queries by moving the world point into a placement's file space, where z is up,
 * and asking seed::ray_claim which group claims it along a vertical ray. indoor_verdict_at
 * compares the claims across candidates and then reads floor colour and lights from the winner
 * through footprint_scan, while room_cast stops at the first candidate that fits. Where the
 * terrain height is known, it goes along with the downward rays.
 */
#include "quarnel_world/wmo_portal/interior.hpp"

#include <cmath>
#include <limits>

#include "quarnel_world/wmo_portal/flood.hpp"
#include "quarnel_world/wmo_portal/seed.hpp"

namespace quarnel_world::wmo_portal::interior {

namespace {

// Lifts the probe off the surface, so that a point exactly on a floor still finds that floor below
// it despite rounding.
constexpr float PROBE_RAISE = 0.1f;

struct Probe {
    glm::vec3 world;
    std::optional<float> terrain;  // world height under the probe
};

Probe probe_at(const TerrainHeight& terrain, glm::vec3 point, float raise) {
    Probe p{point + glm::vec3(0, raise, 0), std::nullopt};
    if (terrain) p.terrain = terrain(p.world);
    return p;
}

// A point beyond the box on the side the ray starts from still counts: with z from 0 to 10, a
// point at 15 passes looking down and fails looking up. A model without bounds never passes.
bool inside_root(const WmoModel& m, glm::vec3 p, bool up) {
    if (!m.bounds) return false;
    const auto& b = *m.bounds;
    if (!(b.min[0] <= p.x && p.x <= b.max[0] && b.min[1] <= p.y && p.y <= b.max[1])) return false;
    return up ? !(p.z > b.max[2]) : !(p.z < b.min[2]);
}

// Moves the positions into world space but passes the attenuation distances on unscaled. A
// negative intensity becomes black, so it cannot subtract light.
std::vector<PropLobeLight> room_lights(const WmoModel& m, const Affine& transform, uint32_t group) {
    std::vector<PropLobeLight> out;
    if (group >= m.group_lights.size()) return out;
    for (uint16_t i : m.group_lights[group]) {
        if (i >= m.lights.size() || m.lights[i].kind != 0) continue;
        const auto& l = m.lights[i];
        const glm::vec3 pos = transform.apply(file_to_local({l.position[0], l.position[1], l.position[2]}));
        out.push_back({pos, glm::vec3(l.color[0], l.color[1], l.color[2]) * std::max(l.intensity, 0.0f),
                       l.attenuation_start, l.attenuation_end});
    }
    return out;
}

// The clamp must precede the cast, because converting an out-of-range float to uint8_t is
// undefined.
uint8_t channel(float v) { return uint8_t(std::clamp(std::round(v), 0.0f, 255.0f)); }

}  // namespace

// Undoes transform.apply(file_to_local(p)) step by step in reverse, so the linear part must be
// invertible.
glm::vec3 world_to_file(const Affine& t, glm::vec3 world) {
    return local_to_file(glm::inverse(t.linear) * (world - t.translation));
}

// Keeps the nearest coloured triangle in the vertical column through p, over all groups or just
// the given one. best_z means nothing until best is set, so the comparisons check best first.
std::optional<FootprintHit> footprint_scan(const WmoModel& m, glm::vec3 p, bool above, bool only_group,
                                           uint32_t group) {
    struct Best {
        uint32_t group;
        const quarnel_assets::wmo::FootprintTris* tris;
        size_t tri;
        float u, v, w;
    };
    std::optional<Best> best;
    float best_z = 0;
    for (size_t g = 0; g < m.footprints.size(); ++g) {
        if (!m.footprints[g] || (only_group && g != group)) continue;
        if (g < m.footprint_bounds.size() && m.footprint_bounds[g]) {
            const auto& b = *m.footprint_bounds[g];
            if (!(b.min[0] <= p.x && p.x <= b.max[0] && b.min[1] <= p.y && p.y <= b.max[1])) continue;
            if (above ? p.z > b.max[2] : p.z < b.min[2]) continue;
        }
        const auto& ft = *m.footprints[g];
        auto test = [&](size_t t) {
            if (3 * t + 2 >= ft.indices.size()) return;
            const size_t i0 = ft.indices[3 * t], i1 = ft.indices[3 * t + 1], i2 = ft.indices[3 * t + 2];
            if (i0 >= ft.vertices.size() || i1 >= ft.vertices.size() || i2 >= ft.vertices.size()) return;
            const auto &p0 = ft.vertices[i0], &p1 = ft.vertices[i1], &p2 = ft.vertices[i2];
            const double dx = p1[0] - p0[0], dy = p1[1] - p0[1], ex = p2[0] - p0[0], ey = p2[1] - p0[1];
            const double det = dx * ey - dy * ex;
            // Seen from above, a vertical triangle has no area and would divide by zero below.
            if (std::abs(det) < 1e-9) return;
            const double gx = p.x - p0[0], gy = p.y - p0[1];
            // Weights of p1, p2 and p0. Corners (0,0,0), (4,0,0), (0,4,8) and the point (1,1) give
            // det 16, u 0.25, v 0.25, w 0.5 and a height of 2.
            const double u = (ey * gx - ex * gy) / det, v = (dx * gy - dy * gx) / det, w = 1 - u - v;
            if (u < 0 || v < 0 || w < 0) return;
            const float hz = float(w * p0[2] + u * p1[2] + v * p2[2]);
            // An equal height replaces the earlier hit, so of two coincident floors the one tested
            // last wins.
            const bool ok = above ? (hz >= p.z && (!best || hz <= best_z)) : (hz <= p.z && (!best || hz >= best_z));
            if (!ok) return;
            // A floor without colours for its corners cannot answer: it is dropped and the best
            // floor so far stays.
            if (i0 >= ft.colors.size() || i1 >= ft.colors.size() || i2 >= ft.colors.size()) return;
            best = Best{uint32_t(g), &ft, t, float(u), float(v), float(w)};
            best_z = hz;
        };
        if (g < m.footprint_grids.size() && m.footprint_grids[g]) {
            auto c = m.footprint_grids[g]->candidates(p.x, p.y);
            while (auto t = c.next()) test(*t);
        } else {
            for (size_t t = 0; t < ft.indices.size() / 3; ++t) test(t);
        }
    }
    if (!best) return std::nullopt;
    const auto& ft = *best->tris;
    const size_t t = best->tri;
    const size_t i0 = ft.indices[3 * t], i1 = ft.indices[3 * t + 1], i2 = ft.indices[3 * t + 2];
    FootprintHit hit;
    hit.group = best->group;
    for (int c = 0; c < 3; ++c)
        hit.colour[c] = channel(best->w * ft.colors[i0][c] + best->u * ft.colors[i1][c] + best->v * ft.colors[i2][c]);
    hit.transition = t < ft.face_flags.size() && (ft.face_flags[t] & 0x01);
    hit.material = t < ft.face_materials.size() ? ft.face_materials[t] : 255;
    return hit;
}

// A hit without a recorded material carries 255, which gives none as long as the table has no more
// than 255 entries.
std::optional<uint32_t> surface_terrain_sample(const WmoModel& m, uint32_t group, glm::vec3 p) {
    auto hit = footprint_scan(m, p, false, true, group);
    if (!hit || hit->material >= m.material_ground_types.size()) return std::nullopt;
    return m.material_ground_types[hit->material];
}

bool column_in_collision_bounds(const std::optional<quarnel_assets::wmo::Box>& bounds, glm::vec3 p, bool above) {
    if (!bounds) return false;
    const auto& b = *bounds;
    if (!(b.min[0] <= p.x && p.x <= b.max[0] && b.min[1] <= p.y && p.y <= b.max[1])) return false;
    return above ? p.z <= b.max[2] : p.z >= b.min[2];
}

// glm indexes the column first, so m[i][1] walks the y row. point.y is ignored in favour of y.
float terrain_z_local(const glm::mat4& m, glm::vec3 point, float y) {
    return point.x * m[0][1] + y * m[1][1] + point.z * m[2][1] + m[3][1];
}

IndoorVerdict indoor_verdict_at(const engine::Assets<WmoModel>& models, std::span<const Candidate> instances,
                                const TerrainHeight& terrain, glm::vec3 point, bool look_up) {
    const Probe probe = probe_at(terrain, point, PROBE_RAISE);
    struct Resolved {
        const Candidate* c;
        const WmoModel* model;
        glm::vec3 p;
        std::optional<float> terrain_z;
    };
    std::vector<Resolved> pairs;
    for (const auto& c : instances) {
        if (!c.instance) continue;
        const WmoModel* m = models.get(c.instance->model);
        if (!m) continue;
        // Terrain height is a world y, so the whole terrain point goes through the placement and
        // only its file z is kept.
        std::optional<float> tz;
        if (probe.terrain)
            tz = world_to_file(c.instance->transform, {probe.world.x, *probe.terrain, probe.world.z}).z;
        pairs.push_back({&c, m, world_to_file(c.instance->transform, probe.world), tz});
    }
    std::optional<seed::RayClaim> best;
    // Points into pairs, which must not grow from here on.
    const Resolved* owner = nullptr;
    for (bool up : {false, true}) {
        // Looking up is a fallback, tried only on request and when no candidate claimed the point
        // looking down.
        if (up && (!look_up || best)) break;
        for (const auto& r : pairs) {
            if (!inside_root(*r.model, r.p, up)) continue;
            auto claim = seed::ray_claim(r.model->collision_tris, r.model->collision_bounds, r.model->collision_grids,
                                         r.model->groups, r.p, !up && r.terrain_z.has_value(),
                                         r.terrain_z.value_or(0), GROUP_BREAKS_INTERIOR, up);
            // The nearest claim wins, masked or not: a masked one at distance 2 beats an unmasked
            // one at 3.5 and leads to OutdoorGroup. On a tie the earlier candidate stays.
            if (claim && (!best || claim->distance < best->distance)) {
                best = claim;
                owner = &r;
            }
        }
    }
    if (!best) return Outside{};
    if (best->masked) return OutdoorGroup{};
    // This searches all groups of the winner, so the floor that supplies colour and lights may
    // belong to a different group than best->group, the one reported.
    auto floor = footprint_scan(*owner->model, owner->p, false, false, 0);
    if (!floor && look_up) floor = footprint_scan(*owner->model, owner->p, true, false, 0);
    if (!floor || floor->transition) return IndoorUnlit{owner->c->key, best->group};
    return IndoorLit{room_lights(*owner->model, owner->c->instance->transform, floor->group), floor->colour,
                     owner->c->key, best->group};
}

bool indoors_at(const engine::Assets<WmoModel>& models, std::span<const Candidate> instances,
                const TerrainHeight& terrain, glm::vec3 point) {
    std::vector<Candidate> keyless(instances.begin(), instances.end());
    // Only the kind of verdict is read below, and the keys have no part in choosing it.
    for (auto& c : keyless) c.key = {};
    const auto v = indoor_verdict_at(models, keyless, terrain, point, false);
    return std::holds_alternative<IndoorUnlit>(v) || std::holds_alternative<IndoorLit>(v);
}

// Order decides here, not distance as in indoor_verdict_at, so callers should put the preferred
// placement first. A masked claim does not end the search but moves it on to the next placement,
// and a model whose wmo_id is 0 is passed over.
std::optional<WmoRoom> room_cast(const engine::Assets<WmoModel>& models, std::span<const Candidate> instances,
                                 const TerrainHeight& terrain, glm::vec3 point, float raise) {
    const Probe probe = probe_at(terrain, point, raise + PROBE_RAISE);
    for (const auto& c : instances) {
        if (!c.instance) continue;
        const WmoModel* m = models.get(c.instance->model);
        if (!m || m->wmo_id == 0) continue;
        const glm::vec3 p = world_to_file(c.instance->transform, probe.world);
        if (!inside_root(*m, p, false)) continue;
        std::optional<float> tz;
        if (probe.terrain) tz = world_to_file(c.instance->transform, {probe.world.x, *probe.terrain, probe.world.z}).z;
        auto claim = seed::ray_claim(m->collision_tris, m->collision_bounds, m->collision_grids, m->groups, p,
                                     tz.has_value(), tz.value_or(0), GROUP_EXTERIOR, false);
        if (claim && !claim->masked) return WmoRoom{c.key, uint16_t(claim->group)};
    }
    return std::nullopt;
}

}  // namespace quarnel_world::wmo_portal::interior
