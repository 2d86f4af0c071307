/*
 * Turns a node's coloured spans into rows, then into a size or a list of positioned glyphs in
 * device pixels. Both paths go through node_rows, which splits the spans at line breaks, picks the
 * face, has the metrics loaded and wraps; sharing it makes measuring and drawing break rows alike
 * when given the same width. Wrapping works in interface pixels, so device lengths are divided by
 * the engine's scale first. Each public call holds the engine's lock for all its work.
 */
#include "quarnel_app/render2d/ui_text/node_text.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "quarnel_app/render2d/ui_text/engine/gpu.hpp"
#include "quarnel_app/render2d/ui_text/layout/font.hpp"
#include "quarnel_app/render2d/ui_text/layout/wrap.hpp"
#include "quarnel_app/render2d/ui_text/markup.hpp"

namespace quarnel_app::ui_text::node_text {

using markup::ColorRun;
using markup::Line;

// The text's lines of coloured runs: a line feed, a carriage return or the pair of them ends a line.
std::vector<Line> node_lines(const ::engine::Text& text) {
    // Starting with one line keeps lines.back() valid from the first flush; an empty text
    // therefore gives one empty line, not none.
    std::vector<Line> lines(1);
    // Kept outside the span loop so that a pair split between spans still counts once: "a\r"
    // followed by "\nb" gives two lines, not three. The line feed of a pair clears it, so "\r\n\n"
    // is two breaks.
    bool after_cr = false;
    for (const ::engine::TextSpan& span : text.spans) {
        const markup::Rgba colour{span.colour.r, span.colour.g, span.colour.b, span.colour.a};
        std::string run;
        auto flush = [&] {
            if (!run.empty()) lines.back().push_back(ColorRun{std::move(run), colour, nullptr});
            // A moved-from string has an unspecified value, so it is cleared before the next run
            // is gathered.
            run.clear();
        };
        layout::each_char(span.text, [&](char32_t c, std::string_view bytes, size_t) {
            const bool cr_lf = after_cr && c == U'\n';
            after_cr = c == U'\r';
            if (cr_lf) return;
            if (c == U'\n' || c == U'\r') {
                flush();
                lines.emplace_back();
            } else {
                run.append(bytes);
            }
        });
        flush();
    }
    return lines;
}

struct NodeRows {
    layout::FaceKey key;
    std::vector<Line> rows;
    float line_px = 0;  // device pixels per row
    bool any_char = false;
};

// A node's font is an asset path: "mpq://" names a file of the mounted archives by its path with
// forward slashes, which the text engine knows by its archive path (so a face loaded at start-up is
// not registered a second time).
std::string font_file(std::string_view asset_path) {
    constexpr std::string_view kArchives = "mpq://";
    if (!asset_path.starts_with(kArchives)) return std::string(asset_path);
    std::string path(asset_path.substr(kArchives.size()));
    std::ranges::replace(path, '/', '\\');
    return path;
}

NodeRows node_rows(engine::TextEngine& e, const ::engine::Text& text, const ::engine::TextFont& font,
                   const ::engine::TextLayout& how, float scale_factor, std::optional<float> width_px) {
    // A scale that is zero, negative or not finite would spoil the divisions below, so 1 stands
    // in; measure applies the same rule when it converts back.
    const float scale = e.scale > 0 && std::isfinite(e.scale) ? e.scale : 1.0f;
    layout::FontSpec spec;
    // The size is handed over in interface pixels: 12 logical pixels at a scale factor of 2 and an
    // engine scale of 1.5 become 16.
    spec.size = font.font_size * scale_factor / scale;
    spec.path = font_file(font.font);
    NodeRows out;
    out.key = layout::face_key(e, spec);
    out.line_px = font.line_height ? *font.line_height * scale_factor : float(out.key.ppem);
    std::vector<Line> lines = node_lines(text);
    for (const Line& line : lines)
        for (const ColorRun& run : line) {
            // Metrics are requested before wrapping and before row_device_width, which takes the
            // engine as const and measures these same runs.
            e.ensure_metrics(out.key.face, out.key.ppem, run.text);
            out.any_char = true;
        }
    const float width = width_px ? *width_px / scale : 0.0f;
    // Written as a negation so that a width that is not a number also leaves the lines unwrapped,
    // as do a missing width and one of at most one interface pixel.
    if (!how.wrap || !(width > 1)) {
        out.rows = std::move(lines);
        return out;
    }
    for (const Line& line : lines)
        for (Line& row : layout::wrap::wrap_line(e, out.key, line, width)) out.rows.push_back(std::move(row));
    return out;
}

float row_device_width(const engine::TextEngine& e, const layout::FaceKey& key, const Line& row) {
    float w = 0;
    for (const ColorRun& run : row) w += layout::text_device_width(e, key, run.text);
    return w;
}

NodeText::NodeText(std::shared_ptr<engine::gpu::LockedEngine> engine) : engine_(std::move(engine)) {}

uint64_t NodeText::revision() { return engine::gpu::EngineGuard(*engine_)->generation; }

glm::vec2 NodeText::measure(const ::engine::Text& text, const ::engine::TextFont& font, const ::engine::TextLayout& how,
                            float scale_factor, std::optional<float> max_width) {
    engine::gpu::EngineGuard e(*engine_);
    NodeRows r = node_rows(*e, text, font, how, scale_factor, max_width);
    // A text of line breaks alone has no runs either, so it measures 0 x 0 despite its rows.
    if (!r.any_char) return {0, 0};
    const float scale = e->scale > 0 && std::isfinite(e->scale) ? e->scale : 1.0f;
    float widest = 0;
    for (const Line& row : r.rows) widest = std::max(widest, row_device_width(*e, r.key, row));
    // A widest row of 100 device pixels at scale 1.5 is 66.7 interface pixels, rounded up to 67,
    // plus 1, giving 102 device pixels.
    return {(std::ceil(widest / scale) + 1) * scale, r.line_px * float(r.rows.size())};
}

std::vector<::engine::PositionedGlyph> NodeText::layout(const ::engine::Text& text, const ::engine::TextFont& font,
                                                        const ::engine::TextLayout& how, float scale_factor,
                                                        glm::vec2 box) {
    engine::gpu::EngineGuard e(*engine_);
    NodeRows r = node_rows(*e, text, font, how, scale_factor, box.x);
    std::vector<::engine::PositionedGlyph> out;
    const layout::FaceKey& key = r.key;
    const float ascent = std::round(e->ascent_ratio_of(key.face) * float(key.ppem));
    const ::engine::Handle<::engine::Image> sheet = e->sheet.image;
    for (size_t i = 0; i < r.rows.size(); ++i) {
        const Line& row = r.rows[i];
        const float width = row_device_width(*e, key, row);
        float pen = 0;
        // A centred row starts on a whole pixel and never left of the box: width 33 in a box of
        // 100 starts at 33. A right-justified row wider than the box starts at a negative x,
        // keeping its right end at the edge.
        if (how.justify == ::engine::Justify::Center) pen = std::floor(std::fmax(0.0f, (box.x - width) / 2));
        else if (how.justify == ::engine::Justify::Right) pen = box.x - width;
        const float baseline = r.line_px * float(i) + ascent;
        for (const ColorRun& run : row) {
            e->ensure_str(key.face, key.ppem, key.outline, run.text);
            const glm::vec4 colour(run.color[0], run.color[1], run.color[2], run.color[3]);
            layout::each_char(run.text, [&](char32_t c, std::string_view, size_t) {
                const engine::CharCell* cell = e->char_cell(key.face, key.ppem, c);
                if (!cell) return;
                for (const engine::GlyphRef& g : cell->glyphs) {
                    if (auto info = e->glyph_cell(key.ppem, key.outline, g)) {
                        ::engine::PositionedGlyph glyph;
                        glyph.image = sheet;
                        glyph.uv = {{info->uv.min_x, info->uv.min_y}, {info->uv.max_x, info->uv.max_y}};
                        const glm::vec2 at(pen + info->left, baseline + g.y - info->top);
                        glyph.rect = {at, at + glm::vec2(info->width, info->height)};
                        glyph.colour = colour;
                        out.push_back(std::move(glyph));
                    }
                    // Advances even when the glyph got no sheet cell, so a glyph left out leaves
                    // its gap and the following ones keep their places.
                    pen += std::floor(g.width) + key.glyph_extra;
                }
            });
        }
    }
    return out;
}

}  // namespace quarnel_app::ui_text::node_text
