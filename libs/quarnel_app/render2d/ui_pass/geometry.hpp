// The geometry of one interface quad: explicit corners as given, or the rectangle cropped by its
// clip (texture coordinates interpolated over the uncropped corners) and turned about its centre.
#pragma once

#include <optional>

#include "quarnel_app/render2d/ui_pass/quad.hpp"

namespace engine {
class Mesh;
}  // namespace engine

namespace quarnel_app::ui_pass {

struct QuadGeometry {
    UiCorners positions;  // logical window pixels, top-left, top-right, bottom-right, bottom-left
    UiCorners uvs;
    bool operator==(const QuadGeometry&) const = default;
};

// The texture coordinate at fractions (s, t) across the quad, bilinear over its four corners.
glm::vec2 interpolate_uv(const UiCorners& uvs, float s, float t);

// None when the crop leaves nothing, or when a clipped quad's own rectangle has no area; a quad
// without a clip keeps its rectangle even when that has no area.
std::optional<QuadGeometry> quad_geometry(const UiQuad& q);

// A rectangle mesh 1 × 1 world unit centred on the origin, for features that draw one textured quad
// with a mesh of their own.
engine::Mesh tile_quad_mesh();

}  // namespace quarnel_app::ui_pass
