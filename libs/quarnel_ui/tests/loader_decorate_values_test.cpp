// The strict readers frame decoration applies to attribute values: integers and numbers that must
// be written exactly, and the trimmed form used for regions and insets.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "quarnel_ui/loader/decorate/values.hpp"

namespace {

namespace dc = quarnel_ui::loader::decor;

// The range is that of a signed 64-bit integer: both limits parse, while 9223372036854775808, one
// above the maximum, gives nothing instead of a clamped or wrapped value. Leading zeros do not
// switch to octal, so 007 is 7.
TEST(UiDecorateValues, IntegersAreSignAndDigitsOnly) {
    struct Case {
        std::string_view text;
        std::optional<int64_t> value;
    };
    const std::vector<Case> cases{
        {"3", 3},
        {"+3", 3},
        {"-12", -12},
        {"007", 7},
        {"9223372036854775807", std::numeric_limits<int64_t>::max()},
        {"-9223372036854775808", std::numeric_limits<int64_t>::min()},
        {"9223372036854775808", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"+", std::nullopt},
        {"+-3", std::nullopt},
        {"++3", std::nullopt},
        {" 3", std::nullopt},
        {"3 ", std::nullopt},
        {"3.0", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(dc::parse_integer(c.text), c.value) << '"' << c.text << '"';
}

// Range is treated differently from integers: 1e50 lies beyond the largest float, about 3.4e38,
// and becomes infinity, while 1e-50 lies below the smallest subnormal and becomes zero. Both still
// count as values.
TEST(UiDecorateValues, NumbersAreFloatsWrittenExactly) {
    struct Case {
        std::string_view text;
        std::optional<float> value;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<Case> cases{
        {"0.5", 0.5F},
        {"+0.5", 0.5F},
        {"-2", -2.0F},
        {".25", 0.25F},
        {"4.", 4.0F},
        {"1e3", 1000.0F},
        {"-1.5E-1", -0.15F},
        {"0.1", 0.1F},
        {"1e50", inf},
        {"-1e50", -inf},
        {"1e-50", 0.0F},
        {"INF", inf},
        {"-Infinity", -inf},
        {"", std::nullopt},
        {".", std::nullopt},
        {"1e", std::nullopt},
        {"0.5 ", std::nullopt},
        {" 0.5", std::nullopt},
        {"+-1", std::nullopt},
        {"0x10", std::nullopt},
        {"1,5", std::nullopt},
        {"nan(1)", std::nullopt},
        {"infinit", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = dc::parse_number(c.text);
        // Stops the test on a mismatch, since the comparison below reads *c.value, which must not
        // be empty.
        ASSERT_EQ(got.has_value(), c.value.has_value()) << '"' << c.text << '"';
        if (got) {
            // Comparing bits demands the exact float and tells 0.0 from -0.0, which == takes as
            // equal; 1e-50 must therefore give positive zero.
            EXPECT_EQ(std::bit_cast<uint32_t>(*got), std::bit_cast<uint32_t>(*c.value)) << '"' << c.text << '"';
        }
    }
    // NaN has many bit patterns and is unequal to itself, so it is checked outside the table.
    const auto nan = dc::parse_number("nAn");
    ASSERT_TRUE(nan.has_value());
    EXPECT_TRUE(std::isnan(*nan));
}

TEST(UiDecorateValues, TrimmedNumbersDropSurroundingWhiteSpace) {
    EXPECT_EQ(dc::parse_trimmed_number(" \t0.5\n "), 0.5F);
    EXPECT_EQ(dc::parse_trimmed_number("   "), std::nullopt);
    // Trimming leaves the inner space in place, and "0. 5" is not a number.
    EXPECT_EQ(dc::parse_trimmed_number(" 0. 5"), std::nullopt);
}

}  // namespace
