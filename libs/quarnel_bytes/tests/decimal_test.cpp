/*
 * Fixes which texts count as a decimal number: the whole text has to be one, so blanks, trailing
 * letters and a second sign give nullopt instead of a partly read value.
 */
#include "quarnel_bytes/decimal.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace {

// 4294967295 is the largest 32-bit value; one more must be refused, not wrapped to 0. Leading
// zeros don't change the base, so "007" is 7.
TEST(DecimalU32, DigitsWithAtMostOneLeadingPlus) {
    const struct {
        std::string_view text;
        std::optional<uint32_t> value;
    } cases[] = {
        {"0", 0u},           {"42", 42u},        {"+7", 7u},          {"007", 7u},
        {"4294967295", 4294967295u},             {"4294967296", std::nullopt},
        {"", std::nullopt},  {"+", std::nullopt}, {"++1", std::nullopt}, {"-1", std::nullopt},
        {" 1", std::nullopt}, {"1 ", std::nullopt}, {"1x", std::nullopt}, {"0x10", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(quarnel_bytes::decimal_u32(c.text), c.value) << c.text;
}

TEST(DecimalFloat, OneOptionalSignThenTheNumber) {
    const struct {
        std::string_view text;
        std::optional<double> value;
    } cases[] = {
        {"2", 2.0},          {"+2", 2.0},          {"-0.5", -0.5},        {"+1e3", 1000.0},     {".5", 0.5},
        {"", std::nullopt},  {"+", std::nullopt},  {"+-1", std::nullopt}, {"++1", std::nullopt}, {"--1", std::nullopt},
        {" 1", std::nullopt}, {"1 ", std::nullopt}, {"1x", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(quarnel_bytes::decimal_float<double>(c.text), c.value) << c.text;
    EXPECT_EQ(quarnel_bytes::decimal_float<float>("+inf"), std::numeric_limits<float>::infinity());
    // NaN is unequal even to itself, so an equality check like the one above could not succeed
    // here.
    EXPECT_TRUE(std::isnan(*quarnel_bytes::decimal_float<float>("NaN")));
}

}  // namespace
