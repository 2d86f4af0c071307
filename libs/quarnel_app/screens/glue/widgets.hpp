// The builders of the pre-game screens' widgets (outlined texts, panel buttons, icon buttons, dial
// arrows) and the markers the glue systems find them by. A builder only spawns, under a node of the
// calling screen, and tags the tree with the caller's marker or action value; what the widgets do
// each frame is the glue systems' (glue.hpp).
//
// Lengths are glue units times `scale` (the screen's glue scale), in logical pixels, unless a
// comment says unscaled; font sizes too. Colours are the served game's stored bytes over 255, put
// into the nodes through srgb (the node interface takes linear colour).
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/assets/handle.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/render/image.hpp"
#include "engine/ui/node.hpp"

namespace quarnel_app::glue::art {
struct GlueArt;
struct ArrowArt;
}  // namespace quarnel_app::glue::art

namespace quarnel_app::glue::widgets {

// A panel button whose face glue_button_visuals paints from the panel-button art.
struct GlueBtn {};
// True: greyed face, grey caption, no highlight.
struct GlueDisabled {
    bool v = false;
};
// True: the highlight stays lit while the pointer is elsewhere (a selected tab, a chosen race).
struct LockHighlight {
    bool v = false;
};
// A highlight overlay node below its button, shown while the button is enabled and hot or locked.
struct Hilight {};
// The panel-button art is missing: the button shows a translucent white face instead.
struct FallbackFace {};
// The served game's texture coordinates cropping a panel button's art.
struct BtnTexCoords {
    float left = 0, right = 0.578125f, top = 0, bottom = 0.75f;
    bool operator==(const BtnTexCoords&) const = default;
};
// A panel button's caption text, coloured by the button's state.
struct GlueCaption {};
// An image button (not a GlueBtn) whose image follows the pressed state.
struct ArtSwap {
    engine::Handle<engine::Image> idle, pressed;
};
// A shadow copy of an outlined text, a sibling of the text it copies, x and y physical pixels away.
struct OutlineCopy {
    float x = 0, y = 0;
    bool operator==(const OutlineCopy&) const = default;
};
// A label whose visibility the screen that owns it drives.
struct HoverLabel {};

// A node colour from the served game's stored colour (each channel its byte over 255). The node
// interface takes linear colour and its display-referred shaders encode it back, so the window
// receives the stored byte itself.
inline glm::vec4 srgb(float r, float g, float b, float a = 1.0f) {
    auto linear = [](float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); };
    return {linear(r), linear(g), linear(b), a};
}

inline const glm::vec4 kGlueGold = srgb(1.0f, 0.78f, 0.0f);
inline constexpr glm::vec4 kOutlineBlack{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr glm::vec4 kFallbackFace{1.0f, 1.0f, 1.0f, 0.05f};
inline constexpr glm::vec4 kFaceWhite{1.0f, 1.0f, 1.0f, 1.0f};

// A text for outlined_text. text may hold the served game's colour markup; wrap: lines break at
// word boundaries and markup line breaks become line feeds (else one line, breaks become blanks).
struct GlueTextSpec {
    std::string_view text;
    glm::vec4 colour{1.0f};
    float size = 12;
    bool wrap = false;
};

struct MarkupRun {
    std::string text;
    glm::vec4 colour{1.0f};
    bool operator==(const MarkupRun&) const = default;
};

// The text split into coloured runs at its colour escapes; never empty (an empty text gives one
// empty run of the base colour), and a colour change without text between makes no run.
std::vector<MarkupRun> markup_spans(std::string_view text, glm::vec4 base, bool wrap);

// The font settings of every text a builder spawns: size × scale, weight 400.
engine::TextFont glue_font(const std::string& font, float size, float scale);

// An absolutely placed node at these pixel insets from its parent's edges.
engine::Node inset_px(float left, float right, float top, float bottom);
// An absolutely placed node; one that covers its parent; one of a fixed size; a full-width absolute
// row whose children are centred horizontally.
engine::Node absolute_node();
engine::Node cover_node();
engine::Node sized_node(float width, float height);
engine::Node centred_row();
// An image node showing the texture untinted.
engine::ImageNode white_image(const engine::Handle<engine::Image>& image);

// Adds each component of the tuple to the entity.
template <class... C>
void insert_each(engine::EntityCommands entity, std::tuple<C...> components) {
    std::apply([&](auto&... c) { (entity.insert(std::move(c)), ...); }, components);
}

// --- outlined texts ------------------------------------------------------------------------------

struct OutlinedText {
    engine::Entity root, text;
};

// The text with a one-pixel dark outline (eight black copies around it) and a drop shadow: the
// caller's node as root, a wrapper lifting the text by one scaled pixel, the eight copies, then the
// main text holding the runs as its spans.
OutlinedText spawn_outlined_text(engine::Commands& commands, engine::Entity parent, engine::Node node,
                                 const GlueTextSpec& spec, const std::string& font, float scale, engine::Justify justify);

// The builder as the screens call it: root_extra goes on the root, the markers on the main text,
// which is the result.
template <class... Extra, class... Marker>
engine::Entity outlined_text(engine::Commands& commands, engine::Entity parent, engine::Node node,
                             std::tuple<Extra...> root_extra, const GlueTextSpec& spec, const std::string& font, float scale,
                             Marker... text_marker) {
    const OutlinedText t = spawn_outlined_text(commands, parent, std::move(node), spec, font, scale, engine::Justify::Left);
    insert_each(commands.entity(t.root), std::move(root_extra));
    (commands.entity(t.text).insert(std::move(text_marker)), ...);
    return t.text;
}
// The same with centred lines.
template <class... Extra, class... Marker>
engine::Entity outlined_text_centered(engine::Commands& commands, engine::Entity parent, engine::Node node,
                                      std::tuple<Extra...> root_extra, const GlueTextSpec& spec, const std::string& font,
                                      float scale, Marker... text_marker) {
    const OutlinedText t = spawn_outlined_text(commands, parent, std::move(node), spec, font, scale, engine::Justify::Center);
    insert_each(commands.entity(t.root), std::move(root_extra));
    (commands.entity(t.text).insert(std::move(text_marker)), ...);
    return t.text;
}

// --- buttons -------------------------------------------------------------------------------------

// The panel button's look: caption size and nudge, and the art's crop. Styles 0 to 3.
struct ButtonStyle {
    float caption_size, nudge_x, nudge_y;
    BtnTexCoords crop;
};
const ButtonStyle& button_style(uint8_t style);

// The served game's red panel button with a centred caption, width × height glue units; answers the
// root (which carries the caller's action once the commands apply).
engine::Entity spawn_glue_button(engine::Commands& commands, engine::Entity parent, const art::GlueArt& art,
                                 const std::string& font, std::string_view caption, float width, float height,
                                 uint8_t style, float scale);
template <class Action>
engine::Entity glue_button(engine::Commands& commands, engine::Entity parent, const art::GlueArt& art,
                           const std::string& font, Action action, std::string_view caption, float width, float height,
                           uint8_t style, float scale) {
    const engine::Entity root = spawn_glue_button(commands, parent, art, font, caption, width, height, style, scale);
    commands.entity(root).insert(std::move(action));
    return root;
}

// An icon cut from a sheet: the image and the icon's pixel rectangle in it.
struct IconFace {
    engine::Handle<engine::Image> image;
    engine::URect rect;
};
struct IconButton {
    engine::Entity root, face, label;
};
// A 48 × 48 square button showing the icon, with a hidden label whose visibility its screen drives.
IconButton spawn_icon_button(engine::Commands& commands, engine::Entity parent, const std::string& font,
                             std::optional<IconFace> face, std::string_view label, const art::GlueArt& art, float scale);
template <class Action, class FaceMarker = std::tuple<>, class LabelMarker = std::tuple<>>
void icon_button(engine::Commands& commands, engine::Entity parent, const std::string& font, Action action,
                 std::optional<FaceMarker> face_marker, std::optional<IconFace> face,
                 std::optional<LabelMarker> label_marker, std::string_view label, const art::GlueArt& art, float scale) {
    const IconButton b = spawn_icon_button(commands, parent, font, std::move(face), label, art, scale);
    commands.entity(b.root).insert(std::move(action));
    if (face_marker) commands.entity(b.face).insert(std::move(*face_marker));
    if (label_marker) commands.entity(b.label).insert(std::move(*label_marker));
}

// A 32 × 32 arrow of the character-creation dials at x glue units inside the dial; without arrow
// art (nullptr) a translucent face with the label glyph.
engine::Entity spawn_dial_arrow(engine::Commands& commands, engine::Entity parent, const art::ArrowArt* arrows,
                                const std::string& font, float x, std::string_view label, float scale);
template <class Action>
void dial_arrow(engine::Commands& commands, engine::Entity parent, const art::ArrowArt* arrows, const std::string& font,
                Action action, float x, std::string_view label, float scale) {
    commands.entity(spawn_dial_arrow(commands, parent, arrows, font, x, label, scale)).insert(std::move(action));
}

}  // namespace quarnel_app::glue::widgets
