// Filling templates by the interface's rules: argument choice, the conversions that are copied as
// written, and the digits of f and g, whose rounding works on 17 significant digits rather than on
// the exact binary value.
#include "quarnel_ui/strings.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using quarnel_ui::strings::Arg;
using quarnel_ui::strings::fill;
using quarnel_ui::strings::fixed;

struct FillCase {
    const char* tmpl;
    std::vector<Arg> args;
    const char* want;
};

// Uses EXPECT_EQ, so one wrong row does not hide the rows after it, and prints the template
// because all rows of a test fail on this same line.
void expect_fills(const std::vector<FillCase>& cases) {
    for (const FillCase& c : cases) EXPECT_EQ(fill(c.tmpl, c.args), c.want) << c.tmpl;
}

// A position picks its argument without moving the turn of the plain conversions: in "%2$s %s"
// with A and B, the first takes B and the plain %s still starts at A. A position of 0, one past
// the last argument, or one too large to read leaves the conversion in the text and uses up
// nothing, so "%0$s %s" gives "%0$s A". A plain conversion with no argument left is copied too.
TEST(UiStringsFillRules, ArgumentsAreChosenByPositionOrInTurn) {
    expect_fills({
        {"%s and %s", {Arg::S("x")}, "x and %s"},
        {"%2$s %1$s", {Arg::S("A"), Arg::S("B")}, "B A"},
        {"%2$s %s", {Arg::S("A"), Arg::S("B")}, "B A"},
        {"%0$s %s", {Arg::S("A")}, "%0$s A"},
        {"%3$d|%s", {Arg::S("A")}, "%3$d|A"},
        {"%99999999999999999999999$s", {Arg::S("A")}, "%99999999999999999999999$s"},
        {"%s%s", {}, "%s%s"},
    });
}

// These parts are read as belonging to the conversion and then dropped. No sign or padding is
// added, so "%+d" of 42 is "42" and "%05d" of -42 is "-42". A precision does not cut text or pad
// whole numbers, and a width with more digits than an integer type holds is still skipped as one
// conversion.
TEST(UiStringsFillRules, FlagsWidthAndTextPrecisionChangeNothing) {
    expect_fills({
        {"%5d|%-5d|%+d|%05d|% d|%#d", {Arg::I(42), Arg::I(42), Arg::I(42), Arg::I(-42), Arg::I(1), Arg::I(2)},
         "42|42|42|-42|1|2"},
        {"%.3s", {Arg::S("a long text")}, "a long text"},
        {"%.3d", {Arg::I(5)}, "5"},
        {"%99999999999999999999d", {Arg::I(7)}, "7"},
    });
}

// "%%" is the one pair that shrinks, to a single percent sign. Letters outside the known set, a
// percent sign at the end and "%-5.2", which ends before any letter, come out unchanged. The
// accented row shows that multi-byte characters pass through whole in both the template and the
// argument.
TEST(UiStringsFillRules, WhatIsNoConversionIsCopiedAsText) {
    expect_fills({
        {"100%%", {}, "100%"},
        {"50%", {}, "50%"},
        {"%i and %x and %S", {Arg::I(42)}, "%i and %x and %S"},
        {"%-5.2", {Arg::I(1)}, "%-5.2"},
        // The invalid one takes no argument: the next valid conversion gets the first.
        {"%e %d", {Arg::I(9)}, "%e 9"},
        {"héllo %s ünd", {Arg::S("wörld")}, "héllo wörld ünd"},
    });
}

// The argument's kind decides as much as the letter. Text prints as itself under a number letter,
// and the integer 65 under %c is "65", not the character with that code. A double under %d drops
// its fraction toward zero, clamps to the 64-bit limits when too large, and gives 0 for NaN. Under
// %s a double is written without an exponent, so 1.5e-7 becomes 0.00000015. An integer under %g
// keeps all its digits: 1234567, where a double would be cut to six.
TEST(UiStringsFillRules, EachKindOfArgumentUnderEachLetter) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    expect_fills({
        {"%d|%f|%g|%c", {Arg::S("t"), Arg::S("u"), Arg::S("v"), Arg::S("w")}, "t|u|v|w"},
        {"%s|%c|%d|%g|%f", {Arg::I(65), Arg::I(65), Arg::I(-7), Arg::I(1234567), Arg::I(1)},
         "65|65|-7|1234567|1.000000"},
        {"%d|%d|%d|%d|%d", {Arg::F(3.99), Arg::F(-3.99), Arg::F(1e300), Arg::F(-1e300), Arg::F(nan)},
         "3|-3|9223372036854775807|-9223372036854775808|0"},
        {"%s|%s|%s|%s|%s", {Arg::F(3.0), Arg::F(0.1), Arg::F(-0.0), Arg::F(1e21), Arg::F(1.5e-7)},
         "3|0.1|-0|1000000000000000000000|0.00000015"},
        {"%s|%s|%s|%f|%g|%f", {Arg::F(nan), Arg::F(inf), Arg::F(-inf), Arg::F(nan), Arg::F(-inf), Arg::F(inf)},
         "NaN|inf|-inf|NaN|-inf|inf"},
    });
}

// The value is first brought to 17 significant digits, then rounded half up. 2.675 becomes
// 2.6749999999999998 and so 2.67, while 0.125 is an exact half and goes up to 0.13. A carry may
// add a digit, as 9.96 to 10.0. Places past the 17 digits are zeros, which is why 0.1 at 20 places
// ends in 1000. The minus sign survives even when the digits round to zero.
TEST(UiStringsFillRules, FixedNotationRoundsHalfUpOnSeventeenDigits) {
    expect_fills({
        {"%.2f", {Arg::F(0.125)}, "0.13"},
        {"%.0f", {Arg::F(0.5)}, "1"},
        {"%.0f", {Arg::F(0.4)}, "0"},
        {"%.2f", {Arg::F(2.675)}, "2.67"},
        {"%.1f", {Arg::F(9.96)}, "10.0"},
        {"%.2f", {Arg::F(0.999)}, "1.00"},
        {"%.3f", {Arg::F(-0.0)}, "-0.000"},
        {"%.2f", {Arg::F(-0.001)}, "-0.00"},
        {"%.2f", {Arg::F(1e-9)}, "0.00"},
        {"%f", {Arg::F(1.5)}, "1.500000"},
        {"%.f", {Arg::F(2.5)}, "3"},
        {"%.20f", {Arg::F(0.1)}, "0.10000000000000001000"},
        {"%.0f", {Arg::F(123456789012345678901.0)}, "123456789012345680000"},
    });
}

// The exponent is judged after rounding to the precision, six digits by default: 999999.5 rounds
// up to 1000000, whose exponent 6 is no longer below 6, so it prints as 1e+06. At the small end,
// exponent -4 stays fixed and -5 does not. Trailing zeros are dropped, a precision of 0 acts as 1,
// and negative zero loses its sign here although %f keeps it.
TEST(UiStringsFillRules, GeneralNotationPicksFixedOrExponent) {
    expect_fills({
        {"%g", {Arg::F(100000.0)}, "100000"},
        {"%g", {Arg::F(1000000.0)}, "1e+06"},
        {"%g", {Arg::F(999999.5)}, "1e+06"},
        {"%g", {Arg::F(0.0001)}, "0.0001"},
        {"%g", {Arg::F(0.00001)}, "1e-05"},
        {"%g", {Arg::F(1.5e-5)}, "1.5e-05"},
        {"%g", {Arg::F(0.0)}, "0"},
        {"%g", {Arg::F(-0.0)}, "0"},
        {"%g", {Arg::F(3.14159265)}, "3.14159"},
        {"%g", {Arg::F(-2.5)}, "-2.5"},
        {"%g", {Arg::F(0.0001234567)}, "0.000123457"},
        {"%g", {Arg::F(1e100)}, "1e+100"},
        {"%.0g|%.1g", {Arg::F(123.0), Arg::F(123.0)}, "1e+02|1e+02"},
        {"%.3g", {Arg::F(1234.0)}, "1.23e+03"},
        {"%.10g", {Arg::F(0.5)}, "0.5"},
    });
}

TEST(UiStringsFillRules, PrecisionStopsAtTheCap) {
    // A precision beyond the cap writes the cap's digits; one too long to read at all is 0.
    const std::string capped = fill("%.99999999f", std::vector<Arg>{Arg::F(1.0)});
    EXPECT_EQ(capped, "1." + std::string(quarnel_ui::strings::kMaxPrecision, '0'));
    EXPECT_EQ(fill("%.99999999999999999999999f", std::vector<Arg>{Arg::F(1.0)}), "1");
    const std::string wide = fill("%.70000f", std::vector<Arg>{Arg::F(1e300)});
    // 1e300 has 301 digits before the point; the point itself and the capped decimals make up the
    // rest.
    EXPECT_EQ(wide.size(), 301u + 1u + quarnel_ui::strings::kMaxPrecision);
    // The general form drops trailing zeros, so even a huge precision leaves just the digits of
    // the value.
    EXPECT_EQ(fill("%.70000g", std::vector<Arg>{Arg::F(0.25)}), "0.25");
}

// Checks the layout step alone, on digits that are already chosen. The number after the digits
// places the point: "123" with -2 is 0.00123, with 1 it is 1.2300, and with 5 it is filled up to
// 12300. Missing digits become zeros, and surplus ones are cut without rounding: "987" with 0 and
// 0 gives "0", not "1". Rounding therefore has to be done before this call.
TEST(UiStringsFillRules, DigitsAreLaidOutAroundThePoint) {
    struct Case {
        const char* digits;
        std::int32_t k;
        std::uint32_t w;
        const char* want;
    };
    for (const Case& c : {Case{"123", -2, 5, "0.00123"}, Case{"123", 5, 0, "12300"}, Case{"123", 1, 4, "1.2300"},
                          Case{"", 1, 2, "0.00"}, Case{"987", 0, 0, "0"}, Case{"45", 2, 0, "45"}})
        EXPECT_EQ(fixed(c.digits, c.k, c.w), c.want) << c.digits << " " << c.k << " " << c.w;
}

}  // namespace
