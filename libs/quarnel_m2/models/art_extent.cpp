/*
 * Measures how far a model's triangles reach around the view centre. EyeFrame moves points into
 * camera space, clip_near cuts triangles at the near plane, and project divides by depth, so all
 * sizes are at unit distance. The result feeds either batch_footprint, which keeps ranges and
 * counts, or a Grid, which marks covered cells. Batches are painted into one Grid first, and
 * half_extent then reads the combined coverage. A fixed table answers for known scene names
 * without any measuring.
 */
#include "quarnel_m2/models/art_extent.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quarnel_m2::models::art_extent {

namespace {

Vec3 sub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
float dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
float length(const Vec3& v) { return std::sqrt(dot(v, v)); }
Vec3 scale(const Vec3& v, float s) { return {v[0] * s, v[1] * s, v[2] * s}; }

// Saturating floor to int; absent for NaN or infinite input, which no cell can hold.
std::optional<int64_t> floor_cell(double v) {
    if (!std::isfinite(v)) return std::nullopt;
    const double f = std::floor(v);
    // Limiting to the 32-bit range before the cast keeps huge values from overflowing the integer
    // conversion.
    if (f <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    if (f >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return int64_t(f);
}

// The triangles of a batch in eye space; a triangle with an index past the vertices is dropped.
template <class Each>
void eye_triangles(const RenderSubmesh& batch, const EyeFrame& frame, bool with_uv, Each&& each) {
    const size_t n = batch.positions.size();
    // A trailing group of fewer than three indices is ignored.
    for (size_t t = 0; t + 3 <= batch.indices.size(); t += 3) {
        ClipTriangle tri;
        bool ok = true;
        for (int k = 0; k < 3; ++k) {
            const uint32_t i = batch.indices[t + k];
            if (i >= n) {
                ok = false;
                break;
            }
            const Vec3 e = frame.to_eye(batch.positions[i]);
            // A vertex without a texture coordinate gets (0, 0), so the triangle is still drawn.
            const Vec2 uv = with_uv && i < batch.uvs.size() ? batch.uvs[i] : Vec2{0, 0};
            tri[k] = {e[0], e[1], e[2], uv[0], uv[1]};
        }
        if (ok) each(tri);
    }
}

// Twice the signed area: positive when a, b, c turn counterclockwise with x to the right and y up.
// The sign serves as the facing test and the value as the divisor for the weights.
float signed_area(const Vert& a, const Vert& b, const Vert& c) {
    return (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
}

// Depth must not be zero, so triangles are clipped first. Dividing u and v by depth makes them
// linear on screen, which lets paint_batch blend them with plain weights.
Vert project(const ClipVertex& v) {
    const float inv = 1.0f / v[2];
    return {v[0] * inv, v[1] * inv, inv, v[3] * inv, v[4] * inv};
}

}  // namespace

std::optional<std::pair<float, float>> shipped_glue_art_extent(std::string_view scene) {
    struct Entry { std::string_view name; float w, h; };
    static constexpr Entry table[] = {
        {"MainMenu", 0.7431f, 0.5067f}, {"Human", 0.6548f, 0.4866f},   {"Orc", 0.5573f, 0.3954f},
        {"Dwarf", 0.5040f, 0.4272f},    {"NightElf", 0.4262f, 0.1221f}, {"Scourge", 0.5542f, 0.4776f},
        {"Tauren", 0.5177f, 0.4066f},
    };
    // The name must match exactly, including case; any other scene gives none.
    for (const auto& e : table)
        if (e.name == scene) return std::pair{e.w, e.h};
    return std::nullopt;
}

// The angle is divided by 1.6666667 and halved before the tangent: a fov of 1.6666667 gives
// tan(0.5), about 0.546.
float authored_half_height(float fov) { return std::tan((fov / 1.6666667f) * 0.5f); }

std::optional<EyeFrame> EyeFrame::of(const M2CameraPose& pose) {
    Vec3 forward = sub(pose.target, pose.position);
    const float fl = length(forward);
    // Written as a negated comparison so that a NaN length is refused along with a target that
    // sits on the position.
    if (!(fl > 1e-6f)) return std::nullopt;
    forward = scale(forward, 1.0f / fl);
    const Vec3 u{0, 0, 1};
    Vec3 up0 = u;
    if (pose.roll != 0) {
        const float c = std::cos(pose.roll), s = std::sin(pose.roll);
        const Vec3 fxu = cross(forward, u);
        const float fu = dot(forward, u);
        // Turns the world up axis around the viewing direction by the roll angle (Rodrigues'
        // formula).
        for (int i = 0; i < 3; ++i) up0[i] = u[i] * c + fxu[i] * s + forward[i] * fu * (1 - c);
    }
    Vec3 right = cross(forward, up0);
    const float rl = length(right);
    // Looking straight along the up axis leaves no sideways direction, so there is no frame.
    if (!(rl > 1e-6f)) return std::nullopt;
    right = scale(right, 1.0f / rl);
    // Right and forward are perpendicular unit vectors, so their cross product needs no
    // normalising. Looking along +x without roll gives right = -y and up = +z.
    return EyeFrame{pose.position, right, cross(right, forward), forward};
}

Vec3 EyeFrame::to_eye(const Vec3& p) const {
    const Vec3 d = sub(p, eye);
    return {dot(right, d), dot(up, d), dot(forward, d)};
}

// Walks the three edges, keeping vertices at or beyond the plane and adding a point where an edge
// crosses it. One vertex inside leaves a triangle, two leave a quad, none leaves nothing. The
// order of vertices is kept, so the facing test still holds afterwards.
std::vector<ClipTriangle> clip_near(const ClipTriangle& tri, float near) {
    std::vector<ClipVertex> poly;
    for (int k = 0; k < 3; ++k) {
        const ClipVertex& a = tri[k];
        const ClipVertex& b = tri[(k + 1) % 3];
        const bool ain = near <= a[2], bin = near <= b[2];
        if (ain) poly.push_back(a);
        if (ain != bin) {
            // The ends lie on different sides, so the divisor is not zero. With near 1, a depth of
            // 0.5 to 2 gives t = 0.5 / 1.5 = 1/3.
            const float t = (near - a[2]) / (b[2] - a[2]);
            ClipVertex c;
            for (int i = 0; i < 5; ++i) c[i] = a[i] + (b[i] - a[i]) * t;
            // Set exactly, so rounding in the blend cannot leave the new point slightly off the
            // plane.
            c[2] = near;
            poly.push_back(c);
        }
    }
    if (poly.size() == 3) return {{poly[0], poly[1], poly[2]}};
    // The quad is split as a fan from its first corner.
    if (poly.size() == 4) return {{poly[0], poly[1], poly[2]}, {poly[0], poly[2], poly[3]}};
    return {};
}

BatchFootprint batch_footprint(const RenderSubmesh& batch, const M2CameraPose& pose) {
    BatchFootprint f;
    const auto frame = EyeFrame::of(pose);
    if (!frame) return f;
    // The lower limit keeps the depth division finite when the camera has a zero or negative near
    // distance.
    const float near = std::max(pose.near_clip, 0.001f);
    const auto widen = [](std::optional<std::pair<float, float>>& r, float v) {
        if (!r) r = std::pair{v, v};
        else r = std::pair{std::fmin(r->first, v), std::fmax(r->second, v)};
    };
    eye_triangles(batch, *frame, false, [&](const ClipTriangle& tri) {
        const auto clipped = clip_near(tri, near);
        if (clipped.empty()) {
            // Counted once per source triangle, while front and culled count the clipped pieces,
            // so one source triangle can add two to those.
            ++f.behind_triangles;
            return;
        }
        for (const auto& c : clipped) {
            const Vert v[3] = {project(c[0]), project(c[1]), project(c[2])};
            if (!batch.two_sided && signed_area(v[0], v[1], v[2]) <= 0) {
                ++f.culled_triangles;
                continue;
            }
            ++f.front_triangles;
            for (const Vert& p : v) {
                widen(f.x_range, p.x);
                widen(f.y_range, p.y);
            }
        }
    });
    return f;
}

// The cells cover x from -2.2 to 2.2 and y from -2.7 to 2.7, times s. The view centre falls on the
// border between cells 1023 and 1024, which half_extent relies on.
Grid::Grid(float s)
    : cell_width(4.4f * s / 2048), cell_height(5.4f * s / 2048), origin_x(-2.2f * s), origin_y(-2.7f * s),
      cells_(size_t(size) * size, 0) {}

// Marks each cell whose centre lies in a visible piece of the batch and, with a mask, on a texel
// that is opaque enough. Marks are only added, so calls for several batches build up their union
// in any order.
void Grid::paint_batch(const RenderSubmesh& batch, const EyeFrame& frame, float near, const AlphaMask* mask) {
    if (batch.indices.size() < 3) return;
    if (mask && (mask->width == 0 || mask->height == 0 ||
                 mask->alpha.size() < uint64_t(mask->width) * uint64_t(mask->height)))
        return;  // an empty (or short) mask marks nothing
    eye_triangles(batch, frame, true, [&](const ClipTriangle& tri) {
        for (const auto& c : clip_near(tri, near)) {
            const Vert v[3] = {project(c[0]), project(c[1]), project(c[2])};
            const float s = signed_area(v[0], v[1], v[2]);
            // A zero area would be divided by below, and a negative one is a back face unless the
            // batch is two-sided.
            if (s == 0 || !std::isfinite(s) || (s < 0 && !batch.two_sided)) continue;
            const float minx = std::min({v[0].x, v[1].x, v[2].x}), maxx = std::max({v[0].x, v[1].x, v[2].x});
            const float miny = std::min({v[0].y, v[1].y, v[2].y}), maxy = std::max({v[0].y, v[1].y, v[2].y});
            // Bounds saturate; a NaN or infinite vertex (a point on the eye plane) is skipped.
            const auto c0 = floor_cell((double(minx) - origin_x) / cell_width);
            const auto c1 = floor_cell((double(maxx) - origin_x) / cell_width);
            const auto r0 = floor_cell((double(miny) - origin_y) / cell_height);
            const auto r1 = floor_cell((double(maxy) - origin_y) / cell_height);
            if (!c0 || !c1 || !r0 || !r1) continue;
            // Limits the box to the grid. A piece wholly to the left has a negative last column
            // and is dropped by the next test.
            const int64_t col_lo = std::max<int64_t>(*c0, 0), col_hi = std::min<int64_t>(*c1, size - 1);
            const int64_t row_lo = std::max<int64_t>(*r0, 0), row_hi = std::min<int64_t>(*r1, size - 1);
            if (col_hi < 0 || col_hi < col_lo || row_hi < 0 || row_hi < row_lo) continue;
            for (int64_t r = row_lo; r <= row_hi; ++r) {
                const float py = origin_y + (float(r) + 0.5f) * cell_height;
                for (int64_t col = col_lo; col <= col_hi; ++col) {
                    const float px = origin_x + (float(col) + 0.5f) * cell_width;
                    // The weights are divided by the signed area, so inside means not negative for
                    // either winding. Zero is accepted, so edges belong to the piece.
                    const float w0 = ((v[1].x - px) * (v[2].y - py) - (v[2].x - px) * (v[1].y - py)) / s;
                    const float w1 = ((v[2].x - px) * (v[0].y - py) - (v[0].x - px) * (v[2].y - py)) / s;
                    const float w2 = ((v[0].x - px) * (v[1].y - py) - (v[1].x - px) * (v[0].y - py)) / s;
                    if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                    if (!mask) {
                        mark(int(r), int(col));
                        continue;
                    }
                    // Blending 1/z and u/z linearly and then dividing gives the
                    // perspective-correct coordinate; blending u itself would bend the texture.
                    const float denom = w0 * v[0].inv_z + w1 * v[1].inv_z + w2 * v[2].inv_z;
                    float u = (w0 * v[0].u_z + w1 * v[1].u_z + w2 * v[2].u_z) / denom;
                    float tv = (w0 * v[0].v_z + w1 * v[1].v_z + w2 * v[2].v_z) / denom;
                    if (!std::isfinite(u) || !std::isfinite(tv)) continue;
                    // Wrapping keeps the fraction, so 1.25 becomes 0.25, while clamping turns it
                    // into 1.
                    u = batch.wrap_x ? u - std::floor(u) : std::clamp(u, 0.0f, 1.0f);
                    tv = batch.wrap_y ? tv - std::floor(tv) : std::clamp(tv, 0.0f, 1.0f);
                    // u and v are finite and within [0, 1] here, so the texel products cannot
                    // overflow; the minimum keeps 1.0 on the last texel.
                    const uint64_t tc = std::min<uint64_t>(uint64_t(std::trunc(double(mask->width) * u)), mask->width - 1);
                    const uint64_t tr = std::min<uint64_t>(uint64_t(std::trunc(double(mask->height) * tv)), mask->height - 1);
                    // The mask is stored row by row, and a texel counts from alpha 224 upwards.
                    if (mask->alpha[tr * mask->width + tc] > 223) mark(int(r), int(col));
                }
            }
        }
    });
}

// Gives the half width or height that is covered without a gap on both sides of the centre, on
// every line inside the band. The narrowest line decides.
float Grid::half_extent(int axis, float band) const {
    const float s = axis == 0 ? cell_width : cell_height;
    std::optional<float> best;
    for (int line = 0; line < size; ++line) {
        const float centre = axis == 0 ? origin_y + (float(line) + 0.5f) * cell_height
                                       : origin_x + (float(line) + 0.5f) * cell_width;
        if (!(centre >= -band && centre <= band)) continue;
        const auto at = [&](int i) { return axis == 0 ? covered(line, i) : covered(i, line); };
        int forward = 0, backward = 0;
        while (forward < 1024 && at(1024 + forward)) ++forward;
        while (backward < 1024 && at(1023 - backward)) ++backward;
        // A line not covered right at the centre, on either side, makes the whole answer zero.
        if (forward == 0 || backward == 0) return 0.0f;
        // The shorter side counts, measured to the centre of its last covered cell: 300 cells of
        // 0.002 give 0.6 - 0.001 = 0.599.
        const float h = float(std::min(forward, backward)) * s - 0.5f * s;
        best = best ? std::min(*best, h) : h;
    }
    // A band that holds no line centre gives zero.
    return best ? std::max(*best, 0.0f) : 0.0f;
}

}  // namespace quarnel_m2::models::art_extent
