/*
 * Checks calendar arithmetic in three layers: seconds to calendar fields, fields to formatted
 * text, and the script globals date and time. The two lower layers take their seconds as an
 * argument and need no Lua state, so they can be tried far from the present. The globals run in a
 * state whose clock stands still at fixed_now, which makes calls without a time repeatable.
 */
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "quarnel_ui/civil.hpp"
#include "quarnel_ui/script/stdlib.hpp"
#include "stdlib_fixture.hpp"

namespace quarnel_ui {
namespace {

using civil::CivilTime;

// Days are rounded down, not toward zero: -1 second is day -1 with 86399 seconds left, which gives
// 23:59:59 on 31 December 1969.
TEST(StdlibCivil, FromUnixFloorsDaysAcrossEpochLeapDaysAndEras) {
    struct Case {
        std::int64_t seconds;
        CivilTime want;
    };
    // The last two fields are the weekday, with Sunday as 0, and the day of the year, counted from
    // 1. 1 March is day 61 in 2000 but day 60 in 2100. Years run through 0 to -1 without a gap.
    const Case cases[] = {
        {0, {1970, 1, 1, 0, 0, 0, 4, 1}},
        {-1, {1969, 12, 31, 23, 59, 59, 3, 365}},
        {951'782'400, {2000, 2, 29, 0, 0, 0, 2, 60}},   // leap day of a year divisible by 400
        {951'868'800, {2000, 3, 1, 0, 0, 0, 3, 61}},
        {4'107'542'399, {2100, 2, 28, 23, 59, 59, 0, 59}},  // 2100 is no leap year
        {4'107'542'400, {2100, 3, 1, 0, 0, 0, 1, 60}},
        {1'704'067'199, {2023, 12, 31, 23, 59, 59, 0, 365}},
        {-62'135'596'800, {1, 1, 1, 0, 0, 0, 1, 1}},
        {-62'167'219'200, {0, 1, 1, 0, 0, 0, 6, 1}},     // year 0 is a leap year
        {-62'169'897'600, {-1, 12, 1, 0, 0, 0, 3, 335}},
    };
    for (const Case& c : cases) EXPECT_EQ(civil::from_unix(c.seconds), c.want) << c.seconds;
}

// The ends of the 64-bit range lie about 292 billion years from 1970, where a careless shift of
// the seconds would overflow. The year itself is not compared.
TEST(StdlibCivil, ExtremeSecondsStayInRange) {
    for (std::int64_t seconds : {INT64_MIN, INT64_MAX}) {
        const CivilTime t = civil::from_unix(seconds);
        EXPECT_GE(t.month, 1u);
        EXPECT_LE(t.month, 12u);
        EXPECT_GE(t.day, 1u);
        EXPECT_LE(t.day, 31u);
        EXPECT_LE(t.weekday, 6u);
        EXPECT_GE(t.year_day, 1u);
        EXPECT_LE(t.year_day, 366u);
    }
}

TEST(StdlibFormatEpoch, Directives) {
    struct Case {
        std::int64_t seconds;
        const char* format;
        const char* want;
    };
    // Hour 0 and hour 12 both print as 12 under %I. For year -1, %y gives 99, the remainder
    // rounded down, while %Y keeps the sign. An unknown directive is copied with its percent sign,
    // and so is a lone percent at the end: "%q%%%" gives "%q", "%" and "%".
    const Case cases[] = {
        {0, "%Y %m %d %H %j %w %a %p %I %y", "1970 01 01 00 001 4 Thu AM 12 70"},
        {0, "%c", "Thu Jan 01 00:00:00 1970"},
        {0, "%x|%X", "01/01/70|00:00:00"},
        {-1, "%Y-%m-%d %H:%M:%S", "1969-12-31 23:59:59"},
        {static_cast<std::int64_t>(stdlib_test::fixed_now), "%A %B %b %h %I%p", "Tuesday November Nov Nov 10PM"},
        {43'200, "%I %p", "12 PM"},
        {-62'169'897'600, "%Y %y %x", "-1 99 12/01/99"},
        {0, "100%", "100%"},
        {0, "%q%%%", "%q%%"},
        {0, "\xC3\xA9t\xC3\xA9 %Y", "\xC3\xA9t\xC3\xA9 1970"},
        {0, "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(script::stdlib::format_epoch(c.seconds, c.format), c.want) << c.format;
}

// `date` and `time` read the host's wall clock, here fixed at stdlib_test::fixed_now.
TEST(StdlibDateGlobals, DateAndTimeOnAFixedClock) {
    const auto state = stdlib_test::host_like_state();
    lua_State* L = state.get();
    struct Case {
        const char* code;
        const char* want;
    };
    // Fractions of a second are dropped, so 90.9 is 00:01. A leading ! changes nothing in the
    // output. In the *t table wday counts from Sunday as 1, so the Thursday that is 4 in CivilTime
    // is 5 here.
    const Case cases[] = {
        {"return time()", "1700000000"},
        {"return time({})", "1700000000"},
        {"return date()", "Tue Nov 14 22:13:20 2023"},
        {"return date('%c', 0)", "Thu Jan 01 00:00:00 1970"},
        {"return date('!%Y-%m-%d')", "2023-11-14"},
        {"return date('', 0)", ""},
        {"return date('%Y-%m-%d', 86400)", "1970-01-02"},
        {"return date('%Y-%m-%d', '86400')", "1970-01-02"},
        {"return date('%H:%M', 90.9)", "00:01"},
        {"return date(nil, 0)", "Thu Jan 01 00:00:00 1970"},
        {"return date(2023, 0)", "2023"},
        {"return date('*t') ~= date('*t')", "true"},  // a new table each time
        {"local t = date('*t', 0) return t.year..' '..t.month..' '..t.day..' '..t.hour..' '..t.min..' '..t.sec"
         "..' '..t.wday..' '..t.yday..' '..tostring(t.isdst)",
         "1970 1 1 0 0 0 5 1 false"},
        {"local a, b = date('*t', 0), date('!*t', 0) return a.year == b.year and a.wday == b.wday and b.isdst == false",
         "true"},
        {"return date('*t').yday", "318"},
    };
    for (const Case& c : cases) EXPECT_EQ(stdlib_test::run(L, c.code), c.want) << c.code;
}

TEST(StdlibDateGlobals, BadArgumentsRaiseConversionErrors) {
    const auto state = stdlib_test::host_like_state();
    lua_State* L = state.get();
    EXPECT_EQ(stdlib_test::run(L, "return date({})"), "error: bad argument #1 to `date' (string expected, got table)");
    // A string is accepted as the time if it reads as a number, as '86400' does above; 'soon' does
    // not.
    EXPECT_EQ(stdlib_test::run(L, "return date('%Y', 'soon')"),
              "error: bad argument #2 to `date' (number expected, got string)");
    // Lua turns the escape into the single byte 255, which cannot occur in UTF-8, and the format
    // is refused, not repaired.
    EXPECT_EQ(stdlib_test::run(L, "return date('\\255')"), "error: bad argument #1 to `date' (invalid UTF-8 text)");
}

}  // namespace
}  // namespace quarnel_ui
