/*
 * Walks the frame tree in draw order and turns it into coloured quads and text rows in window
 * coordinates. Every entry gets a higher z than the one before: a frame gives its backdrop and its
 * message lines, a region gives an edit box's text, a texture or a font string. Positions come
 * from the rectangles the model already holds, so the layout must be settled first, and whatever
 * has no rectangle is left out. Texts are collected apart from the quads, with their z, for the
 * caller to lay out.
 */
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
#include "quarnel_ui/widget/kinds/editbox.hpp"
#include "quarnel_ui/widget/kinds/messageframe.hpp"

namespace quarnel_app::ui_objects {

namespace painter_detail {

using quarnel_ui::layout::Rect;
using quarnel_ui::script::model::Model;
using ui_pass::UiCorners;
using ui_pass::UiQuad;
using ui_pass::UiRect;

// Alpha scales the fourth component alone; the colour is not premultiplied. A colour with alpha
// 0.8 in a frame at 0.5 comes out at 0.4.
glm::vec4 tint(const quarnel_ui::script::types::Color& c, float alpha) { return {c.r, c.g, c.b, c.a * alpha}; }

// Corners run top left, top right, bottom right, bottom left, the order in which the quads list
// their own corners. Four explicit corners are passed on in the order they are stored; otherwise
// the value is read as a rectangle, so left 0, right 0.5, top 0, bottom 1 becomes (0,0), (0.5,0),
// (0.5,1), (0,1).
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

void paint_backdrop(Painting& out, const ScreenMapping& map, const Rect& rect, const quarnel_ui::script::backdrop::Backdrop& backdrop,
                    float alpha, const TextureLookup& textures, uint64_t z) {
    // All pieces of a backdrop share one z, so they are pushed in the order the split gives them.
    for (const auto& piece : quarnel_ui::script::backdrop::pieces(rect, backdrop)) {
        UiQuad q;
        const auto& file = piece.background ? backdrop.bg_file : backdrop.edge_file;
        // A piece whose file is not set is still drawn, in its colour alone.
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
        // The bounding rectangle relies on the corner order: left comes from corners 0 and 3, top
        // from 0 and 1, right from 1 and 2, bottom from 2 and 3. Window y grows downward, so the
        // top is the smaller value.
        q.rect = {std::min(corners[0].x, corners[3].x), std::min(corners[0].y, corners[1].y), std::max(corners[1].x, corners[2].x),
                  std::max(corners[2].y, corners[3].y)};
        q.z = z;
        out.quads.push_back(std::move(q));
    }
}

void paint_region(Painting& out, const Model& model, const ScreenMapping& map, quarnel_ui::widget::RegionHandle handle,
                  const TextureLookup& textures, uint64_t z) {
    const quarnel_ui::widget::Region* region = model.arena.region(handle);
    if (!region || region->detached) return;
    const quarnel_ui::widget::Frame* owner = model.arena.frame(region->owner);
    // Each bit of the mask switches off one draw layer of the owner: with the mask at binary 100,
    // regions on layer 2 are skipped and layers 0 and 1 are still drawn.
    if (!owner || (owner->disabled_layers >> region->layer) & 1u) return;
    const auto rect = model.region_rects.find(handle);
    const auto data = model.region_data.find(handle);
    if (rect == model.region_rects.end() || data == model.region_data.end()) return;
    const quarnel_ui::script::types::RegionData& d = data->second;
    if (d.hidden) return;
    // The region's own alpha multiplies the frame's and counts as 1 when unset: 0.5 in a frame at
    // 0.5 gives 0.25.
    const float alpha = owner->effective_alpha * d.alpha.value_or(1.0f);
    if (region->kind == quarnel_ui::widget::region_kind::texture) {
        // A file, or else a solid colour (drawn through the white image), tinted by the vertex colour.
        if (!d.texture && !d.solid_color) return;
        UiQuad q;
        // When the lookup has no image for the path, the quad is pushed without a texture.
        if (d.texture) q.texture = textures(*d.texture);
        q.rect = map.rect(rect->second);
        q.uvs = uvs_of(d.tex_coords);
        q.color = tint(d.vertex_color, alpha);
        // The solid colour multiplies the vertex colour component by component, alpha included, so
        // a white vertex colour leaves it as it is.
        if (!d.texture) q.color *= glm::vec4(d.solid_color->r, d.solid_color->g, d.solid_color->b, d.solid_color->a);
        q.circular = d.circular;
        q.desaturate = d.desaturated;
        q.additive = d.blend_mode == quarnel_ui::script::types::BlendMode::Add;
        q.z = z;
        out.quads.push_back(std::move(q));
    } else if (region->kind == quarnel_ui::widget::region_kind::font_string) {
        // An edit box's text font string does not reach this point; paint offers it to
        // paint_editbox_text first.
        if (!d.text || d.text->empty()) return;
        PaintedText t;
        t.text = *d.text;
        t.box = map.rect(rect->second);
        t.color = tint(d.text_color, alpha);
        t.justify = d.justify;
        // The text height wins over the font height, and 12 units stand in when neither is set.
        // The factor turns units into window size: a height of 14 at a scale of 1.5 gives 21.
        t.size = d.text_height.value_or(d.font_height.value_or(12.0f)) * map.sy;
        t.z = z;
        out.texts.push_back(std::move(t));
    }
}

// One text row of a widget's own lines, `row` rows down from the top of `rect` (interface units).
PaintedText kind_text_row(const ScreenMapping& map, const Rect& rect, float line_height, size_t row, std::string text,
                          glm::vec4 color, quarnel_ui::justify::Horizontal horizontal, uint64_t z) {
    // Interface y grows upward, so lower rows are reached by subtracting: with the top at 100 and
    // lines of 12, row 2 spans 76 down to 64.
    const float top = rect.top - line_height * float(row);
    PaintedText t;
    t.text = std::move(text);
    // The box keeps the full width of the rectangle; the justification places the text inside it.
    t.box = map.rect(Rect{.bottom = top - line_height, .left = rect.left, .top = top, .right = rect.right});
    t.color = color;
    t.justify = {horizontal, quarnel_ui::justify::Vertical::Middle};
    t.size = line_height * map.sy;
    t.z = z;
    return t;
}

// An edit box's text, drawn as its text font string (which holds no text of its own) in the box's
// rectangle within the text insets; whether `handle` is such a font string.
bool paint_editbox_text(Painting& out, const Model& model, const ScreenMapping& map, const PaintView& view,
                        quarnel_ui::widget::RegionHandle handle, uint64_t z) {
    namespace kinds = quarnel_ui::widget::kinds;
    const quarnel_ui::widget::Region* region = model.arena.region(handle);
    // False hands the region back to paint, which then draws it as an ordinary region. From the
    // point where the region is known to be the box's text, the answer is true even if nothing is
    // drawn.
    if (!region || region->detached || region->kind != quarnel_ui::widget::region_kind::font_string) return false;
    const quarnel_ui::widget::Frame* record = model.arena.frame(region->owner);
    const auto* box = record ? std::get_if<kinds::EditBoxState>(&record->state) : nullptr;
    // Other font strings owned by the same edit box are left to paint_region.
    if (!box || box->regions[0] != handle) return false;
    if ((record->disabled_layers >> region->layer) & 1u) return true;
    const auto rect = model.frame_rects.find(region->owner);
    if (rect == model.frame_rects.end() || view.kind_text_height <= 0) return true;
    const float line = view.kind_text_height;
    const Rect& r = rect->second;
    // The insets are stored as left, right, top, bottom. Top and right are subtracted because y
    // grows upward and the rectangle shrinks inward.
    const Rect inner{.bottom = r.bottom + box->text_insets[3], .left = r.left + box->text_insets[0],
                     .top = r.top - box->text_insets[2], .right = r.right - box->text_insets[1]};
    // The line is centred in the inner rectangle: between 20 and 40 the middle is 30, and a line
    // of 12 spans 24 to 36.
    const float middle = (inner.top + inner.bottom) / 2;
    std::string shown = box->display();
    if (!shown.empty())
        out.texts.push_back(kind_text_row(map, Rect{.bottom = middle - line / 2, .left = inner.left, .top = middle + line / 2, .right = inner.right},
                                          line, 0, std::move(shown), {1, 1, 1, record->effective_alpha},
                                          quarnel_ui::justify::Horizontal::Left, z));
    return true;
}

// The lines a message frame or scrolling message frame shows, at `z`; whether any was painted.
bool paint_kind_text(Painting& out, const Model& model, const ScreenMapping& map, const PaintView& view,
                     quarnel_ui::widget::FrameHandle handle, uint64_t z) {
    namespace kinds = quarnel_ui::widget::kinds;
    const quarnel_ui::widget::Frame* record = model.arena.frame(handle);
    const auto rect = model.frame_rects.find(handle);
    // A line height of zero or less would give no usable row count, so nothing is painted then.
    if (!record || rect == model.frame_rects.end() || view.kind_text_height <= 0) return false;
    const float line = view.kind_text_height;
    const float alpha = record->effective_alpha;
    // Comparing the count at the end tells whether a row was really added; a frame with empty or
    // faded lines alone answers false.
    const size_t before = out.texts.size();
    if (const auto* plain = std::get_if<kinds::MessageFrameState>(&record->state)) {
        // The newest line at the top, the older ones below it, as many as the frame holds.
        const float height = rect->second.top - rect->second.bottom;
        size_t row = 0;
        // A row is drawn when it fits whole: a height of 40 with lines of 12 holds three rows
        // (36), as a fourth would need 48.
        for (auto it = plain->lines.rbegin(); it != plain->lines.rend() && float(row + 1) * line <= height; ++it) {
            // A faded or empty line is passed over without using up a row, so the older lines
            // close the gap.
            if (it->alpha <= 0 || it->text.empty()) continue;
            out.texts.push_back(kind_text_row(map, rect->second, line, row++, it->text,
                                              {it->r / 255.0f, it->g / 255.0f, it->b / 255.0f, it->alpha * alpha},
                                              quarnel_ui::justify::Horizontal::Center, z));
        }
    } else if (const auto* scrolling = std::get_if<kinds::ScrollingMessageState>(&record->state)) {
        // The lines the viewport shows, the newest at the bottom.
        const float height = rect->second.top - rect->second.bottom;
        // Part rows are cut off: 40 / 12 gives 3. The test for a positive height keeps a negative
        // value out of the unsigned conversion.
        const uint32_t rows = height > 0 ? uint32_t(height / line) : 0;
        // The range excludes its end. It must not hold more than `rows` lines, or the unsigned row
        // number below would wrap.
        const auto [first, end] = scrolling->displayed_range(rows);
        const size_t shown = end - first;
        for (size_t i = first; i < end; ++i) {
            const kinds::MessageLine& l = scrolling->lines[i];
            // Unlike in the plain message frame, a skipped line keeps its row here, because the
            // row follows from the line's index.
            if (l.alpha <= 0 || l.text.empty()) continue;
            // Pushed down so that the last line lands on the bottom row: with 5 rows and 3 lines
            // shown, they take rows 2, 3 and 4.
            out.texts.push_back(kind_text_row(map, rect->second, line, rows - shown + (i - first), l.text,
                                              {l.r / 255.0f, l.g / 255.0f, l.b / 255.0f, l.alpha * alpha},
                                              quarnel_ui::justify::Horizontal::Left, z));
        }
    }
    return out.texts.size() != before;
}

}  // namespace painter_detail

std::string texture_asset_path(std::string_view path) {
    std::string out = "mpq://";
    out.append(path);
    for (size_t i = 6; i < out.size(); ++i)
        if (out[i] == '\\') out[i] = '/';
    const size_t slash = out.rfind('/');
    // The dot is searched from the last slash on, so one in a folder name does not pass for an
    // extension: "a.b/Foo" still gets ".blp". For a path without folders, the last slash is the
    // scheme's own.
    if (out.find('.', slash == std::string::npos ? 6 : slash) == std::string::npos) out += ".blp";
    return out;
}

Painting paint(quarnel_ui::script::model::Model& model, const PaintView& view, const TextureLookup& textures, uint64_t first_z) {
    Painting out;
    const ScreenMapping map(model.screen, view);
    const quarnel_ui::order::DrawOrder order = quarnel_ui::order::traversal(model.arena);
    uint64_t z = first_z;
    for (const quarnel_ui::order::ZEntry& entry : *order) {
        // Raised before use, so the first entry is drawn at first_z + 1. A frame at 5 that paints
        // message lines puts them at 6 and the next entry at 7; without lines the next entry takes
        // 6.
        ++z;
        if (const auto* frame = std::get_if<quarnel_ui::widget::FrameHandle>(&entry.target)) {
            const auto backdrop = model.backdrops.find(*frame);
            const auto rect = model.frame_rects.find(*frame);
            const quarnel_ui::widget::Frame* record = model.arena.frame(*frame);
            if (backdrop != model.backdrops.end() && rect != model.frame_rects.end() && record)
                painter_detail::paint_backdrop(out, map, rect->second, backdrop->second, record->effective_alpha, textures, z);
            // A widget's own lines come just above its backdrop and below its regions.
            if (painter_detail::paint_kind_text(out, model, map, view, *frame, z + 1)) ++z;
        } else {
            const auto region = std::get<quarnel_ui::widget::RegionHandle>(entry.target);
            // The edit box is asked first, since its text lives in the frame's state, and
            // paint_region would find nothing to draw in that font string.
            if (!painter_detail::paint_editbox_text(out, model, map, view, region, z))
                painter_detail::paint_region(out, model, map, region, textures, z);
        }
    }
    return out;
}

}  // namespace quarnel_app::ui_objects
