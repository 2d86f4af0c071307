// Crop, interpolation and rotation of one interface quad.
#include "quarnel_app/render2d/ui_pass/geometry.hpp"

#include <cmath>

#include "engine/render/mesh.hpp"

namespace quarnel_app::ui_pass {

// Interpolates by s along the top edge (corner 0 to 1) and the bottom edge (corner 3 to 2), then
// by t between the two results; s and t are not clamped.
glm::vec2 interpolate_uv(const UiCorners& uvs, float s, float t) {
    const glm::vec2 top = uvs[0] + (uvs[1] - uvs[0]) * s;
    const glm::vec2 bottom = uvs[3] + (uvs[2] - uvs[3]) * s;
    return top + (bottom - top) * t;
}

std::optional<QuadGeometry> quad_geometry(const UiQuad& q) {
    if (q.corners) return QuadGeometry{*q.corners, q.uvs};
    UiRect r = q.rect;
    UiCorners uvs = q.uvs;
    if (q.clip) {
        const UiRect& c = *q.clip;
        const float w = q.rect.width(), h = q.rect.height();
        // `!(x > 0)` so that NaN extents are refused too.
        if (!(w > 0) || !(h > 0)) return std::nullopt;
        // fmax/fmin: a NaN edge of the clip bounds nothing.
        r = {std::fmax(q.rect.min_x, c.min_x), std::fmax(q.rect.min_y, c.min_y), std::fmin(q.rect.max_x, c.max_x),
             std::fmin(q.rect.max_y, c.max_y)};
        if (!(r.width() > 0) || !(r.height() > 0)) return std::nullopt;
        // Fractions run over the uncropped rectangle, so the image is cropped and not squeezed: x
        // from 0 to 100 clipped at 25 gives s = 0.25, and unit coordinates then start at u = 0.25.
        // The extent test above keeps w and h from being zero.
        auto at = [&](float x, float y) { return interpolate_uv(q.uvs, (x - q.rect.min_x) / w, (y - q.rect.min_y) / h); };
        uvs = {at(r.min_x, r.min_y), at(r.max_x, r.min_y), at(r.max_x, r.max_y), at(r.min_x, r.max_y)};
    }
    UiCorners p{glm::vec2{r.min_x, r.min_y}, glm::vec2{r.max_x, r.min_y}, glm::vec2{r.max_x, r.max_y}, glm::vec2{r.min_x, r.max_y}};
    if (q.rotation != 0) {
        // The turn comes after the crop, so clipped edges turn too. With y down a positive angle
        // is clockwise: d = (1, 0) at a quarter turn becomes (0, 1).
        const glm::vec2 c{(r.min_x + r.max_x) * 0.5f, (r.min_y + r.max_y) * 0.5f};
        const float cs = std::cos(q.rotation), sn = std::sin(q.rotation);
        for (glm::vec2& v : p) {
            const glm::vec2 d = v - c;
            v = c + glm::vec2{d.x * cs - d.y * sn, d.x * sn + d.y * cs};
        }
    }
    return QuadGeometry{p, uvs};
}

engine::Mesh tile_quad_mesh() { return engine::Mesh::quad(1.0f, 1.0f); }

}  // namespace quarnel_app::ui_pass
