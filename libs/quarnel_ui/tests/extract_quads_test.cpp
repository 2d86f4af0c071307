// The draw list of small frame trees, written out one quad a line and compared with golden tables.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "quarnel_ui/script/backdrop.hpp"
#include "quarnel_ui/script/clip.hpp"
#include "quarnel_ui/script/extract.hpp"
#include "quarnel_ui/script/font_object.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/widget.hpp"

namespace quarnel_ui::script::testing {
namespace {

using widget::FrameHandle;
using widget::FrameKind;
using widget::RegionHandle;

// The g format keeps six significant digits and drops trailing zeros, so 0.25f prints as 0.25 and
// 100.0f as 100; rounding noise beyond the sixth digit does not upset a golden line.
std::string extract_test_num(float v) { return fmt::format("{:g}", v); }

// Prints bottom, left, top, right, the member order of layout::Rect, so [0 0 20 25] is 20 high and
// 25 wide. A missing rectangle becomes a dash, which keeps it apart from an empty one at the
// origin.
std::string extract_test_rect(const std::optional<layout::Rect>& r) {
    if (!r) return "-";
    return fmt::format("[{} {} {} {}]", extract_test_num(r->bottom), extract_test_num(r->left),
                       extract_test_num(r->top), extract_test_num(r->right));
}

std::string extract_test_rgba(const std::optional<types::Rgba>& c) {
    if (!c) return "-";
    return fmt::format("({} {} {} {})", extract_test_num((*c)[0]), extract_test_num((*c)[1]),
                       extract_test_num((*c)[2]), extract_test_num((*c)[3]));
}

// The frame's name, or the owner's name and the region's place in its list ("Bar.1").
std::string extract_test_target(const model::Model& model, const order::ZTarget& target) {
    if (const auto* frame = std::get_if<FrameHandle>(&target)) {
        const widget::Frame* f = model.arena.frame(*frame);
        return f && f->name ? *f->name : "?";
    }
    const auto region = std::get<RegionHandle>(target);
    const widget::Region* r = model.arena.region(region);
    if (r == nullptr) return "?";
    const widget::Frame* f = model.arena.frame(r->owner);
    if (f == nullptr) return "?";
    // The place counts every region of the owner, drawn or not, which is why a golden table can go
    // from Shown.0 to Shown.4.
    size_t at = 0;
    while (at < f->regions.size() && f->regions[at] != region) ++at;
    return fmt::format("{}.{}", f->name.value_or("?"), at);
}

std::string extract_test_content(const types::QuadContent& content) {
    namespace q = types::quad;
    if (std::holds_alternative<q::Frame>(content)) return "Frame";
    if (const auto* m = std::get_if<q::Minimap>(&content)) return fmt::format("Minimap {} {}", m->zoom, m->inside_zoom);
    if (const auto* m = std::get_if<q::ModelPane>(&content))
        return fmt::format("ModelPane {} own={}", m->model.value_or("-"), extract_test_num(m->own_alpha));
    if (const auto* t = std::get_if<q::Texture>(&content)) {
        std::string uv = "-";
        if (t->tex_coords) {
            const auto e = t->tex_coords->edges();
            uv = fmt::format("{} {} {} {}", extract_test_num(e.left), extract_test_num(e.right),
                             extract_test_num(e.top), extract_test_num(e.bottom));
        }
        return fmt::format("Texture {} {} uv={}{}", t->path.value_or("-"), extract_test_rgba(t->color), uv,
                           t->additive ? " add" : "");
    }
    if (std::holds_alternative<q::ColorWheel>(content)) return "ColorWheel";
    if (const auto* v = std::get_if<q::ColorValue>(&content))
        return fmt::format("ColorValue {} {}", extract_test_num(v->hue), extract_test_num(v->sat));
    if (const auto* b = std::get_if<q::Backdrop>(&content))
        return fmt::format("Backdrop {} {} uv0=({} {}) uv2=({} {}){}", b->path,
                           extract_test_rgba(b->color), extract_test_num(b->uvs[0][0]),
                           extract_test_num(b->uvs[0][1]), extract_test_num(b->uvs[2][0]),
                           extract_test_num(b->uvs[2][1]), b->tile ? " tile" : "");
    // Text is what remains when the tests above have failed. std::get throws for any other
    // alternative, so a new kind of content needs a branch of its own above this line.
    const auto& t = std::get<q::Text>(content);
    // The enum values serve as indices here, so the letters have to stay in the order of the
    // enumerators.
    static constexpr const char* h[] = {"L", "C", "R"};
    static constexpr const char* v[] = {"T", "M", "B"};
    return fmt::format("Text '{}' {} {}{} {} {}", t.text.value_or("-"), extract_test_rgba(t.color),
                       h[size_t(t.justify_h)], v[size_t(t.justify_v)], t.font.value_or("-"),
                       t.font_height ? extract_test_num(*t.font_height) : "-");
}

std::vector<std::string> extract_test_lines(model::Model& model) {
    std::vector<std::string> lines;
    // One line a quad, in list order, so that comparing the vectors checks the drawing order along
    // with the contents.
    for (const types::ExtractedQuad& q : extract::extract(model)) {
        lines.push_back(fmt::format("{} {} a={} clip={} {}", extract_test_target(model, q.target),
                                    extract_test_rect(q.rect), extract_test_num(q.alpha),
                                    extract_test_rect(q.clip), extract_test_content(q.content)));
    }
    return lines;
}

// A small tree under construction.
struct Tree {
    model::Model model;

    FrameHandle frame(const char* name, FrameKind kind = FrameKind::Frame, std::optional<FrameHandle> parent = {},
                      std::optional<layout::Rect> rect = layout::Rect{0, 0, 100, 100}) {
        const FrameHandle f = model.arena.create(kind, name, parent);
        // The rectangle goes straight into the model, in place of a layout pass. Passing nullopt
        // leaves the frame without an entry, which is how the tests make an unplaced frame.
        if (rect) model.frame_rects[f] = *rect;
        return f;
    }
    // Makes a region of whichever kind is passed, font strings included, with a texture in the
    // artwork layer as the default. The result of create_region is dereferenced unchecked, so the
    // owner must be able to take the region.
    RegionHandle texture(FrameHandle owner, std::optional<layout::Rect> rect = layout::Rect{0, 0, 10, 10},
                         uint8_t layer = widget::draw_layer::artwork, uint8_t kind = widget::region_kind::texture) {
        const RegionHandle r = *model.arena.create_region(owner, kind, layer, 0);
        if (rect) model.region_rects[r] = *rect;
        return r;
    }
    types::RegionData& data(RegionHandle r) { return model.region_data[r]; }
};

void expect_lines(model::Model& model, const std::vector<std::string>& expected) {
    const auto actual = extract_test_lines(model);
    EXPECT_EQ(actual, expected) << fmt::format("actual:\n{}", fmt::join(actual, "\n"));
}

TEST(ExtractQuads, VisibilityLayersAndSkippedRegions) {
    Tree t;
    const auto shown = t.frame("Shown");
    // Zero alpha is not the same as hidden: the frame and its regions stay in the list and carry
    // a=0.
    t.model.arena.set_alpha(shown, 0.0f);
    t.data(t.texture(shown)).texture = "a";
    t.data(t.texture(shown)).hidden = true;
    const auto overlay = t.texture(shown, layout::Rect{0, 0, 5, 5}, widget::draw_layer::overlay);
    t.data(overlay).texture = "overlay";
    // One bit for each draw layer: setting the overlay bit drops region 2 although the region
    // itself is shown.
    t.model.arena.frame_mut(shown)->disabled_layers = 1u << widget::draw_layer::overlay;
    // Regions 3 and 4 name the same file and differ only in blend mode. The additive one is left
    // out and the other is drawn, so the path alone does not decide.
    auto& glow = t.data(t.texture(shown));
    glow.texture = "Interface\\Tooltips\\Nameplate-Glow";
    glow.blend_mode = types::BlendMode::Add;
    auto& blended = t.data(t.texture(shown));
    blended.texture = "Interface\\Tooltips\\Nameplate-Glow";
    t.texture(shown, layout::Rect{0, 0, 5, 5}, widget::draw_layer::artwork, 2);  // a title region

    const auto hidden = t.frame("Hidden");
    t.data(t.texture(hidden)).texture = "b";
    // A hidden frame takes its regions with it: neither Hidden nor texture b appears below.
    t.model.arena.set_shown(hidden, false);
    t.frame("Unplaced", FrameKind::Frame, std::nullopt, std::nullopt);
    // Without a rectangle the frame keeps its own quad, with a dash, but there is nothing to cut a
    // backdrop from, so no Backdrop line follows.
    t.model.backdrops[*t.model.arena.lookup("Unplaced")] = backdrop::Backdrop{.bg_file = "bg"};

    expect_lines(t.model, {
        "Shown [0 0 100 100] a=0 clip=- Frame",
        "Unplaced - a=1 clip=- Frame",
        "Shown.0 [0 0 10 10] a=0 clip=- Texture a (1 1 1 1) uv=-",
        "Shown.4 [0 0 10 10] a=0 clip=- Texture Interface\\Tooltips\\Nameplate-Glow (1 1 1 1) uv=-",
    });
}

TEST(ExtractQuads, TextureColours) {
    Tree t;
    const auto f = t.frame("F");
    auto& solid = t.data(t.texture(f));
    // Solid and vertex colour are multiplied channel by channel: red (1 0 0 1) by one half
    // throughout gives (0.5 0 0 0.5).
    solid.solid_color = types::Color{1, 0, 0, 1};
    solid.vertex_color = types::Color{0.5f, 0.5f, 0.5f, 0.5f};
    // A quad has a single colour, so the gradient is given by its midpoint: white to black yields
    // (0.5 0.5 0.5 1).
    t.data(t.texture(f)).gradient = types::Gradient{types::Color{1, 1, 1, 1}, types::Color{0, 0, 0, 1}, false};
    auto& region_alpha = t.data(t.texture(f));
    region_alpha.texture = "tinted";
    region_alpha.vertex_color = types::Color{0, 1, 0, 1};
    // The region's alpha goes into the quad's a= value and is not multiplied into the colour,
    // which stays (0 1 0 1); putting it into both would fade the texture twice.
    region_alpha.alpha = 0.5f;
    region_alpha.blend_mode = types::BlendMode::Add;
    t.texture(f);  // nothing set: no colour

    expect_lines(t.model, {
        "F [0 0 100 100] a=1 clip=- Frame",
        "F.0 [0 0 10 10] a=1 clip=- Texture - (0.5 0 0 0.5) uv=-",
        "F.1 [0 0 10 10] a=1 clip=- Texture - (0.5 0.5 0.5 1) uv=-",
        "F.2 [0 0 10 10] a=0.5 clip=- Texture tinted (0 1 0 1) uv=- add",
        "F.3 [0 0 10 10] a=1 clip=- Texture - - uv=-",
    });
}

TEST(ExtractQuads, StatusBarCut) {
    struct Case {
        bool vertical;
        float min, max, value;
        const char* bar;
    };
    // The filled share is (value - min) / (max - min) and goes no higher than 1. A value of 25 in
    // 0 to 100 cuts the width of 100 to 25, or the height of 20 to 5 when vertical, where the
    // lowest quarter of the image is kept. An empty range counts as 0 and leaves a quad of no
    // width, still listed; 40 in a range up to 10 counts as full.
    const Case cases[] = {
        {false, 0, 100, 25, "Bar.0 [0 0 20 25] a=1 clip=- Texture - - uv=0 0.25 0 1"},
        {true, 0, 100, 25, "Bar.0 [0 0 5 100] a=1 clip=- Texture - - uv=0 1 0.75 1"},
        {false, 50, 50, 50, "Bar.0 [0 0 20 0] a=1 clip=- Texture - - uv=0 0 0 1"},
        {false, 0, 10, 40, "Bar.0 [0 0 20 100] a=1 clip=- Texture - - uv=0 1 0 1"},
    };
    for (const Case& c : cases) {
        Tree t;
        const auto bar = t.frame("Bar", FrameKind::StatusBar, std::nullopt, layout::Rect{0, 0, 20, 100});
        // This rectangle must not show up in the results: the cut is made from the bar's own.
        const auto texture = t.texture(bar, layout::Rect{1, 1, 2, 2});
        t.model.arena.frame_mut(bar)->state = widget::kinds::StatusBarState{texture, c.min, c.max, c.value, c.vertical, {}};
        const auto lines = extract_test_lines(t.model);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[1], c.bar) << c.value;
    }
    // Without a frame rectangle the cut still applies to the coordinates.
    Tree t;
    const auto bar = t.frame("Bar", FrameKind::StatusBar, std::nullopt, std::nullopt);
    const auto texture = t.texture(bar);
    // The cut works inside the coordinates already set: a value of 1 in 0 to 4 keeps a quarter of
    // the span from 0.5 to 1, and 0.5 + 0.125 is 0.625. The region's own rectangle does not stand
    // in for the bar's, hence the dash.
    t.data(texture).tex_coords = types::TexCoords{types::TexCoords::Rect{0.5f, 1, 0, 1}};
    t.model.arena.frame_mut(bar)->state = widget::kinds::StatusBarState{texture, 0, 4, 1, false, {}};
    EXPECT_EQ(extract_test_lines(t.model).back(), "Bar.0 - a=1 clip=- Texture - - uv=0.5 0.625 0 1");
}

TEST(ExtractQuads, SliderThumb) {
    struct Case {
        bool vertical;
        float value;
        const char* thumb;
    };
    // A thumb 10 wide and 16 high in a frame of 100 by 100 travels 84 upright and 90 across, and
    // is centred the other way: (100 - 10) / 2 = 45 and (100 - 16) / 2 = 42. The vertical slider
    // has its minimum at the top, so value 0 gives 84 to 100 and value 10 gives 0 to 16. Halfway
    // across, the left edge is at 45.
    const Case cases[] = {
        {true, 0, "S.0 [84 45 100 55] a=1 clip=- Texture - (1 1 1 1) uv=-"},
        {true, 10, "S.0 [0 45 16 55] a=1 clip=- Texture - (1 1 1 1) uv=-"},
        {false, 0, "S.0 [42 0 58 10] a=1 clip=- Texture - (1 1 1 1) uv=-"},
        {false, 5, "S.0 [42 45 58 55] a=1 clip=- Texture - (1 1 1 1) uv=-"},
    };
    for (const Case& c : cases) {
        Tree t;
        const auto s = t.frame("S", FrameKind::Slider);
        // The thumb's rectangle is replaced by a computed one; for the placement only its size
        // counts.
        const auto thumb = t.texture(s, layout::Rect{7, 7, 8, 8});
        auto& d = t.data(thumb);
        d.size = std::array{10.0f, 16.0f};
        d.solid_color = types::Color{};
        auto& state = std::get<widget::kinds::SliderState>(t.model.arena.frame_mut(s)->state);
        state.thumb = thumb;
        state.vertical = c.vertical;
        state.set_min_max(0, 10);
        state.store_value(c.value);
        EXPECT_EQ(extract_test_lines(t.model).back(), c.thumb) << c.vertical << " " << c.value;
    }
}

TEST(ExtractQuads, ColourPickerWheelAndThumbs) {
    struct Case {
        // The thumb's centre lies at saturation times the radius of 50 from the middle. Hue 0
        // points left, so full saturation puts it at x 0, y 50; hue 90 points down, to x 50, y 0.
        // Half of the thumb is then outside the wheel. At saturation 0 the hue of 200 makes no
        // difference.
        float hue, sat;
        const char* wheel_thumb;
    };
    // The wheel spans [0 0 100 100] (centre 50, 50); the thumb is 4 x 4.
    const Case cases[] = {
        {0, 1, "C.1 [48 -2 52 2]"},
        {90, 1, "C.1 [-2 48 2 52]"},
        {200, 0, "C.1 [48 48 52 52]"},
    };
    for (const Case& c : cases) {
        Tree t;
        const auto picker = t.frame("C", FrameKind::ColorSelect, std::nullopt, layout::Rect{0, 0, 100, 140});
        const auto wheel = t.texture(picker, layout::Rect{0, 0, 100, 100});
        const auto thumb = t.texture(picker, layout::Rect{9, 9, 9, 9});
        // The bar is 50 high and the wheel 100, so the last check tells which height the thumb
        // follows: 10 + 0.25 x 50 would give 22.5, not 35.
        const auto value = t.texture(picker, layout::Rect{10, 110, 60, 120});
        const auto value_thumb = t.texture(picker, std::nullopt);
        t.data(thumb).size = std::array{4.0f, 4.0f};
        auto& state = std::get<widget::kinds::ColorSelectState>(t.model.arena.frame_mut(picker)->state);
        state.textures = {wheel, thumb, value, value_thumb};
        state.hue = c.hue;
        state.saturation = c.sat;
        state.value = 0.25f;
        const auto lines = extract_test_lines(t.model);
        ASSERT_EQ(lines.size(), 5u);
        EXPECT_EQ(lines[1], "C.0 [0 0 100 100] a=1 clip=- ColorWheel");
        EXPECT_EQ(lines[2].substr(0, lines[2].find(" a=")), c.wheel_thumb) << c.hue << " " << c.sat;
        EXPECT_EQ(lines[3], fmt::format("C.2 [10 110 60 120] a=1 clip=- ColorValue {} {}", extract_test_num(c.hue),
                                        extract_test_num(c.sat)));
        // The value thumb rides the value bar over the wheel's height: 10 + 0.25 x 100; no set size.
        EXPECT_EQ(lines[4], "C.3 [35 115 35 115] a=1 clip=- Texture - - uv=-");
    }
    // A wheel texture with a file of its own is an ordinary texture.
    Tree t;
    const auto picker = t.frame("C", FrameKind::ColorSelect);
    const auto wheel = t.texture(picker);
    t.data(wheel).texture = "wheel";
    std::get<widget::kinds::ColorSelectState>(t.model.arena.frame_mut(picker)->state).textures[0] = wheel;
    EXPECT_EQ(extract_test_lines(t.model).back(), "C.0 [0 0 10 10] a=1 clip=- Texture wheel (1 1 1 1) uv=-");
}

TEST(ExtractQuads, ButtonStatesAndLabelStyles) {
    using BS = widget::kinds::ButtonState;
    struct Case {
        const char* what;
        bool enabled;
        bool hovered;
        // Switches on the label's own font and height together with their marks, and the
        // justification mark; the label's colour is not touched by it.
        bool own_colour;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"normal", true, false, false,
         {"B [0 0 100 100] a=1 clip=- Frame", "B.0 [0 0 10 10] a=1 clip=- Texture normal (1 1 1 1) uv=-",
          "B.3 [0 0 10 10] a=1 clip=- Text 'OK' (1 1 0 1) LM normal.ttf 12"}},
        {"hovered", true, true, false,
         {"B [0 0 100 100] a=1 clip=- Frame", "B.0 [0 0 10 10] a=1 clip=- Texture normal (1 1 1 1) uv=-",
          "B.2 [0 0 10 10] a=1 clip=- Texture highlight (1 1 1 1) uv=- add",
          "B.3 [0 0 10 10] a=1 clip=- Text 'OK' (0 1 0 1) RM high.ttf 14"}},
        {"disabled", false, false, false,
         {"B [0 0 100 100] a=1 clip=- Frame", "B.1 [0 0 10 10] a=1 clip=- Texture disabled (1 1 1 1) uv=-",
          "B.3 [0 0 10 10] a=1 clip=- Text 'OK' (0.5 0.5 0.5 1) LM gray.ttf 12"}},
        // The region's own marks keep its font and height; the style's colour still replaces its own.
        {"own marks kept", false, false, true,
         {"B [0 0 100 100] a=1 clip=- Frame", "B.1 [0 0 10 10] a=1 clip=- Texture disabled (1 1 1 1) uv=-",
          "B.3 [0 0 10 10] a=1 clip=- Text 'OK' (0.5 0.5 0.5 1) LM own.ttf 20"}},
    };
    for (const Case& c : cases) {
        Tree t;
        const auto b = t.frame("B", FrameKind::Button);
        const auto normal = t.texture(b);
        const auto disabled = t.texture(b);
        const auto highlight = t.texture(b);
        const auto text = t.texture(b, layout::Rect{0, 0, 10, 10}, widget::draw_layer::artwork,
                                    widget::region_kind::font_string);
        t.data(normal).texture = "normal";
        t.data(disabled).texture = "disabled";
        t.data(highlight).texture = "highlight";
        t.data(highlight).blend_mode = types::BlendMode::Add;
        auto& label = t.data(text);
        label.text = "OK";
        // The normal and gray fonts set no justification, so the label's own LM shows through. The
        // highlight font sets only the horizontal part, which gives RM: the vertical part still
        // comes from the region.
        label.justify = justify::Justify{justify::Horizontal::Left, justify::Vertical::Middle};
        if (c.own_colour) {
            label.font = "own.ttf";
            label.font_height = 20;
            label.font_mark = label.font_height_mark = true;
            label.justify_h_mark = true;
        }
        t.model.font_objects[font::font_key("NormalFont")] =
            font::FontObject{"normal.ttf", 12, std::nullopt, types::Color{1, 1, 0, 1}, {}, {}, {}};
        t.model.font_objects[font::font_key("HighFont")] =
            font::FontObject{"high.ttf", 14, std::nullopt, types::Color{1, 1, 1, 1}, {}, justify::Horizontal::Right, {}};
        t.model.font_objects[font::font_key("GrayFont")] =
            font::FontObject{"gray.ttf", 12, std::nullopt, types::Color{0.5f, 0.5f, 0.5f, 1}, {}, {}, {}};
        auto& state = std::get<BS>(t.model.arena.frame_mut(b)->state);
        state.set_texture(BS::normal, normal);
        state.set_texture(BS::disabled, disabled);
        state.set_texture(BS::highlight, highlight);
        state.texture_slots[BS::text] = text;
        state.looks[BS::look_normal].font_object = "NormalFont";
        state.looks[BS::look_highlight].font_object = "HighFont";
        // The look's colour outranks the colour of its font object: HighFont is white, yet the
        // hovered label comes out green.
        state.looks[BS::look_highlight].color = widget::kinds::Rgba{0, 1, 0, 1};
        state.looks[BS::look_disabled].font_object = "GrayFont";
        if (!c.enabled) {
            // The state is written directly, so the texture to draw is named along with the
            // disabled state; the tables then show B.1 in place of B.0.
            state.button_state = BS::state_disabled;
            state.active_texture = disabled;
        }
        // Hover is kept on the model and not in the button, so it is set by handle. It adds the
        // highlight texture to the normal one and moves the label to the highlight look.
        if (c.hovered) t.model.hover = b;
        SCOPED_TRACE(c.what);
        expect_lines(t.model, c.expected);
    }
}

TEST(ExtractQuads, DisabledButtonWithoutItsOwnStyleUsesTheNormalOne) {
    using BS = widget::kinds::ButtonState;
    Tree t;
    const auto b = t.frame("B", FrameKind::Button);
    const auto text = t.texture(b, layout::Rect{0, 0, 10, 10}, widget::draw_layer::artwork,
                                widget::region_kind::font_string);
    t.data(text).text = "Go";
    t.model.font_objects[font::font_key("NormalFont")] =
        font::FontObject{"normal.ttf", 12, std::nullopt, std::nullopt, {}, {}, {}};
    auto& state = std::get<BS>(t.model.arena.frame_mut(b)->state);
    state.texture_slots[BS::text] = text;
    state.looks[BS::look_normal].font_object = "NormalFont";
    state.looks[BS::look_normal].color = widget::kinds::Rgba{1, 0, 0, 1};
    // Nothing is set for look_disabled, so the label falls back on the normal look for font and
    // colour. NormalFont has no colour here, which leaves the look's red as the one to use.
    state.button_state = BS::state_disabled;
    EXPECT_EQ(extract_test_lines(t.model).back(), "B.0 [0 0 10 10] a=1 clip=- Text 'Go' (1 0 0 1) CM normal.ttf 12");
}

TEST(ExtractQuads, BackdropPieces) {
    Tree t;
    const auto f = t.frame("F", FrameKind::Frame, std::nullopt, layout::Rect{0, 0, 64, 96});
    backdrop::Backdrop drop;
    drop.bg_file = "bg";
    drop.edge_file = "edge";
    drop.edge_size = 16;
    // The background is drawn in by 4 on each side: a frame 64 high and 96 wide leaves [4 4 60
    // 92]. The uv corners 0 0 and 1 1 stretch the image over it once.
    drop.insets = backdrop::Insets{4, 4, 4, 4};
    drop.bg_color = types::Color{0, 0, 0, 0.5f};
    drop.border_color = types::Color{1, 0, 0, 1};
    t.model.backdrops[f] = drop;
    const auto quads = extract::extract(t.model);
    ASSERT_EQ(quads.size(), 10u);  // the frame, the background and eight border pieces
    const auto lines = extract_test_lines(t.model);
    EXPECT_EQ(lines[1], "F [4 4 60 92] a=1 clip=- Backdrop bg (0 0 0 0.5) uv0=(0 0) uv2=(1 1)");
    for (size_t i = 1; i < quads.size(); ++i) {
        // The pieces share the frame's z, so it is their place in the list that puts the
        // background under the border. A later sort by z has to be stable to keep that.
        EXPECT_EQ(quads[i].z, quads[0].z);
        const auto& piece = std::get<types::quad::Backdrop>(quads[i].content);
        // Index 1 is the background; the border pieces, from index 2 on, are tiled while the
        // background is not.
        if (i > 1) {
            EXPECT_EQ(piece.path, "edge");
            EXPECT_EQ(piece.color, (types::Rgba{1, 0, 0, 1}));
            EXPECT_TRUE(piece.tile);
        }
        // Every piece lies within the frame.
        EXPECT_GE(quads[i].rect->left, 0.0f);
        EXPECT_LE(quads[i].rect->right, 96.0f);
        EXPECT_GE(quads[i].rect->bottom, 0.0f);
        EXPECT_LE(quads[i].rect->top, 64.0f);
    }
    // Without an edge file only the background is cut.
    t.model.backdrops[f].edge_file.reset();
    EXPECT_EQ(extract::extract(t.model).size(), 2u);
}

TEST(ExtractQuads, MessageLines) {
    Tree t;
    const auto plain = t.frame("M", FrameKind::MessageFrame, std::nullopt, layout::Rect{0, 0, 40, 100});
    // The lines take their font and height from this region, which needs no rectangle for that. It
    // still has a quad of its own, M.0, without text.
    const auto font = t.texture(plain, std::nullopt, widget::draw_layer::artwork, widget::region_kind::font_string);
    t.data(font).font = "f.ttf";
    t.data(font).font_height = 10;
    auto& state = std::get<widget::kinds::MessageFrameState>(t.model.arena.frame_mut(plain)->state);
    state.add("oldest", 1, 1, 1, 1);
    state.add("two rows", 1, 0, 0, 1);
    state.lines.back().rows = 2;
    state.add("faded", 1, 1, 1, 1);
    // At alpha 0 the newest line has no quad but keeps its row: it holds 0 to 10, so the line of
    // two rows covers 10 to 30.
    state.lines.back().alpha = 0;

    const auto quads = extract::extract(t.model);
    for (size_t i = 2; i < quads.size(); ++i) EXPECT_EQ(quads[i].z, quads[0].z | extract::message_line_bits);
    expect_lines(t.model, {
        "M [0 0 40 100] a=1 clip=- Frame",
        "M [10 0 30 100] a=1 clip=[0 0 40 100] Text 'two rows' (1 0 0 1) CT f.ttf 10",
        "M [30 0 40 100] a=1 clip=[0 0 40 100] Text 'oldest' (1 1 1 1) CT f.ttf 10",
        "M.0 - a=1 clip=- Text '-' (1 1 1 1) CM f.ttf 10",
    });
    // Insert mode TOP puts the newest line against the top edge.
    std::get<widget::kinds::MessageFrameState>(t.model.arena.frame_mut(plain)->state).insert_mode = 0;
    // The order is turned round: the faded line now holds 30 to 40 and the oldest drops to 0 to
    // 10. The line of two rows covers 10 to 30 in both modes, so it is the oldest one that shows
    // the change.
    const auto top = extract_test_lines(t.model);
    EXPECT_EQ(top[1], "M [10 0 30 100] a=1 clip=[0 0 40 100] Text 'two rows' (1 0 0 1) CT f.ttf 10");
    EXPECT_EQ(top[2], "M [0 0 10 100] a=1 clip=[0 0 40 100] Text 'oldest' (1 1 1 1) CT f.ttf 10");
    // The frame's own justification wins over its font's.
    std::get<widget::kinds::MessageFrameState>(t.model.arena.frame_mut(plain)->state).justify = 4u | 8u;
    EXPECT_EQ(extract_test_lines(t.model)[1], "M [10 0 30 100] a=1 clip=[0 0 40 100] Text 'two rows' (1 0 0 1) RT f.ttf 10");

    Tree s;
    const auto scrolling = s.frame("S", FrameKind::ScrollingMessageFrame, std::nullopt, layout::Rect{0, 0, 28, 50});
    auto& lines = std::get<widget::kinds::ScrollingMessageState>(s.model.arena.frame_mut(scrolling)->state);
    lines.set_max_lines(10);
    for (const char* text : {"1", "2", "3", "4", "5"}) lines.add(text, 1, 1, 1);
    lines.offset = 2;
    // 14-unit rows without a font; the third newest line sits at the bottom, the crossing one is kept.
    expect_lines(s.model, {
        "S [0 0 28 50] a=1 clip=- Frame",
        "S [0 0 14 50] a=1 clip=[0 0 28 50] Text '3' (1 1 1 1) LT - -",
        "S [14 0 28 50] a=1 clip=[0 0 28 50] Text '2' (1 1 1 1) LT - -",
    });
}

TEST(ExtractQuads, ScrollClip) {
    Tree t;
    const auto outer = t.frame("Outer", FrameKind::ScrollFrame, std::nullopt, layout::Rect{0, 0, 100, 100});
    const auto outer_art = t.texture(outer);
    const auto child = t.frame("Child", FrameKind::Frame, outer, layout::Rect{-50, 0, 150, 100});
    const auto inner = t.frame("Inner", FrameKind::ScrollFrame, child, layout::Rect{50, 50, 200, 200});
    const auto deep = t.frame("Deep", FrameKind::Frame, inner, layout::Rect{0, 0, 300, 300});
    const auto deep_art = t.texture(deep);
    std::get<widget::kinds::ScrollFrameState>(t.model.arena.frame_mut(outer)->state).scroll_child = child;
    std::get<widget::kinds::ScrollFrameState>(t.model.arena.frame_mut(inner)->state).scroll_child = deep;
    t.data(outer_art).texture = "own";
    t.data(deep_art).texture = "deep";

    const auto sources = clip::scroll_clip_sources(t.model);
    EXPECT_EQ(sources.size(), 2u);
    auto clip_of = [&](FrameHandle f) {
        return extract_test_rect(clip::effective_clip(t.model, sources, f.index, f.generation));
    };
    // A scroll frame does not clip itself, only what it scrolls, so Inner has just Outer's
    // rectangle. Deep gets both: [50 50 200 200] cut by [0 0 100 100] leaves [50 50 100 100].
    EXPECT_EQ(clip_of(outer), "-");
    EXPECT_EQ(clip_of(child), "[0 0 100 100]");
    EXPECT_EQ(clip_of(inner), "[0 0 100 100]");
    EXPECT_EQ(clip_of(deep), "[50 50 100 100]");
    // The same index with another generation is a different frame, so a stale handle finds no
    // clip.
    EXPECT_EQ(clip_of(FrameHandle{deep.index, deep.generation + 1}), "-");

    for (const auto& line : extract_test_lines(t.model)) {
        // The prefix takes in the frame and its region Outer.0, so the scroll frame's own art has
        // to be unclipped too.
        if (line.starts_with("Outer")) {
            EXPECT_NE(line.find("clip=-"), std::string::npos) << line;
        }
        if (line.starts_with("Deep")) {
            EXPECT_NE(line.find("clip=[50 50 100 100]"), std::string::npos) << line;
        }
    }
    // A scroll frame without a rectangle clips nothing; a NaN edge gives way to the other side.
    t.model.frame_rects.erase(inner);
    EXPECT_EQ(clip::scroll_clip_sources(t.model).size(), 1u);
    // Bottom and right are undefined here and come from the other rectangle, 0 and 10. The rest is
    // the usual overlap: left is max(1, 0) = 1 and top is min(5, 10) = 5.
    const layout::Rect nan_rect{std::nanf(""), 1, 5, std::nanf("")};
    EXPECT_EQ(extract_test_rect(clip::intersect(nan_rect, layout::Rect{0, 0, 10, 10})), "[0 1 5 10]");
}

TEST(ExtractQuads, FrameContentsAndTargetQueries) {
    Tree t;
    const auto root = t.frame("Root");
    // The pane is made directly on the arena and gets neither a name nor a rectangle, so its quad
    // has no rectangle either.
    const auto pane = t.model.arena.create(FrameKind::Model, std::nullopt, root);
    auto& model_state = std::get<widget::kinds::ModelState>(t.model.arena.frame_mut(pane)->state);
    model_state.file = "creature.m2";
    t.model.arena.set_alpha(pane, 0.5f);
    const auto art = t.texture(pane);
    const auto quads = extract::extract(t.model);
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_EQ(extract_test_content(quads[1].content), "ModelPane creature.m2 own=0.5");
    EXPECT_EQ(quads[1].rect, std::nullopt);
    EXPECT_EQ(quads[1].z & extract::model_pane_bits, extract::model_pane_bits);

    // The pane has no name, so the name query climbs to its parent, Root, while target_frame stops
    // at the pane itself.
    EXPECT_EQ(extract::target_owner_name(t.model, art), "Root");
    EXPECT_EQ(extract::target_owner_name(t.model, pane), "Root");
    EXPECT_EQ(extract::target_frame(t.model, art), pane);
    EXPECT_EQ(extract::frame_parent(t.model, pane.index, pane.generation), root);
    EXPECT_EQ(extract::frame_name(t.model, root.index, root.generation), "Root");
    EXPECT_EQ(extract::frame_name(t.model, root.index, root.generation + 1), std::nullopt);
    EXPECT_EQ(extract::live_targets(t.model), (std::vector<order::ZTarget>{root, pane, art}));
    // Destroying the frame ends its regions too: art was not destroyed by itself, yet both queries
    // come back empty.
    t.model.arena.destroy(pane);
    EXPECT_EQ(extract::target_owner_name(t.model, art), std::nullopt);
    EXPECT_EQ(extract::target_frame(t.model, art), std::nullopt);
}

}  // namespace
}  // namespace quarnel_ui::script::testing
