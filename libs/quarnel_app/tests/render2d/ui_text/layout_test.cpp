// Laying texts out into glyph quads over the fixture installation's interface fonts: where each
// glyph lands from its sheet cell, the rows' vertical and horizontal placement (checked against the
// same rows laid out at the position the rule gives), wrapping and row truncation, the alpha
// gradient, and the hyperlink spans. Most cases use the narrow interface font, a monospaced face in
// the fixture, so that a row's width is its character count times one advance.
#include "quarnel_app/render2d/ui_text/layout.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/assets.hpp"
#include "engine/render/image.hpp"
#include "quarnel_app/render2d/ui_text/engine/gpu.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "tests/fixtures/installation/interface_fonts.hpp"
#include "tests/fixtures/memory_chain.hpp"
#include "quarnel_app/tests/render2d/ui_text/fonts_fixture.hpp"

namespace render2d_ui_text_layout_test_file {

namespace {

namespace layout = quarnel_app::ui_text::layout;
namespace markup = quarnel_app::ui_text::markup;
namespace te = quarnel_app::ui_text::engine;
using quarnel_app::ui_pass::UiQuad;
using quarnel_ui::justify::Horizontal;
using quarnel_ui::justify::Vertical;
using quarnel_ui::script::types::Outline;

// Base colour of the cases that do not look at colour. A base other than white or a colour code is
// used only where colour or alpha is under test.
constexpr markup::Rgba kWhite{1, 1, 1, 1};
// Serves as a box's bottom edge, which makes bottom minus top not a number, so every ordering
// comparison against that height is false.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

using ui_text_testing::Fonts;

// The narrow interface font at height 12.
layout::FontSpec mono(Outline outline = Outline::None) {
    // Only the path and the outline are set. The height of 12 is FontSpec's default, and the cases
    // below hard-code it as the distance between rows, so changing that default breaks their
    // expected tops and spans.
    layout::FontSpec f;
    f.path = std::string(te::kGameFonts[1]);
    f.outline = outline;
    return f;
}

// One character's advance in the monospaced face, device pixels.
float advance(te::TextEngine& e, const layout::FontSpec& font = mono()) {
    // The fixture runs at scale 1 wherever this is used, so the result goes straight into box
    // coordinates. At another scale it would first have to be divided by the scale.
    const layout::FaceKey key = layout::prepare(e, font, "a");
    return layout::char_width(e, key, U'a');
}

// The fourth-from-last layout argument, z, is fixed at 9 and the base colour at white, so whole
// quads from two calls can be compared. Quads laid out with another z or base colour never equal
// these.
std::vector<UiQuad> lay(te::TextEngine& e, std::string_view text, layout::Box box, Horizontal h = Horizontal::Left,
                        Vertical v = Vertical::Top, bool unsnapped = true, const layout::FontSpec& font = mono()) {
    return layout::layout_text_quads(e, text, box, kWhite, h, v, 9, font, unsnapped);
}

// The text laid out left and top at (left, top) in a box without width or height: no wrapping, no
// cut, no offset and no snapping.
std::vector<UiQuad> at(te::TextEngine& e, std::string_view text, float left, float top,
                       const layout::FontSpec& font = mono()) {
    // This is the expected side of most cases, so those check only which rows remain and where
    // they start. Where a glyph sits within its row is checked on its own terms by
    // PlacesEachGlyphFromItsSheetCell.
    return lay(e, text, {left, top, left, top}, Horizontal::Left, Vertical::Top, true, font);
}

// Rebuilds every expected quad by hand from the engine's cell and glyph data, without calling the
// layout for the expected side. Fractional scales, both outlines and a colour code go through the
// same arithmetic.
TEST(LayoutTextQuads, PlacesEachGlyphFromItsSheetCell) {
    struct Case {
        float scale;
        Outline outline;
    };
    const Case cases[] = {{1, Outline::None}, {1.5f, Outline::None}, {2, Outline::None}, {1, Outline::Thick},
                          {2, Outline::Thick}, {1, Outline::Normal}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "scale " << c.scale << " outline " << int(c.outline));
        // The scale is fixed when the engine starts, so each case needs a fixture of its own.
        Fonts fonts(c.scale);
        // The guard is declared after the fixture and therefore destroyed before it. Swapping the
        // two would leave the lock outliving the atlas it came from.
        auto e = fonts.engine();
        const layout::FontSpec font = mono(c.outline);
        // Top and bottom are equal, so the height is 0 and nothing is snapped even though the call
        // passes false for unsnapped. The fractions make the rounding visible: a left edge of
        // 10.25 becomes device pixel 10 at scale 1, 15 at 1.5 (from 15.375) and 21 at 2 (from
        // 20.5).
        const layout::Box box{10.25f, 20.5f, 200, 20.5f};
        // The alpha of 0.5 shows that a colour code replaces only red, green and blue: the red "A"
        // is expected at 0.5 although its code says ff.
        const markup::Rgba base{0.2f, 0.4f, 0.6f, 0.5f};
        const std::vector<UiQuad> quads =
            layout::layout_text_quads(*e, "|cffff0000A|rg", box, base, Horizontal::Left, Vertical::Top, 77, font, false);

        // Glyph cells exist only because the layout rasterised them.
        const layout::FaceKey key = layout::face_key(*e, font);
        // A thick outline lifts the glyphs by one unit, applied before scaling, so by two device
        // pixels at scale 2. The normal outline lifts nothing.
        const float thick = c.outline == Outline::Thick ? 1.0f : 0.0f;
        // Rounds half up in double precision: 9.4 would give 9 and 9.5 would give 10. The result
        // is in unscaled units, since the scale is applied to the whole sum when the origin is
        // formed.
        const double ascent = std::floor(double(key.line_height) * double(e->ascent_ratio_of(key.face)) + 0.5);
        // The origin is rounded once for the whole row, in device pixels. Glyphs then add their
        // offsets to a whole number instead of each being rounded separately.
        const float ox = std::round(c.scale * box.left);
        const float oy = std::round(c.scale * (box.top + float(ascent) - thick));
        const std::pair<char32_t, glm::vec4> drawn[] = {{U'A', {1, 0, 0, 0.5f}}, {U'g', {0.2f, 0.4f, 0.6f, 0.5f}}};
        std::vector<UiQuad> expected;
        // The pen counts device pixels from the row's origin and is never scaled.
        float pen = 0;
        for (const auto& [ch, color] : drawn) {
            const te::CharCell* cell = e->char_cell(key.face, key.ppem, ch);
            // The loop reads only the first glyph of the cell, which is right only while each of
            // these characters shapes to exactly one.
            ASSERT_TRUE(cell && cell->glyphs.size() == 1);
            const te::GlyphRef& glyph = cell->glyphs[0];
            // The character's cell is looked up by face and size, but its image also by outline,
            // so the same letter has separate images for each outline.
            const std::optional<te::GlyphInfo> info = e->glyph_cell(key.ppem, key.outline, glyph);
            ASSERT_TRUE(info);
            UiQuad q;
            q.texture = e->sheet.image;
            // The sum is made in device pixels and divided by the scale to return to box units. At
            // scale 2 an origin of 21 therefore lies at 10.5, not at the box's 10.25. The glyph's
            // top is subtracted because it counts upwards from the baseline while y grows
            // downwards.
            const float x = (info->left + pen + ox) / c.scale, y = (glyph.y - info->top + oy) / c.scale;
            q.rect = {x, y, x + info->width / c.scale, y + info->height / c.scale};
            q.z = 77;
            // The corners run from minimum x and y along the top edge, then down and back. Another
            // order would mirror or turn the glyph.
            q.uvs = {glm::vec2{info->uv.min_x, info->uv.min_y}, glm::vec2{info->uv.max_x, info->uv.min_y},
                     glm::vec2{info->uv.max_x, info->uv.max_y}, glm::vec2{info->uv.min_x, info->uv.max_y}};
            q.color = color;
            expected.push_back(q);
            // The fraction is dropped for each glyph, not once at the end of the row, and the
            // outline's extra is added after that.
            pen += std::floor(glyph.width) + key.glyph_extra;
        }
        // Floats are compared exactly, so the arithmetic above must keep its order of operations.
        // A formula that is equal on paper may differ in the last bit.
        EXPECT_EQ(quads, expected);
        // Equal quads could still all be empty, which these two checks rule out.
        EXPECT_GT(quads[0].rect.width(), 0);
        EXPECT_GT(quads[0].rect.height(), 0);
    }
}

TEST(LayoutTextQuads, EmptyTextAndSpacesDrawNothing) {
    Fonts fonts;
    auto e = fonts.engine();
    // The list starts with one entry so that the size check also catches a layout that clears it.
    std::vector<layout::LinkSpan> links(1);
    EXPECT_TRUE(layout::layout_text_quads_links(*e, "", {0, 0, 100, 100}, kWhite, Horizontal::Center, Vertical::Middle,
                                                0, mono(), false, links)
                    .empty());
    EXPECT_EQ(links.size(), 1u) << "nothing appended";
    EXPECT_TRUE(lay(*e, "   ", {0, 0, 100, 100}).empty());

    // The spaces still advance the pen: the second "a" is the first moved by three advances.
    const float a = advance(*e);
    const std::vector<UiQuad> quads = lay(*e, "a  a", {0, 0, 0, 0});
    // Stops the test before the indexing below if a space drew a quad or a letter was lost.
    ASSERT_EQ(quads.size(), 2u);
    UiQuad moved = quads[0];
    moved.rect = {moved.rect.min_x + 3 * a, moved.rect.min_y, moved.rect.max_x + 3 * a, moved.rect.max_y};
    EXPECT_EQ(quads[1], moved);
}

TEST(LayoutTextQuads, IllFormedBytesDrawTheReplacementCharacter) {
    Fonts fonts;
    auto e = fonts.engine();
    // Each bad byte gives a replacement of its own, and the lead byte C3 does not swallow the "b"
    // after it, hence four quads. The literal is split because "b" is a hex digit and would
    // otherwise join the escape.
    const std::vector<UiQuad> quads = lay(*e, "a\xFF\xC3" "b", {0, 0, 0, 0});
    EXPECT_EQ(quads, lay(*e, "a\xEF\xBF\xBD\xEF\xBF\xBD" "b", {0, 0, 0, 0}));
    EXPECT_EQ(quads.size(), 4u);
}

TEST(LayoutTextQuads, AGlyphOfAFallbackFaceDrawsItsOwnImage) {
    Fonts fonts;
    auto e = fonts.engine();
    // U+01C4 is missing from the monospaced face and shaped in the body face, whose glyph id for
    // it is the monospaced face's id of U+01CD.
    const std::vector<UiQuad> narrow = at(*e, "\u01CD\u01C4", 0, 0);
    layout::FontSpec body = mono();
    // Without a path the font resolves to the body face, so this lays out the character in that
    // face directly.
    body.path.reset();
    const std::vector<UiQuad> own = at(*e, "\u01C4", 0, 0, body);
    ASSERT_EQ(narrow.size(), 2u);
    ASSERT_EQ(own.size(), 1u);
    // The two characters share a glyph id in different faces. If images were filed by id without
    // the face, the second would draw the first one's image.
    EXPECT_NE(narrow[0].uvs, narrow[1].uvs);
    EXPECT_EQ(narrow[1].uvs, own[0].uvs) << "the body face's cell of U+01C4";
}

TEST(LayoutTextQuads, PlacesTheRowsVertically) {
    struct Case {
        const char* what;
        std::string text;
        layout::Box box;
        Vertical v;
        bool unsnapped;
        std::string drawn;  // the rows that remain
        float top;          // where they are laid out
    };
    // The snapped tops fit ceil(top + 0.5): 10.4 gives 10.9 and so 11, 10.5 gives exactly 11, 10.6
    // gives 11.1 and so 12. A height above 1 keeps every row that starts inside it: 30 / 12 = 2.5
    // keeps three. The offset is height minus kept rows times 12, halved for middle: 20 - 24 = -4
    // puts bottom rows at 96 and middle ones at 98.
    const Case cases[] = {
        {"snapped, 10.4 becomes 11", "a", {0, 10.4f, 0, 40.4f}, Vertical::Top, false, "a", 11},
        {"snapped, 10.6 becomes 12", "a", {0, 10.6f, 0, 40.6f}, Vertical::Top, false, "a", 12},
        {"snapped, 10.5 becomes 11", "a", {0, 10.5f, 0, 40.5f}, Vertical::Top, false, "a", 11},
        {"unsnapped keeps 10.4", "a", {0, 10.4f, 0, 40.4f}, Vertical::Top, true, "a", 10.4f},
        {"height 0: no offset and no snapping", "a\nb", {0, 10.4f, 0, 10.4f}, Vertical::Bottom, false, "a\nb", 10.4f},
        {"not-a-number height: no cut, offset or snapping", "a\nb", {0, 7.4f, 0, kNaN}, Vertical::Bottom, false, "a\nb",
         7.4f},
        {"two rows in 20, middle, overhang 2 each way", "a\nb", {0, 100, 0, 120}, Vertical::Middle, true, "a\nb", 98},
        {"two rows in 20, bottom", "a\nb", {0, 100, 0, 120}, Vertical::Bottom, true, "a\nb", 96},
        {"one row in 20, middle, snapped", "a", {0, 100.3f, 0, 120.3f}, Vertical::Middle, false, "a", 105},
        {"height 30 keeps three rows of 12", "a\nb\nc\nd", {0, 0, 0, 30}, Vertical::Top, true, "a\nb\nc", 0},
        {"the offset counts the rows kept", "a\nb\nc\nd", {0, 0, 0, 30}, Vertical::Bottom, true, "a\nb\nc", -6},
        {"height 1 keeps every row", "a\nb\nc", {0, 5, 0, 6}, Vertical::Top, true, "a\nb\nc", 5},
        {"height 1.5 keeps the one row it partly shows", "a\nb\nc", {0, 5, 0, 6.5f}, Vertical::Top, true, "a", 5},
        {"height 1 still offsets", "a\nb\nc", {0, 5, 0, 6}, Vertical::Bottom, true, "a\nb\nc", -30},
        {"a trailing line break adds no row", "a\n", {0, 100, 0, 120}, Vertical::Bottom, true, "a", 108},
    };
    Fonts fonts;
    auto e = fonts.engine();
    // Origins are rounded to whole pixels at scale 1, so 10.4 and 10 draw alike, while 10.4 and
    // its snapped 11 do not. That difference is what tells the snapped cases from the unsnapped
    // ones.
    for (const Case& c : cases)
        EXPECT_EQ(lay(*e, c.text, c.box, Horizontal::Left, c.v, c.unsnapped), at(*e, c.drawn, 0, c.top)) << c.what;
}

TEST(LayoutTextQuads, JustifiesEachRowInItsBox) {
    struct Row {
        std::string text;
        float left, top;
    };
    struct Case {
        const char* what;
        std::string text;
        layout::Box box;
        Horizontal h;
        std::vector<Row> rows;  // in device-pixel advances of the monospaced face: `left` is a box edge + k × advance
    };
    Fonts fonts;
    auto e = fonts.engine();
    const float a = advance(*e);
    // The boxes have no height, so rows are neither cut nor moved vertically. The box from 10 to
    // 11 is one unit wide because that width does not wrap: the eight letters stay on one row that
    // overflows it.
    const Case cases[] = {
        {"left", "abc", {10, 0, 110, 0}, Horizontal::Left, {{"abc", 10, 0}}},
        {"center", "abc", {10, 0, 110, 0}, Horizontal::Center, {{"abc", 10 + (100 - 3 * a) * 0.5f, 0}}},
        {"right", "abc", {10, 0, 110, 0}, Horizontal::Right, {{"abc", 110 - 3 * a, 0}}},
        {"right of a row wider than the box starts left of it", "abcdefgh", {10, 0, 11, 0}, Horizontal::Right,
         {{"abcdefgh", 11 - 8 * a, 0}}},
        {"center of a row wider than the box is not clamped", "abcdefgh", {10, 0, 11, 0}, Horizontal::Center,
         {{"abcdefgh", 10 + (1 - 8 * a) * 0.5f, 0}}},
        {"each row on its own", "ab\nabcd", {0, 0, 100, 0}, Horizontal::Right, {{"ab", 100 - 2 * a, 0}, {"abcd", 100 - 4 * a, 12}}},
        {"a fractional origin", "ab", {10.3f, 0, 110.3f, 0}, Horizontal::Left, {{"ab", 10.3f, 0}}},
    };
    for (const Case& c : cases) {
        std::vector<UiQuad> expected;
        // Quads are expected row by row from the top, so the order in which the layout emits them
        // is part of the check.
        for (const Row& r : c.rows)
            for (UiQuad& q : at(*e, r.text, r.left, r.top)) expected.push_back(q);
        EXPECT_EQ(lay(*e, c.text, c.box, c.h), expected) << c.what;
    }
    // The origin is rounded to whole device pixels: 10.3 draws where 10 does.
    EXPECT_EQ(at(*e, "ab", 10.3f, 0), at(*e, "ab", 10, 0));
}

TEST(LayoutTextQuads, WrapsAndCutsAsMeasuringDoes) {
    struct Case {
        const char* what;
        std::string text;
        // Stating widths in advances keeps the cases independent of the face's real advance.
        float width;  // in advances
        std::string drawn;
    };
    // A row that fills the width exactly still fits: five characters in 5 advances stay together,
    // and in 4 they break. The leading spaces are dropped although "  aa" is well within 10,
    // because having a wrapping width is enough.
    const Case cases[] = {
        {"two words that fit share a row", "aa bb", 5, "aa bb"},
        {"a word that does not fit goes down, the space gone", "aa bb", 4, "aa\nbb"},
        {"two spaces stay inside a row", "aa  bb", 6, "aa  bb"},
        {"an over-long word is cut", "aaaaa", 2, "aa\naa\na"},
        {"leading spaces go once the line is wrapped", "  aa", 10, "aa"},
        {"a line whose first character cannot fit has no row", "aa\nbb", 0.5f, ""},
    };
    Fonts fonts;
    auto e = fonts.engine();
    const float a = advance(*e);
    for (const Case& c : cases)
        EXPECT_EQ(lay(*e, c.text, {0, 0, c.width * a, 0}), at(*e, c.drawn, 0, 0)) << c.what;
    EXPECT_EQ(lay(*e, "aa bb", {0, 0, 1, 0}), at(*e, "aa bb", 0, 0)) << "a width of 1 does not wrap";
    // Wrapping comes first and gives four rows. The height of 30 then keeps the three that start
    // at 0, 12 and 24.
    EXPECT_EQ(lay(*e, "aa bb cc dd", {0, 0, 2 * a, 30}), at(*e, "aa\nbb\ncc", 0, 0)) << "wrapped rows are cut";
}

TEST(LayoutTextQuads, FadesAlphaOverCharacterPositions) {
    struct Case {
        const char* what;
        std::string text;
        float width;  // in advances; 0 does not wrap
        // The first number is the character position where fading begins, counted from 0, and the
        // second is the number of positions it takes.
        std::optional<std::pair<float, float>> gradient;
        // One entry for each quad drawn, so a space has none even where it moves the counter.
        std::vector<float> alphas;  // of the quads, before the base alpha
    };
    // The alphas follow 1 - (position - start) / length, held between 0 and 1. With (3, 2),
    // position 3 gives 1, position 4 gives 0.5 and position 5 gives 0. In "ab cd" with (2, 2) the
    // space takes position 2, so "c" is at 3 with 0.5. Once wrapping drops that space, "c" is at 2
    // with 1. Line breaks take no position, and a length of 0 makes everything from the start on
    // transparent.
    const Case cases[] = {
        {"(3, 2) fades over characters 3 and 4", "abcdef", 0, std::pair{3.0f, 2.0f}, {1, 1, 1, 1, 0.5f, 0}},
        {"the counter runs across rows", "abc\ndef", 0, std::pair{3.0f, 2.0f}, {1, 1, 1, 1, 0.5f, 0}},
        {"a space counts without drawing", "ab cd", 0, std::pair{2.0f, 2.0f}, {1, 1, 0.5f, 0}},
        {"a space dropped by wrapping does not count", "ab cd", 2, std::pair{2.0f, 2.0f}, {1, 1, 1, 0.5f}},
        {"codes do not count", "|cff00ff00ab|rcd", 0, std::pair{2.0f, 2.0f}, {1, 1, 1, 0.5f}},
        {"no length: transparent from the start", "abcd", 0, std::pair{2.0f, 0.0f}, {1, 1, 0, 0}},
        {"no gradient", "abc", 0, std::nullopt, {1, 1, 1}},
    };
    Fonts fonts;
    auto e = fonts.engine();
    const float a = advance(*e);
    for (const Case& c : cases) {
        layout::FontSpec font = mono();
        font.gradient = c.gradient;
        const std::vector<UiQuad> quads = layout::layout_text_quads(
            *e, c.text, {0, 0, c.width * a, 0}, {1, 1, 1, 0.8f}, Horizontal::Left, Vertical::Top, 0, font, true);
        std::vector<float> alphas;
        for (const UiQuad& q : quads) alphas.push_back(q.color.a);
        std::vector<float> expected;
        // The gradient multiplies the base alpha instead of replacing it: 0.5 becomes 0.4. The
        // factor is a float so that the product matches exactly.
        for (float f : c.alphas) expected.push_back(0.8f * f);
        EXPECT_EQ(alphas, expected) << c.what;
    }
}

TEST(LayoutTextLinks, GivesOneSpanPerLinkAndRow) {
    struct Case {
        const char* what;
        std::string text;
        layout::Box box;
        bool unsnapped;
        Outline outline;
        std::vector<layout::LinkSpan> spans;
    };
    Fonts fonts;
    auto e = fonts.engine();
    const float a = advance(*e);
    // Measured separately because a thick outline changes the advance, so the span's width has to
    // be given in these units.
    const float t = advance(*e, mono(Outline::Thick));
    const std::string sword = "|Hitem:1|h[ab]|h";
    const std::string long_link = "|Hd|h[aa bb]|h";
    // Spans cover visible characters only: after "x", "[ab]" runs from one advance to five. The
    // colour case expects the plain link text because the markup is reassembled without colour
    // codes. "[aa bb]" at three advances breaks into "[aa" and "bb]", and both spans carry the
    // whole link. Spans keep a left edge of 10.3 although glyphs round it, and stay at 50 although
    // a thick outline lifts the glyphs.
    const Case cases[] = {
        {"one run", "x" + sword + " y", {0, 50, 0, 50}, true, Outline::None, {{"item:1", sword, {a, 50, 5 * a, 62}}}},
        {"a colour change inside the link is still one span", "x|Hitem:1|h[a|cffff0000b|r]|h y", {0, 50, 0, 50}, true,
         Outline::None, {{"item:1", sword, {a, 50, 5 * a, 62}}}},
        {"a link over two rows gives a span on each", long_link, {0, 50, 3 * a, 50}, true, Outline::None,
         {{"d", long_link, {0, 50, 3 * a, 62}}, {"d", long_link, {0, 62, 3 * a, 74}}}},
        {"two links of one row, in order", "|Hp|h[x]|h |Hq|h[y]|h", {0, 50, 0, 50}, true, Outline::None,
         {{"p", "|Hp|h[x]|h", {0, 50, 3 * a, 62}}, {"q", "|Hq|h[y]|h", {4 * a, 50, 7 * a, 62}}}},
        {"the row's unrounded origin", sword, {10.3f, 50, 10.3f, 50}, true, Outline::None,
         {{"item:1", sword, {10.3f, 50, 10.3f + 4 * a, 62}}}},
        {"a thick outline widens but does not lift the span", sword, {0, 50, 0, 50}, true, Outline::Thick,
         {{"item:1", sword, {0, 50, 4 * t, 62}}}},
        {"the snapped top", sword, {0, 50.4f, 0, 80.4f}, false, Outline::None, {{"item:1", sword, {0, 51, 4 * a, 63}}}},
        {"a row cut by the height reports nothing", "a\n" + sword, {0, 50, 0, 62}, true, Outline::None, {}},
        {"a link still open at the end is no link", "|Hd|h[ab]", {0, 50, 0, 50}, true, Outline::None, {}},
    };
    for (const Case& c : cases) {
        const layout::FontSpec font = mono(c.outline);
        // A fresh list for each case, since spans are appended and would otherwise pile up.
        std::vector<layout::LinkSpan> spans;
        const std::vector<UiQuad> quads = layout::layout_text_quads_links(*e, c.text, c.box, kWhite, Horizontal::Left,
                                                                          Vertical::Top, 3, font, c.unsnapped, spans);
        EXPECT_EQ(spans, c.spans) << c.what;
        EXPECT_EQ(quads, layout::layout_text_quads(*e, c.text, c.box, kWhite, Horizontal::Left, Vertical::Top, 3, font,
                                                   c.unsnapped))
            << c.what << ": the links change no quad";
    }

    // Spans are appended after what the list holds.
    std::vector<layout::LinkSpan> spans{{"old", "", {}}};
    layout::layout_text_quads_links(*e, sword, {0, 0, 0, 0}, kWhite, Horizontal::Center, Vertical::Top, 0, mono(), true,
                                    spans);
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[0].data, "old");
    EXPECT_EQ(spans[1].data, "item:1");
    // Four advances centred on a box of zero width at 0 run from -2 to 2 advances. The parentheses
    // keep the macro from splitting the braces at their commas.
    EXPECT_EQ(spans[1].rect, (layout::Box{-2 * a, 0, 2 * a, 12})) << "centred on the box";
}

}  // namespace
}  // namespace render2d_ui_text_layout_test_file
