/*
 * Builds compact submeshes from M2 or WMO vertex lists, samples looping bone curves and answers
 * geometric questions about a finished submesh. A vertex source hides where the vertices come
 * from, and remap_submesh pulls them from it one index at a time. That function leaves joints and
 * weights empty, so they must be filled in, for instance through source_vertices, before
 * ground_quad_hover can accept the result. The curve samplers expect their keys in ascending time
 * order.
 */
#include "quarnel_m2/models/types.hpp"

#include <cmath>
#include <unordered_map>

#include "quarnel_m2/model.hpp"

namespace quarnel_m2::models::types {

std::optional<BillboardKind> billboard_kind_of(uint32_t flags) {
    if (flags & 0x08) return BillboardKind::Spherical;
    if (flags & 0x10) return BillboardKind::LockX;
    if (flags & 0x20) return BillboardKind::LockY;
    if (flags & 0x40) return BillboardKind::LockZ;
    return std::nullopt;
}

const char* to_string(BillboardKind k) {
    switch (k) {
        case BillboardKind::Spherical: return "Spherical";
        case BillboardKind::LockX: return "LockX";
        case BillboardKind::LockY: return "LockY";
        // LockZ shares the final return, which also gives values outside the enum a string. Having
        // no default label lets a compiler warn when a new kind is not handled here.
        case BillboardKind::LockZ: break;
    }
    return "LockZ";
}

// Finds the first key later than the wrapped time and blends from the key before it, or holds that
// earlier key when the curve is not interpolated. With keys at 0 and 100 and a period of 200, t =
// 250 wraps to 50 and blends halfway. Past the last key its value is held until the loop restarts;
// there is no blend back to the first.
Vec3 BoneScaleAnim::sample(uint32_t t) const {
    if (keys.empty()) return {1, 1, 1};
    // A period of 0 is replaced by 1 to avoid a division by zero; tp is then 0, which selects the
    // first key.
    const uint32_t tp = t % (period == 0 ? 1 : period);
    if (tp <= keys.front().first) return keys.front().second;
    size_t next = 0;
    while (next < keys.size() && keys[next].first <= tp) ++next;
    if (next == keys.size()) return keys.back().second;
    const auto& [pt, pv] = keys[next - 1];
    const auto& [nt, nv] = keys[next];
    if (!interpolated) return pv;
    const float f = pt < nt ? float(tp - pt) / float(nt - pt) : 0.0f;
    return key_anim::lerp_value(pv, nv, f);
}

Vec4 BoneSpin::sample(float t) const {
    if (keys.empty()) return {0, 0, 0, 1};
    float tp = 0;
    if (period > 0) {
        // fmod keeps the sign of t, so a negative time is shifted into the loop: t = -0.5 with
        // period 2 gives 1.5.
        tp = std::fmod(t, period);
        if (tp < 0) tp += period;
    }
    if (keys.front().first >= tp) return keys.front().second;
    size_t a = 0;
    // Leaves a at the last key not later than tp. The scan stops at the first later key, which is
    // why the order of the keys matters.
    for (size_t i = 1; i < keys.size() && keys[i].first <= tp; ++i) a = i;
    if (a + 1 >= keys.size() || !interpolated) return keys[a].second;
    const auto& [ta, qa] = keys[a];
    // Taken by copy because the sign flip below changes qb, and the stored key must stay as it is.
    auto [tb, qb] = keys[a + 1];
    const float f = tb > ta ? (tp - ta) / (tb - ta) : 0.0f;
    float d = qa[0] * qb[0] + qa[1] * qb[1] + qa[2] * qb[2] + qa[3] * qb[3];
    // q and -q are the same rotation. Flipping one when the dot product is negative makes the
    // blend take the shorter arc.
    if (d < 0) {
        for (float& c : qb) c = -c;
        d = -d;
    }
    float wa, wb;
    // For nearly equal rotations sin(theta) approaches 0 and the division below would lose
    // precision, so plain linear weights are used. The normalisation at the end restores unit
    // length.
    if (d > 0.9995f) {
        wa = 1 - f;
        wb = f;
    } else {
        const float theta = std::acos(std::max(d, -1.0f));
        const float s = std::sin(theta);
        wa = std::sin((1 - f) * theta) / s;
        wb = std::sin(f * theta) / s;
    }
    Vec4 q;
    for (int i = 0; i < 4; ++i) q[i] = qa[i] * wa + qb[i] * wb;
    const float len2 = q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3];
    if (len2 > 0) {
        const float len = std::sqrt(len2);
        for (float& c : q) c /= len;
    }
    return q;
}

// The source keeps a pointer to the model's vertex list, so the model must outlive it, and the
// list must not shrink because count is taken now. The reader does no bounds check; callers
// compare the index with count first.
VertexSource m2_vertex_source(const M2Model& model) {
    const auto* v = &model.vertices;
    return {v->size(), [v](uint32_t i) {
                const M2Vertex& x = (*v)[i];
                return SourceVertex{x.position, x.normal, x.uv, {1, 1, 1, 1}};
            }};
}

VertexSource wmo_vertex_source(std::span<const Vec3> positions, std::span<const Vec3> normals,
                               std::span<const Vec2> uvs, std::span<const std::array<uint8_t, 4>> colors) {
    // Captures the spans by value, which copies the views and not the arrays behind them, so those
    // arrays must outlive the source.
    return {positions.size(), [=](uint32_t i) {
                SourceVertex s;
                s.position = positions[i];
                s.normal = i < normals.size() ? normals[i] : Vec3{0, 1, 0};
                s.uv = i < uvs.size() ? uvs[i] : Vec2{0, 0};
                if (i < colors.size()) {
                    const auto& c = colors[i];
                    // Swaps blue and red while scaling to 0..1: the bytes 255, 0, 0, 255 become
                    // (0, 0, 1, 1).
                    s.color = {c[2] / 255.0f, c[1] / 255.0f, c[0] / 255.0f, c[3] / 255.0f};
                }
                return s;
            }};
}

// Indices {5, 9, 5, 2} give output indices {0, 1, 0, 2} and source_vertices {5, 9, 2}. One bad
// index fails the whole call, and no partial submesh is returned.
std::expected<RemappedSubmesh, engine::Error> remap_submesh(std::span<const uint32_t> indices,
                                                            const VertexSource& source,
                                                            std::optional<std::string> texture, uint8_t blend_mode,
                                                            bool two_sided, bool interior, bool unlit) {
    RemappedSubmesh r;
    RenderSubmesh& s = r.submesh;
    std::unordered_map<uint32_t, uint32_t> map;
    map.reserve(std::min<size_t>(indices.size(), source.count));
    s.indices.reserve(indices.size());
    for (uint32_t i : indices) {
        if (i >= source.count)
            return engine::failf("submesh index {} out of range ({} source vertices)", i, source.count);
        // The current vertex count is the number the next new vertex will get. This holds because
        // positions, normals, uvs, colors and source_vertices grow together; a repeated index
        // keeps its first number.
        auto [it, inserted] = map.try_emplace(i, uint32_t(s.positions.size()));
        if (inserted) {
            const SourceVertex v = source.at(i);
            s.positions.push_back(v.position);
            s.normals.push_back(v.normal);
            s.uvs.push_back(v.uv);
            s.colors.push_back(v.color);
            r.source_vertices.push_back(i);
        }
        s.indices.push_back(it->second);
    }
    s.texture = std::move(texture);
    s.blend_mode = blend_mode;
    s.two_sided = two_sided;
    s.interior = interior;
    s.unlit = unlit;
    return r;
}

// Accepts four vertices that form a level rectangle with sides along x and y, fully bound to one
// bone, and sorts them into fixed corners. Anything else gives nullopt.
std::optional<GroundQuad> ground_quad_hover(const RenderSubmesh& s, float max_height) {
    if (s.billboard || s.positions.size() != 4 || s.uvs.size() != 4 || s.joints.size() != 4 || s.weights.size() != 4)
        return std::nullopt;
    float m = 0;
    for (const auto& p : s.positions) m += p[2];
    m /= 4;
    // The range tests here are written as negated conditions so that a NaN, for which every
    // comparison is false, is rejected too.
    if (!(m >= -0.01f && m <= max_height)) return std::nullopt;
    for (const auto& p : s.positions)
        if (!(std::fabs(p[2] - m) <= 0.01f)) return std::nullopt;
    for (size_t i = 0; i < 4; ++i)
        if (!(s.weights[i][0] >= 0.999f) || s.joints[i][0] != s.joints[0][0]) return std::nullopt;
    float lo[2] = {s.positions[0][0], s.positions[0][1]}, hi[2] = {lo[0], lo[1]};
    for (const auto& p : s.positions)
        for (int a = 0; a < 2; ++a) {
            lo[a] = std::fmin(lo[a], p[a]);
            hi[a] = std::fmax(hi[a], p[a]);
        }
    float tol[2];
    for (int a = 0; a < 2; ++a) {
        // The tolerance grows with the side, so a side of 10 allows about 0.01. A side no longer
        // than its own tolerance is treated as collapsed and refused.
        tol[a] = 0.001f * (hi[a] - lo[a]) + 0.000001f;
        if (!(hi[a] - lo[a] > tol[a])) return std::nullopt;
    }
    GroundQuad q;
    bool filled[4] = {};
    for (size_t i = 0; i < 4; ++i) {
        // Bit 0 is set for max x and bit 1 for max y, so (max x, min y) lands in corner 1. A
        // vertex near neither bound on some axis, as in a rotated square, ends the match.
        int corner = 0;
        for (int a = 0; a < 2; ++a) {
            const float v = s.positions[i][a];
            if (std::fabs(v - lo[a]) <= tol[a]) continue;
            if (std::fabs(v - hi[a]) <= tol[a]) corner |= 1 << a;
            else return std::nullopt;
        }
        // Two vertices on one corner are refused; four vertices without a repeat therefore fill
        // all four corners.
        if (filled[corner]) return std::nullopt;
        filled[corner] = true;
        q.corners[corner] = s.positions[i];
        q.uvs[corner] = s.uvs[i];
    }
    q.color = s.colors.empty() ? Vec3{1, 1, 1} : Vec3{s.colors[0][0], s.colors[0][1], s.colors[0][2]};
    q.bone = s.joints[0][0];
    q.height = m;
    return q;
}

namespace {

float length(const Vec3& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// The first normal, normalised, when every normal is within a small angle of it.
std::optional<Vec3> flat_normal(const std::vector<Vec3>& normals) {
    if (normals.empty()) return std::nullopt;
    const Vec3& f = normals.front();
    const float fl = length(f);
    if (!(fl > 0.000001f)) return std::nullopt;
    const Vec3 fu{f[0] / fl, f[1] / fl, f[2] / fl};
    for (const auto& n : normals) {
        const float nl = length(n);
        if (!(nl > 0.000001f)) return std::nullopt;
        // A cosine above 0.999 allows about 2.5 degrees. Each normal is compared with the first
        // one, not with its neighbours, so the error cannot build up along the list.
        const float d = (n[0] * fu[0] + n[1] * fu[1] + n[2] * fu[2]) / nl;
        if (!(d > 0.999f)) return std::nullopt;
    }
    return fu;
}

}  // namespace

std::optional<Vec3> plane_normal(const RenderSubmesh& s) { return flat_normal(s.normals); }

// Looks at the x component of the shared normal. A submesh without a billboard, or whose normals
// do not agree, gives false.
bool billboard_card_faces_away(const RenderSubmesh& s) {
    if (!s.billboard) return false;
    const auto n = flat_normal(s.normals);
    return n && (*n)[0] < -0.001f;
}

}  // namespace quarnel_m2::models::types
