/*
 * Pins the text of three float formatters against exact strings. The debug form marks a whole
 * number with ".0" and may use an exponent, the display form does neither, and the fixed form
 * takes its number of decimals from the caller. All three are checked to spell not-a-number as
 * "NaN", where the standard library writes "nan".
 */
#include "quarnel_bytes/debug_float.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <utility>

namespace {

TEST(DebugFloat, ShortestDigitsAndWholeNumbersKeepAPoint) {
    EXPECT_EQ(quarnel_bytes::debug_float(12.0f), "12.0");
    EXPECT_EQ(quarnel_bytes::debug_float(0.0f), "0.0");
    // Negative zero compares equal to zero, so its sign shows up only in the text.
    EXPECT_EQ(quarnel_bytes::debug_float(-0.0f), "-0.0");
    EXPECT_EQ(quarnel_bytes::debug_float(16777216.0f), "16777216.0");
    EXPECT_EQ(quarnel_bytes::debug_float(-3.0), "-3.0");
    // A float keeps its own shortest digits, not those of its value widened.
    EXPECT_EQ(quarnel_bytes::debug_float(0.1f), "0.1");
    EXPECT_EQ(quarnel_bytes::debug_float(0.1), "0.1");
    EXPECT_EQ(quarnel_bytes::debug_float(12.5f), "12.5");
    // The same magnitude in the display form below is a 1 and twenty zeros.
    EXPECT_EQ(quarnel_bytes::debug_float(1e20f), "1e+20");
    EXPECT_EQ(quarnel_bytes::debug_float(std::numeric_limits<float>::quiet_NaN()), "NaN");
    EXPECT_EQ(quarnel_bytes::debug_float(std::numeric_limits<double>::infinity()), "inf");
    EXPECT_EQ(quarnel_bytes::debug_float(-std::numeric_limits<float>::infinity()), "-inf");
}

TEST(DisplayFloat, ShortestDigitsInPositionalNotation) {
    const std::pair<double, const char*> cases[] = {
        {12.0, "12"}, {-2.0, "-2"}, {0.5, "0.5"}, {-0.0, "-0"}, {0.00001, "0.00001"}, {1e20, "100000000000000000000"},
    };
    for (const auto& [value, want] : cases) EXPECT_EQ(quarnel_bytes::display_float(value), want) << want;
    // Widened to double first, this value would need many more digits to read back, so the float
    // overload has to format the float itself.
    EXPECT_EQ(quarnel_bytes::display_float(0.00001f), "0.00001");  // a float's own digits
    // The shortest digits are 34028235 with exponent 38; 31 zeros fill the number up to its 39
    // places.
    EXPECT_EQ(quarnel_bytes::display_float(std::numeric_limits<float>::max()), "340282350000000000000000000000000000000");
    EXPECT_EQ(quarnel_bytes::display_float(-std::numeric_limits<float>::max()), "-340282350000000000000000000000000000000");
    EXPECT_EQ(quarnel_bytes::display_float(123.456f), "123.456");
    EXPECT_EQ(quarnel_bytes::display_float(1e-7f), "0.0000001");
    EXPECT_EQ(quarnel_bytes::display_float(std::numeric_limits<float>::quiet_NaN()), "NaN");
    EXPECT_EQ(quarnel_bytes::display_float(-std::numeric_limits<double>::infinity()), "-inf");
}

TEST(FixedFloat, GivenDecimalsAndNamedSpecialValues) {
    EXPECT_EQ(quarnel_bytes::fixed_float(2.5f, 2), "2.50");
    // Rounding to one decimal leaves zero, yet the minus sign stays.
    EXPECT_EQ(quarnel_bytes::fixed_float(-0.04, 1), "-0.0");
    EXPECT_EQ(quarnel_bytes::fixed_float(std::numeric_limits<float>::quiet_NaN(), 1), "NaN");
    EXPECT_EQ(quarnel_bytes::fixed_float(std::numeric_limits<double>::infinity(), 3), "inf");
}

}  // namespace
