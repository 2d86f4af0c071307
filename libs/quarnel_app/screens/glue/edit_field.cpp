/*
 * Builds a single-line edit box as a row of five nodes and decides what each one shows. The text
 * is split round the caret and the selection into four text parts with a thin caret bar in the
 * middle, so selection and caret need no measuring of glyphs. spawn_glue_edit_box creates the
 * parts empty; paint_part later asks glue_field_part for a part's slice and visibility and writes
 * only differences. A colour given through colour_text_parts lives in the text spans and is
 * carried over by each repaint.
 */
#include "quarnel_app/screens/glue/edit_field.hpp"

#include <algorithm>

#include "engine/scene/hierarchy.hpp"
#include "quarnel_app/screens/glue/art.hpp"
#include "quarnel_app/screens/glue/backdrop.hpp"

namespace quarnel_app::glue::edit_field {

namespace {

using engine::Val;

constexpr float kPartFontSize = 18;
// Shared by the text parts and the caret bar, so the bar is as tall as a line of text.
constexpr float kLineHeight = 1.2f;
constexpr float kUnframedAlpha = 0.8f;
constexpr float kBorderEdge = 16;

engine::Entity spawn_text_part(engine::Commands& commands, engine::Entity row, GlueFieldPart part,
                               const std::string& font, float scale) {
    engine::TextFont f = widgets::glue_font(font, kPartFontSize, scale);
    f.line_height = kLineHeight * f.font_size;
    auto node = commands.spawn(engine::Text::plain("", widgets::kFaceWhite), f,
                               engine::TextLayout{engine::Justify::Left, false}, part, engine::Node{},
                               engine::ChildOf{row});
    // The grey lies behind these two parts permanently; it disappears without a selection because
    // their text is then empty.
    if (part == GlueFieldPart::SelectedBefore || part == GlueFieldPart::SelectedAfter)
        node.insert(engine::BackgroundColor{kSelectionGrey});
    return node.id();
}

}  // namespace

// With "realm" shown unmasked, a selection from 1 to 4 and the caret at 4, the parts are "r",
// "eal", the caret, "" and "m". With no selection and the caret at 2 they are "re", "", the caret,
// "" and "alm".
FieldPartView glue_field_part(const textinput::EditBoxState& state, std::string_view displayed, bool focused,
                              GlueFieldPart part) {
    // Positions are bytes of the text; the displayed text is sliced at their offsets in it.
    const size_t caret = state.caret;
    const bool selected = state.has_selection();
    // The selection may have been made backwards, so its ends are sorted. Without one, both ends
    // are the caret and the two selected slices come out empty.
    const size_t start = selected ? std::min(state.selection_start, state.selection_end) : caret;
    const size_t end = selected ? std::max(state.selection_start, state.selection_end) : caret;
    // Keeps the split point inside the selection, so neither selected slice gets a negative
    // length.
    const size_t k = std::clamp(caret, start, end);
    const size_t n = displayed.size();
    // The limit to n matters because substr throws when its start lies beyond the end of the text.
    const size_t s = std::min(state.text_to_display(start), n);
    const size_t kk = std::min(state.text_to_display(k), n);
    const size_t e = std::min(state.text_to_display(end), n);
    switch (part) {
        case GlueFieldPart::Before: return {displayed.substr(0, s), true};
        case GlueFieldPart::SelectedBefore: return {displayed.substr(s, kk - s), true};
        case GlueFieldPart::Caret: return {std::nullopt, focused && state.caret_shown};
        case GlueFieldPart::SelectedAfter: return {displayed.substr(kk, e - kk), true};
        case GlueFieldPart::After: return {displayed.substr(e), true};
    }
    return {std::nullopt, false};
}

void paint_part(const textinput::EditBoxState& state, std::string_view displayed, bool focused, GlueFieldPart part,
                std::optional<engine::Mut<engine::Text>>& text, engine::Mut<engine::Visibility>& visibility) {
    const FieldPartView view = glue_field_part(state, displayed, focused, part);
    // The caret part yields no text, and its node is spawned without a Text component, so both
    // sides are checked.
    if (view.text && text) {
        const engine::Text& now = text->get();
        // Anything other than exactly one span counts as different, so a part that has no spans
        // gets one even when its slice is empty.
        const bool same = now.spans.size() == 1 && now.spans[0].text == *view.text;
        if (!same) {
            engine::Text& t = text->edit();
            // Copied by value before assign replaces the spans, otherwise the colour to be kept
            // would be gone.
            const glm::vec4 colour = t.spans.empty() ? widgets::kFaceWhite : t.spans[0].colour;
            t.spans.assign(1, engine::TextSpan{std::string(*view.text), colour});
        }
    }
    visibility.set_if_neq(view.shown ? engine::Visibility::Inherited : engine::Visibility::Hidden);
}

engine::Entity spawn_caret_bar(engine::Commands& commands, engine::Entity parent, GlueFieldPart part, float size,
                               float scale) {
    const float height = size * kLineHeight * scale;
    engine::Node n;
    // Zero width keeps the caret from pushing the text after it aside; the visible bar is a child
    // that sticks out over that text, helped by the raised ZIndex. paint_part toggles this parent,
    // and the bar follows by inheritance.
    n.width = Val::px(0);
    n.height = Val::px(height);
    const engine::Entity caret =
        commands.spawn(n, part, engine::Visibility::Hidden, engine::ZIndex{1}, engine::ChildOf{parent}).id();
    engine::Node bar = widgets::inset_px(0, 0, 0, 0);
    bar.right = bar.bottom = Val::automatic();
    bar.width = Val::px(4 * scale);
    bar.height = Val::px(height);
    commands.spawn(bar, engine::BackgroundColor{widgets::kFaceWhite}, engine::ChildOf{caret});
    return caret;
}

EditBox spawn_glue_edit_box(engine::Commands& commands, engine::Entity parent, const art::GlueArt& art,
                            const std::string& font, float width, float height, FieldColours colours, FieldInsets insets,
                            float scale) {
    engine::Node frame;
    frame.width = Val::px(width * scale);
    frame.height = Val::px(height * scale);
    auto root = commands.spawn(frame, engine::ChildOf{parent});
    const bool framed = art.tooltip_bg && art.glue_tooltip_edges;
    if (!framed) {
        // Without the art the background's own alpha is replaced by 0.8, and the border colour
        // goes unused.
        root.insert(engine::BackgroundColor{glm::vec4(glm::vec3(colours.background), kUnframedAlpha)});
    } else {
        commands.spawn(backdrop::tiled_bg_node(*art.tooltip_bg, scale, 16, colours.background),
                       widgets::inset_px(10 * scale, 5 * scale, 4 * scale, 9 * scale), engine::ChildOf{root.id()});
        // kBorderEdge is passed unscaled, since fit_backdrop_borders applies the window scale.
        backdrop::backdrop_border(commands, root.id(), *art.glue_tooltip_edges, kBorderEdge, colours.border);
    }
    engine::Node row = widgets::inset_px(insets.left * scale, insets.right * scale, insets.top * scale, insets.bottom * scale);
    row.direction = engine::FlexDirection::Row;
    row.align = engine::AlignItems::Center;
    const engine::Entity text_row = commands.spawn(row, engine::ChildOf{root.id()}).id();
    EditBox box{root.id(), {}};
    // Spawn order is reading order within the row. The array slots matter as well:
    // colour_text_parts casts a slot number back to GlueFieldPart, so slots and enum values must
    // agree.
    box.parts[0] = spawn_text_part(commands, text_row, GlueFieldPart::Before, font, scale);
    box.parts[1] = spawn_text_part(commands, text_row, GlueFieldPart::SelectedBefore, font, scale);
    box.parts[2] = spawn_caret_bar(commands, text_row, GlueFieldPart::Caret, kPartFontSize, scale);
    box.parts[3] = spawn_text_part(commands, text_row, GlueFieldPart::SelectedAfter, font, scale);
    box.parts[4] = spawn_text_part(commands, text_row, GlueFieldPart::After, font, scale);
    return box;
}

void colour_text_parts(engine::Commands& commands, const EditBox& box, glm::vec4 colour) {
    // Inserting a new Text also empties the part, so the field needs a repaint afterwards;
    // paint_part then finds this colour in the first span and keeps it. The caret is left out
    // because it must not gain a Text.
    for (size_t i = 0; i < box.parts.size(); ++i)
        if (GlueFieldPart(i) != GlueFieldPart::Caret) commands.entity(box.parts[i]).insert(engine::Text::plain("", colour));
}

}  // namespace quarnel_app::glue::edit_field
