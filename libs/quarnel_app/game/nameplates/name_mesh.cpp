/*
 * Turns label lines into one flat mesh of textured quads. The text engine lays out each line with
 * y growing downwards, and the loop rescales the result so that one drawn font height is one mesh
 * unit with y growing upwards. The lines append to shared vertex and index buffers, which are
 * handed to the mesh at the end.
 */
#include "quarnel_app/game/nameplates/name_mesh.hpp"

#include <algorithm>
#include <cmath>

#include "quarnel_app/render2d/ui_text/engine.hpp"
#include "quarnel_app/render2d/ui_text/layout.hpp"

namespace quarnel_app::nameplates {

engine::Mesh build_name_mesh(ui_text::engine::TextEngine& text, const std::vector<std::string>& lines) {
    // One mesh unit is the drawn height of the font, whole device pixels included.
    const float p = float(text.ppem(kLabelFontHeight)) / text.scale;
    const size_t face = text.face_for("");
    // The fixed ratio stands in when the engine has no face at the returned index.
    const float m = face < text.faces.size() ? text.ascent_ratio_of(face) : 0.794f;
    // Rounds the ascent to whole layout units: with p = 36 and m = 0.794, 28.584 becomes 29 and k
    // is about 0.806.
    const float k = std::round(m * p) / p;

    std::vector<glm::vec3> positions;
    std::vector<glm::vec2> uvs;
    std::vector<uint32_t> indices;
    ui_text::layout::FontSpec font;
    font.size = kLabelFontHeight;
    const ui_text::markup::Rgba white{1.0f, 1.0f, 1.0f, 1.0f};
    const size_t n = lines.size();
    for (size_t i = 0; i < n; ++i) {
        // A box of no size keeps the line on one row.
        const auto quads = ui_text::layout::layout_text_quads_inner(
            text, lines[i], ui_text::layout::Box{}, white, quarnel_ui::justify::Horizontal::Left,
            quarnel_ui::justify::Vertical::Top, 0, font, true, nullptr);
        // A line without quads still keeps its row, because a line's height comes from its index
        // and not from what was emitted before it.
        if (quads.empty()) continue;
        float lo = quads.front().rect.min_x, hi = quads.front().rect.max_x;
        for (const auto& q : quads) {
            lo = std::min({lo, q.rect.min_x, q.rect.max_x});
            hi = std::max({hi, q.rect.min_x, q.rect.max_x});
        }
        const float cx = (lo + hi) * 0.5f;
        // With two lines and k = 0.806 the tops are 2.806 and 1.806, so a second line pushes the
        // first one up.
        const float top = float(n - i) + k;
        for (const auto& q : quads) {
            const auto b = uint32_t(positions.size());
            const float x0 = (q.rect.min_x - cx) / p, x1 = (q.rect.max_x - cx) / p;
            const float ya = top - q.rect.min_y / p, yb = top - q.rect.max_y / p;
            positions.insert(positions.end(), {{x0, ya, 0.0f}, {x1, ya, 0.0f}, {x1, yb, 0.0f}, {x0, yb, 0.0f}});
            uvs.insert(uvs.end(), q.uvs.begin(), q.uvs.end());
            // Both triangles run counter-clockwise seen from +z, in agreement with the normals; b
            // skips the vertices already stored.
            indices.insert(indices.end(), {b, b + 2, b + 1, b, b + 3, b + 2});
        }
    }
    engine::Mesh mesh;
    mesh.set_positions(positions);
    mesh.set_normals(std::vector<glm::vec3>(positions.size(), glm::vec3(0.0f, 0.0f, 1.0f)));
    mesh.set_uvs(uvs);
    mesh.set_indices(std::move(indices));
    return mesh;
}

}  // namespace quarnel_app::nameplates
