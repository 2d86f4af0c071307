// Wrapping one line of runs into rows: breaks at white space against the width plus a quarter
// pixel, the white space kept inside a row and dropped at a break, over-long words cut at their
// longest fitting prefix with their colours, and the loss of a line whose next character cannot fit.
#include "quarnel_app/render2d/ui_text/layout/wrap.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "quarnel_app/tests/game/ui_text/layout/fixed_cells.hpp"

namespace game_ui_text_layout_wrap_test_file {

namespace {

namespace wrap = quarnel_app::ui_text::layout::wrap;
using quarnel_app::ui_text::markup::ColorRun;
using quarnel_app::ui_text::markup::LinkInfo;
using namespace quarnel_app_tests::ui_text;

std::vector<std::string> texts(const std::vector<wrap::Row>& rows) {
    std::vector<std::string> out;
    for (const auto& row : rows) out.push_back(joined(row));
    return out;
}

// Every printable character 6 device pixels plus 1 extra: 7 interface pixels at scale 1.
TEST(WrapLine, BreaksPlainLinesAtWhiteSpace) {
    struct Case {
        std::string line;
        float width;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        // 14 + 7 + 14 = 35: fits exactly at the limit (34.75 + 0.25), not a thousandth below it.
        {"aa bb", 34.75f, {"aa bb"}},
        {"aa bb", 34.749f, {"aa", "bb"}},
        // The spaces between words stay in the row; at a break they are gone.
        {"aa  bb", 42, {"aa  bb"}},
        {"aa  bb", 41, {"aa", "bb"}},
        // Leading white space disappears once the line holds a word; a blank line stays as it is.
        {"  aa", 100, {"aa"}},
        {"   ", 100, {"   "}},
        {"", 100, {""}},
        // A tab measures 0 and breaks; so does a no-break space (no cell here: 0 wide).
        {"aa\tbb", 28, {"aa\tbb"}},
        {"aa\tbb", 27, {"aa", "bb"}},
        {"aa\u00A0bb", 27, {"aa", "bb"}},
        {"aa\u3000bb\u2028cc", 14, {"aa", "bb", "cc"}},
        // An over-long word is cut into the longest fitting prefixes; its tail may share a row.
        {"aaaaa", 14.5f, {"aa", "aa", "a"}},
        {"aaaaa b", 28, {"aaaa", "a b"}},
        {"aa aaaaa", 20, {"aa", "aa", "aa", "a"}},
        // Narrower than the first character: no row at all.
        {"ab cd", 5, {}},
    };
    FixedCells cells;
    cells.give(U' ', 6);
    cells.engine.ensure_metrics(0, cells.ppem(), "\t");
    for (const Case& c : cases) {
        const auto rows = wrap::wrap_line(cells.engine, cells.key(), std::vector{run(c.line)}, c.width);
        EXPECT_EQ(texts(rows), c.rows) << '"' << c.line << "\" at " << c.width;
        EXPECT_EQ(wrap::wrap_line_rows(cells.engine, cells.key(), std::vector{run(c.line)}, c.width), c.rows.size())
            << '"' << c.line << "\" at " << c.width;
    }
}

TEST(WrapLine, ACharacterThatCannotFitDropsTheRestOfTheLine) {
    FixedCells cells;
    cells.give(U'W', 20);  // 21 wide
    // "a" fits as a row of its own, "W" fits nowhere: the row stays, "W" and " b" are lost.
    const auto rows = wrap::wrap_line(cells.engine, cells.key(), std::vector{run("aW b")}, 10);
    EXPECT_EQ(texts(rows), (std::vector<std::string>{"a"}));
}

TEST(WrapLine, ColoursAndLinksSurviveCutsAndMergeOnlyWhenEqual) {
    FixedCells cells;
    // A red and a green run inside one over-long word keep their colours across the cuts.
    const auto cut = wrap::wrap_line(cells.engine, cells.key(), std::vector{run("aaa", kRed), run("bbb", kGreen)}, 14.5f);
    ASSERT_EQ(cut.size(), 3u);
    ASSERT_EQ(cut[0].size(), 1u);
    EXPECT_EQ(cut[0][0].text, "aa");
    EXPECT_EQ(cut[0][0].color, kRed);
    ASSERT_EQ(cut[1].size(), 2u);
    EXPECT_EQ(cut[1][0].text, "a");
    EXPECT_EQ(cut[1][0].color, kRed);
    EXPECT_EQ(cut[1][1].text, "b");
    EXPECT_EQ(cut[1][1].color, kGreen);
    ASSERT_EQ(cut[2].size(), 1u);
    EXPECT_EQ(cut[2][0].text, "bb");
    EXPECT_EQ(cut[2][0].color, kGreen);

    // White space between words takes the colour of the run before it.
    const auto spaced = wrap::wrap_line(cells.engine, cells.key(), std::vector{run("aa ", kRed), run("bb", kGreen)}, 100);
    ASSERT_EQ(spaced.size(), 1u);
    ASSERT_EQ(spaced[0].size(), 2u);
    EXPECT_EQ(spaced[0][0].text, "aa ");
    EXPECT_EQ(spaced[0][1].text, "bb");

    // Runs split by a code without a change of colour become one; equal links by content but of
    // two records stay apart, one record shared by both runs merges them.
    const auto one = wrap::wrap_line(cells.engine, cells.key(), std::vector{run("a"), run("b")}, 100);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].size(), 1u);
    const auto first = std::make_shared<const LinkInfo>(LinkInfo{"item:7", "|Hitem:7|hab|h"});
    const auto second = std::make_shared<const LinkInfo>(*first);
    const auto apart = wrap::wrap_line(cells.engine, cells.key(),
                                       std::vector{ColorRun{"a", kWhite, first}, ColorRun{"b", kWhite, second}}, 100);
    ASSERT_EQ(apart.size(), 1u);
    EXPECT_EQ(apart[0].size(), 2u);
    const auto shared = wrap::wrap_line(cells.engine, cells.key(),
                                        std::vector{ColorRun{"a", kWhite, first}, ColorRun{" b", kWhite, first}}, 100);
    ASSERT_EQ(shared.size(), 1u);
    ASSERT_EQ(shared[0].size(), 1u);
    EXPECT_EQ(shared[0][0].link, first);
}

TEST(WrapLine, AThickOutlineWidensEveryGlyphByTwo) {
    FixedCells cells;
    quarnel_app::ui_text::layout::FontSpec thick;
    thick.outline = quarnel_ui::script::types::Outline::Thick;
    // 8 per character: "aaa" is 24 and no longer fits 23.
    EXPECT_EQ(texts(wrap::wrap_line(cells.engine, cells.key(thick), std::vector{run("aaa bb")}, 23)),
              (std::vector<std::string>{"aa", "a", "bb"}));
    EXPECT_EQ(texts(wrap::wrap_line(cells.engine, cells.key(), std::vector{run("aaa bb")}, 23)),
              (std::vector<std::string>{"aaa", "bb"}));
}

TEST(WrapLine, IllFormedBytesWrapAsReplacementCharacters) {
    FixedCells cells;
    cells.give(U'\uFFFD', 6);
    const auto rows = wrap::wrap_line(cells.engine, cells.key(), std::vector{run("a\xFF\xFE b")}, 21);
    EXPECT_EQ(texts(rows), (std::vector<std::string>{"a\uFFFD\uFFFD", "b"}));
}

TEST(WrapPack, WordsToRunsDropsTheFirstLeadAndFinishPackKeepsOrder) {
    const wrap::WrapWord a{{run("a")}, "  "}, b{{run("b", kRed)}, " "}, c{{run("c", kRed)}, "\t"};
    const auto row = wrap::words_to_runs(std::vector{a, b, c});
    ASSERT_EQ(row.size(), 2u);
    EXPECT_EQ(row[0].text, "a ");
    EXPECT_EQ(row[1].text, "b\tc");
    EXPECT_EQ(b.text(), "b");

    const auto rows = wrap::finish_pack({{a}, {b}}, {c});
    EXPECT_EQ(texts(rows), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(wrap::finish_pack({}, {}).empty());
}

TEST(WrapLine, CountingStopsAtTheCapWithTheSameAnswer) {
    FixedCells cells;
    const std::vector line{run("aa bb cc dd eeeeeeeee ff")};
    const size_t all = wrap::wrap_line(cells.engine, cells.key(), line, 14).size();
    ASSERT_EQ(all, 10u);
    for (size_t cap = 0; cap <= all + 2; ++cap)
        EXPECT_EQ(wrap::wrap_line_rows(cells.engine, cells.key(), line, 14, cap), std::min(all, cap)) << cap;
}

}  // namespace
}  // namespace game_ui_text_layout_wrap_test_file
