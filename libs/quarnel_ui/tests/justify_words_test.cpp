// The justification words: parsing with case ignored but the word exact, axis numbers and their
// errors, names of bit sets and the setters' usage texts.
#include "quarnel_ui/justify.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace quarnel_ui::justify {
namespace {

// A word of the other axis and a string that is no word give different codes, so a caller can tell
// "TOP" on the horizontal axis from "LEF".
TEST(JustifyWords, ParseExactWordsIgnoringCase) {
    struct Case {
        std::string_view word;
        std::optional<uint32_t> bits;
        uint8_t h, v;
    };
    // A word has one bit in a set shared by both axes and a number from 0 to 2 on its own axis:
    // BOTTOM is bit 32 and number 2.
    const Case cases[] = {
        {"left", 1, 0, kWrongAxis},     {"Left", 1, 0, kWrongAxis},     {"LEFT", 1, 0, kWrongAxis},
        {"center", 2, 1, kWrongAxis},   {"RIGHT", 4, 2, kWrongAxis},    {"top", 8, kWrongAxis, 0},
        {"Middle", 16, kWrongAxis, 1},  {"BOTTOM", 32, kWrongAxis, 2},  {" LEFT", {}, kNotAWord, kNotAWord},
        {"LEFTX", {}, kNotAWord, kNotAWord}, {"LEF", {}, kNotAWord, kNotAWord}, {"JUSTIFY", {}, kNotAWord, kNotAWord},
        {"", {}, kNotAWord, kNotAWord}, {"CENTRE", {}, kNotAWord, kNotAWord},
        // only ASCII letters fold: a dotless capital is no "i"
        {"M\xC4\xB0" "DDLE", {}, kNotAWord, kNotAWord},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_bits(c.word), c.bits) << c.word;
        EXPECT_EQ(parse_h(c.word), c.h) << c.word;
        EXPECT_EQ(parse_v(c.word), c.v) << c.word;
    }
    // The table uses the names, so it would pass with other values; these lines fix the numbers,
    // both outside 0 to 2.
    EXPECT_EQ(kWrongAxis, 3);
    EXPECT_EQ(kNotAWord, 4);
}

TEST(JustifyWords, NamesOfNumbersAndBitSets) {
    EXPECT_EQ(name_h(0), "LEFT");
    EXPECT_EQ(name_h(1), "CENTER");
    EXPECT_EQ(name_h(2), "RIGHT");
    // A number past 2 falls back to the first word of its axis, not to UNKNOWN as a bit set does.
    EXPECT_EQ(name_h(3), "LEFT");
    EXPECT_EQ(name_h(255), "LEFT");
    EXPECT_EQ(name_v(1), "MIDDLE");
    EXPECT_EQ(name_v(2), "BOTTOM");
    EXPECT_EQ(name_v(7), "TOP");

    struct Case {
        uint32_t bits;
        std::string_view h, v;
    };
    // The lowest bit of the axis wins: 6 is 2 | 4 and gives CENTER, 48 is 16 | 32 and gives
    // MIDDLE.
    const Case cases[] = {
        {6, "CENTER", "UNKNOWN"}, {8, "UNKNOWN", "TOP"}, {0, "UNKNOWN", "UNKNOWN"},
        {1 | 32, "LEFT", "BOTTOM"}, {48, "UNKNOWN", "MIDDLE"}, {64, "UNKNOWN", "UNKNOWN"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Justify::name_h(c.bits), c.h) << c.bits;
        EXPECT_EQ(Justify::name_v(c.bits), c.v) << c.bits;
    }
    // The mask limits which bits count: 12 & kVerticalBits leaves 8, so TOP; 4 leaves nothing, so
    // UNKNOWN.
    EXPECT_EQ(name_of(4 | 8, 0xFFFFFFFFu), "RIGHT");
    EXPECT_EQ(name_of(4 | 8, kVerticalBits), "TOP");
    EXPECT_EQ(name_of(4, kVerticalBits), "UNKNOWN");
}

TEST(JustifyWords, UsageTextsKeepTheKindInAngleBrackets) {
    EXPECT_EQ(usage_h("FontString").message, "Usage: <FontString>:SetJustifyH(\"justify\")");
    EXPECT_EQ(usage_v("EditBox").message, "Usage: <EditBox>:SetJustifyV(\"justify\")");
}

}  // namespace
}  // namespace quarnel_ui::justify
