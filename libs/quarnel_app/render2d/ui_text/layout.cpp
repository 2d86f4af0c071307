#include "quarnel_app/render2d/ui_text/layout.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "quarnel_app/render2d/ui_text/layout/overflow.hpp"
#include "quarnel_app/render2d/ui_text/layout/wrap.hpp"

namespace quarnel_app::ui_text::layout {

namespace layout_detail {

using quarnel_ui::justify::Horizontal;
using quarnel_ui::justify::Vertical;

// A box lower than this has no height to place rows in: no offset, no snapping.
constexpr float kMinBoxHeight = 1.1920929e-7f;

// One glyph of the row being laid out: x and y in device pixels from the row's origin, the size in
// interface pixels.
struct RowGlyph {
    pack::CellRect uv;
    glm::vec4 color;
    float x = 0, y = 0;
    float width = 0, height = 0;
};

// One hyperlink of the row: start and end in interface pixels from the row's origin.
struct RowLink {
    std::shared_ptr<const markup::LinkInfo> link;
    float start = 0, end = 0;
};

// Alpha over character positions: opaque before `start`, fading over `length` characters, then
// transparent.
float gradient_factor(const FontSpec& font, size_t index) {
    if (!font.gradient) return 1;
    const auto [start, length] = *font.gradient;
    const float i = float(index);
    if (i < start) return 1;
    if (length > 0 && i < start + length) return 1 - (i - start) / length;
    return 0;
}

// The rows that are drawn: wrapped when the box is wider than 1, cut to what a box higher than 1
// allows.
std::vector<markup::Line> drawn_rows(const engine::TextEngine& engine, const FaceKey& key, std::vector<markup::Line> lines,
                                     const Box& box) {
    std::vector<markup::Line> rows;
    if (box.width() > 1) {
        for (const markup::Line& line : lines)
            for (markup::Line& row : wrap::wrap_line(engine, key, line, box.width())) rows.push_back(std::move(row));
    } else {
        rows = std::move(lines);
    }
    if (box.height() > 1) rows.resize(std::min(rows.size(), overflow::lines_allowed(box.height(), key.line_height)));
    return rows;
}

// The bytes of the rows' texts: room for every glyph unless a character shapes into several.
size_t drawn_bytes(const std::vector<markup::Line>& rows) {
    size_t n = 0;
    for (const markup::Line& row : rows)
        for (const markup::ColorRun& run : row) n += run.text.size();
    return n;
}

// The top of the first row: the rows' overhang for middle and bottom, then the whole-pixel snap.
float first_top(const Box& box, Vertical vertical, size_t rows, float line_height, bool unsnapped) {
    const float h = box.height();
    float offset = 0;
    if (h > kMinBoxHeight && vertical != Vertical::Top) {
        offset = h - float(rows) * line_height;
        if (vertical == Vertical::Middle) offset *= 0.5f;
    }
    float y = box.top + offset;
    if (!unsnapped && h > kMinBoxHeight) y = std::ceil(y - 0.5f) + 1;
    return y;
}

// Lays one row's glyphs and links from pen 0, advancing the character counter that the gradient
// reads; returns the pen in device pixels.
float lay_row(const engine::TextEngine& engine, const FaceKey& key, const FontSpec& font, const markup::Line& row,
              size_t& counter, std::vector<RowGlyph>& glyphs, std::vector<RowLink>& links) {
    float pen = 0;
    for (const markup::ColorRun& run : row) {
        if (run.text.empty()) continue;
        const float run_start = pen;
        each_char(run.text, [&](char32_t ch, std::string_view, size_t) {
            const engine::CharCell* cell = engine.char_cell(key.face, key.ppem, ch);
            if (cell) {
                const glm::vec4 color{run.color[0], run.color[1], run.color[2],
                                      run.color[3] * gradient_factor(font, counter)};
                for (const engine::GlyphRef& glyph : cell->glyphs) {
                    if (const auto info = engine.glyph_cell(key.ppem, key.outline, glyph))
                        glyphs.push_back(RowGlyph{info->uv, color, info->left + pen, glyph.y - info->top,
                                                  info->width / engine.scale, info->height / engine.scale});
                    pen += std::floor(glyph.width) + key.glyph_extra;
                }
            }
            ++counter;
        });
        if (!run.link) continue;
        auto same = std::find_if(links.begin(), links.end(), [&](const RowLink& l) { return l.link == run.link; });
        if (same != links.end())
            same->end = pen / engine.scale;
        else
            links.push_back(RowLink{run.link, run_start / engine.scale, pen / engine.scale});
    }
    return pen;
}

float row_origin_x(const Box& box, Horizontal horizontal, float row_width) {
    switch (horizontal) {
    case Horizontal::Center: return box.left + (box.width() - row_width) * 0.5f;
    case Horizontal::Right: return box.right - row_width;
    case Horizontal::Left: break;
    }
    return box.left;
}

ui_pass::UiQuad glyph_quad(const RowGlyph& g, float ox, float oy, float scale,
                           const ::engine::Handle<::engine::Image>& texture, uint64_t depth) {
    const float ax = (g.x + ox) / scale, ay = (g.y + oy) / scale;
    const float bx = ax + g.width, by = ay + g.height;
    ui_pass::UiQuad q;
    q.texture = texture;
    q.rect = {std::fmin(ax, bx), std::fmin(ay, by), std::fmax(ax, bx), std::fmax(ay, by)};
    q.z = depth;
    q.uvs = {glm::vec2{g.uv.min_x, g.uv.min_y}, glm::vec2{g.uv.max_x, g.uv.min_y}, glm::vec2{g.uv.max_x, g.uv.max_y},
             glm::vec2{g.uv.min_x, g.uv.max_y}};
    q.color = g.color;
    return q;
}

}  // namespace layout_detail

std::vector<ui_pass::UiQuad> layout_text_quads_inner(engine::TextEngine& engine, std::string_view text, const Box& box,
                                                     const markup::Rgba& color,
                                                     quarnel_ui::justify::Horizontal horizontal,
                                                     quarnel_ui::justify::Vertical vertical, uint64_t depth,
                                                     const FontSpec& font, bool unsnapped,
                                                     std::vector<LinkSpan>* links) {
    using namespace layout_detail;
    // Every glyph gets its sheet cell (or its stored "none") before any lookup below.
    const FaceKey key = face_key(engine, font);
    engine.ensure_str(key.face, key.ppem, key.outline, text);
    const ::engine::Handle<::engine::Image> texture = engine.sheet.image;

    const std::vector<markup::Line> rows = drawn_rows(engine, key, markup::fontstring_lines(text, color), box);
    const float thick_shift = font.outline == quarnel_ui::script::types::Outline::Thick ? 1.0f : 0.0f;
    const float ascent =
        float(std::floor(double(key.line_height) * double(engine.ascent_ratio_of(key.face)) + 0.5));
    float baseline = first_top(box, vertical, rows.size(), key.line_height, unsnapped) + ascent;

    std::vector<ui_pass::UiQuad> quads;
    quads.reserve(drawn_bytes(rows));
    std::vector<RowGlyph> glyphs;
    std::vector<RowLink> row_links;
    size_t counter = 0;
    for (const markup::Line& row : rows) {
        glyphs.clear();
        row_links.clear();
        const float pen = lay_row(engine, key, font, row, counter, glyphs, row_links);
        const float x = row_origin_x(box, horizontal, pen / engine.scale);
        const float ox = std::round(engine.scale * x);
        const float oy = std::round(engine.scale * (baseline - thick_shift));
        for (const RowGlyph& g : glyphs) quads.push_back(glyph_quad(g, ox, oy, engine.scale, texture, depth));
        if (links) {
            // Link rectangles keep the unrounded origin and ignore the thick shift.
            const float top = baseline - ascent, bottom = top + key.line_height;
            for (const RowLink& l : row_links) {
                const float left = x + l.start, right = x + l.end;
                links->push_back(LinkSpan{l.link->data, l.link->markup,
                                          Box{std::fmin(left, right), std::fmin(top, bottom), std::fmax(left, right),
                                              std::fmax(top, bottom)}});
            }
        }
        baseline += key.line_height;
    }
    return quads;
}

std::vector<ui_pass::UiQuad> layout_text_quads(engine::TextEngine& engine, std::string_view text, const Box& box,
                                               const markup::Rgba& color, quarnel_ui::justify::Horizontal horizontal,
                                               quarnel_ui::justify::Vertical vertical, uint64_t depth,
                                               const FontSpec& font, bool unsnapped) {
    return layout_text_quads_inner(engine, text, box, color, horizontal, vertical, depth, font, unsnapped, nullptr);
}

std::vector<ui_pass::UiQuad> layout_text_quads_links(engine::TextEngine& engine, std::string_view text,
                                                     const Box& box, const markup::Rgba& color,
                                                     quarnel_ui::justify::Horizontal horizontal,
                                                     quarnel_ui::justify::Vertical vertical, uint64_t depth,
                                                     const FontSpec& font, bool unsnapped,
                                                     std::vector<LinkSpan>& links) {
    return layout_text_quads_inner(engine, text, box, color, horizontal, vertical, depth, font, unsnapped, &links);
}

}  // namespace quarnel_app::ui_text::layout
