// Measuring texts: sizes unwrapped and wrapped, row counts with and without a cap, line origins in
// a box, the rows a box height allows, and an edit box's caret x per byte offset and row starts. Widths come from fixed cells (7 interface pixels per
// printable character at scale 1) except where the engine's own shaping is the point.
#include "quarnel_app/render2d/ui_text/layout/measure.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "quarnel_app/render2d/ui_text/engine/gpu.hpp"
#include "quarnel_app/render2d/ui_text/layout/overflow.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "tests/fixtures/installation/interface_fonts.hpp"
#include "tests/fixtures/memory_chain.hpp"
#include "quarnel_app/tests/game/ui_text/layout/fixed_cells.hpp"

namespace game_ui_text_layout_measure_test_file {

namespace {

namespace layout = quarnel_app::ui_text::layout;
namespace measure = quarnel_app::ui_text::layout::measure;
using quarnel_ui::justify::Horizontal;
using quarnel_ui::justify::Vertical;
using quarnel_ui::script::types::Outline;
using namespace quarnel_app_tests::ui_text;

// Compares false with every number, so it checks that a width or height that is no number still
// takes a defined path.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Changes only the outline, so the size stays at the default that the fixed cells are made for.
layout::FontSpec with_outline(Outline o) {
    layout::FontSpec f;
    f.outline = o;
    return f;
}

// The width is the widest row's sum, rounded up, plus 1; the height is the number of rows times
// the line height.
TEST(MeasureText, SizesFollowTheWidthRuleAndTheRows) {
    struct Case {
        const char* what;
        std::string text;
        bool wrap;
        float width;
        Outline outline;
        measure::TextSize size;
    };
    // Each glyph adds its 6 pixels and 1 more, or 2 more with a thick outline: "abc" is 3 × 7 + 1
    // = 22, or 3 × 8 + 1 = 25. Wrapped at 23, "aaa bb" keeps "aaa" (21) on the first row and moves
    // "bb" down, giving 22 by 24; unwrapped it is 6 × 7 + 1 = 43.
    const Case cases[] = {
        {"three characters are 21, rounded up plus 1", "abc", false, 0, Outline::None, {22, 12}},
        {"a normal outline adds 1 per glyph", "abc", false, 0, Outline::Normal, {22, 12}},
        {"a thick outline adds 2 per glyph", "abc", false, 0, Outline::Thick, {25, 12}},
        {"empty: no row", "", false, 0, Outline::None, {1, 0}},
        {"a line feed alone is one empty row", "\n", false, 0, Outline::None, {1, 12}},
        {"codes are not measured", "|cff00ff00ab|r", false, 0, Outline::None, {15, 12}},
        {"lines are rows", "abc\nd", false, 0, Outline::None, {22, 24}},
        {"unwrapped, leading spaces count", "  aa", false, 0, Outline::None, {29, 12}},
        {"wrapped, leading spaces go", "  aa", true, 100, Outline::None, {15, 12}},
        {"the widest wrapped row", "aaa bb", true, 23, Outline::None, {22, 24}},
        {"no wrapping at a width of 1", "aaa bb", true, 1, Outline::None, {43, 12}},
        {"no wrapping at not-a-number", "aaa bb", true, kNaN, Outline::None, {43, 12}},
        {"no wrapping without the flag", "aaa bb", false, 23, Outline::None, {43, 12}},
        {"a line whose first character cannot fit has no row", "Wa\nb", true, 10, Outline::None, {8, 12}},
    };
    // FixedCells starts at '!', so the space has no width until it is given one here. W becomes 21
    // wide with its extra pixel, too wide for the limit of 10 in the last case.
    FixedCells cells;
    cells.give(U' ', 6);
    cells.give(U'W', 20);
    for (const Case& c : cases)
        EXPECT_EQ(measure::measure_text(cells.engine, c.text, c.wrap, c.width, with_outline(c.outline)), c.size) << c.what;
}

TEST(MeasureText, DividesDevicePixelsByTheScaleAndCountsEveryGlyph) {
    FixedCells cells(2);  // ppem 24, line height 12, 3.5 per character
    // Three cells of 6 + 1 device pixels make 21, which is 10.5 after the division by 2; rounded
    // up plus 1 that is 12.
    EXPECT_EQ(measure::measure_text(cells.engine, "abc", false, 0, {}), (measure::TextSize{12, 12}));
    cells.give(U'x', 6, 2);  // two glyphs: 12 + 2 extra = 14 device pixels
    EXPECT_EQ(measure::measure_text(cells.engine, "x", false, 0, {}), (measure::TextSize{8, 12}));
    layout::FontSpec big;
    big.size = 20;  // ppem 40: no fixed cells at that size, so nothing is wide
    // Without cells the sum is 0, so only the added 1 remains, while the row still has the full
    // line height of size 20.
    EXPECT_EQ(measure::measure_text(cells.engine, "abc", false, 0, big), (measure::TextSize{1, 20}));
}

// Adds up the width by hand from the cells the engine holds after measuring, so the expected value
// follows the fonts and no number is fixed here.
TEST(MeasureText, ShapesTheCellsItMeasuresWith) {
    quarnel_fixtures::MemoryChain chain;
    chain.archive("fonts.MPQ", quarnel_fixtures::installation::interface_font_files());
    engine::Assets<engine::Image> images;
    auto atlas = quarnel_app::ui_text::engine::gpu::start_engine(quarnel_assets::WorldAssets(chain.shared()), 1, images);
    ASSERT_TRUE(atlas);
    auto engine = atlas->lock();
    const measure::TextSize size = measure::measure_text(*engine, "Hello", false, 0, {});
    const layout::FaceKey key = layout::face_key(*engine, {});
    float device = 0;
    for (char32_t c : std::u32string(U"Hello")) {
        const auto* cell = engine->char_cell(key.face, key.ppem, c);
        ASSERT_NE(cell, nullptr);
        EXPECT_FALSE(cell->glyphs.empty());
        device += cell->advance + float(cell->glyphs.size());
    }
    // Five glyphs add 1 each even with no advance, so only a sum above 5 shows that real advances
    // were read.
    EXPECT_GT(device, 5);
    EXPECT_EQ(size, (measure::TextSize{std::ceil(device) + 1, key.line_height}));
    EXPECT_EQ(engine->sheet.uploads.size(), 0u) << "measuring never rasterises";
}

TEST(WrappedRows, CountsRowsUpToTheCap) {
    struct Case {
        std::string text;
        float width;
        size_t cap;
        size_t rows;
    };
    const std::string ten = "a a a a a a a a a a";
    // The space has no cell in this test. At width 10 one "a" (7) fits and two (14) do not, so ten
    // letters make ten rows unless the cap ends the count. "aa" is exactly 14 and still fits a
    // width of 14. Widths of 1 and below do not wrap, which leaves one row per line.
    const Case cases[] = {
        {ten, 10, 3, 3},
        {ten, 10, 100, 10},
        {ten, 10, 0, 0},
        {"a\nb\nc", 0.5f, 100, 3},
        {"a\nb\nc", 0.5f, 2, 2},
        {"a\nb\nc", 1, 100, 3},
        {"aa bb\ncc", 14, 2, 2},
        {"aa bb\ncc", 14, 100, 3},
        {"", 10, 3, 0},
        {"", 0.5f, 3, 0},
        {"Wa\nb", 10, 100, 1},
    };
    FixedCells cells;
    cells.give(U'W', 20);
    for (const Case& c : cases)
        EXPECT_EQ(measure::wrapped_rows_capped(cells.engine, cells.key(), c.text, c.width, c.cap), c.rows)
            << '"' << c.text << "\" at " << c.width << " cap " << c.cap;

    // Unlike the capped count, this one never goes below one row, even for an empty text.
    EXPECT_EQ(measure::measure_wrapped_rows(cells.engine, "", 10, {}), 1);
    EXPECT_EQ(measure::measure_wrapped_rows(cells.engine, ten, 10, {}), 10);
    EXPECT_EQ(measure::measure_wrapped_rows(cells.engine, "ab", 5, {}), 1) << "no row at all still counts one";
    // 70000 empty rows are held at the largest 16-bit value; cut to 16 bits instead, the count
    // would come out as 4464.
    EXPECT_EQ(measure::measure_wrapped_rows(cells.engine, std::string(70000, '\n'), 0, {}), 65535);
}

TEST(LineOrigin, PlacesOneLineInItsBox) {
    struct Case {
        const char* what;
        std::string text;
        layout::Box box;
        Horizontal h;
        Vertical v;
        float x, y;
    };
    // The box is left, top, right, bottom, and "ab" is 14 wide without rounding. Centred in 100 it
    // starts at (100 - 14) / 2 = 43. In a height of 20 the middle leaves 4 above the line, so
    // 104.3 rounds up to 105; the bottom leaves 8, so 108.3 becomes 109. The code case counts all
    // 11 characters: 100 - 77 = 23. A box without a usable height also skips the rounding, hence
    // 100.3.
    const Case cases[] = {
        {"left, top", "ab", {10, 100.3f, 110, 120.3f}, Horizontal::Left, Vertical::Top, 10, 101},
        {"center of a wider box", "ab", {0, 100.3f, 100, 120.3f}, Horizontal::Center, Vertical::Middle, 43, 105},
        {"center of a narrower box keeps the left", "abc", {10, 0, 20, 0}, Horizontal::Center, Vertical::Top, 10, 0},
        {"right of a narrower box goes left of it", "abc", {10, 0, 20, 0}, Horizontal::Right, Vertical::Top, -1, 0},
        {"codes measured as written", "|cff00ff00a", {0, 0, 100, 0}, Horizontal::Right, Vertical::Top, 23, 0},
        {"bottom", "ab", {0, 100.3f, 100, 120.3f}, Horizontal::Left, Vertical::Bottom, 0, 109},
        {"a box of no height keeps its top", "ab", {0, 100.3f, 100, 100.3f}, Horizontal::Left, Vertical::Bottom, 0, 100.3f},
        {"a box of not-a-number height keeps its top", "ab", {0, 7, 100, kNaN}, Horizontal::Left, Vertical::Middle, 0, 7},
    };
    FixedCells cells;
    for (const Case& c : cases) {
        const measure::LineOrigin o = measure::line_origin(cells.engine, c.text, c.box, c.h, c.v, {});
        EXPECT_EQ(o.x, c.x) << c.what;
        EXPECT_EQ(o.y, c.y) << c.what;
        EXPECT_EQ(o.line_height, 12) << c.what;
    }
}

TEST(LineAdvances, GiveEveryByteOffsetTheXOfTheVisibleCharacterBeforeIt) {
    struct Case {
        const char* what;
        std::string text;
        Outline outline;
        // One entry per byte offset and one for the end, so a text of n bytes gives n + 1 values.
        std::vector<float> x;
    };
    // Offsets inside a code or a multi-byte character repeat the x before it, so a caret there
    // stays put. In the case with the stray byte the literal is split because "b" would otherwise
    // be read as a further hex digit of the escape.
    const Case cases[] = {
        {"empty", "", Outline::None, {0}},
        {"plain", "ab", Outline::None, {0, 7, 14}},
        {"a thick outline adds 2 per glyph", "ab", Outline::Thick, {0, 8, 16}},
        {"a colour code takes the x before it", "|cff00ff00ab", Outline::None, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 14}},
        {"a literal bar is one visible bar", "a||b", Outline::None, {0, 7, 7, 14, 21}},
        {"a line break measures nothing and the line goes on", "a|nb", Outline::None, {0, 7, 7, 7, 14}},
        {"a two-byte character", "\xC3\xA9", Outline::None, {0, 0, 5}},
        {"a byte that is no UTF-8 measures as U+FFFD", "a\xFF" "b", Outline::None, {0, 7, 16, 23}},
        {"a character without a cell adds nothing", "a~\xE2\x82\xAC", Outline::None, {0, 7, 14, 14, 14, 14}},
    };
    FixedCells cells;
    // Neither character is in the ASCII range that FixedCells fills. The euro sign is left without
    // a cell on purpose, for the last case.
    cells.give(U'\u00E9', 4);
    cells.give(U'\uFFFD', 8);
    for (const Case& c : cases)
        EXPECT_EQ(measure::line_advances(cells.engine, c.text, with_outline(c.outline)), c.x) << c.what;

    FixedCells half(2);  // device pixels over the scale
    // Caret positions are not rounded, unlike the size from measure_text.
    EXPECT_EQ(measure::line_advances(half.engine, "ab", {}), (std::vector<float>{0, 3.5f, 7}));
}

TEST(LineRows, StartEachRowAtItsFirstDrawnCharacter) {
    struct Case {
        const char* what;
        std::string text;
        float width;
        // Byte offsets into the text, the first one 0. A last empty row may start at the text's
        // end, as 3 does for "ab\n".
        std::vector<size_t> starts;
    };
    // Every printable character and the space are 7 wide: "abc def" is 21 + 7 + 21.
    const Case cases[] = {
        {"empty", "", 0, {0}},
        {"a line feed ends a row", "ab\n", 0, {0, 3}},
        {"two empty rows", "\n\n", 0, {0, 1, 2}},
        {"fits", "abc def", 100, {0}},
        {"no wrapping at a width of 1", "abc def", 1, {0}},
        {"the space at the break is stepped over", "abc def", 30, {0, 4}},
        {"so are two spaces", "abc  def", 30, {0, 5}},
        {"a colour code goes with the row after it", "abc |cffff0000def", 30, {0, 4}},
        {"an over-long word is cut", "abcdef", 20, {0, 2, 4}},
        {"leading spaces: the first row starts at the stretch", "  abc def", 30, {0, 6}},
        {"the same after a line feed", "ab\n  cd ef", 20, {0, 3, 8}},
        {"a carriage return and a line feed are one break", "ab\r\ncd", 0, {0, 4}},
        {"a carriage return alone breaks", "ab\rcd", 0, {0, 3}},
        {"an escaped line break", "ab|ncd", 0, {0, 4}},
        {"an empty row between escaped breaks", "ab|n|ncd", 0, {0, 4, 6}},
        {"a blank line keeps its spaces", "ab|n  |ncd", 100, {0, 4, 8}},
        {"an unwrapped line starts at its spaces", "ab|n  cd|nef", 0, {0, 4, 10}},
        {"a line whose first character cannot fit has no row", "ab\nWc", 15, {0, 3}},
        {"a stretch with no row at all keeps its start", "Wc\nab", 15, {0, 3}},
        {"a lost line gives its bytes to the next row", "W|nab|ncd", 15, {0, 7}},
    };
    FixedCells cells;
    // With its extra pixel the space is 7 wide, so at 30 "abc " takes 28 and the "d" no longer
    // fits.
    cells.give(U' ', 6);
    cells.give(U'W', 20);
    for (const Case& c : cases) {
        const measure::LineRows rows = measure::line_rows(cells.engine, c.text, c.width, {});
        EXPECT_EQ(rows.starts, c.starts) << c.what;
        EXPECT_EQ(rows.line_height, 12) << c.what;
    }
}

TEST(LinesAllowed, CountsARowPartlyInsideTheHeight) {
    struct Case {
        float height, line_height;
        size_t rows;
    };
    // A further row needs more than a quarter pixel of height: 28.25 is 0.25 past two rows of 14
    // and allows 2, while 28.26 allows 3. At least one row is allowed, also for zero, negative or
    // not-a-number heights. A line height of 0, or a quotient too large for a float, gives the
    // largest size_t, which means no limit.
    const Case cases[] = {
        {30, 14, 3},
        {28.25f, 14, 2},
        {28.26f, 14, 3},
        {10, 14, 1},
        {0, 14, 1},
        {-50, 14, 1},
        {kNaN, 14, 1},
        {30, 0, std::numeric_limits<size_t>::max()},
        {1e30f, 1e-30f, std::numeric_limits<size_t>::max()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(layout::overflow::lines_allowed(c.height, c.line_height), c.rows) << c.height << " / " << c.line_height;
}

}  // namespace
}  // namespace game_ui_text_layout_measure_test_file
