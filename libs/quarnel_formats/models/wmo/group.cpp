/*
 * Turns the bytes of one WMO group, together with the root's portals and materials, into header
 * values, reference lists, vertex colours and render submeshes. Header values and sub-chunks are
 * taken straight from the MOGP data, while vertices, batches and colours come from parse_group.
 * For submeshes, control runs from parse_group through parallel_colors, outdoor_portals and
 * portal_distance to the brightened colours, then batch by batch through remap_submesh. Nothing is
 * kept between calls. When a budget runs out, the portal list just ends early, but the batch loop
 * fails.
 */
#include "quarnel_formats/models/wmo/group.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>

#include "quarnel_bytes/budget.hpp"
#include "quarnel_bytes/cursor.hpp"
#include "quarnel_formats/models/wmo/group_parse.hpp"
#include "quarnel_wmo/chunks.hpp"

namespace quarnel_formats::models::wmo::group {

namespace {

using quarnel_bytes::load_u16;
using quarnel_bytes::load_u32;
using quarnel_wmo::Color;
using V3 = std::array<float, 3>;

using detail::kOutdoorFlags;
using detail::parse_group;
constexpr float kPortalPlaneSq = 1.0f / 36.0f;  // 0.027777778: within 1/6 unit of the plane
// The distance at which brightening ends: fixed_colors uses a strength of 1 - 0.15 * t, which
// reaches 0 at t = 20/3, so the fade has no step there. Change the two together.
constexpr float kPortalReach = 20.0f / 3.0f;    // 6.6666665
// The colour rule tests every vertex against every edge of every selected portal, so a hostile
// group of many vertices behind many long portals would keep a loader busy for hours. The tests
// are bounded by the bytes of the group and of the root's portal lists; real groups make a few
// tests per byte, far below the bound.
constexpr uint64_t kEdgeTestsPerByte = 32;
constexpr uint64_t kEdgeTestAllowance = uint64_t(1) << 20;

V3 sub(V3 a, V3 b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
V3 add(V3 a, V3 b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
V3 scale(V3 a, float s) { return {a[0] * s, a[1] * s, a[2] * s}; }
float dot(V3 a, V3 b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
V3 cross(V3 a, V3 b) { return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}; }

struct Polygon {
    std::vector<V3> points;
    V3 normal;
    float constant;
};

std::optional<quarnel_wmo::Bytes> first_mogp(std::span<const uint8_t> bytes) {
    return quarnel_wmo::find_chunk(bytes, quarnel_wmo::tag("MOGP"));
}

// Absent data gives an empty list, and an odd last byte is dropped: 5 bytes give 2 values.
std::vector<uint16_t> u16_list(std::optional<std::span<const uint8_t>> data) {
    std::vector<uint16_t> out;
    if (!data) return out;
    out.reserve(data->size() / 2);
    for (size_t i = 0; i + 2 <= data->size(); i += 2) out.push_back(load_u16(data->data() + i));
    return out;
}

// The outdoor portal polygons, for a rule that will test `tested_vertices` vertices against them.
std::vector<Polygon> outdoor_portals(std::span<const uint8_t> group_bytes, const root::WmoRoot& root,
                                     uint64_t tested_vertices) {
    uint64_t start = 0, count = 0;
    if (auto mogp = first_mogp(group_bytes); mogp && mogp->size() >= 40) {
        start = load_u16(mogp->data() + 0x24);
        count = load_u16(mogp->data() + 0x26);
    }
    const auto& portals = root.portals;
    std::vector<Polygon> out;
    // A range that runs past the reference list gives no portals instead of being cut: start 10
    // with count 5 needs at least 15 references.
    if (start + count > portals.refs.size()) return out;
    // Every reference may name the same portal with every portal vertex: the points copied are
    // charged against the bytes the group and the root's portal lists take, and the list ends once
    // they pass it (the portals only brighten vertex colours).
    const uint64_t input =
        group_bytes.size() + 12 * portals.vertices.size() + 20 * portals.infos.size() + 8 * portals.refs.size();
    auto budget = quarnel_bytes::Budget::for_input(input);
    // Apart from what the list builds, what the rule will do with it: one test per vertex and edge.
    // The polygons past this bound are left out too.
    quarnel_bytes::Budget tests(kEdgeTestsPerByte * input + kEdgeTestAllowance);
    for (uint64_t r = start; r < start + count; ++r) {
        const auto& ref = portals.refs[r];
        // The range checks must stand before the look-ups they guard. A reference is kept when the
        // group it names is not interior.
        if (ref.group_index >= root.group_infos.size() || root.group_infos[ref.group_index].interior ||
            ref.portal_index >= portals.infos.size())
            continue;
        const auto& info = portals.infos[ref.portal_index];
        // Clamping the start first keeps the subtraction below from wrapping. With 10 stored
        // vertices, start 8 and count 4 leave 2 points, too few for a polygon, and start 12 leaves
        // none.
        const uint64_t first = std::min<uint64_t>(info.start_vertex, portals.vertices.size());
        const uint64_t stored = std::min<uint64_t>(info.vertex_count, portals.vertices.size() - first);
        if (!budget.take(12 * stored)) break;
        // Only the stored points are walked: a portal whose range lies past the vertex list costs
        // nothing however many references name it.
        if (stored < 3) continue;
        // A 4-point portal tested by 1000 vertices costs 4000. The minimum of 1 still charges for
        // a polygon when the group has no vertices. Running out keeps the polygons already in the
        // list.
        if (!tests.take(stored * std::max<uint64_t>(tested_vertices, 1))) break;
        Polygon p{{}, {info.plane[0], info.plane[1], info.plane[2]}, info.plane[3]};
        p.points.assign(portals.vertices.begin() + std::ptrdiff_t(first),
                        portals.vertices.begin() + std::ptrdiff_t(first + stored));
        out.push_back(std::move(p));
    }
    return out;
}

// 0 inside the portal (near its plane, within its polygon), else the distance to its nearest edge.
float portal_distance(const Polygon& poly, V3 p) {
    // s is the signed distance to the plane as long as the stored normal has unit length; q is p
    // moved onto the plane along that normal.
    const float s = dot(poly.normal, p) + poly.constant;
    const V3 q = sub(p, scale(poly.normal, s));
    bool inside = true;
    float nearest = std::numeric_limits<float>::infinity();
    const size_t n = poly.points.size();
    for (size_t i = 0; i < n; ++i) {
        const V3 a = poly.points[i], e = sub(poly.points[(i + 1) % n], a);
        // Expects a convex outline that runs counterclockwise seen from the side the normal points
        // to; the product is then at most 0 on the inner side of the edge. With e = (1,0,0) and
        // normal (0,0,1) the cross product is (0,-1,0), so a point 2 units inside along y gives
        // -2. The negated comparison makes a NaN count as outside.
        if (!(dot(sub(q, a), cross(e, poly.normal)) <= 0)) inside = false;
        const float ee = dot(e, e);
        // Clamping keeps the closest point on the edge itself, not on its extension. Two equal
        // points make ee 0, and the edge is then treated as its first point. The distance is
        // measured from p, not q, so height off the plane adds to it.
        const float u = ee > 0 ? std::clamp(dot(sub(p, a), e) / ee, 0.0f, 1.0f) : 0.0f;
        const V3 d = sub(p, add(a, scale(e, u)));
        const float dist = std::sqrt(dot(d, d));
        if (!std::isnan(dist)) nearest = std::min(nearest, dist);
    }
    // Squaring s lets both sides of the plane count. If no edge gave a usable distance, nearest is
    // still infinity and the vertex stays out of reach.
    if (s * s < kPortalPlaneSq && inside) return 0.0f;
    return nearest;
}

// v rounded to the nearest 1/16384 and truncated, so that a hair below an integer counts as it.
uint8_t settle(double v) { return uint8_t(double(float(v + 512.0)) - 512.0); }

}  // namespace

// Bytes that fail to parse and bytes that parse as something other than a group both give nothing,
// so callers cannot tell the two apart.
std::optional<quarnel_wmo::WmoGroup> detail::parse_group(std::span<const uint8_t> bytes) {
    auto parsed = quarnel_wmo::parse_wmo(bytes);
    if (!parsed) return std::nullopt;
    auto* g = std::get_if<quarnel_wmo::WmoGroup>(&*parsed);
    if (!g) return std::nullopt;
    return std::move(*g);
}

std::optional<WmoGroupHeader> wmo_group_header(std::span<const uint8_t> bytes) {
    const auto d = first_mogp(bytes);
    if (!d || d->size() < 40) return std::nullopt;
    WmoGroupHeader h;
    h.flags = load_u32(d->data() + 0x08);
    h.portal_start = load_u16(d->data() + 0x24);
    h.portal_count = load_u16(d->data() + 0x26);
    // The later fields are optional: data of 52 bytes fills fog_ids but leaves group_liquid at 15
    // and group_id at 0.
    if (d->size() >= 52) std::copy_n(d->data() + 0x30, 4, h.fog_ids.begin());
    if (d->size() >= 56) h.group_liquid = load_u32(d->data() + 0x34);
    if (d->size() >= 60) h.group_id = load_u32(d->data() + 0x38);
    return h;
}

std::optional<std::span<const uint8_t>> find_mogp_subchunk(std::span<const uint8_t> bytes, uint32_t tag) {
    const auto d = first_mogp(bytes);
    // Sub-chunks start after the 0x44 header bytes; a search from the start would take header
    // fields for chunk tags.
    if (!d || d->size() < 0x44) return std::nullopt;
    return quarnel_wmo::find_chunk(d->subspan(0x44), tag);
}

std::vector<uint16_t> wmo_group_light_refs(std::span<const uint8_t> bytes) {
    return u16_list(find_mogp_subchunk(bytes, quarnel_wmo::tag("MOLR")));
}

std::vector<uint16_t> wmo_group_doodad_refs(std::span<const uint8_t> bytes) {
    return u16_list(find_mogp_subchunk(bytes, quarnel_wmo::tag("MODR")));
}

std::optional<std::vector<Color>> parallel_colors(const quarnel_wmo::WmoGroup& g) {
    const size_t v = g.vertices.size(), c = g.colors.size();
    if (c == v) return g.colors;
    // 4 vertices with 3 colours get the third colour twice. The c > 0 test keeps back() off an
    // empty list when a single vertex has no colour.
    if (c > 0 && c + 1 == v) {
        auto out = g.colors;
        out.push_back(g.colors.back());
        return out;
    }
    return std::nullopt;
}

// g must be parsed from group_bytes: the vertices come from g, the portal range from the bytes.
// Without portals to outdoor groups the parallel colours come back unchanged.
std::optional<std::vector<Color>> fixed_colors(const quarnel_wmo::WmoGroup& g, std::span<const uint8_t> group_bytes,
                                               const root::WmoRoot& root) {
    auto colors = parallel_colors(g);
    if (!colors) return std::nullopt;
    const size_t n = std::min(colors->size(), g.vertices.size());
    const auto portals = outdoor_portals(group_bytes, root, n);
    if (portals.empty() || colors->empty()) return colors;
    for (size_t j = 0; j < n; ++j) {
        const V3 p{g.vertices[j].x, g.vertices[j].y, g.vertices[j].z};
        float t = std::numeric_limits<float>::max();
        for (const auto& poly : portals) {
            const float m = portal_distance(poly, p);
            if (!std::isnan(m)) t = std::min(t, m);
        }
        Color& c = (*colors)[j];
        // The exact comparison works because portal_distance returns a literal 0 inside the
        // portal. Those vertices turn white whatever their alpha, while the fade below touches
        // just vertices with alpha 0.
        if (t == 0.0f) {
            c = {255, 255, 255, 255};
        } else if (t < kPortalReach && c.a == 0) {
            // At t = 2, e is 0.7: a blue of 100 becomes 100 + 155 * 0.7 = 208.5, stored as 208,
            // and alpha becomes 178.
            const double e = 1.0 - 0.15 * double(t);
            c.b = settle(c.b + (255.0 - c.b) * e);
            c.g = settle(c.g + (255.0 - c.g) * e);
            c.r = settle(c.r + (255.0 - c.r) * e);
            c.a = settle(255.0 * e);
        }
    }
    return colors;
}

std::optional<std::vector<std::array<uint8_t, 4>>> wmo_group_raw_colors(std::span<const uint8_t> bytes) {
    auto g = parse_group(bytes);
    if (!g) return std::nullopt;
    auto colors = parallel_colors(*g);
    if (!colors) return std::nullopt;
    std::vector<std::array<uint8_t, 4>> out;
    out.reserve(colors->size());
    for (const auto& c : *colors) out.push_back({c.b, c.g, c.r, c.a});
    return out;
}

std::optional<std::vector<std::array<uint8_t, 4>>> wmo_group_fixed_colors(std::span<const uint8_t> bytes,
                                                                          const root::WmoRoot& root) {
    auto g = parse_group(bytes);
    if (!g) return std::nullopt;
    auto colors = fixed_colors(*g, bytes, root);
    if (!colors) return std::nullopt;
    std::vector<std::array<uint8_t, 4>> out;
    out.reserve(colors->size());
    for (const auto& c : *colors) out.push_back({c.b, c.g, c.r, c.a});
    return out;
}

engine::Result<std::vector<RenderSubmesh>> wmo_group_submeshes(std::span<const uint8_t> bytes,
                                                               const root::WmoRoot& root) {
    auto g = parse_group(bytes);
    if (!g) return std::vector<RenderSubmesh>{};
    const std::vector<Color> colors = fixed_colors(*g, bytes, root).value_or(std::vector<Color>{});
    const quarnel_wmo::WmoRoot* chunks = root.chunks();
    if (!chunks) return engine::fail("WmoRoot is not a root");

    uint32_t trans = 0, interior_batches = 0;
    // Data too short for both counts leaves them at 0, which puts every batch in class 2.
    if (auto mogp = first_mogp(bytes); mogp && mogp->size() >= 44) {
        trans = load_u16(mogp->data() + 0x28);
        interior_batches = load_u16(mogp->data() + 0x2A);
    }
    const bool outdoor = (g->flags & kOutdoorFlags) != 0;

    std::vector<quarnel_m2::Vec3> positions, normals;
    std::vector<quarnel_m2::Vec2> uvs;
    std::vector<std::array<uint8_t, 4>> bgra;
    positions.reserve(g->vertices.size());
    for (const auto& v : g->vertices) positions.push_back({v.x, v.y, v.z});
    normals.reserve(g->normals.size());
    for (const auto& v : g->normals) normals.push_back({v.x, v.y, v.z});
    uvs.reserve(g->uvs.size());
    for (const auto& v : g->uvs) uvs.push_back({v.u, v.v});
    bgra.reserve(colors.size());
    for (const auto& c : colors) bgra.push_back({c.b, c.g, c.r, c.a});
    const auto source = quarnel_m2::models::types::wmo_vertex_source(positions, normals, uvs, bgra);

    // Batches may all cover the same run of MOVI: each is charged the index bytes it covers and the
    // texture name it copies, and a group past its budget fails.
    auto budget = quarnel_bytes::Budget::for_input(bytes.size());
    std::vector<RenderSubmesh> out;
    for (size_t i = 0; i < g->batches.size(); ++i) {
        const auto& b = g->batches[i];
        // With trans = 2 and interior_batches = 3, batches 0 and 1 are class 0, batches 2 to 4
        // class 1, and the rest class 2.
        const uint8_t batch_class = i < trans ? 0 : i < uint64_t(trans) + interior_batches ? 1 : 2;
        std::vector<uint32_t> indices;
        // A batch whose range passes the end of the index list is skipped, not cut: start 90 and
        // count 30 over 100 indices leave the list empty. The sum is widened so that it cannot
        // wrap.
        if (uint64_t(b.start_index) + b.index_count <= g->indices.size()) {
            if (!budget.take(2 * uint64_t(b.index_count)))
                return engine::fail("WMO group exceeds its work budget: MOBA batches");
            indices.reserve(b.index_count);
            for (uint64_t k = b.start_index; k < uint64_t(b.start_index) + b.index_count; ++k)
                if (g->indices[k] < g->vertices.size()) indices.push_back(g->indices[k]);
        }
        // Skipped batches leave no gap in out, so a submesh's place there need not be its batch
        // number; the class has to come from i.
        if (indices.empty()) continue;

        // A batch with a material id out of range is still drawn, with no texture, blend 0 and no
        // flags.
        const quarnel_wmo::Material* material =
            b.material_id < chunks->materials.size() ? &chunks->materials[b.material_id] : nullptr;
        std::optional<std::string> texture;
        uint32_t flags = 0;
        uint8_t blend = 0;
        if (material) {
            const uint32_t t = material->get_texture1_index(chunks->texture_slots);
            if (t < chunks->texture_names.size() && !chunks->texture_names[t].empty()) {
                if (!budget.take(chunks->texture_names[t].size()))
                    return engine::fail("WMO group exceeds its work budget: batch textures");
                texture = chunks->texture_names[t];
            }
            flags = material->flags;
            static constexpr uint8_t kBlend[] = {0, 1, 2, 2, 3, 4};
            // Modes 2 and 3 share blend 2, modes 4 and 5 become 3 and 4, and values from 6 up fall
            // back to 2, which keeps the index inside the table.
            blend = material->blend_mode < 6 ? kBlend[material->blend_mode] : 2;
        }
        auto remapped = quarnel_m2::models::types::remap_submesh(indices, source, std::move(texture), blend,
                                                                 (flags & 0x04) != 0, !outdoor,
                                                                 outdoor && (flags & 0x01) != 0);
        if (!remapped) return std::unexpected(std::move(remapped.error()));
        RenderSubmesh s = std::move(remapped->submesh);
        if (material && (flags & 0x10)) s.emissive_color = material->emissive_color;
        // Normals and colours are dropped unless the group has exactly one per vertex. A group
        // without parallel colours arrives here with an empty list and loses them too.
        if (g->normals.size() != g->vertices.size()) s.normals.clear();
        if (colors.size() != g->vertices.size()) s.colors.clear();
        // Class 0 and 1 batches of an interior group keep the alpha that fixed_colors left; the
        // others become opaque.
        if ((outdoor || batch_class == 2) && !s.colors.empty())
            for (auto& c : s.colors) c[3] = 1.0f;
        s.window = (flags & 0x20) != 0;
        s.wmo_batch_class = batch_class;
        out.push_back(std::move(s));
    }
    return out;
}

}  // namespace quarnel_formats::models::wmo::group
