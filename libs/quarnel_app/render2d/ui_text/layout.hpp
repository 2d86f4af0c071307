// Text layout into glyph quads: one marked-up text in a box becomes one interface quad per drawn
// glyph, sampling the glyph sheet, with the rows, widths and truncation that measuring gives
// (layout/wrap.hpp, layout/measure.hpp), and optionally where each hyperlink was drawn. The caller
// holds the engine's lock (UiFontAtlas::lock) for the whole call and adds the quads to a lane of
// the interface quad list. No shadow is drawn here: a caller that wants one lays the text out again
// with the box moved and recolours those quads.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "quarnel_app/render2d/ui_pass/quad.hpp"
#include "quarnel_app/render2d/ui_text/layout/box.hpp"
#include "quarnel_app/render2d/ui_text/layout/font.hpp"
#include "quarnel_app/render2d/ui_text/markup.hpp"
#include "quarnel_ui/justify.hpp"

namespace quarnel_app::ui_text::layout {

// Where one hyperlink was drawn on one row; a link over several rows gives one span per row.
struct LinkSpan {
    std::string data;    // the link's data, as between "|H" and "|h"
    std::string markup;  // the link's whole markup
    Box rect;            // interface pixels, each axis ordered
    bool operator==(const LinkSpan&) const = default;
};

// The glyph quads of `text` in `box`, in drawing order. Runs without a colour code take the base
// colour's RGB and every run its alpha; every quad carries `depth` as its sort key. Unless
// `unsnapped`, the text's top lands on a whole interface pixel. When `links` is given, one span per
// hyperlink and row is appended to it.
std::vector<ui_pass::UiQuad> layout_text_quads_inner(engine::TextEngine& engine, std::string_view text, const Box& box,
                                                     const markup::Rgba& color,
                                                     quarnel_ui::justify::Horizontal horizontal,
                                                     quarnel_ui::justify::Vertical vertical, uint64_t depth,
                                                     const FontSpec& font, bool unsnapped,
                                                     std::vector<LinkSpan>* links);

std::vector<ui_pass::UiQuad> layout_text_quads(engine::TextEngine& engine, std::string_view text, const Box& box,
                                               const markup::Rgba& color, quarnel_ui::justify::Horizontal horizontal,
                                               quarnel_ui::justify::Vertical vertical, uint64_t depth,
                                               const FontSpec& font, bool unsnapped);

std::vector<ui_pass::UiQuad> layout_text_quads_links(engine::TextEngine& engine, std::string_view text,
                                                     const Box& box, const markup::Rgba& color,
                                                     quarnel_ui::justify::Horizontal horizontal,
                                                     quarnel_ui::justify::Vertical vertical, uint64_t depth,
                                                     const FontSpec& font, bool unsnapped,
                                                     std::vector<LinkSpan>& links);

}  // namespace quarnel_app::ui_text::layout
