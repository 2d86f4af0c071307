// The components of the engine's node interface: what a node asks for (Node and its looks, images,
// text, stacking, pointer policy) and what the layout step computes for it (ComputedNode). Nodes
// form trees through ChildOf; a node without a parent node is a root and fills the default
// interface camera's viewport. Visibility (engine/scene) hides a node and its subtree.
//
// Lengths in Node are logical pixels (times UiScale); ComputedNode is in physical pixels of the
// camera's target, origin at the top left of the camera's viewport, y downwards.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <glm/mat2x2.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/assets/handle.hpp"
#include "engine/render/image.hpp"

namespace engine {

// A length: automatic, logical pixels, percent of the parent's content box (widths, left/right,
// margins, paddings, borders and column gaps against its width; heights, top/bottom and row gaps
// against its height), or percent of the interface viewport's width (Vw) or height (Vh).
struct Val {
    enum Kind : uint8_t { Auto, Px, Percent, Vw, Vh };
    Kind kind = Auto;
    float v = 0;
    static constexpr Val px(float x) { return {Px, x}; }
    static constexpr Val percent(float x) { return {Percent, x}; }
    static constexpr Val vw(float x) { return {Vw, x}; }
    static constexpr Val vh(float x) { return {Vh, x}; }
    static constexpr Val automatic() { return {Auto, 0}; }
    bool operator==(const Val&) const = default;
};

struct UiRect {
    Val left = Val::px(0), right = Val::px(0), top = Val::px(0), bottom = Val::px(0);
    static constexpr UiRect all(Val v) { return {v, v, v, v}; }
    static constexpr UiRect axes(Val horizontal, Val vertical) { return {horizontal, horizontal, vertical, vertical}; }
    bool operator==(const UiRect&) const = default;
};

enum class Display : uint8_t { Flex, None };
enum class PositionType : uint8_t { Relative, Absolute };
enum class FlexDirection : uint8_t { Row, Column };
enum class JustifyContent : uint8_t { Start, Center, End, SpaceBetween };
// Stretch (the default) fills the cross axis for children whose cross size is automatic.
enum class AlignItems : uint8_t { Stretch, Start, Center, End };

struct Node {
    Display display = Display::Flex;
    PositionType position = PositionType::Relative;
    // Relative nodes are moved by these offsets after the flow placed them; absolute nodes are
    // placed by them inside the parent's padding box (left and right both set fix the width).
    Val left, right, top, bottom;
    Val width, height;  // automatic: from the content (children, text, image) or the stretch
    Val max_width;      // automatic: no limit
    UiRect margin, padding, border;
    FlexDirection direction = FlexDirection::Row;
    JustifyContent justify = JustifyContent::Start;
    AlignItems align = AlignItems::Stretch;
    Val row_gap = Val::px(0), column_gap = Val::px(0);
    bool operator==(const Node&) const = default;
};

// Colours are RGBA as the node pipelines receive them.
struct BackgroundColor {
    glm::vec4 colour{0.0f};
    bool operator==(const BackgroundColor&) const = default;
};
struct BorderColor {
    glm::vec4 left{0.0f}, right{0.0f}, top{0.0f}, bottom{0.0f};
    static BorderColor all(glm::vec4 c) { return {c, c, c, c}; }
    bool operator==(const BorderColor&) const = default;
};
// Corner radii in logical pixels.
struct BorderRadius {
    float top_left = 0, top_right = 0, bottom_right = 0, bottom_left = 0;
    static BorderRadius all(float r) { return {r, r, r, r}; }
    bool operator==(const BorderRadius&) const = default;
};

// Soft shadows drawn under the node's background, the first lowest. Each is the node's border box
// moved by the offset and grown by the spread on every side (a negative spread shrinks it), with the
// node's BorderRadius grown by the spread (a square corner stays square), its edge faded by the
// blur: over about blur_radius on each side of the edge, as a Gaussian of deviation blur_radius / 2.
// Lengths are logical pixels; the colour is linear RGBA.
struct ShadowStyle {
    glm::vec4 colour{0.0f, 0.0f, 0.0f, 1.0f};
    float x_offset = 0, y_offset = 0;
    float spread_radius = 0, blur_radius = 0;
    bool operator==(const ShadowStyle&) const = default;
};
struct BoxShadow {
    std::vector<ShadowStyle> shadows;
    bool operator==(const BoxShadow&) const = default;
};

// A stop of a linear gradient: its position along the gradient line from the line's start, in
// logical pixels (Px) or percent of the line's length (Percent); any other kind is automatic and
// spreads the stop evenly between the stops around it (the first defaults to 0 %, the last to
// 100 %). A stop before an earlier one moves up to it. hint: the fraction of the way from this stop
// to the next at which their colours mix half and half (0.5: the midpoint).
struct ColorStop {
    glm::vec4 colour{0.0f};
    Val position = Val::automatic();
    float hint = 0.5f;
    bool operator==(const ColorStop&) const = default;
};
// A stop of a conic gradient: its angle in radians, clockwise from the gradient's start angle; none
// is automatic as above (the first defaults to 0, the last to a full turn, 2π).
struct AngularColorStop {
    glm::vec4 colour{0.0f};
    std::optional<float> angle;
    float hint = 0.5f;
    bool operator==(const AngularColorStop&) const = default;
};
// Colours along a line through the centre of the box inside the border at `angle` (radians,
// clockwise: 0 toward the top, π/2 toward the right, π toward the bottom); the line runs from corner
// to corner of that box, |w sin a| + |h cos a| long.
struct LinearGradient {
    float angle = 0;
    std::vector<ColorStop> stops;
    bool operator==(const LinearGradient&) const = default;
};
// Colours around a centre (a fraction of the size of the box inside the border, from its top left),
// by the angle clockwise from `start` (radians, 0 toward the top).
struct ConicGradient {
    glm::vec2 center{0.5f, 0.5f};
    float start = 0;
    std::vector<AngularColorStop> stops;
    bool operator==(const ConicGradient&) const = default;
};
using Gradient = std::variant<LinearGradient, ConicGradient>;
// Gradients drawn over the background colour and under the image, border and text, the first lowest,
// inside the border like the background colour and cut by the BorderRadius. Colours are linear RGBA;
// between two stops they are mixed per pixel in the Oklab space with premultiplied alpha. A
// gradient without stops draws nothing; one stop fills the node with its colour.
struct BackgroundGradient {
    std::vector<Gradient> gradients;
    bool operator==(const BackgroundGradient&) const = default;
};

// Moves a node and its whole subtree where they are drawn and hit by the pointer, after the layout
// (which ignores it): scaled, then turned, about the node's centre, then moved. Composes with the
// transforms of the node's ancestors (theirs apply after it). Text, images, materials, borders and
// shadows of the subtree follow.
struct UiTransform {
    glm::vec2 translation{0.0f};  // logical pixels
    glm::vec2 scale{1.0f};
    float rotation = 0;  // radians, clockwise on screen
    bool operator==(const UiTransform&) const = default;
};

// Where the layout's physical pixels of a node land in the view: view = linear * p + translation.
// The layout step keeps it on every node that has a UiTransform or an ancestor node with one, and
// removes it from the others (which are drawn where their ComputedNode says).
struct UiGlobalTransform {
    glm::mat2 linear{1.0f};
    glm::vec2 translation{0.0f};
    glm::vec2 to_view(glm::vec2 p) const { return linear * p + translation; }
    // The layout point drawn at a view point; none when the map is singular (a scale of 0).
    std::optional<glm::vec2> to_layout(glm::vec2 view) const {
        const float a = linear[0][0], b = linear[0][1], c = linear[1][0], d = linear[1][1];
        const float det = a * d - b * c;
        if (det == 0 || !std::isfinite(det)) return std::nullopt;
        const glm::vec2 v = view - translation;
        return glm::vec2(d * v.x - c * v.y, a * v.y - b * v.x) / det;
    }
    bool operator==(const UiGlobalTransform&) const = default;
};

// A rectangle in pixels (image texels, or physical pixels in ComputedNode).
struct URect {
    glm::vec2 min{0.0f}, max{0.0f};
    glm::vec2 size() const { return max - min; }
    bool contains(glm::vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x < max.x && p.y < max.y; }
    bool operator==(const URect&) const = default;
};

// Insets in pixels, one per side.
struct BorderRect {
    float left = 0, right = 0, top = 0, bottom = 0;
    static constexpr BorderRect all(float v) { return {v, v, v, v}; }
    bool operator==(const BorderRect&) const = default;
};

// How a slice of a sliced image fills its part of the node: stretched, or repeated as tiles drawn
// at stretch_value times the slice's texel size.
struct SliceScale {
    enum Kind : uint8_t { Stretch, Tile };
    Kind kind = Stretch;
    float stretch_value = 1;
    bool operator==(const SliceScale&) const = default;
};
// Nine-slice: the border insets (texels of the source) cut corners, sides and centre.
struct TextureSlicer {
    BorderRect border;
    SliceScale center_scale, sides_scale;
    float max_corner_scale = 1;
    bool operator==(const TextureSlicer&) const = default;
};
// Tiles of stretch_value times the source's texel size, repeated along the axes that tile.
struct TiledMode {
    bool tile_x = true, tile_y = true;
    float stretch_value = 1;
    bool operator==(const TiledMode&) const = default;
};

struct ImageMode {
    // Auto: stretched over the node; a node whose width or height is automatic takes the source's
    // size (texels) for it. Stretch: stretched, never sizes the node.
    enum Kind : uint8_t { Auto, Stretch, Sliced, Tiled };
    Kind kind = Auto;
    TextureSlicer slicer;  // Sliced
    TiledMode tiled;       // Tiled
    static ImageMode sliced(TextureSlicer s) { return {Sliced, s, {}}; }
    static ImageMode tiles(TiledMode t) { return {Tiled, {}, t}; }
    bool operator==(const ImageMode&) const = default;
};

struct ImageNode {
    Handle<Image> image;  // empty: a plain quad of the colour
    glm::vec4 colour{1.0f};
    std::optional<URect> rect;  // source rectangle in texels; none: the whole image
    bool flip_x = false, flip_y = false;
    ImageMode mode;
    bool operator==(const ImageNode&) const = default;
};

// A run of text in one colour.
struct TextSpan {
    std::string text;
    glm::vec4 colour{1.0f};
    bool operator==(const TextSpan&) const = default;
};
// The text of a text node: its spans in order, laid out as one paragraph.
struct Text {
    std::vector<TextSpan> spans;
    static Text plain(std::string s, glm::vec4 colour = glm::vec4(1.0f)) { return {{TextSpan{std::move(s), colour}}}; }
    bool operator==(const Text&) const = default;
};
struct TextFont {
    std::string font;  // the font's path; empty: the default font
    float font_size = 20;
    uint16_t weight = 400;
    std::optional<float> line_height;  // logical pixels; none: the font's own
    bool operator==(const TextFont&) const = default;
};
// A copy of the text drawn first, offset by logical pixels.
struct TextShadow {
    glm::vec2 offset{4.0f, 4.0f};
    glm::vec4 colour{0.0f, 0.0f, 0.0f, 0.75f};
    bool operator==(const TextShadow&) const = default;
};
enum class Justify : uint8_t { Left, Center, Right };
struct TextLayout {
    Justify justify = Justify::Left;
    bool wrap = true;  // break lines at word boundaries to fit the node's width
    bool operator==(const TextLayout&) const = default;
};

// Order among siblings (higher draws later, above); GlobalZIndex lifts a node and its subtree out of
// the tree's order into the global stack.
struct ZIndex {
    int32_t v = 0;
    bool operator==(const ZIndex&) const = default;
};
struct GlobalZIndex {
    int32_t v = 0;
    bool operator==(const GlobalZIndex&) const = default;
};

enum class Interaction : uint8_t { None, Hovered, Pressed };
struct Button {};
// Block stops the pointer at this node; Pass lets the nodes under it be hovered too. A node without
// one passes, except a Button, which blocks.
enum class FocusPolicy : uint8_t { Block, Pass };

// Multiplies every logical length of the interface.
struct UiScale {
    float v = 1;
};

// What the layout computed, in physical pixels (see the top of this file).
struct ComputedNode {
    glm::vec2 size{0.0f};      // border box
    glm::vec2 position{0.0f};  // top-left corner of the border box
    BorderRect border, padding;
    uint32_t stack_index = 0;  // position in the global stack, 0 drawn first
    float inverse_scale_factor = 1;  // logical pixels per physical pixel
    std::optional<URect> clip;       // none: not clipped
    bool displayed = true;           // false under display none (size 0)

    URect rect() const { return {position, position + size}; }
    glm::vec2 center() const { return position + size * 0.5f; }
    // The content box: inside the border and the padding.
    URect content() const {
        return {position + glm::vec2(border.left + padding.left, border.top + padding.top),
                position + size - glm::vec2(border.right + padding.right, border.bottom + padding.bottom)};
    }
    bool operator==(const ComputedNode&) const = default;
};

// An interface material over the node's rectangle (M: a fragment program and its uniform block).
template <class M>
struct MaterialNode {
    Handle<M> h;
    bool operator==(const MaterialNode&) const = default;
};

}  // namespace engine
