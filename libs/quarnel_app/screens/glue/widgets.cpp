/*
 * Turns captions and glue art into the node trees of the pre-game widgets, queued as spawns on the
 * caller's commands. A button builder spawns a root with the interaction state, shows art or a
 * translucent fallback face, and hangs highlight and text below it as children. Captions pass
 * through markup_spans, which cuts them into coloured runs, and spawn_outlined_text, which lays
 * black copies under the coloured text; the dial arrow's fallback label skips both. Siblings are
 * spawned from back to front, so the order of the spawn calls is also the drawing order.
 */
#include "quarnel_app/screens/glue/widgets.hpp"

#include <algorithm>
#include <array>

#include "engine/core/utf8.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_app/screens/glue/add_material.hpp"
#include "quarnel_app/screens/glue/art.hpp"
#include "quarnel_ui/markup.hpp"

namespace quarnel_app::glue::widgets {

namespace {

using engine::Val;

// The outline copies' directions: rows of dy, dx within a row, the centre skipped.
constexpr std::array<std::pair<float, float>, 8> kOutlineDirections = {
    {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}}};

// Caption size, nudge x, nudge y, then the crop as left, right, top and bottom fractions of the
// texture. The first three crops equal the defaults of BtnTexCoords; only the last row differs. A
// row added at the end also becomes the look of every larger style number, since button_style
// clamps to the table.
constexpr std::array<ButtonStyle, 4> kButtonStyles = {{
    {15, -3, -2, {0, 0.578125f, 0, 0.75f}},
    {12, 0, -2, {0, 0.578125f, 0, 0.75f}},
    {15, 0, -1, {0, 0.578125f, 0, 0.75f}},
    {15, 0, -1, {0.025f, 0.535f, 0, 0.75f}},
}};

// The top byte is dropped and the result is opaque: 0x80FF8000 becomes srgb(1, 0.502, 0) with
// alpha 1.
glm::vec4 escape_colour(uint32_t argb) {
    return srgb(float((argb >> 16) & 0xFF) / 255.0f, float((argb >> 8) & 0xFF) / 255.0f, float(argb & 0xFF) / 255.0f);
}

// Bytes that are no UTF-8 read as U+FFFD.
std::string valid_utf8(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        // Decoding and encoding again is what replaces bad bytes; the index moves on by the length
        // that next reports, so a multi-byte character is taken once.
        const engine::utf8::Next n = engine::utf8::next(text, i);
        out += engine::utf8::encode(n.value);
        i += n.length;
    }
    return out;
}

engine::Node absolute_cover() {
    engine::Node n;
    n.position = engine::PositionType::Absolute;
    n.left = Val::px(0);
    n.top = Val::px(0);
    n.width = Val::percent(100);
    n.height = Val::percent(100);
    return n;
}

engine::Node sized(float width, float height) {
    engine::Node n;
    n.width = Val::px(width);
    n.height = Val::px(height);
    return n;
}

engine::Node centred(engine::Node n) {
    n.justify = engine::JustifyContent::Center;
    n.align = engine::AlignItems::Center;
    return n;
}

// The highlight child every button kind shares: the overlay over the whole button, hidden until the
// glue systems show it.
void spawn_hilight(engine::Commands& commands, engine::Entity button, const art::OverlayHandle& overlay) {
    // Callers check first that the overlay art exists. Absolute placement keeps the overlay from
    // taking room beside the caption in the button's layout.
    commands.spawn(Hilight{}, engine::MaterialNode<add_material::AddUiMaterial>{overlay}, absolute_cover(),
                   engine::Visibility::Hidden, engine::ChildOf{button});
}

}  // namespace

// Characters gather in `current` under the colour in force, and a run is closed only when the
// colour changes or the text ends. The tokens a, ColorStart red, b, ColorEnd, c give three runs: a
// in base, b in red, c in base.
std::vector<MarkupRun> markup_spans(std::string_view text, glm::vec4 base, bool wrap) {
    std::vector<MarkupRun> runs;
    glm::vec4 colour = base;
    std::string current;
    auto close_run = [&](glm::vec4 next) {
        // The run is stored under the old colour before `colour` changes. The clear is needed
        // after the move, which leaves the string in an unspecified state.
        if (!current.empty()) runs.push_back({std::move(current), colour});
        current.clear();
        colour = next;
    };
    for (const quarnel_ui::markup::Token& t : quarnel_ui::markup::Tokens(text)) {
        using quarnel_ui::markup::TokenKind;
        switch (t.kind) {
            case TokenKind::Char: current += engine::utf8::encode(char32_t(t.value)); break;
            case TokenKind::LiteralBar: current += '|'; break;
            case TokenKind::LineBreak: current += wrap ? '\n' : ' '; break;
            case TokenKind::LinkOpen:
            case TokenKind::LinkClose: break;  // the link's visible text stays as characters
            case TokenKind::ColorStart: close_run(escape_colour(t.value)); break;
            // Goes back to the base colour, not to the one before the last start: colours do not
            // nest.
            case TokenKind::ColorEnd: close_run(base); break;
        }
    }
    if (!current.empty()) runs.push_back({std::move(current), colour});
    if (runs.empty()) runs.push_back({std::string(), base});
    return runs;
}

engine::Node inset_px(float left, float right, float top, float bottom) {
    engine::Node n;
    n.position = engine::PositionType::Absolute;
    n.left = Val::px(left);
    n.right = Val::px(right);
    n.top = Val::px(top);
    n.bottom = Val::px(bottom);
    return n;
}

engine::Node absolute_node() {
    engine::Node n;
    n.position = engine::PositionType::Absolute;
    return n;
}

engine::Node cover_node() {
    engine::Node n = absolute_node();
    n.left = n.top = engine::Val::px(0);
    n.width = n.height = engine::Val::percent(100);
    return n;
}

engine::Node sized_node(float width, float height) {
    engine::Node n;
    n.width = engine::Val::px(width);
    n.height = engine::Val::px(height);
    return n;
}

// Only the horizontal placement is set; the caller chooses top or bottom.
engine::Node centred_row() {
    engine::Node n = absolute_node();
    n.left = engine::Val::px(0);
    n.width = engine::Val::percent(100);
    n.justify = engine::JustifyContent::Center;
    return n;
}

engine::ImageNode white_image(const engine::Handle<engine::Image>& image) {
    engine::ImageNode node;
    node.image = image;
    node.colour = kFaceWhite;
    return node;
}

engine::TextFont glue_font(const std::string& font, float size, float scale) {
    engine::TextFont f;
    f.font = font;
    f.font_size = size * scale;
    f.weight = 400;
    return f;
}

// The copies and the main text share font and layout settings, so their glyphs line up. The result
// names the caller's node and the main text; wrapper and copies are not returned.
OutlinedText spawn_outlined_text(engine::Commands& commands, engine::Entity parent, engine::Node node,
                                 const GlueTextSpec& spec, const std::string& font, float scale, engine::Justify justify) {
    const std::vector<MarkupRun> runs = markup_spans(spec.text, spec.colour, spec.wrap);
    const engine::TextFont text_font = glue_font(font, spec.size, scale);
    const engine::TextLayout layout{justify, spec.wrap};
    std::string outline;
    // Joined from the runs, not taken from spec.text, so the copies hold no colour escapes and
    // have the same line breaks as the main text.
    for (const MarkupRun& r : runs) outline += r.text;

    const engine::Entity root = commands.spawn(std::move(node), engine::ChildOf{parent}).id();
    engine::Node lift;
    // Shifts the wrapper, and so all nine texts together, up by `scale` pixels: 1.5 at scale 1.5.
    lift.top = Val::px(-scale);
    const engine::Entity wrapper = commands.spawn(lift, engine::ChildOf{root}).id();
    for (auto [dx, dy] : kOutlineDirections) {
        // Unscaled half pixels until seat_outline_copies puts them one physical pixel away.
        engine::Node seat;
        seat.position = engine::PositionType::Absolute;
        seat.left = Val::px(0.5f * dx);
        seat.top = Val::px(0.5f * dy);
        // The wrapper's full width, so that wrapping and justification work on the same width in
        // every copy.
        seat.width = Val::percent(100);
        commands.spawn(engine::Text::plain(outline, kOutlineBlack), text_font, layout, OutlineCopy{dx, dy}, seat,
                       engine::ChildOf{wrapper});
    }
    // After the copies, so that it draws above them.
    engine::Text main;
    for (const MarkupRun& r : runs) main.spans.push_back({r.text, r.colour});
    // Only this text has the runs' colours and the drop shadow; its entity is the one that
    // receives the callers' text markers.
    const engine::Entity text =
        commands
            .spawn(std::move(main), text_font, layout, engine::TextShadow{glm::vec2(scale, scale), kOutlineBlack},
                   engine::Node{}, engine::ChildOf{wrapper})
            .id();
    return {root, text};
}

// A style past the table gets the last row: 7 reads row 3. The reference points into a constant
// table and stays valid.
const ButtonStyle& button_style(uint8_t style) { return kButtonStyles[std::min<size_t>(style, kButtonStyles.size() - 1)]; }

engine::Entity spawn_glue_button(engine::Commands& commands, engine::Entity parent, const art::GlueArt& art,
                                 const std::string& font, std::string_view caption, float width, float height,
                                 uint8_t style, float scale) {
    const ButtonStyle& look = button_style(style);
    auto root = commands.spawn(GlueBtn{}, GlueDisabled{false}, engine::Button{}, engine::Interaction::None,
                               centred(sized(width * scale, height * scale)), engine::ChildOf{parent});
    // The other rows have the default crop, so only this style needs its crop stored on the
    // button.
    if (style == 3) root.insert(look.crop);
    if (!art.button_up) {
        root.insert(FallbackFace{}).insert(engine::BackgroundColor{kFallbackFace});
    } else {
        engine::ImageNode face;
        face.image = art.button_up->image;
        face.colour = kFaceWhite;
        // The crop is in fractions of the texture: 0.578125 by 0.75 of a 128 × 32 image is an area
        // of 74 × 24 pixels.
        face.rect = art::tc_rect(art.button_up->size.x, art.button_up->size.y, look.crop.left, look.crop.right,
                                 look.crop.top, look.crop.bottom);
        root.insert(std::move(face));
    }
    // Spawned before the caption, so the caption draws above the highlight.
    if (art.button_highlight) spawn_hilight(commands, root.id(), *art.button_highlight);
    // The root centres the caption and the nudge moves it from there: style 0 at scale 2 shifts it
    // 6 pixels left and 4 up.
    engine::Node nudge;
    nudge.left = Val::px(look.nudge_x * scale);
    nudge.top = Val::px(look.nudge_y * scale);
    // GlueCaption lands on the main text alone, so recolouring by that marker leaves the black
    // copies as they are.
    outlined_text(commands, root.id(), nudge, std::tuple<>(), GlueTextSpec{caption, kGlueGold, look.caption_size, false},
                  font, scale, GlueCaption{});
    return root.id();
}

IconButton spawn_icon_button(engine::Commands& commands, engine::Entity parent, const std::string& font,
                             std::optional<IconFace> face, std::string_view label, const art::GlueArt& art, float scale) {
    auto root = commands.spawn(engine::Button{}, engine::Interaction::None, LockHighlight{false},
                               sized(48 * scale, 48 * scale), engine::ChildOf{parent});
    // Depends on the race art alone, whether or not the caller passed a face.
    if (!art.races) root.insert(FallbackFace{}).insert(engine::BackgroundColor{kFallbackFace});
    if (art.icon_shadow) {
        engine::Node shadow = sized(64 * scale, 64 * scale);
        shadow.position = engine::PositionType::Absolute;
        // A 64-unit shadow at -6 reaches 6 units past the 48-unit button at the left and top, and
        // 10 at the right and bottom (64 - 6 - 48).
        shadow.left = shadow.top = Val::px(-6 * scale);
        engine::ImageNode image;
        image.image = *art.icon_shadow;
        commands.spawn(image, shadow, engine::ChildOf{root.id()});
    }
    engine::ImageNode face_image;
    if (face) {
        face_image.image = std::move(face->image);
        face_image.rect = face->rect;
        face_image.colour = kFaceWhite;
    } else {
        // Without an icon the face node is still spawned, fully transparent, so the returned
        // `face` is a real entity that can take a marker.
        face_image.colour = glm::vec4(0.0f);
    }
    engine::Node fill;
    fill.width = fill.height = Val::percent(100);
    const engine::Entity face_node = commands.spawn(std::move(face_image), fill, engine::ChildOf{root.id()}).id();
    if (art.hilight) spawn_hilight(commands, root.id(), *art.hilight);
    engine::Node bottom;
    bottom.position = engine::PositionType::Absolute;
    // One logical pixel from the bottom edge, not multiplied by scale.
    bottom.bottom = Val::px(1);
    bottom.width = Val::percent(100);
    bottom.justify = engine::JustifyContent::Center;
    // HoverLabel and the hidden visibility go on the label's root, which hides outline and text
    // together. The entity returned as `label` is the main text inside it, so visibility has to be
    // driven through the HoverLabel node.
    const engine::Entity text = outlined_text(commands, root.id(), bottom, std::tuple(HoverLabel{}, engine::Visibility::Hidden),
                                              GlueTextSpec{label, kGlueGold, 12, false}, font, scale);
    return {root.id(), face_node, text};
}

// `arrows` is only read during the call; the button keeps its own handles. The label is used only
// when there is no art.
engine::Entity spawn_dial_arrow(engine::Commands& commands, engine::Entity parent, const art::ArrowArt* arrows,
                                const std::string& font, float x, std::string_view label, float scale) {
    engine::Node n = centred(sized(32 * scale, 32 * scale));
    n.position = engine::PositionType::Absolute;
    n.left = Val::px(x * scale);
    n.top = Val::px(0);
    auto root = commands.spawn(engine::Button{}, engine::Interaction::None, n, engine::ChildOf{parent});
    if (!arrows) {
        root.insert(FallbackFace{}).insert(engine::BackgroundColor{kFallbackFace});
        // This label does not go through markup_spans, so it is made valid UTF-8 here, and colour
        // escapes in it would show as plain characters.
        commands.spawn(engine::Text::plain(valid_utf8(label), kGlueGold), glue_font(font, 14, scale), engine::TextLayout{},
                       engine::Node{}, engine::ChildOf{root.id()});
        return root.id();
    }
    engine::ImageNode up;
    up.image = arrows->up;
    up.colour = kFaceWhite;
    root.insert(std::move(up));
    // Without a pressed image there is no ArtSwap, and the button keeps its idle image.
    if (arrows->down) root.insert(ArtSwap{arrows->up, *arrows->down});
    if (arrows->highlight) spawn_hilight(commands, root.id(), *arrows->highlight);
    return root.id();
}

}  // namespace quarnel_app::glue::widgets
