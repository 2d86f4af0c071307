#include "quarnel_app/ui_objects/painter.hpp"

#include <algorithm>
#include <variant>

#include <glm/vec2.hpp>

#include "quarnel_ui/layout.hpp"
#include "quarnel_ui/order.hpp"
#include "quarnel_ui/script/backdrop.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/widget.hpp"

namespace quarnel_app::ui_objects {

namespace painter_detail {

using quarnel_ui::layout::Rect;
using quarnel_ui::script::model::Model;
using ui_pass::UiCorners;
using ui_pass::UiQuad;
using ui_pass::UiRect;

// Interface units (origin bottom-left, y up) to window pixels (origin top-left, y down).
struct Mapping {
    float left = 0, top = 0, sx = 1, sy = 1;

    Mapping(const Rect& screen, const PaintView& view) : left(screen.left), top(screen.top) {
        const float w = screen.right - screen.left, h = screen.top - screen.bottom;
        if (w > 0) sx = view.width / w;
        if (h > 0) sy = view.height / h;
    }
    glm::vec2 point(float x, float y) const { return {(x - left) * sx, (top - y) * sy}; }
    UiRect rect(const Rect& r) const {
        const glm::vec2 a = point(r.left, r.top), b = point(r.right, r.bottom);
        return {a.x, a.y, b.x, b.y};
    }
};

glm::vec4 tint(const quarnel_ui::script::types::Color& c, float alpha) { return {c.r, c.g, c.b, c.a * alpha}; }

UiCorners uvs_of(const quarnel_ui::script::types::TexCoords& coords) {
    using quarnel_ui::script::types::TexCoords;
    if (const auto* corners = std::get_if<TexCoords::Corners>(&coords.value)) {
        UiCorners out{};
        for (size_t i = 0; i < 4; ++i) out[i] = {corners->points[i].x, corners->points[i].y};
        return out;
    }
    const TexCoords::Rect& r = std::get<TexCoords::Rect>(coords.value);
    return {glm::vec2{r.left, r.top}, glm::vec2{r.right, r.top}, glm::vec2{r.right, r.bottom}, glm::vec2{r.left, r.bottom}};
}

void paint_backdrop(Painting& out, const Mapping& map, const Rect& rect, const quarnel_ui::script::backdrop::Backdrop& backdrop,
                    float alpha, const TextureLookup& textures, uint64_t z) {
    for (const auto& piece : quarnel_ui::script::backdrop::pieces(rect, backdrop)) {
        UiQuad q;
        const auto& file = piece.background ? backdrop.bg_file : backdrop.edge_file;
        if (file) q.texture = textures(*file);
        q.color = tint(piece.background ? backdrop.bg_color : backdrop.border_color, alpha);
        UiCorners corners{};
        UiCorners uvs{};
        for (size_t i = 0; i < 4; ++i) {
            corners[i] = map.point(piece.corners[i].x, piece.corners[i].y);
            uvs[i] = {piece.tex_coords[i].x, piece.tex_coords[i].y};
        }
        q.corners = corners;
        q.uvs = uvs;
        q.rect = {std::min(corners[0].x, corners[3].x), std::min(corners[0].y, corners[1].y), std::max(corners[1].x, corners[2].x),
                  std::max(corners[2].y, corners[3].y)};
        q.z = z;
        out.quads.push_back(std::move(q));
    }
}

void paint_region(Painting& out, const Model& model, const Mapping& map, quarnel_ui::widget::RegionHandle handle,
                  const TextureLookup& textures, uint64_t z) {
    const quarnel_ui::widget::Region* region = model.arena.region(handle);
    if (!region || region->detached) return;
    const quarnel_ui::widget::Frame* owner = model.arena.frame(region->owner);
    if (!owner || (owner->disabled_layers >> region->layer) & 1u) return;
    const auto rect = model.region_rects.find(handle);
    const auto data = model.region_data.find(handle);
    if (rect == model.region_rects.end() || data == model.region_data.end()) return;
    const quarnel_ui::script::types::RegionData& d = data->second;
    if (d.hidden) return;
    const float alpha = owner->effective_alpha * d.alpha.value_or(1.0f);
    if (region->kind == quarnel_ui::widget::region_kind::texture) {
        // A file, or else a solid colour (drawn through the white image), tinted by the vertex colour.
        if (!d.texture && !d.solid_color) return;
        UiQuad q;
        if (d.texture) q.texture = textures(*d.texture);
        q.rect = map.rect(rect->second);
        q.uvs = uvs_of(d.tex_coords);
        q.color = tint(d.vertex_color, alpha);
        if (!d.texture) q.color *= glm::vec4(d.solid_color->r, d.solid_color->g, d.solid_color->b, d.solid_color->a);
        q.circular = d.circular;
        q.desaturate = d.desaturated;
        q.additive = d.blend_mode == quarnel_ui::script::types::BlendMode::Add;
        q.z = z;
        out.quads.push_back(std::move(q));
    } else if (region->kind == quarnel_ui::widget::region_kind::font_string) {
        if (!d.text || d.text->empty()) return;
        PaintedText t;
        t.text = *d.text;
        t.box = map.rect(rect->second);
        t.color = tint(d.text_color, alpha);
        t.justify = d.justify;
        t.size = d.text_height.value_or(d.font_height.value_or(12.0f)) * map.sy;
        t.z = z;
        out.texts.push_back(std::move(t));
    }
}

}  // namespace painter_detail

std::string texture_asset_path(std::string_view path) {
    std::string out = "mpq://";
    out.append(path);
    for (size_t i = 6; i < out.size(); ++i)
        if (out[i] == '\\') out[i] = '/';
    const size_t slash = out.rfind('/');
    if (out.find('.', slash == std::string::npos ? 6 : slash) == std::string::npos) out += ".blp";
    return out;
}

Painting paint(quarnel_ui::script::model::Model& model, const PaintView& view, const TextureLookup& textures, uint64_t first_z) {
    Painting out;
    const painter_detail::Mapping map(model.screen, view);
    const quarnel_ui::order::DrawOrder order = quarnel_ui::order::traversal(model.arena);
    uint64_t z = first_z;
    for (const quarnel_ui::order::ZEntry& entry : *order) {
        ++z;
        if (const auto* frame = std::get_if<quarnel_ui::widget::FrameHandle>(&entry.target)) {
            const auto backdrop = model.backdrops.find(*frame);
            const auto rect = model.frame_rects.find(*frame);
            const quarnel_ui::widget::Frame* record = model.arena.frame(*frame);
            if (backdrop == model.backdrops.end() || rect == model.frame_rects.end() || !record) continue;
            painter_detail::paint_backdrop(out, map, rect->second, backdrop->second, record->effective_alpha, textures, z);
        } else {
            painter_detail::paint_region(out, model, map, std::get<quarnel_ui::widget::RegionHandle>(entry.target), textures, z);
        }
    }
    return out;
}

}  // namespace quarnel_app::ui_objects
