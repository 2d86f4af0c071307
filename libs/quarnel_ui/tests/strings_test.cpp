// Filling interface strings: each conversion letter with each kind of argument, positions, flags and
// width (read, then ignored), precision, and the templates that are copied as written.
#include "quarnel_ui/strings.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using quarnel_ui::strings::Arg;
using quarnel_ui::strings::fill;

struct Case {
    const char* tmpl;
    std::vector<Arg> args;
    const char* want;
};

TEST(UiStringsFill, ConversionsTakeTheirArgumentsAsWritten) {
    const std::vector<Case> cases = {
        {"%s yd", {Arg("30")}, "30 yd"},
        {"%s and %c", {Arg(std::int64_t{7}), Arg(2.5)}, "7 and 2.5"},
        {"%d", {Arg(-3.9)}, "-3"},
        {"%d sec", {Arg("ten")}, "ten sec"},
        {"%05d|%-4d|%+d|% d", {Arg(42), Arg(7), Arg(5), Arg(5)}, "42|7|5|5"},
        {"%05d", {Arg(-42)}, "-42"},
        {"%f", {Arg(1.5)}, "1.500000"},
        {"%.2f", {Arg(std::int64_t{3})}, "3.00"},
        {"%8.3f|", {Arg(3.14159)}, "3.142|"},
        {"%g", {Arg(0.0001)}, "0.0001"},
        {"%.0g", {Arg(123.0)}, "1e+02"},
        {"%g", {Arg(1e20)}, "1e+20"},
        {"%2$s before %1$s", {Arg("a"), Arg("b")}, "b before a"},
        {"%1$d %1$d %d", {Arg(4), Arg(9)}, "4 4 4"},
        {"100%%", {}, "100%"},
        {"%d%%", {Arg(15)}, "15%"},
    };
    for (const Case& c : cases) EXPECT_EQ(fill(c.tmpl, c.args), c.want) << c.tmpl;
}

// In "50% off" the space reads as a flag, but the o after it is no conversion letter, so the whole
// piece is copied. A conversion that runs out of arguments keeps its own spelling, while those
// before it are still filled.
TEST(UiStringsFill, WhatIsNoConversionOrHasNoArgumentStaysInTheText) {
    const std::vector<Case> cases = {
        {"%x and %q", {Arg(1)}, "%x and %q"},
        {"50% off", {}, "50% off"},
        {"trailing %", {}, "trailing %"},
        {"%d and %d", {Arg(1)}, "1 and %d"},
        {"%3$s", {Arg("a")}, "%3$s"},
        {"%0$s", {Arg("a")}, "%0$s"},
        {"%-5.2", {Arg(1)}, "%-5.2"},
    };
    for (const Case& c : cases) EXPECT_EQ(fill(c.tmpl, c.args), c.want) << c.tmpl;
}

// A template can ask for far more output than is reasonable. The width adds no padding at all, and
// the precision is held at kMaxPrecision, so the second result is 301 whole digits, the point and
// that many decimals. Under %d, a double above the 64-bit range gives the largest value, and NaN
// gives 0.
TEST(UiStringsFill, HugeWidthsAndExtremeNumbersStayBounded) {
    EXPECT_EQ(fill("%99999999999d", std::vector<Arg>{Arg(1)}), "1");
    EXPECT_EQ(fill("%.99999999f", std::vector<Arg>{Arg(1e300)}).size(), 301u + 1u + quarnel_ui::strings::kMaxPrecision);
    EXPECT_EQ(fill("%d", std::vector<Arg>{Arg(1e300)}), "9223372036854775807");
    EXPECT_EQ(fill("%d", std::vector<Arg>{Arg(std::nan(""))}), "0");
}

}  // namespace
