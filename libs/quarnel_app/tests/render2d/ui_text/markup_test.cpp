// Runs, colours and links of marked-up texts, the lines of font strings and the visible-character
// map, including the malformed codes and bytes that are no UTF-8 that the interface hands over.
#include "quarnel_app/render2d/ui_text/markup.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace quarnel_app::ui_text::markup {
namespace {

constexpr Rgba kWhite{1, 1, 1, 1};
constexpr Rgba kHalf{1, 1, 1, 0.5f};
constexpr Rgba kRedHalf{1, 0, 0, 0.5f};
constexpr Rgba kGreenHalf{0, 1, 0, 0.5f};

struct Run {
    std::string text;
    Rgba color;
    bool operator==(const Run&) const = default;
    friend void PrintTo(const Run& run, std::ostream* os) {
        *os << '"' << run.text << "\" (" << run.color[0] << ", " << run.color[1] << ", " << run.color[2] << ", "
            << run.color[3] << ")";
    }
};
using Lines = std::vector<std::vector<Run>>;

Lines runs_of(const std::vector<Line>& lines) {
    Lines out;
    for (const auto& line : lines) {
        auto& runs = out.emplace_back();
        for (const auto& run : line) runs.push_back({run.text, run.color});
    }
    return out;
}

TEST(UiTextMarkup, ParsesRunsColoursAndLineBreaks) {
    struct Case {
        std::string text;
        Lines lines;
    };
    const float c33 = float(0x33) / 255.0f;
    const Case cases[] = {
        {"", {{}}},
        {"plain", {{{"plain", kHalf}}}},
        {"|cff00ff00a|rb", {{{"a", kGreenHalf}, {"b", kHalf}}}},
        // the code's alpha digits never change the base alpha
        {"|c80ff0000x", {{{"x", kRedHalf}}}},
        {"|C00000033x", {{{"x", {0, 0, c33, 0.5f}}}}},
        // colours do not nest: a second start replaces the first, one end restores the base
        {"|cffff0000a|cff00ff00b|rc", {{{"a", kRedHalf}, {"b", kGreenHalf}, {"c", kHalf}}}},
        // every code ends a run, even where the colour stays
        {"a|rb", {{{"a", kHalf}, {"b", kHalf}}}},
        {"a|hb", {{{"a", kHalf}, {"b", kHalf}}}},
        {"a||b", {{{"a|b", kHalf}}}},
        {"|Tpath|t", {{{"|Tpath|t", kHalf}}}},
        {"|cZZ00ff00x", {{{"|cZZ00ff00x", kHalf}}}},
        {"ab|c123", {{{"ab|c123", kHalf}}}},
        {"end|", {{{"end|", kHalf}}}},
        // a colour carries over a line break; "|r" on the next line restores the base
        {"|cffff0000a\nb|rc", {{{"a", kRedHalf}}, {{"b", kRedHalf}, {"c", kHalf}}}},
        {"a|nb|Nc\rd\r\ne", {{{"a", kHalf}}, {{"b", kHalf}}, {{"c", kHalf}}, {{"d", kHalf}}, {{"e", kHalf}}}},
        {"abc\n", {{{"abc", kHalf}}, {}}},
        {"\r\n", {{}, {}}},
        {"|cff00ff00|r", {{}}},
        // bytes that are no UTF-8 arrive as U+FFFD, inside codes' neighbourhood too
        {"a\xFF" "b", {{{"a\xEF\xBF\xBD" "b", kHalf}}}},
        {"|cffff0000\xE2\x82|r", {{{"\xEF\xBF\xBD", kRedHalf}}}},
        {"\xC3\xA9t\xC3\xA9", {{{"\xC3\xA9t\xC3\xA9", kHalf}}}},
    };
    for (const auto& c : cases) EXPECT_EQ(runs_of(parse_markup(c.text, kHalf)), c.lines) << "text \"" << c.text << "\"";
}

struct LinkedRun {
    std::string text;
    int link;  // index of the run's distinct link record in order of appearance, -1 without one
    bool operator==(const LinkedRun&) const = default;
    friend void PrintTo(const LinkedRun& run, std::ostream* os) { *os << '"' << run.text << "\" link " << run.link; }
};

// The runs with their links numbered by record identity, and the records' (data, markup).
std::pair<std::vector<std::vector<LinkedRun>>, std::vector<std::pair<std::string, std::string>>> links_of(
    std::string_view text) {
    std::vector<std::vector<LinkedRun>> lines;
    std::vector<const LinkInfo*> seen;
    std::vector<std::pair<std::string, std::string>> records;
    for (const auto& line : parse_markup(text, kWhite)) {
        auto& runs = lines.emplace_back();
        for (const auto& run : line) {
            int index = -1;
            if (run.link) {
                const auto found = std::find(seen.begin(), seen.end(), run.link.get());
                index = int(found - seen.begin());
                if (found == seen.end()) {
                    seen.push_back(run.link.get());
                    records.emplace_back(run.link->data, run.link->markup);
                }
            }
            runs.push_back({run.text, index});
        }
    }
    return {lines, records};
}

TEST(UiTextMarkup, AttachesOneSharedRecordToEveryRunOfAHyperlink) {
    struct Case {
        std::string text;
        std::vector<std::vector<LinkedRun>> lines;
        std::vector<std::pair<std::string, std::string>> records;
    };
    const Case cases[] = {
        {"|Hitem:7|h[Sword]|h", {{{"[Sword]", 0}}}, {{"item:7", "|Hitem:7|h[Sword]|h"}}},
        // a colour change and a line break inside the link: every run on both lines holds the record;
        // the line break is left out of the re-assembled markup
        {"pre|Hd|h|cffff0000a|rb\nc|h post",
         {{{"pre", -1}, {"a", 0}, {"b", 0}}, {{"c", 0}, {" post", -1}}},
         {{"d", "|Hd|habc|h"}}},
        // equal links are still two records
        {"|Hd|hx|h|Hd|hx|h", {{{"x", 0}, {"x", 1}}}, {{"d", "|Hd|hx|h"}, {"d", "|Hd|hx|h"}}},
        // a link opened inside another drops the first; an unclosed one is dropped at the end
        {"|Ha|hx|Hb|hy|h", {{{"x", -1}, {"y", 0}}}, {{"b", "|Hb|hy|h"}}},
        {"|Ha|hx\ny", {{{"x", -1}}, {{"y", -1}}}, {}},
        // refused openers show as text, their "|h" as unmatched closes
        {"|H|h", {{{"|H", -1}}}, {}},
        {"|Hx|h|h", {{{"|Hx", -1}}}, {}},
        {"|Hx", {{{"|Hx", -1}}}, {}},
        // a literal bar counts as a visible "|"; data that is no UTF-8 is repaired
        {"|Hd|ha||b|h", {{{"a|b", 0}}}, {{"d", "|Hd|ha|b|h"}}},
        {"|Hd\xFF|hx|h", {{{"x", 0}}}, {{"d\xEF\xBF\xBD", "|Hd\xEF\xBF\xBD|hx|h"}}},
    };
    for (const auto& c : cases) {
        const auto [lines, records] = links_of(c.text);
        EXPECT_EQ(lines, c.lines) << "text \"" << c.text << "\"";
        EXPECT_EQ(records, c.records) << "text \"" << c.text << "\"";
    }
}

TEST(UiTextMarkup, FontStringLinesDropOneTrailingEmptyLine) {
    struct Case {
        std::string text;
        Lines lines;
    };
    const Case cases[] = {
        {"", {}},
        {"abc", {{{"abc", kWhite}}}},
        {"abc\n", {{{"abc", kWhite}}}},
        {"abc\n\n", {{{"abc", kWhite}}, {}}},
        {"\n", {{}}},
        {"a|n", {{{"a", kWhite}}}},
        // a text of codes alone is one empty line, which stays
        {"|cffff0000|r", {{}}},
        {"|cffff0000|r\n", {{}}},
    };
    for (const auto& c : cases) EXPECT_EQ(runs_of(fontstring_lines(c.text, kWhite)), c.lines) << "text \"" << c.text << "\"";
}

TEST(UiTextMarkup, VisibleMapPointsEachVisibleByteBackIntoTheSource) {
    struct Case {
        std::string text;
        std::string visible;
        std::vector<size_t> offsets;
    };
    const Case cases[] = {
        {"", "", {0}},
        {"|cff112233ab|r", "ab", {0, 11, 12}},
        {"\xC3\xA9", "\xC3\xA9", {0, 1, 2}},
        {"a|cff000000b", "ab", {0, 1, 12}},
        {"a||b", "a|b", {0, 1, 3, 4}},
        {"a\r\nb|nc", "a\nb\nc", {0, 1, 3, 4, 6, 7}},
        {"|Hd|hx|h", "x", {0, 6}},
        {"|Tx", "|Tx", {0, 1, 2, 3}},
        // a replacement is three visible bytes for fewer source bytes: its continuation bytes point
        // into its own source bytes
        {"\xFF" "a", "\xEF\xBF\xBD" "a", {0, 0, 0, 1, 2}},
        {"\xE2\x82x", "\xEF\xBF\xBDx", {0, 1, 1, 2, 3}},
    };
    for (const auto& c : cases) {
        const auto [visible, offsets] = visible_map(c.text);
        EXPECT_EQ(visible, c.visible) << "text \"" << c.text << "\"";
        EXPECT_EQ(offsets, c.offsets) << "text \"" << c.text << "\"";
        ASSERT_EQ(offsets.size(), visible.size() + 1);
        EXPECT_TRUE(std::is_sorted(offsets.begin(), offsets.end()));
        EXPECT_LE(offsets.back(), c.text.size());
        // the visible text is the runs' text with one line feed per line break
        std::string joined;
        const auto lines = parse_markup(c.text, kWhite);
        for (size_t i = 0; i < lines.size(); ++i) {
            if (i > 0) joined += '\n';
            for (const auto& run : lines[i]) joined += run.text;
        }
        EXPECT_EQ(joined, visible) << "text \"" << c.text << "\"";
    }
}

}  // namespace
}  // namespace quarnel_app::ui_text::markup
