/*
 * Spreads visibility from seed items by popping a stack and pushing one item for each portal that
 * passes the side, clipping and size tests. The side test runs in file space against eye, while
 * the outline reaches the screen through file_to_local, transform and clip_from_world, so both
 * must describe the same camera. Marks, windows and the step count build up in the Flood over
 * successive walks, whereas each walk drains its stack.
 */
#include "quarnel_world/wmo_portal/flood.hpp"

#include <cmath>

namespace quarnel_world::wmo_portal {

Flood::Flood(const WmoModel& m, const glm::mat4& clip, const Affine& placement, glm::vec3 eye_file)
    : visible(m.groups.size(), false),
      interior_fog(m.groups.size(), false),
      window_seen(m.portals.size(), false),
      model(&m),
      clip_from_world(clip),
      transform(placement),
      eye(eye_file) {}

bool point_in_poly_2d(std::span<const glm::vec2> pts, float a, float b) {
    bool inside = false;
    if (pts.empty()) return false;
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
        const glm::vec2 pi = pts[i], pj = pts[j];
        // The first comparison passes only edges whose ends lie on different sides of b, so the
        // division by pj.y - pi.y never meets a zero.
        if ((pi.y > b) != (pj.y > b) && a < (b - pi.y) * (pj.x - pi.x) / (pj.y - pi.y) + pi.x) inside = !inside;
    }
    return inside;
}

// Dropping the largest component of n keeps the polygon from flattening to a line. On ties x goes
// first, then y: n = (0,1,1) keeps x and z.
glm::vec2 dominant_project(glm::vec3 n, glm::vec3 p) {
    const glm::vec3 an = glm::abs(n);
    if (an.x >= an.y && an.x >= an.z) return {p.y, p.z};
    if (an.z > an.y) return {p.x, p.y};
    return {p.x, p.z};
}

std::vector<glm::vec4> clip_side_planes(std::vector<glm::vec4> poly) {
    // Signed distances, not negative inside. The first two add up to 2w, so a vertex that survives
    // both has w of at least zero, up to rounding.
    auto plane = [](int k, const glm::vec4& v) {
        switch (k) {
            case 0: return v.x + v.w;
            case 1: return v.w - v.x;
            case 2: return v.y + v.w;
            default: return v.w - v.y;
        }
    };
    std::vector<glm::vec4> out;
    out.reserve(poly.size() + 8);
    for (int k = 0; k < 4; ++k) {
        out.clear();
        for (size_t i = 0; i < poly.size(); ++i) {
            const glm::vec4 a = poly[i], b = poly[(i + 1) % poly.size()];
            const float da = plane(k, a), db = plane(k, b);
            if (da >= 0) out.push_back(a);
            // The ends lie on different sides, so da - db cannot be zero; da = 1 and db = -3 put
            // the new vertex a quarter of the way to b.
            if ((da >= 0) != (db >= 0)) out.push_back(a + (da / (da - db)) * (b - a));
        }
        if (out.size() < 3) return {};
        poly.swap(out);
    }
    return poly;
}

void Flood::walk(std::vector<FloodItem>& stack, bool record_windows, FloodTrace& trace) {
    const auto& groups = model->groups;
    const auto& refs = model->portal_refs;
    const auto& portals = model->portals;
    const auto& verts = model->portal_vertices;
    while (!stack.empty()) {
        const FloodItem item = stack.back();
        stack.pop_back();
        // Past the step limit items are still popped but neither marked nor expanded, so the stack
        // ends up empty.
        if (++steps > MAX_FLOOD_STEPS || item.group >= groups.size()) continue;
        const auto& group = groups[item.group];
        visible[item.group] = true;
        const bool carry = item.carry && (group.flags & GROUP_BREAKS_INTERIOR) == 0;
        if (carry) interior_fog[item.group] = true;
        if (item.depth > MAX_EXPAND_DEPTH) continue;

        const size_t first = group.portal_start;
        const size_t end = std::min<size_t>(first + group.portal_count, refs.size());
        for (size_t r = first; r < end; ++r) {
            const uint32_t p = refs[r].portal_index, o = refs[r].group_index;
            // Skipping the parent stops the walk from turning straight back; longer loops end
            // through the shrinking rectangle, the depth or the step limit.
            if (o == NO_GROUP || o == item.parent || p >= portals.size()) continue;
            const auto& portal = portals[p];
            const glm::vec3 n{portal.plane[0], portal.plane[1], portal.plane[2]};
            const float dist = glm::dot(n, eye) + portal.plane[3];
            const bool front = refs[r].side >= 0;
            // The negated comparisons make a distance that is not a number fail on both sides,
            // while an eye exactly on the plane passes on both.
            if (front ? !(dist >= 0) : !(dist <= 0)) {
                trace.side_fail(item.group, p, o, front ? dist : -dist);
                continue;
            }
            const size_t v0 = portal.start_vertex, vn = portal.vertex_count;
            const bool usable = vn >= 3 && v0 + vn <= verts.size();

            Rect rect{};
            bool in_plane = false;
            // An eye in the doorway sees the portal edge-on, where its projection says little, so
            // the incoming rectangle passes on without narrowing. If the eye is near the plane but
            // outside the outline, the projection below still decides.
            if (usable && std::abs(dist) <= 0.01f) {
                std::vector<glm::vec2> flat;
                flat.reserve(vn);
                for (size_t v = v0; v < v0 + vn; ++v)
                    flat.push_back(dominant_project(n, {verts[v][0], verts[v][1], verts[v][2]}));
                const glm::vec2 e = dominant_project(n, eye);
                if (point_in_poly_2d(flat, e.x, e.y)) {
                    rect = {std::max(item.rect[0], -1.0f), std::max(item.rect[1], -1.0f), std::min(item.rect[2], 1.0f),
                            std::min(item.rect[3], 1.0f)};
                    in_plane = true;
                }
            }
            if (!in_plane) {
                if (!usable) {
                    trace.rect_none(item.group, p, o);
                    continue;
                }
                std::vector<glm::vec4> poly;
                poly.reserve(vn);
                for (size_t v = v0; v < v0 + vn; ++v) {
                    const glm::vec3 local = file_to_local({verts[v][0], verts[v][1], verts[v][2]});
                    poly.push_back(clip_from_world * glm::vec4(transform.apply(local), 1.0f));
                }
                poly = clip_side_planes(std::move(poly));
                if (poly.empty()) {
                    trace.rect_none(item.group, p, o);
                    continue;
                }
                glm::vec2 lo{INFINITY}, hi{-INFINITY};
                for (const auto& c : poly) {
                    // A vertex on the eye plane would divide by zero; push it far out instead.
                    const float f = std::abs(c.w) < 0.001f ? 100'000.0f : 1.0f / c.w;
                    const glm::vec2 s{c.x * f, c.y * f};
                    lo = {std::fmin(lo.x, s.x), std::fmin(lo.y, s.y)};
                    hi = {std::fmax(hi.x, s.x), std::fmax(hi.y, s.y)};
                }
                // An incoming x range of -0.5 to 1 and a portal spanning -0.8 to 0.3 leave -0.5 to
                // 0.3.
                rect = {std::fmax(item.rect[0], lo.x), std::fmax(item.rect[1], lo.y), std::fmin(item.rect[2], hi.x),
                        std::fmin(item.rect[3], hi.y)};
            }
            if (!(rect[2] - rect[0] >= 0.001f && rect[3] - rect[1] >= 0.001f)) {
                trace.rect_collapse(item.group, p, o);
                continue;
            }
            trace.entered(item.group, p, o, rect, in_plane);
            // A portal yields at most one window over all walks, with the rectangle of its first
            // recorded crossing.
            if (record_windows && o < groups.size() && (groups[o].flags & GROUP_EXTERIOR) && p < window_seen.size() &&
                !window_seen[p]) {
                window_seen[p] = true;
                windows.push_back(rect);
            }
            stack.push_back({rect, o, item.group, item.depth + 1, carry});
        }
    }
}

}  // namespace quarnel_world::wmo_portal
